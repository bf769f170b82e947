// OutbreakBoard's input model: a joystick direction, one of eight, or a stop (the finger lifted), every quarter
// of a second. A pressed finger holds a point on a circle around the press point, gliding to the next point in
// about a tenth of a second when the direction changes (holding still keeps the zombie walking); it lifts for a
// stop and after the last action.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "gameplay/DragController.h"
#include "games/OutbreakBoard/OutbreakBoardGame.h"
#include "tools/level-solver/DiscreteSearch.h"

namespace LevelSolver {
namespace {

using OutbreakBoardGame::Game;

class OutbreakBoardModel final : public DiscreteModel {
public:
    static constexpr double kStep = 0.25;   // seconds per direction
    static constexpr double kGlide = 0.12;  // the finger's move from one direction to the next
    static constexpr float kReach = 2.1f;   // joystick units from the press: just past the longest offset
    static constexpr int kStop = 8;         // the ninth choice
    static constexpr int kRandomSteps = 60;
    static constexpr double kLook = 0.8;  // seconds from the level's start to the first touch (and 0.3 more)

    std::vector<Action> Choices() const override {
        std::vector<Action> out;
        for (int k = 0; k <= kStop; ++k) out.push_back({static_cast<float>(k)});
        return out;
    }
    double EndOf(const std::vector<Action>& actions, double start) const override {
        return start + kStep * static_cast<double>(actions.size());
    }
    // Long enough for the bites' chains to run their course once the finger is lifted.
    double JudgeDelay() const override { return 9.0; }
    bool Counts(const Action&) const override { return true; }
    std::string Describe(const Action& a) const override {
        static const char* names[] = {"up",   "up-right",  "right", "down-right",
                                      "down", "down-left", "left",  "up-left"};
        return names[static_cast<int>(a[0]) & 7];
    }
    int MaxActions() const override { return 48; }
    double SettleTime() const override { return JudgeDelay(); }

    // A player looks at the board for a moment before the first touch.
    bool CanAct(BaseGame::BaseGame& game) const override {
        auto* g = dynamic_cast<Game*>(&game);
        if (!g || g->HasEnd()) return false;
        if (firstSeen_ < 0) firstSeen_ = engine::Time::time;
        return engine::Time::time - firstSeen_ >= kLook;
    }

    void Prepare(BaseGame::BaseGame& game) override {
        auto* g = dynamic_cast<Game*>(&game);
        engine::Camera* camera = engine::Camera::main();
        DragController* joystick = g ? g->controller.Get() : nullptr;
        engine::Entity* press = joystick ? joystick->firstPoint.Get() : nullptr;
        if (!camera || !press) return;
        // How one joystick unit along its x and y shows on screen (screen y grows upwards).
        const engine::Transform& t = press->transform();
        const engine::Vector3 o = camera->WorldToScreenPoint(t.position());
        ex_ = camera->WorldToScreenPoint(t.TransformPoint({1, 0, 0})) - o;
        ey_ = camera->WorldToScreenPoint(t.TransformPoint({0, 1, 0})) - o;
    }

    std::vector<std::string> ToScript(const std::vector<Action>& actions, double start) const override {
        std::vector<std::string> lines;
        char buf[96];
        auto line = [&](double at, const char* what, engine::Vector2 p) {
            std::snprintf(buf, sizeof buf, "%.3f %s %.1f %.1f", at, what, p.x, p.y);
            lines.emplace_back(buf);
        };
        if (actions.empty()) return lines;
        engine::Vector2 at = press_;
        int held = -1;
        bool down = false;
        for (size_t i = 0; i < actions.size(); ++i) {
            const int k = static_cast<int>(actions[i][0]);
            if (k == held) continue;  // the finger holds still (or stays off the screen)
            const double t = start + kStep * static_cast<double>(i);
            held = k;
            if (k == kStop) {
                if (down) line(t, "up", at);
                down = false;
                continue;
            }
            if (!down) {
                // A fresh press on the press point (the same place as before, so the mapping holds).
                line(t, "down", press_);
                at = press_;
                down = true;
            }
            const engine::Vector2 to = Point(k);
            for (int s = 1; s <= 3; ++s)
                line(t + 0.02 + kGlide * (s - 1) / 2.0, "move",
                     at + (to - at) * (static_cast<float>(s) / 3.0f));
            at = to;
        }
        if (down) line(EndOf(actions, start), "up", at);
        return lines;
    }

    void Restart() override { seen = Result::Running; }

    Outcome Observe(BaseGame::BaseGame& game, double afterLast) override {
        auto* g = dynamic_cast<Game*>(&game);
        if (!g) return {Result::Lost, 0};
        const PlayReport r = g->Report();
        Outcome o;
        o.progress = r.progress;
        if (r.decided) o.result = r.won ? Result::Won : Result::Lost;
        // Shot while standing after the input ended: the input itself was not lost, a longer one may go on.
        seen = o.result == Result::Lost && afterLast > 0 ? Result::Running : o.result;
        return o;
    }

    // Held straight ahead, or one way and then another, for eight seconds: one of these walks into a
    // soldier's view on every level that has one.
    std::vector<std::vector<Action>> LosingCandidates() const override {
        std::vector<std::vector<Action>> out;
        const int total = 32;
        for (int a = 0; a < 8; ++a) out.push_back(std::vector<Action>(total, Action{static_cast<float>(a)}));
        for (int split : {4, 8, 12})
            for (int a = 0; a < 8; ++a)
                for (int b = 0; b < 8; ++b) {
                    if (a == b) continue;
                    std::vector<Action> v(static_cast<size_t>(split), Action{static_cast<float>(a)});
                    v.resize(total, Action{static_cast<float>(b)});
                    out.push_back(std::move(v));
                }
        return out;
    }
    std::string LosingText() const override { return "walks into a soldier's view and is shot"; }
    // A player who does not look: a direction held for about a second at a time, for 15 s whatever the
    // level (so that the shares of the levels compare).
    std::vector<Action> RandomInput(const std::vector<Action>& choices, int,
                                    std::mt19937_64& rng) const override {
        std::uniform_int_distribution<size_t> pick(0, choices.size() - 1);
        std::bernoulli_distribution turn(0.25);
        std::vector<Action> out;
        Action held = choices[pick(rng)];
        for (int k = 0; k < kRandomSteps; ++k) {
            if (k > 0 && turn(rng)) held = choices[pick(rng)];
            out.push_back(held);
        }
        return out;
    }
    std::string ActionsWord() const override { return "joystick directions of 0.25 s"; }

private:
    // The window point (y down) of direction k, 0 = up the screen, clockwise by 45 degrees.
    engine::Vector2 Point(int k) const {
        const float angle = (90.0f - 45.0f * static_cast<float>(k)) * std::numbers::pi_v<float> / 180.0f;
        const float u = kReach * std::cos(angle), v = kReach * std::sin(angle);
        const float sx = ex_.x * u + ey_.x * v, sy = ex_.y * u + ey_.y * v;
        return {press_.x + sx, press_.y - sy};
    }

    engine::Vector2 press_{270, 820};
    mutable double firstSeen_ = -1;
    engine::Vector3 ex_{60, 0, 0}, ey_{0, 60, 0};
};

const bool registered =
    RegisterModel("OutbreakBoardGame.Game", [] { return std::make_unique<OutbreakBoardModel>(); });

}  // namespace
}  // namespace LevelSolver
