#pragma once
// The backend's HTTP/1.1 server: event-driven (Boost.Beast on Asio, one C++20 coroutine per connection on a
// few I/O threads), so thousands of kept-alive, slow or idle connections cost memory, not threads. Handlers
// run on a bounded pool of their own (the store blocks); when it and its queue are full the answer is 503
// with Retry-After at once. Every read has a deadline, and header size and count, target and body are
// limited; a malformed or ambiguous request (Content-Length included) is answered 400 and the connection
// closed. Pipelined requests are answered in order.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "backend/Http.h"

namespace backend {

struct HttpLimits {
    size_t maxBodyBytes = 256 * 1024;
    size_t maxHeaderBytes = 16 * 1024;  // the request line and every header together
    size_t maxHeaders = 100;
    size_t maxTargetBytes = 4096;
    // From the end of one answer (or the connection's start) to the whole next request: idle connections
    // are closed and slow senders cut off after it.
    std::chrono::milliseconds requestDeadline{5000};
    std::chrono::milliseconds writeDeadline{5000};
    size_t maxConnections = 10000;
    // Each waits out its store work, and the stores commit the deliveries waiting together: enough threads to
    // fill their groups (SQLite's one writer, PostgreSQL's eight).
    size_t handlerThreads = 512;
    size_t handlerQueue = 2048;  // requests waiting for a handler thread; more answer 503
    size_t ioThreads = 2;
    int retryAfterSeconds = 10;
};

class HttpServer {
public:
    using Handler = std::function<void(HttpRequest&, HttpResponse&)>;
    HttpServer(std::string host, int port, HttpLimits limits, Handler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens (raising the open-file limit as far as the system allows); answers the port, throws
    // std::runtime_error when it cannot.
    int Bind();
    // Serves until Stop() (from any thread); answers under way are finished first.
    void Run();
    void Stop();
    // Connections open now.
    size_t Connections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Raises the soft open-file limit to the hard one; answers the limit now in force.
size_t RaiseOpenFileLimit();

}  // namespace backend
