/*
 * This social SDK only logs. A namespace-scope registrar offers it to the engine's SDK registry
 * during static initialisation, and callers reach it through that registry. Init finishes a frame
 * later, so IsInitialized stays false until then.
 */
#include <charconv>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "sdk/SocialSdk.h"

namespace Nubrisk::SDK {
namespace {

// `then` is held by value in the coroutine frame, so it outlives the Init call that supplied it.
engine::Routine NextFrameThen(std::function<void()> then) {
    co_await engine::NextFrame();
    then();
}

const engine::Sdks::Registrar<SocialSdk> registrar([] { return std::make_unique<SocialSdkStandIn>(); });

}  // namespace

void SocialSdkStandIn::Init(std::function<void()> done) {
    engine::Routines::Get().Start(NextFrameThen([done = std::move(done)] {
        // The instance may have been dropped by a reset meanwhile: ask the registry again.
        auto& sdk = engine::Sdks::Get<SocialSdk>();
        // The cast yields null when the registry answers with another implementation, which is
        // then left untouched.
        if (auto* standIn = dynamic_cast<SocialSdkStandIn*>(&sdk)) standIn->initialized = true;
        engine::Log::Info("[Social] initialised");
        if (done) done();
    }));
}

void SocialSdkStandIn::ActivateApp() {
    ++activations;
    engine::Log::Info("[Social] app activated");
}

void SocialSdkStandIn::LogAppEvent(std::string_view name, std::optional<float> valueToSum) {
    std::string line = "[Social] app event " + std::string(name);
    if (valueToSum) {
        char text[32];
        // to_chars writes the shortest text that reads back as the same float, without a
        // terminator, hence the explicit end: 3.25 adds " 3.25".
        auto end = std::to_chars(text, text + sizeof text, *valueToSum).ptr;
        line += " " + std::string(text, end);
    }
    engine::Log::Info(line);
}

}  // namespace Nubrisk::SDK
