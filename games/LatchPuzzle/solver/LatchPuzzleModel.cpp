// LatchPuzzle's input model: which pin to tap and when (now, or 0.5 s, 1 s or 2 s later). A person reads the
// level for a moment before the first tap and needs a short pause between taps. The level is judged by what
// the game reports: won, lost, or still open (a pin left to pull) once what the last tap set off has settled.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "games/LatchPuzzle/LatchPuzzleGame.h"
#include "games/LatchPuzzle/Pin.h"
#include "tools/level-solver/DiscreteSearch.h"

namespace LevelSolver {
namespace {

using LatchPuzzleGame::Game;
using LatchPuzzleGame::Pin;

class LatchPuzzleModel final : public DiscreteModel {
public:
    static constexpr double kRead = 0.8;    // before the first tap
    static constexpr double kPause = 0.4;   // between a lift and the next press
    static constexpr double kPress = 0.1;   // a tap's length
    static constexpr double kSettle = 2.5;  // a pull that left the level open: what it dropped has landed
    static constexpr float kWaits[] = {0, 0.5f, 1, 2};

    std::vector<Action> Choices() const override {
        std::vector<Action> out;
        for (size_t i = 0; i < pins_.size(); ++i)
            for (float w : kWaits) out.push_back({static_cast<float>(i), w});
        return out;
    }
    int MaxActions() const override { return 6; }
    double SettleTime() const override { return JudgeDelay(); }
    // The longest fall, run and bite, and the second before the outcome is reported.
    double JudgeDelay() const override { return 11.0; }
    bool Counts(const Action&) const override { return true; }
    bool WritesLosingScript() const override { return true; }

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

    double EndOf(const std::vector<Action>& actions, double start) const override {
        return Walk(actions, start, nullptr);
    }
    std::vector<std::string> ToScript(const std::vector<Action>& actions, double start) const override {
        std::vector<std::string> lines;
        Walk(actions, start, &lines);
        return lines;
    }

    bool CanAct(BaseGame::BaseGame& game) const override {
        const auto* g = dynamic_cast<Game*>(&game);
        return g && g->Report().nextMoment >= 0;
    }
    void Prepare(BaseGame::BaseGame& game) override {
        auto* g = dynamic_cast<Game*>(&game);
        const engine::Camera* camera = engine::Camera::main();
        pins_.clear();
        if (!g || !camera) return;
        const float height = static_cast<float>(engine::Screen::height());
        for (auto* item : g->gameItems)
            if (auto* pin = dynamic_cast<Pin*>(item)) {
                const engine::Vector3 s = camera->WorldToScreenPoint(pin->defaultPos);
                pins_.push_back({pin->entity().name(), s.x, height - s.y});
            }
    }
    void Restart() override { seen = Result::Running; }

    Outcome Observe(BaseGame::BaseGame& game, double afterLast) override {
        const auto* g = dynamic_cast<Game*>(&game);
        if (!g) return {seen = Result::Lost, 0};
        const auto report = g->Report();
        Outcome o;
        o.progress = report.progress;
        if (report.decided) {
            o.result = seen = report.won ? Result::Won : Result::Lost;
            return o;
        }
        seen = Result::Running;
        // Still open well after the last tap: judged alive; the run can stop here.
        if (afterLast > kSettle && report.nextMoment >= 0) o.result = Result::Lost;
        return o;
    }

private:
    struct Target {
        std::string name;
        float x = 0, y = 0;  // window pixels, y down
    };

    double Walk(const std::vector<Action>& actions, double start, std::vector<std::string>* lines) const {
        double t = start + kRead - kPause;
        for (const Action& a : actions) {
            t += kPause + a[1];
            const size_t i = static_cast<size_t>(a[0]);
            if (lines && i < pins_.size()) {
                char buf[96];
                lines->push_back("# " + Describe(a));
                std::snprintf(buf, sizeof buf, "%.3f down %.1f %.1f", t, pins_[i].x, pins_[i].y);
                lines->push_back(buf);
                std::snprintf(buf, sizeof buf, "%.3f up %.1f %.1f", t + kPress, pins_[i].x, pins_[i].y);
                lines->push_back(buf);
            }
            t += kPress;
        }
        return t;
    }

    std::vector<Target> pins_;
};

const bool registered =
    RegisterModel("LatchPuzzleGame.Game", [] { return std::make_unique<LatchPuzzleModel>(); });

}  // namespace
}  // namespace LevelSolver
