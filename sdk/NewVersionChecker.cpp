/*
 * Asks the backend which build the store carries and compares it with the running build, both as
 * whole numbers. StartCheckingNewVersion runs one routine at a time: its handle is the guard
 * against a second start and also what IsChecking reports. An answer that gives two comparable
 * numbers settles the check; any other outcome leaves it open to be started again.
 */
#include "sdk/NewVersionChecker.h"

#include <charconv>
#include <exception>
#include <optional>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Fields.h"
#include "engine/net/WebRequest.h"
#include "sdk/BackendRecords.h"
#include "sdk/Logger.h"
#include "sdk/UtilsJson.h"
#include "sdk/UtilsRequest.h"

ZP_COMPONENT(Nubrisk::SDK::NewVersionChecker, "Nubrisk.SDK.NewVersionChecker") {}

namespace Nubrisk::SDK {
namespace {

// The whole text as a 32-bit integer, else none.
std::optional<int32_t> ReadInt32(std::string_view text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "120a" ends early and is refused
    // rather than read as 120; a number beyond 32 bits sets error.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

void NewVersionChecker::StartCheckingNewVersion(GameInfo gameInfo) {
    if (checkingRoutine || isNewVersionChecked) return;
    checkingRoutine = StartRoutine(CheckingNewVersion(std::move(gameInfo)));
}

engine::Routine NewVersionChecker::CheckingNewVersion(GameInfo gameInfo) {
    const VersionData body(engine::Application::identifier, "android");
    auto request =
        Utils::GetRequest(gameInfo.ApiBaseUrl() + std::string(UPDATER_API), "POST", gameInfo.nubriskToken,
                          Utils::GetBodyRawFromSerializeClass(body), Utils::RequestTimeout());
    co_await request->Send();
    if (!request->ok()) {
        Logger::Error("Error: " + request->error());
    } else if (request->responseCode() == 200) {
        ResponseData answer;
        try {
            Json::Value::parse(request->text()).get_to(answer);
        } catch (const std::exception& e) {
            Logger::Error(std::string("Version answer unreadable: ") + e.what(), TAG);
        }
        Logger::Info("Response data: " + Utils::Printable(request->text()) +
                         " vs data: " + Utils::Printable(answer.message),
                     TAG);
        const auto running = ReadInt32(gameInfo.buildNumber);
        const auto store = ReadInt32(answer.message);
        if (running && store) {
            // Strictly greater: running 41 and store 42 set the flag, 42 and 42 do not.
            hasNewBuildVersion = *store > *running;
            isNewVersionChecked = true;
            if (hasNewBuildVersion && onNewVersionFound) onNewVersionFound();
        }
    }
    // Reached after failures too, so a later start can try again. The callback above runs while
    // IsChecking is still true.
    checkingRoutine = {};
}

}  // namespace Nubrisk::SDK
