// LatchPuzzle's input model: which pin to tap and when (as soon as the finger is free, or 0.5 s, 1 s or 2 s
// later). A person reads the level for a moment before the first tap and rests a little between taps. The
// game's report decides a try; one still open after the settling time (a pin left, nothing set loose) is not a
// win. The losing input taps the pin that frees a gunner, where a level has one; elsewhere the player idles.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "games/LatchPuzzle/Gunner.h"
#include "games/LatchPuzzle/LatchPuzzleGame.h"
#include "games/LatchPuzzle/Pin.h"
#include "tools/level-solver/InputModel.h"

namespace LevelSolver {
namespace {

using LatchPuzzleGame::Game;
using LatchPuzzleGame::Gunner;
using LatchPuzzleGame::Pin;

class LatchPuzzleModel final : public InputModel {
public:
    static constexpr double kRead = 0.8;   // before the first tap
    static constexpr double kRest = 0.4;   // between a lift and the next press
    static constexpr double kPress = 0.1;  // a tap's length
    static constexpr float kWaits[] = {0, 0.5f, 1, 2};

    std::vector<Action> Choices() const override {
        std::vector<Action> out;
        for (size_t i = 0; i < pins_.size(); ++i)
            for (float w : kWaits) out.push_back({static_cast<float>(i), w});
        return out;
    }
    int MaxActions() const override { return 6; }
    double StartOf(const Action& a, int index, double free, const BaseGame::PlayReport&) const override {
        return free + (index == 0 ? kRead : 0) + a[1];
    }
    double Lines(const Action& a, int, double at, std::vector<std::string>& out) const override {
        const size_t i = static_cast<size_t>(a[0]);
        if (i >= pins_.size()) return at;
        char buf[96];
        out.push_back("# " + Describe(a));
        std::snprintf(buf, sizeof buf, "%.3f down %.1f %.1f", at, pins_[i].x, pins_[i].y);
        out.push_back(buf);
        std::snprintf(buf, sizeof buf, "%.3f up %.1f %.1f", at + kPress, pins_[i].x, pins_[i].y);
        out.push_back(buf);
        return at + kPress;
    }
    double Rest() const override { return kRest; }
    // The longest fall, run and bite, a stalled level's three still seconds, and the second before the
    // outcome is reported.
    double SettleTime() const override { return 11.0; }

    void Prepare(const BaseGame::BaseGame& game) override {
        const auto* g = dynamic_cast<const Game*>(&game);
        const engine::Camera* camera = engine::Camera::main();
        pins_.clear();
        if (!g || !camera) return;
        const float height = static_cast<float>(engine::Screen::height());
        for (auto* item : g->gameItems)
            if (auto* pin = dynamic_cast<Pin*>(item)) {
                const engine::Vector3 s = camera->WorldToScreenPoint(pin->defaultPos);
                bool freesGunner = false;
                for (const auto& call : pin->doneAction.calls)
                    freesGunner |= call.method == "TriggerAction" && dynamic_cast<Gunner*>(call.target.Get());
                pins_.push_back({pin->entity().name(), s.x, height - s.y, freesGunner});
            }
    }

    std::vector<std::string> LosingLines(double start) const override {
        std::vector<std::string> out;
        for (size_t i = 0; i < pins_.size(); ++i)
            if (pins_[i].freesGunner) {
                Lines({static_cast<float>(i), 0}, 0, start + kRead, out);
                break;
            }
        return out;
    }
    std::string WinningText(const std::string& level, int fewest, const std::string& plan) const override {
        return "Wins " + level + " with " + std::to_string(fewest) + (fewest == 1 ? " pull: " : " pulls: ") +
               plan + ".";
    }
    std::string LosingText(const std::string& level) const override {
        for (const auto& p : pins_)
            if (p.freesGunner)
                return "Loses " + level + ": " + p.name + " frees the gunner, who shoots the zombie.";
        return "Pulls nothing in " + level + ": the zombie stays put and the level stays unwon.";
    }
    std::string Describe(const Action& a) const override {
        const size_t i = static_cast<size_t>(a[0]);
        std::string text = "pull " + (i < pins_.size() ? pins_[i].name : std::string("?"));
        if (a[1] > 0) {
            char wait[32];
            std::snprintf(wait, sizeof wait, " after %.1f s", a[1]);
            text += wait;
        }
        return text;
    }

private:
    struct Target {
        std::string name;
        float x = 0, y = 0;  // window pixels, y down
        bool freesGunner = false;
    };
    std::vector<Target> pins_;
};

const bool registered =
    RegisterModel("LatchPuzzleGame.Game", [] { return std::make_unique<LatchPuzzleModel>(); });

}  // namespace
}  // namespace LevelSolver
