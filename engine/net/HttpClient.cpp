#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>

#include "engine/core/World.h"
#include "engine/net/WebRequest.h"

namespace engine {

HttpClient& HttpClient::Get() {
    static HttpClient* client = new HttpClient();  // never destroyed, like the world it hooks
    return *client;
}

HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    World::Get().onFrameBegin.Add([this] { Poll(); });
    World::Get().onReset.Add([this] { AbortAll(); });
}

// Made on first use and again after AbortAll() has dropped it, so a handle fetched here must not
// be kept across a reset.
void* HttpClient::Multi() {
    if (!multi_) {
        CURLM* multi = curl_multi_init();
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &HttpClient::OnSocket);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &HttpClient::OnTimer);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
        multi_ = multi;
    }
    return multi_;
}

void HttpClient::Start(std::shared_ptr<WebRequest> request) {
    std::string error;
    if (!request->BeginTransfer(&error)) {
        request->Fail(WebRequestResult::DataError, error);
        failed_.push_back(std::move(request));
        return;
    }
    const CURLMcode code = curl_multi_add_handle(Multi(), request->easy_);
    if (code != CURLM_OK) {
        request->Fail(WebRequestResult::NetworkError, curl_multi_strerror(code));
        failed_.push_back(std::move(request));
        return;
    }
    // curl asks for a time-out of 0 ms now: the transfer starts on the next poll.
    WebRequest* key = request.get();
    // A little past its own time-out, so that curl has ended it by then.
    if (request->timeout > 0)
        waitUntil_[key] = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(request->timeout + 0.05));
    active_.emplace(key, std::move(request));
}

void HttpClient::Abort(WebRequest& request) {
    auto it = active_.find(&request);
    if (it == active_.end()) return;
    curl_multi_remove_handle(multi_, request.easy_);
    active_.erase(it);
    waitUntil_.erase(&request);
}

void HttpClient::Poll() {
    if (active_.empty() && failed_.empty() && ended_.empty()) return;
    for (auto& r : failed_) ended_.push_back(std::move(r));
    failed_.clear();
    if (!active_.empty()) WorkOnReady(0);
    NotifyEnded();
}

void HttpClient::WaitForInFlight(double uncappedSeconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point uncapped =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(uncappedSeconds));
    while (!active_.empty()) {
        // The latest moment any request still in flight is worth waiting for.
        Clock::time_point until = start;
        for (auto& [request, unused] : active_) {
            auto it = waitUntil_.find(request);
            until = std::max(until, it != waitUntil_.end() ? std::min(it->second, uncapped) : uncapped);
        }
        const Clock::time_point now = Clock::now();
        if (now >= until) break;
        // Sleep in the sockets until one is ready or curl's own timer is due, at most until the end.
        Clock::time_point wake = until;
        if (timerSet_) wake = std::min(wake, deadline_);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
        WorkOnReady(static_cast<int>(std::clamp<long long>(ms, 0, 1000)));
    }
}

void HttpClient::WorkOnReady(int waitMs) {
    CURLM* multi = Multi();
    int running = 0;
    if (watches_.empty() && waitMs > 0) {
        // Nothing to watch yet (curl has not asked for its sockets): its timer is what is due.
        ::poll(nullptr, 0, waitMs);
    } else if (!watches_.empty() && ::poll(watches_.data(), watches_.size(), waitMs) > 0) {
        // curl changes the watch list while it works, so the ready sockets are taken out first.
        ready_.clear();
        for (const pollfd& w : watches_) {
            if (!w.revents) continue;
            int mask = 0;
            if (w.revents & (POLLIN | POLLHUP)) mask |= CURL_CSELECT_IN;
            if (w.revents & POLLOUT) mask |= CURL_CSELECT_OUT;
            if (w.revents & (POLLERR | POLLNVAL)) mask |= CURL_CSELECT_ERR;
            ready_.emplace_back(w.fd, mask);
        }
        for (auto [socket, mask] : ready_) curl_multi_socket_action(multi, socket, mask, &running);
    }
    if (timerSet_ && std::chrono::steady_clock::now() >= deadline_) {
        timerSet_ = false;
        curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
    }
    CollectEnded();
}

void HttpClient::CollectEnded() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        // The message dies with its handle: take what it says first.
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result;
        WebRequest* request = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &request);
        curl_multi_remove_handle(multi_, easy);
        auto it = active_.find(request);
        if (it == active_.end()) continue;
        ended_.push_back(std::move(it->second));
        active_.erase(it);
        waitUntil_.erase(request);
        request->EndTransfer(code);
    }
}

void HttpClient::NotifyEnded() {
    // Callbacks run over a local list, so one that polls again cannot change the vector being
    // walked.
    auto ended = std::move(ended_);
    ended_.clear();
    const uint64_t resets = resets_;
    for (auto& request : ended) {
        // A callback that reset the world drops the callbacks of the others.
        if (resets_ != resets)
            request->Cancel();
        else
            request->Complete();
    }
    ended.clear();
    if (ended_.empty()) ended_ = std::move(ended);  // keeps the capacity for the next frame
}

void HttpClient::AbortAll() {
    auto active = std::move(active_);
    active_.clear();
    waitUntil_.clear();
    for (auto& [key, request] : active) {
        curl_multi_remove_handle(multi_, request->easy_);
        request->Fail(WebRequestResult::Aborted, "Request aborted");
        request->Cancel();
    }
    for (auto& request : failed_) request->Cancel();
    failed_.clear();
    // Also drops the connections kept for reuse: a test's server may be gone.
    if (multi_) curl_multi_cleanup(multi_);
    multi_ = nullptr;
    watches_.clear();
    timerSet_ = false;
    ++resets_;
}

int HttpClient::OnSocket(void*, int socket, int what, void* self, void*) {
    auto& client = *static_cast<HttpClient*>(self);
    auto& watches = client.watches_;
    auto it = std::find_if(watches.begin(), watches.end(), [&](const pollfd& w) { return w.fd == socket; });
    if (what == CURL_POLL_REMOVE) {
        // The order of watches_ carries no meaning, so the last entry fills the gap.
        if (it != watches.end()) {
            *it = watches.back();
            watches.pop_back();
        }
        return 0;
    }
    // CURL_POLL_INOUT has both bits set, so the two tests cover it as well.
    const short events =
        static_cast<short>(((what & CURL_POLL_IN) ? POLLIN : 0) | ((what & CURL_POLL_OUT) ? POLLOUT : 0));
    if (it != watches.end())
        it->events = events;
    else
        watches.push_back({socket, events, 0});
    return 0;
}

int HttpClient::OnTimer(void*, long timeoutMs, void* self) {
    auto& client = *static_cast<HttpClient*>(self);
    if (timeoutMs < 0) {
        client.timerSet_ = false;
    } else {
        client.timerSet_ = true;
        client.deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    }
    return 0;
}

}  // namespace engine
