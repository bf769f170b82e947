// SpitChain's input model: per shot, the pull's direction (degrees above the forward axis) and its length (a
// share of the longest pull). A shot is a press, a short drag back and a release.
#include <algorithm>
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
    double ActionSpacing() const override { return 1.0; }
    double SettleTime() const override { return 6.0; }

    bool CanAct(BaseGame::BaseGame& game) const override {
        auto* g = dynamic_cast<Game*>(&game);
        return g && g->state == Game::STATE::PLAYING;
    }

    void Prepare(BaseGame::BaseGame& game) override {
        auto* g = dynamic_cast<Game*>(&game);
        engine::Camera* camera = engine::Camera::main();
        if (!g || !camera) return;
        maxPull_ = g->MaxPull();
        screenHeight_ = static_cast<float>(engine::Screen::height());
        // The press point's world point on the touch plane, and how far one world unit there moves on screen.
        engine::Vector3 pressScreen{press_.x, screenHeight_ - press_.y, 0};
        engine::Ray ray = camera->ScreenPointToRay(pressScreen);
        const float planeZ = touchPlaneZ_;
        const float t = ray.direction.z != 0 ? (planeZ - ray.origin.z) / ray.direction.z : 0;
        const engine::Vector3 at = ray.origin + ray.direction * t;
        const engine::Vector3 a = camera->WorldToScreenPoint(at);
        const engine::Vector3 b = camera->WorldToScreenPoint(at + engine::Vector3{1, 0, 0});
        pixelsPerUnit_ = std::fabs(b.x - a.x);
    }

    std::vector<std::string> ToScript(const std::vector<Action>& actions, double start) const override {
        std::vector<std::string> lines;
        char buf[96];
        double t = start;
        for (const Action& a : actions) {
            const float rad = a[0] * std::numbers::pi_v<float> / 180.0f;
            const float length = a[1] * maxPull_ * pixelsPerUnit_;
            // Pulling back aims forward: the finger goes left and down (window y grows downwards).
            const float ex = press_.x - length * std::cos(rad);
            const float ey = press_.y + length * std::sin(rad);
            auto line = [&](double at, const char* what, float x, float y) {
                std::snprintf(buf, sizeof buf, "%.3f %s %.1f %.1f", at, what, x, y);
                lines.emplace_back(buf);
            };
            line(t, "down", press_.x, press_.y);
            for (int i = 1; i <= 3; ++i)
                line(t + 0.05 * i, "move", press_.x + (ex - press_.x) * i / 3.0f,
                     press_.y + (ey - press_.y) * i / 3.0f);
            line(t + 0.25, "up", ex, ey);
            t += ActionSpacing();
        }
        return lines;
    }

    void Restart() override { closest_ = 1e9f; }

    Outcome Observe(BaseGame::BaseGame& game, double afterLast) override {
        auto* g = dynamic_cast<Game*>(&game);
        if (!g) return {Result::Lost, 0};
        bool flying = false;
        for (auto* item : g->gameItems) {
            auto* puke = dynamic_cast<SpitChainGame::Puke*>(item);
            if (!puke || !puke->entity().activeInHierarchy()) continue;
            flying = true;
            const engine::Vector3 p = puke->transform().position();
            for (auto& ref : g->characters)
                if (auto* c = ref.Get(); c && !c->IsDead()) {
                    engine::Vector3 q =
                        c->deadFXPoint ? c->deadFXPoint->transform().position() : c->transform().position();
                    closest_ = std::min(closest_, glm::length(p - q));
                }
        }
        bool chainPending = false;
        for (auto& ref : g->characters)
            if (auto* c = ref.Get(); c && c->IsDead())
                if (auto* next = c->nextTarget.Get(); next && !next->IsDead()) chainPending = true;
        Outcome o;
        o.progress = static_cast<float>(g->target) + 1.0f / (1.0f + closest_);
        if (g->HasWon())
            o.result = Result::Won;
        else if (afterLast > SettleTime() ||
                 (afterLast > 0.8 && !flying && !chainPending && g->state == Game::STATE::PLAYING))
            o.result = Result::Lost;
        return o;
    }

private:
    engine::Vector2 press_{380, 760};
    float touchPlaneZ_ = 2.0f;
    float maxPull_ = 3.0f;
    float pixelsPerUnit_ = 60.0f;
    float screenHeight_ = 1170;
    float closest_ = 1e9f;
};

const bool registered =
    RegisterModel("SpitChainGame.Game", [] { return std::make_unique<SpitChainModel>(); });

}  // namespace
}  // namespace LevelSolver
