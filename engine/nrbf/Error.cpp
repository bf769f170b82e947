/*
 * Formats a failure as one line, such as "offset 45 (ObjectNull): message", and keeps its parts.
 */
#include "engine/nrbf/Error.h"

namespace engine::nrbf {

Error::Error(size_t offset, std::string_view record, std::string_view message)
    : std::runtime_error("offset " + std::to_string(offset) + " (" + std::string(record) +
                         "): " + std::string(message)),
      _offset(offset),
      _record(record) {}

}  // namespace engine::nrbf
