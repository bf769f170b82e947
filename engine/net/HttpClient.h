#pragma once
// The one libcurl multi handle behind every WebRequest. It joins the frame at frame begin: one poll of the
// sockets of the requests in flight (never waiting), curl's work on those that are ready, then the callbacks
// of the requests that ended. World::Reset aborts every request and drops the connections kept for reuse.
// Real in headless runs too: there is no null twin.
#include <poll.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class WebRequest;

class HttpClient {
public:
    static HttpClient& Get();

    // Advances every request in flight; the frame loop calls it, tests and benchmarks may call it directly.
    void Poll();
    size_t inFlight() const { return active_.size() + failed_.size(); }
    // Headless runs step game time faster than the wall clock: before a frame moves game time on, they wait
    // here until every request in flight has ended (answered, failed, or past its own time-out; requests
    // without one are waited for up to `uncappedSeconds`). Their callbacks then come in the next Poll, so a
    // run sees its answers at the same game moments every time.
    void WaitForInFlight(double uncappedSeconds = 10);
    void AbortAll();

    // For WebRequest.
    void Start(std::shared_ptr<WebRequest> request);
    void Abort(WebRequest& request);

private:
    HttpClient();
    void* Multi();
    void CollectEnded();
    void NotifyEnded();
    void WorkOnReady(int waitMs);
    static int OnSocket(void* easy, int socket, int what, void* self, void* socketData);
    static int OnTimer(void* multi, long timeoutMs, void* self);

    void* multi_ = nullptr;
    std::unordered_map<WebRequest*, std::shared_ptr<WebRequest>> active_;
    // When a headless frame stops waiting for each request (its start plus its time-out).
    std::unordered_map<WebRequest*, std::chrono::steady_clock::time_point> waitUntil_;
    std::vector<std::shared_ptr<WebRequest>> failed_;  // refused before they started; they end next poll
    std::vector<pollfd> watches_;                      // the sockets curl asked us to watch
    std::vector<std::pair<int, int>> ready_;           // socket and curl's event mask, one poll's worth
    std::vector<std::shared_ptr<WebRequest>> ended_;
    uint64_t resets_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    bool timerSet_ = false;
};

}  // namespace engine
