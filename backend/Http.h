#pragma once
// One HTTP exchange as the backend's handlers see it, and the table that picks a handler by method and path.
// The server (HttpServer.h) fills the request and sends the answer; the handlers never touch a socket.
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend {

// Header names compare without case.
struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct HttpRequest {
    std::string method;
    std::string path;                                // percent-decoded, without the query
    std::multimap<std::string, std::string> params;  // the query's, decoded
    std::multimap<std::string, std::string, CaseLess> headers;
    std::string body;
    std::vector<std::string> matches;  // the path pattern's groups; [0] is the whole path
    std::string remoteAddress;         // the peer's IP address

    bool has_header(const std::string& name) const { return headers.contains(name); }
    std::string get_header_value(const std::string& name) const;
    bool has_param(const std::string& name) const { return params.contains(name); }
    std::string get_param_value(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    void set_header(std::string name, std::string value);
    std::string get_header_value(std::string_view name) const;
    void set_content(std::string content, std::string contentType);
    void set_redirect(const std::string& location, int status = 302);
};

using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

// Handlers by method and whole-path pattern (std::regex), tried in the order added.
class Router {
public:
    void Get(const std::string& pattern, HttpHandler handler) { Add("GET", pattern, std::move(handler)); }
    void Post(const std::string& pattern, HttpHandler handler) { Add("POST", pattern, std::move(handler)); }
    // Runs the handler of the request's method and path (filling `matches`); 404 when no pattern matches
    // the path, 405 when only another method's does.
    void Dispatch(HttpRequest& req, HttpResponse& res) const;

private:
    void Add(std::string method, const std::string& pattern, HttpHandler handler);
    struct Route {
        std::string method;
        std::regex pattern;
        HttpHandler handler;
    };
    std::vector<Route> routes_;
};

// Percent-decoding; `plusIsSpace` for query and form texts.
std::string DecodeUrl(std::string_view text, bool plusIsSpace);
// "a=1&b=x%20y" as decoded name/value pairs (a form body has the same shape).
std::multimap<std::string, std::string> ParseQuery(std::string_view query);

// The answer form of every refusal: {"status":N,"message":"why"}.
void AnswerJson(HttpResponse& res, int status, const std::string& message);

}  // namespace backend
