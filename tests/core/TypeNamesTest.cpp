// Data names the game's own types with their namespace ("SpitChainGame.Human", "Gameplay.BoolEventListener"),
// so two games can each have a "Game" and the engine's plain names ("Button") stay free.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <string>

#include "engine/core/TypeRegistry.h"

namespace {

std::string Readable(std::type_index type) {
    int status = 0;
    char* plain = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && plain ? plain : type.name();
    std::free(plain);
    return out;
}

TEST(TypeNames, EveryTypeOutsideTheEngineHasANamespacedName) {
    size_t games = 0;
    for (const engine::TypeInfo* info : engine::TypeRegistry::All()) {
        if (Readable(info->type).starts_with("engine::")) continue;
        ++games;
        EXPECT_NE(info->name.find('.'), std::string::npos)
            << Readable(info->type) << " is \"" << info->name << "\"";
    }
    EXPECT_GT(games, 10u);  // the game's own types are linked into this program
}

}  // namespace
