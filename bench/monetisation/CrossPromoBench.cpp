// Cross promotion: the sprite-sheet tile's cost per frame (goal under 50 us), and the worst frame while a
// campaign's 2 MB image downloads from a loopback backend and is then decoded (goal 33 ms at most).
#include <httplib.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/NullDeviceServices.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Texture2D.h"
#include "monetisation/CrossPromo.h"
#include "sdk/UtilsEncoding.h"
#include "tests/support/LoopbackServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A sheet of noise: PNG cannot squeeze it, so `width` x `height` RGBA is about that many bytes times four.
std::string NoisePng(int width, int height) {
    // The cast comes first so the whole product is computed as size_t: 1024 x 512 x 4 is 2,097,152
    // bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // A fixed seed gives the same pixels on every run, which keeps download and decode times
    // comparable.
    std::mt19937 random(7);
    for (auto& p : pixels) p = static_cast<uint8_t>(random());
    std::string out;
    // The writer takes a plain function pointer, so the lambda captures nothing and reaches the
    // output string through the context argument. The last argument is the row stride in bytes.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
        },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

}  // namespace

int main() {
    using namespace engine;
    Log::SetStdoutEnabled(false);
    Backends::headless = true;
    auto dir = std::filesystem::temp_directory_path() / "zp-crosspromo-bench";
    // A run that returned early leaves its folder behind; clearing it first keeps old files and
    // preferences out of this run.
    std::filesystem::remove_all(dir);
    Application::SetPersistentDataPath(dir.string());
    Preferences::SetFile((dir / "prefs.json").string());
    auto& world = World::Get();
    world.scenes().CreateScene("Bench");
    DeviceServices::Use(std::make_unique<NullDeviceServices>());

    // The tile alone: one step per frame on a 4 x 2 sheet of 128-pixel cells.
    CrossPromo* promo = CrossPromo::GetOrCreate();
    CrossPromoButton* tile = CrossPromo::TileFor(Entity::Create("CrossPromoSlot"));
    if (!tile) {
        std::printf("no tile template\n");
        return 1;
    }
    CrossPromo::CrossPromoData sheet;
    sheet.response.resolution = "128x128";
    std::string small = NoisePng(512, 256);
    sheet.texture = Texture2D::FromImageBytes(small.data(), small.size());
    // Has to come before push_back, which stores a copy: later changes to the local sheet would
    // not reach the promo's list.
    CrossPromo::UpdateCrossPromoImageInfo(sheet);
    promo->cpData.push_back(sheet);
    promo->UpdateButton(tile, false);
    // One step is too short to time alone, so the clock is read once around all of them and the
    // total divided.
    constexpr int STEPS = 200000;
    auto start = Clock::now();
    for (int i = 0; i < STEPS; ++i) tile->Step(1.0f / 60);
    double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / STEPS;
    std::printf("sprite-sheet tile: %.3f us per frame (goal under 50 us), frame %d\n", us,
                tile->crossPromoFrame);
    // Drops the noise sheet, so that HasTexture(0) at the end speaks of the downloaded campaign.
    promo->DisposeCPData();

    // A campaign whose 2 MB image arrives in pieces over about a second.
    const std::string image = NoisePng(1024, 512);
    {
        // A baseline for the worst frame below: it shows how much of that frame decoding alone
        // could explain.
        auto t0 = Clock::now();
        auto decoded = Texture2D::FromImageBytes(image.data(), image.size());
        std::printf("decoding it alone: %.3f ms\n",
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    LoopbackServer server;
    server.http().Get("/img", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(image.size(), "image/png",
                                 [&](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // The library calls this again with a new offset until the
                                     // full size is sent. A little over 2 MB in 32 KB pieces is at
                                     // least 65 calls, and at 15 ms each that makes about a
                                     // second.
                                     size_t n = std::min<size_t>(length, 32768);
                                     server.Sleep(0.015);
                                     sink.write(image.data() + offset, n);
                                     return true;
                                 });
    });
    // The handler holds this by reference and reads it at request time. It is filled after the
    // server starts but before the first request goes out, so no request sees it empty.
    std::string list;
    server.http().Post("/player/promo/fetch/v2", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(list, "application/json");
    });
    server.Start();
    list = nlohmann::json::array({{{"imageLink", server.Url("/img")},
                                   {"name", "Bench"},
                                   {"campaignId", "bench"},
                                   {"bundleId", "com.bench"},
                                   {"resolution", "256x256"}}})
               .dump();
    Nubrisk::GameInfo info;
    // The base address is handed over in Base64, not as plain text.
    info.apiURL = Nubrisk::Utils::EncodeBase64(server.Url("/"));
    // The game has made requests long before the campaigns (user id, configuration): the HTTP client's
    // one-time set-up is not the download's cost.
    {
        auto warm = WebRequest::Post(server.Url("/player/promo/fetch/v2"), "{}");
        warm->Send();
        // The limit of 600 polls keeps an unanswered request from hanging the bench; the answer
        // itself is not used.
        for (int i = 0; i < 600 && !warm->isDone(); ++i) {
            world.Step(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    promo->CheckCrossPromoLink(info);
    double worst = 0, total = 0;
    int frames = 0, worstFrame = 0;
    auto began = Clock::now();
    // Ends when the promo stops checking, or after 30 seconds if it never does.
    while (promo->isChecking && Clock::now() - began < std::chrono::seconds(30)) {
        auto t0 = Clock::now();
        world.Step(1.0f / 60);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        // Strictly greater keeps the first of equal frames, and the index counts from zero because
        // frames is raised afterwards.
        if (ms > worst) {
            worst = ms;
            worstFrame = frames;
        }
        total += ms;
        ++frames;
        // Outside the timed part: it gives the server thread time to send without counting towards
        // the mean or the worst frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Read before World::Reset below, while the promo is still there to ask.
    bool shown = promo->HasTexture(0);
    std::printf(
        "%.1f MB image download + decode: %d frames, mean %.3f ms, worst %.3f ms at frame %d (goal 33 ms at "
        "most)%s\n",
        image.size() / 1e6, frames, total / std::max(frames, 1), worst, worstFrame,
        shown ? "" : " -- NOT SHOWN");
    server.Stop();
    World::Reset();
    std::filesystem::remove_all(dir);
    // Only a missing image fails the run; going over the 33 ms goal is printed but still returns
    // 0.
    return shown ? 0 : 1;
}
