// PathDraw's input model: an action is one zombie's route (the zombies in order), drawn as one stroke at a
// person's pace. The route has two legs from the zombie: the first along a heading (degrees from straight up
// the screen, positive to the right) for a length in ground units, then a turn by `bend` degrees and a
// second leg of SECOND_LEG units, both kept on the ground below the HUD. The losing input draws every zombie
// straight at the first human and stops two thirds of the way: it runs into the wall or the gunner's view
// between them, or falls short.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/core/Entity.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "games/PathDraw/Character.h"
#include "games/PathDraw/PathDrawGame.h"
#include "tools/level-solver/InputModel.h"

namespace LevelSolver {
namespace {

using engine::Vector2;
using engine::Vector3;
using PathDrawGame::Game;

// A person draws about 3.5 ground units (some 330 pixels) a second, reads the level for a second before the
// first stroke and lifts the finger for 0.4 s between strokes.
constexpr double DRAW_SPEED = 3.5;
constexpr double READ_TIME = 0.7;
constexpr double FRAME = 1.0 / 60.0;
constexpr float SECOND_LEG = 3.5f;
// The ground the camera shows below the HUD.
constexpr float MIN_X = -2.55f, MAX_X = 2.55f, MIN_Z = -3.6f, MAX_Z = 3.5f;

Vector3 Along(Vector3 from, float headingDegrees, float length) {
    const float rad = headingDegrees * std::numbers::pi_v<float> / 180.0f;
    Vector3 p = from + Vector3{std::sin(rad), 0, std::cos(rad)} * length;
    p.x = std::clamp(p.x, MIN_X, MAX_X);
    p.z = std::clamp(p.z, MIN_Z, MAX_Z);
    return p;
}

class PathDrawModel final : public InputModel {
public:
    // On the solver's grid (22 x 14 x 8 cells): ten-degree headings with one straight up, and 30-degree bends
    // with one straight on.
    std::vector<ParamRange> ActionParams() const override {
        return {{"heading", -105.0f, 115.0f, -80.0f, 80.0f},
                {"length", 0.4f, 7.0f, 1.0f, 6.0f},
                {"bend", -135.0f, 105.0f, -90.0f, 90.0f}};
    }
    int MaxActions() const override { return std::max(1, static_cast<int>(zombies_.size())); }
    double Rest() const override { return 0.4; }
    double SettleTime() const override { return 25.0; }

    bool CanAct(const BaseGame::BaseGame& game) const override {
        auto* g = dynamic_cast<const Game*>(&game);
        return g && g->runState == BaseGame::BaseGame::RunState::RUNNING &&
               g->gameState == Game::GameState::DRAWING;
    }

    void Prepare(const BaseGame::BaseGame& game) override {
        auto* g = dynamic_cast<const Game*>(&game);
        zombies_.clear();
        if (!g) return;
        for (auto& ref : g->chars)
            if (auto* c = ref.Get()) zombies_.push_back(c->transform().position());
        if (engine::Entity* parent = g->humanParent.Get(); parent && parent->childCount() > 0)
            firstHuman_ = parent->GetChild(0)->transform().position();
        if (engine::Camera* camera = engine::Camera::main()) {
            // The ground seen by an orthographic camera maps to the window linearly.
            const float h = static_cast<float>(engine::Screen::height());
            auto pixel = [&](Vector3 p) {
                const Vector3 s = camera->WorldToScreenPoint({p.x, 0.01f, p.z});
                return Vector2{s.x, h - s.y};
            };
            origin_ = pixel({0, 0, 0});
            right_ = pixel({1, 0, 0}) - origin_;
            up_ = pixel({0, 0, 1}) - origin_;
        }
    }

    double Lines(const Action& a, int index, double at, std::vector<std::string>& out) const override {
        if (index < 0 || index >= static_cast<int>(zombies_.size())) return at;
        const Vector3 start = zombies_[static_cast<size_t>(index)];
        const Vector3 turn = Along(start, a[0], a[1]);
        const Vector3 end = Along(turn, a[0] + a[2], SECOND_LEG);
        return Stroke({start, turn, end}, index == 0 ? at + READ_TIME : at, out);
    }

    Outcome Judge(const BaseGame::PlayReport& report, double) override {
        // One more for every try, so that the search keeps the best prefixes of routes even before a bite.
        Outcome o{Result::Running, 1.0f + report.progress};
        if (report.decided) o.result = report.won ? Result::Won : Result::Lost;
        return o;
    }

    std::vector<std::string> LosingLines(double start) const override {
        std::vector<std::string> out;
        double t = start + READ_TIME;
        for (const Vector3& z : zombies_)
            t = Stroke({z, z + (firstHuman_ - z) * (2.0f / 3.0f)}, t, out) + Rest();
        return out;
    }
    std::string WinningText(const std::string& level, int fewest, const std::string& plan) const override {
        return "Wins " + level + " with " + std::to_string(fewest) + " route" + (fewest == 1 ? "" : "s") +
               " (heading, length, bend): " + plan + ".";
    }
    std::string LosingText(const std::string& level) const override {
        return "Draws each zombie of " + level +
               " two thirds of the way straight at the first human (into the wall or view between): it stays "
               "unwon.";
    }
    std::string Describe(const Action& a) const override {
        char buf[64];
        std::snprintf(buf, sizeof buf, "(%.0f deg, %.2f, bend %.0f)", a[0], a[1], a[2]);
        return buf;
    }

private:
    Vector2 ToPixel(Vector3 ground) const { return origin_ + right_ * ground.x + up_ * ground.z; }

    // A press on the first point, the finger through the others at an even speed, one move a frame, and the
    // release on the last; returns when the release is.
    double Stroke(const std::vector<Vector3>& route, double t, std::vector<std::string>& out) const {
        char buf[96];
        auto line = [&](double at, const char* what, Vector3 p) {
            const Vector2 px = ToPixel(p);
            std::snprintf(buf, sizeof buf, "%.3f %s %.1f %.1f", at, what, px.x, px.y);
            out.emplace_back(buf);
        };
        line(t, "down", route.front());
        double length = 0;
        for (size_t i = 1; i < route.size(); ++i) length += glm::length(route[i] - route[i - 1]);
        const int moves = std::max(2, static_cast<int>(std::ceil(length / DRAW_SPEED / FRAME)));
        size_t seg = 1;
        double segStart = 0;
        for (int m = 1; m <= moves; ++m) {
            const double along = length * m / moves;
            while (seg + 1 < route.size() &&
                   segStart + glm::length(route[seg] - route[seg - 1]) < along - 1e-9) {
                segStart += glm::length(route[seg] - route[seg - 1]);
                ++seg;
            }
            const float segLength = glm::length(route[seg] - route[seg - 1]);
            const float f = segLength > 0 ? static_cast<float>((along - segStart) / segLength) : 1.0f;
            line(t + FRAME * m, "move",
                 route[seg - 1] + (route[seg] - route[seg - 1]) * std::clamp(f, 0.0f, 1.0f));
        }
        const double up = t + FRAME * (moves + 1);
        line(up, "up", route.back());
        return up;
    }

    std::vector<Vector3> zombies_;
    Vector3 firstHuman_{0, 0, 0};
    Vector2 origin_{270, 720}, right_{100, 0}, up_{0, -86.6f};
};

const bool registered = RegisterModel("PathDrawGame.Game", [] { return std::make_unique<PathDrawModel>(); });

}  // namespace
}  // namespace LevelSolver
