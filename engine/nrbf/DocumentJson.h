#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/nrbf/Document.h"

namespace engine::nrbf {

// The whole graph as JSON, for people reading a stream: libraries, then the root with the objects it
// references expanded in place (each once; later references and very deep ones become {"$ref": id}), then
// "objects" with whatever was not expanded under the root. Objects list their members in stream order with
// the declared type; primitives in untyped slots carry their type.
nlohmann::ordered_json ToJson(const Document& document);

}  // namespace engine::nrbf
