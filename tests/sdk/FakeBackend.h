#pragma once
// A loopback server that answers like the maker's backend, with answers the tests set per route, and the
// fixture the SDK service tests share: a clean world, the null device, and a GameInfo pointing at the server.
//
//   backend.Answer("/rc/config", 200, R"({"message":"..."})");
//   backend.Delay("/rc/build", 1.0);     // past a shortened request time-out
//   RunUntil([&] { return done; });
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/device/DeviceServices.h"
#include "engine/device/NullDeviceServices.h"
#include "sdk/GameInfo.h"
#include "sdk/UtilsEncoding.h"
#include "sdk/UtilsRequest.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LoopbackServer.h"

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string body;
    std::string token;  // "Nubrisk-Token", "<none>" when absent
    std::string contentType;
    std::string link;  // the proxy's link parameter, decoded
};

class FakeBackend {
public:
    static constexpr const char* TOKEN = "zp-test-token";

    FakeBackend() {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
        server_.http().Get(".*", handle);
        server_.http().Post(".*", handle);
        server_.Start();
    }

    std::string Url(std::string_view path) const { return server_.Url(path); }

    // The answer of a path (GET or POST); unset paths answer 404. A `location` is sent as the Location header
    // (a redirect).
    void Answer(const std::string& path, int status, std::string body,
                std::string contentType = "application/json", std::string location = "") {
        std::lock_guard lock(mutex_);
        routes_[path] =
            Route{status, std::move(body), routes_[path].delay, std::move(contentType), std::move(location)};
    }
    void Delay(const std::string& path, double seconds) {
        std::lock_guard lock(mutex_);
        routes_[path].delay = seconds;
    }
    std::vector<ReceivedRequest> Received(const std::string& path = "") {
        std::lock_guard lock(mutex_);
        std::vector<ReceivedRequest> out;
        for (const auto& r : received_)
            if (path.empty() || r.path == path) out.push_back(r);
        return out;
    }
    size_t Count(const std::string& path) { return Received(path).size(); }
    // Every event of the tracking deliveries answered 200, in arrival order.
    std::vector<nlohmann::json> StoredEvents() {
        std::lock_guard lock(mutex_);
        return stored_;
    }

private:
    struct Route {
        int status = 404;
        std::string body = "not found";
        double delay = 0;
        std::string contentType = "application/json";
        std::string location;
    };

    void Handle(const httplib::Request& req, httplib::Response& res) {
        Route route;
        {
            std::lock_guard lock(mutex_);
            ReceivedRequest r{
                req.method,
                req.path,
                req.body,
                req.has_header("Nubrisk-Token") ? req.get_header_value("Nubrisk-Token") : "<none>",
                req.get_header_value("Content-Type"),
                req.has_param("link") ? req.get_param_value("link") : ""};
            received_.push_back(r);
            if (auto it = routes_.find(req.path); it != routes_.end()) route = it->second;
        }
        if (route.delay > 0 && !server_.Sleep(route.delay)) return;
        if (route.status == 200 && req.path == "/tracking/events") {
            auto json = nlohmann::json::parse(req.body, nullptr, false);
            std::lock_guard lock(mutex_);
            if (json.is_object() && json["subMessages"].is_array())
                for (auto& e : json["subMessages"]) stored_.push_back(e);
        }
        res.status = route.status;
        if (!route.location.empty()) res.set_header("Location", route.location);
        res.set_content(route.body, route.contentType);
    }

    LoopbackServer server_;
    std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::vector<ReceivedRequest> received_;
    std::vector<nlohmann::json> stored_;
};

class SdkServiceTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto device = std::make_unique<engine::NullDeviceServices>();
        this->device = device.get();
        engine::DeviceServices::Use(std::move(device));
        gameInfo.apiURL = Nubrisk::Utils::EncodeBase64(backend.Url("/"));
        gameInfo.remoteConfigAPI = "rc/config";
        gameInfo.trackingEventAPI = "tracking/events";
        gameInfo.trackingConnectAPI = "tracking/connect";
        gameInfo.playerAuthAPI = "player/auth";
        gameInfo.nubriskToken = FakeBackend::TOKEN;
        gameInfo.buildNumber = "42";
        gameInfo.buildVersion = "1.2";
    }
    void TearDown() override {
        Nubrisk::Utils::SetRequestTimeout(5);
        EngineTest::TearDown();
    }

    // Steps frames (with a little real time between them) until `done` holds or `seconds` of real time pass.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10, float dt = 1.0f / 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frames(1, dt);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }

    FakeBackend backend;
    engine::NullDeviceServices* device = nullptr;  // valid until World::Reset
    Nubrisk::GameInfo gameInfo;
};
