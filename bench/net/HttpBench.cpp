// What the HTTP client costs a frame: one poll with many requests waiting on a slow server (the usual state
// at start-up: configuration, user id, events and campaign images in flight), with nothing in flight, and a
// whole small exchange over loopback.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebRequest.h"
#include "tests/support/LoopbackServer.h"

using namespace engine;

namespace {

void BM_PollWithRequestsInFlight(benchmark::State& state) {
    Log::SetStdoutEnabled(false);
    World::Reset();
    const int count = static_cast<int>(state.range(0));
    std::atomic<int> arrived{0};
    LoopbackServer server(count + 8);
    server.http().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        ++arrived;
        server.Sleep(600);
        res.set_content("late", "text/plain");
    });
    server.Start();
    HttpClient& client = HttpClient::Get();
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < count; ++i) requests.push_back(WebRequest::Get(server.Url("/slow"))->Send());
    // Measured once every request is connected and waiting for its answer.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (arrived < count && std::chrono::steady_clock::now() < give_up) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (arrived < count) state.SkipWithError("the requests did not all reach the server");
    for (int i = 0; i < 20; ++i) client.Poll();  // the requests' bytes are all sent

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) client.Poll();
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double perPoll = us / static_cast<double>(state.iterations());

    state.counters["in_flight"] = static_cast<double>(client.inFlight());
    state.counters["us_per_poll"] = perPoll;
    // Goal: under 50 us a frame with 50 requests in flight.
    state.counters["ratio_to_50us"] = perPoll / 50.0;
    World::Reset();
    server.Stop();
}
BENCHMARK(BM_PollWithRequestsInFlight)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_PollIdle(benchmark::State& state) {
    World::Reset();
    HttpClient& client = HttpClient::Get();
    for (auto _ : state) client.Poll();
}
BENCHMARK(BM_PollIdle);

// A GET over a kept-alive loopback connection, polled in a tight loop: the client's own overhead per request.
void BM_GetRoundTrip(benchmark::State& state) {
    Log::SetStdoutEnabled(false);
    World::Reset();
    LoopbackServer server(4);
    server.http().Get(
        "/hi", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    server.Start();
    HttpClient& client = HttpClient::Get();
    for (auto _ : state) {
        auto request = WebRequest::Get(server.Url("/hi"))->Send();
        while (!request->isDone()) client.Poll();
        if (!request->ok()) state.SkipWithError("request failed");
    }
    World::Reset();
    server.Stop();
}
BENCHMARK(BM_GetRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
