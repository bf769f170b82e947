#pragma once
// A clean world and a loopback server with the routes the HTTP tests use:
//   /echo           any method: the body back, with X-Method, X-Got-Token and X-Got-Content-Type
//   /status/N       status N with the body "status N"
//   /slow?s=S       "late" after S seconds (or when the server stops)
//   /truncated      announces 1000 bytes, sends 100, closes
//   /bytes?n=N      N bytes of 'x' with a Content-Length; /stream?n=N the same without one
//   /png, /garbage  a 3x2 PNG image, bytes that are no image
//   /redirect       302 to /echo
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/EngineFixture.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebRequest.h"
#include "tests/support/LoopbackServer.h"

class NetTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Steps frames (with a little real time between them) until `done` holds or `seconds` of real time pass.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10);
    bool RunUntilDone(const std::shared_ptr<engine::WebRequest>& request, double seconds = 10) {
        return RunUntil([&] { return request->isDone(); }, seconds);
    }

    LoopbackServer server;
    std::atomic<int> slowArrived{0};  // requests the /slow route has started to answer
    std::vector<uint8_t> png;         // the image /png serves
};
