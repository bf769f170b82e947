#pragma once
// The backend's HTTP server: every exchange of the app, answered from a Store.
#include <cstddef>
#include <memory>
#include <string>

#include "backend/Dashboard.h"
#include "backend/HttpServer.h"
#include "backend/Store.h"

namespace backend {

// The token the shipped GameInfo carries; a setting, this is only its default.
inline constexpr const char* DEFAULT_TOKEN = "zp-dev-6c1f0a9e";
inline constexpr int DEFAULT_PORT = 8787;
inline constexpr size_t MAX_BODY_BYTES = HttpLimits{}.maxBodyBytes;

struct ServerSettings {
    std::string host = "127.0.0.1";
    int port = DEFAULT_PORT;  // 0: any free port
    // Base address of the files this backend serves (ends with "/"); empty: "http://<host>:<port>/".
    std::string publicUrl;
    std::string token = DEFAULT_TOKEN;
    // Connections, deadlines, sizes and the handler pool (the store's work) of the HTTP layer.
    HttpLimits limits;
    DashboardSettings dashboard;
};

class Server {
public:
    Server(Store& store, ServerSettings settings);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the listening socket; answers the port (throws std::runtime_error when it cannot bind).
    int Bind();
    // Serves until Stop(); call after Bind().
    void Run();
    // Stops serving (from any thread); answers being written are finished first.
    void Stop();

    int port() const { return port_; }
    size_t Connections() const;
    const std::string& publicUrl() const { return publicUrl_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    std::string publicUrl_;
};

}  // namespace backend
