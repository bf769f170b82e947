/*
 * Routes a request to the first handler whose method and path pattern both match, and gives
 * handlers the means to read headers and parameters and to fill in the response. Query text is cut
 * into pairs first and URL-decoded after. Errors found while routing leave as JSON through the
 * same response calls that handlers can use.
 */
#include "backend/Http.h"

#include <strings.h>
#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

namespace backend {

// Less in neither direction means equal, so a container ordered by this takes "Host" and "host" as
// one key.
bool CaseLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string HttpRequest::get_header_value(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
}

std::string HttpRequest::get_param_value(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? "" : it->second;
}

void HttpResponse::set_header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
}

std::string HttpResponse::get_header_value(std::string_view name) const {
    // A string_view need not end in a zero byte, so the sizes are compared first and the
    // comparison is bounded by them.
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
    return "";
}

void HttpResponse::set_content(std::string content, std::string contentType) {
    body = std::move(content);
    // set_header only appends, so an earlier Content-Type must go first or the response would
    // carry two.
    std::erase_if(headers, [](const auto& h) { return strcasecmp(h.first.c_str(), "Content-Type") == 0; });
    set_header("Content-Type", std::move(contentType));
}

void HttpResponse::set_redirect(const std::string& location, int redirectStatus) {
    status = redirectStatus;
    set_header("Location", location);
}

void Router::Add(std::string method, const std::string& pattern, HttpHandler handler) {
    routes_.push_back({std::move(method), std::regex(pattern), std::move(handler)});
}

void Router::Dispatch(HttpRequest& req, HttpResponse& res) const {
    bool otherMethod = false;
    for (const Route& route : routes_) {
        std::smatch match;
        // The pattern must cover the whole path, and among routes that fit, the one added first
        // wins.
        if (!std::regex_match(req.path, match, route.pattern)) continue;
        if (route.method != req.method) {
            // Keep looking: a later route may have the same path with the right method. If none
            // does, this turns the 404 into a 405.
            otherMethod = true;
            continue;
        }
        req.matches.assign(match.begin(), match.end());
        route.handler(req, res);
        return;
    }
    AnswerJson(res, otherMethod ? 405 : 404, otherMethod ? "method not allowed" : "no such address");
}

std::string DecodeUrl(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // "%2F" gives 2 * 16 + 15 = 47, a slash; a cut-off or non-hex escape such as "%zz" stays
        // as written.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex(text[i + 1]), low = hex(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && text[i] == '+' ? ' ' : text[i];
    }
    return out;
}

std::multimap<std::string, std::string> ParseQuery(std::string_view query) {
    std::multimap<std::string, std::string> params;
    while (!query.empty()) {
        size_t end = std::min(query.find('&'), query.size());
        std::string_view pair = query.substr(0, end);
        if (!pair.empty()) {
            // Only the first '=' splits, so "a=b=c" gives "a" and "b=c"; a bare "a" gets an empty
            // value.
            size_t equals = pair.find('=');
            std::string_view name = pair.substr(0, equals);
            std::string_view value = equals == std::string_view::npos ? "" : pair.substr(equals + 1);
            params.emplace(DecodeUrl(name, true), DecodeUrl(value, true));
        }
        // The last pair has no '&' after it, so end + 1 would run past the text.
        query.remove_prefix(std::min(end + 1, query.size()));
    }
    return params;
}

void AnswerJson(HttpResponse& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(nlohmann::ordered_json{{"status", status}, {"message", message}}.dump(),
                    "application/json");
}

}  // namespace backend
