// SpitChain's input model: per shot, the pull's direction (degrees above the forward axis) and its length (a
// share of the longest pull). A shot is a press, a short drag back and a release, one a second.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "games/SpitChain/SpitChainGame.h"
#include "tools/level-solver/InputModel.h"

namespace LevelSolver {
namespace {

using SpitChainGame::Game;

class SpitChainModel final : public InputModel {
public:
    std::vector<ParamRange> ActionParams() const override {
        // Directions outside 1..90 degrees are refused by the game; a player aims well inside.
        return {{"angle", 1.5f, 89.0f, 10.0f, 80.0f}, {"pull", 0.05f, 1.0f, 0.2f, 1.0f}};
    }
    int MaxActions() const override { return 3; }
    // A shot's input lasts 0.25 s; the next one starts a second after it.
    double Rest() const override { return 0.75; }
    double SettleTime() const override { return 5.75; }

    void Prepare(const BaseGame::BaseGame& game) override {
        auto* g = dynamic_cast<const Game*>(&game);
        engine::Camera* camera = engine::Camera::main();
        if (!g || !camera) return;
        maxPull_ = g->MaxPull();
        const float screenHeight = static_cast<float>(engine::Screen::height());
        // The press point's world point on the touch plane, and how far one world unit there moves on screen.
        engine::Vector3 pressScreen{press_.x, screenHeight - press_.y, 0};
        engine::Ray ray = camera->ScreenPointToRay(pressScreen);
        const float t = ray.direction.z != 0 ? (touchPlaneZ_ - ray.origin.z) / ray.direction.z : 0;
        const engine::Vector3 at = ray.origin + ray.direction * t;
        const engine::Vector3 a = camera->WorldToScreenPoint(at);
        const engine::Vector3 b = camera->WorldToScreenPoint(at + engine::Vector3{1, 0, 0});
        pixelsPerUnit_ = std::fabs(b.x - a.x);
    }

    double Lines(const Action& a, int, double t, std::vector<std::string>& lines) const override {
        const float rad = a[0] * std::numbers::pi_v<float> / 180.0f;
        const float length = a[1] * maxPull_ * pixelsPerUnit_;
        // Pulling back aims forward: the finger goes left and down (window y grows downwards).
        const float ex = press_.x - length * std::cos(rad);
        const float ey = press_.y + length * std::sin(rad);
        char buf[96];
        auto line = [&](double at, const char* what, float x, float y) {
            std::snprintf(buf, sizeof buf, "%.3f %s %.1f %.1f", at, what, x, y);
            lines.emplace_back(buf);
        };
        line(t, "down", press_.x, press_.y);
        for (int i = 1; i <= 3; ++i)
            line(t + 0.05 * i, "move", press_.x + (ex - press_.x) * i / 3.0f,
                 press_.y + (ey - press_.y) * i / 3.0f);
        line(t + 0.25, "up", ex, ey);
        return t + 0.25;
    }

    Outcome Judge(const BaseGame::PlayReport& report, double afterLast) override {
        Outcome o = InputModel::Judge(report, afterLast);
        // Half a second after the last release with nothing in flight and no chain under way: a miss.
        if (o.result == Result::Running && afterLast > 0.55 && report.nextMoment >= 0)
            o.result = Result::Lost;
        return o;
    }

    // A weak shot that drops in front of the zombie.
    std::vector<std::string> LosingLines(double start) const override {
        std::vector<std::string> lines;
        Lines(Action{10.0f, 0.12f}, 0, start, lines);
        return lines;
    }
    std::string WinningText(const std::string& level, int fewest, const std::string&) const override {
        return "Wins " + level + " in " + std::to_string(fewest) + " shot" + (fewest > 1 ? "s" : "") + ".";
    }
    std::string LosingText(const std::string& level) const override {
        return "Misses " + level + " with one weak shot, then idles: it stays unwon.";
    }
    std::string Describe(const Action& a) const override {
        char buf[64];
        std::snprintf(buf, sizeof buf, "(%.1f deg, pull %.2f)", a[0], a[1]);
        return buf;
    }

private:
    engine::Vector2 press_{380, 760};
    float touchPlaneZ_ = 2.0f;
    float maxPull_ = 3.0f;
    float pixelsPerUnit_ = 60.0f;
};

const bool registered =
    RegisterModel("SpitChainGame.Game", [] { return std::make_unique<SpitChainModel>(); });

}  // namespace
}  // namespace LevelSolver
