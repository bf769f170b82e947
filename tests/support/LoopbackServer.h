#pragma once
// An HTTP server on 127.0.0.1 and a free port, for tests and benchmarks of code that talks to servers.
//
//   LoopbackServer server;
//   server.http().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
//       res.set_content("hi", "text/plain");
//   });
//   server.Start();
//   auto request = engine::WebRequest::Get(server.Url("/hello"));
//
// Routes are added before Start(). Slow handlers wait with Sleep(), which ends early when the server stops,
// so tearing a test down never waits for them.
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class LoopbackServer {
public:
    // `threads`: connections served at once. Each holds one while it answers and then while it is kept alive
    // for a next request (up to a second), so a burst of N requests over N connections wants N threads.
    explicit LoopbackServer(size_t threads = 128);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& http() { return server_; }
    // Binds and serves on a thread; returns once the server accepts connections.
    void Start();
    void Stop();

    int port() const { return port_; }
    std::string Url(std::string_view path) const;

    // Waits `seconds` or until Stop(); true when the whole time passed.
    bool Sleep(double seconds);

private:
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    int port_ = 0;
    int listening_ = -1;
};

// A port on 127.0.0.1 that refuses connections: bound (so nothing else takes it) but not listening.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }
    std::string Url(std::string_view path) const;

private:
    int socket_ = -1;
    int port_ = 0;
};
