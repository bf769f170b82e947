#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

std::string LocalUrl(int port, std::string_view path) {
    std::string url = "http://127.0.0.1:" + std::to_string(port);
    if (!path.starts_with('/')) url += '/';
    url += path;
    return url;
}

}  // namespace

LoopbackServer::LoopbackServer(size_t threads) {
    server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Without it every answer on a kept-alive connection waits for the client's delayed ACK (about 40 ms).
    server_.set_tcp_nodelay(true);
    server_.set_keep_alive_timeout(1);
    server_.set_socket_options([this](socket_t socket) {
        httplib::default_socket_options(socket);
        listening_ = socket;
    });
}

LoopbackServer::~LoopbackServer() {
    Stop();
}

void LoopbackServer::Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback server: no free port on 127.0.0.1");
    // httplib listens with a backlog of 5: a burst of connections beyond it waits for SYN retries (1 s, 3 s,
    // ...). Listening again on Linux only raises the backlog.
    ::listen(listening_, 512);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LoopbackServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        server_.stop();  // waits for the handlers, which Sleep() has released
        thread_.join();
    }
}

std::string LoopbackServer::Url(std::string_view path) const {
    return LocalUrl(port_, path);
}

bool LoopbackServer::Sleep(double seconds) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
}

RefusingPort::RefusingPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("refusing port: cannot bind 127.0.0.1");
    port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() {
    if (socket_ >= 0) ::close(socket_);
}

std::string RefusingPort::Url(std::string_view path) const {
    return LocalUrl(port_, path);
}
