#pragma once
// Requests to the maker's backend, built in one place so that every exchange carries the same headers and
// time-out. The request is returned unsent: the caller sends it and waits for it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/WebRequest.h"

namespace Nubrisk::Utils {

// Seconds the backend exchanges wait for an answer (5). Tests shorten it to check time-outs quickly.
double RequestTimeout();
void SetRequestTimeout(double seconds);

// A request to `URL` with `method`; "Nubrisk-Token" when a token is given; a non-empty body is uploaded with
// "Content-Type: application/json"; the answer is kept in memory; `timeout` seconds for the whole exchange.
std::shared_ptr<engine::WebRequest> GetRequest(std::string URL, std::string method,
                                               std::optional<std::string> token = std::nullopt,
                                               const std::vector<uint8_t>& bodyRaw = {}, double timeout = 5);

// Answer bytes fit for a log line (they may hold anything, NULs and escapes included): their length and up to
// `prefix` of them, every byte outside printable ASCII written as '.'.
std::string Printable(std::string_view bytes, size_t prefix = 64);

// `text` with every byte outside the URL's unreserved set written as %XX, for an address passed inside a
// query ("game/proxy?link=...").
std::string EscapeUrl(std::string_view text);

}  // namespace Nubrisk::Utils
