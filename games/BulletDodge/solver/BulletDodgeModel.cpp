#include "games/BulletDodge/solver/BulletDodgeModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Entity.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "games/BulletDodge/BulletDodgeGame.h"

namespace LevelSolver {

namespace {

// Inside the lane by a hair, so the game never clamps a step and the finger stays over the body's place.
constexpr float kLaneMargin = 0.05f;

// Where a window point's ray meets the touch zone's plane (square to the camera).
bool TouchPoint(const engine::Camera& camera, const engine::Entity& zone, float windowX, float windowY,
                engine::Vector3& at) {
    const float h = static_cast<float>(engine::Screen::height());
    const engine::Ray ray = camera.ScreenPointToRay({windowX, h - windowY, 0});
    const engine::Vector3 normal = camera.entity().transform().forward();
    const float along = glm::dot(ray.direction, normal);
    if (std::fabs(along) < 1e-6f) return false;
    const float t = glm::dot(zone.transform().position() - ray.origin, normal) / along;
    at = ray.origin + ray.direction * t;
    return t > 0;
}

}  // namespace

std::vector<Action> BulletDodgeModel::Choices() const {
    std::vector<Action> out;
    for (float offset : OFFSETS) out.push_back({offset});
    return out;
}

double BulletDodgeModel::EndOf(const std::vector<Action>& actions, double start) const {
    return start + STEP * static_cast<double>(actions.size()) + 0.05;
}

std::string BulletDodgeModel::Describe(const Action& action) const {
    if (action[0] == 0.0f) return "stay";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", std::fabs(action[0]), action[0] > 0 ? "right" : "left");
    return text;
}

bool BulletDodgeModel::CanAct(BaseGame::BaseGame& game) const {
    auto* g = dynamic_cast<BulletDodgeGame::Game*>(&game);
    return g && g->Steering();
}

void BulletDodgeModel::Prepare(BaseGame::BaseGame& game) {
    auto* g = dynamic_cast<BulletDodgeGame::Game*>(&game);
    engine::Camera* camera = engine::Camera::main();
    const BulletDodgeGame::Zombie* zombie = g ? g->zombie.Get() : nullptr;
    if (!zombie || !camera) return;
    engine::Entity* zone = camera->entity().FindDeep("TouchZone");
    centreX_ = static_cast<float>(engine::Screen::width()) * 0.5f;
    fingerY_ = static_cast<float>(engine::Screen::height()) * 0.78f;
    lane_ = zombie->moveLimitRange;
    engine::Vector3 a, b;
    if (!zone || !TouchPoint(*camera, *zone, centreX_, fingerY_, a) ||
        !TouchPoint(*camera, *zone, centreX_ + 100, fingerY_, b) || zombie->MoveSpeed <= 0)
        return;
    const float worldPerPixel = (b.x - a.x) / 100.0f;
    if (worldPerPixel > 0) pixelsPerZombieUnit_ = 1.0f / (worldPerPixel * zombie->MoveSpeed);
}

std::vector<float> BulletDodgeModel::Targets(const std::vector<Action>& actions) const {
    std::vector<float> out;
    out.reserve(actions.size());
    const float limit = std::max(0.0f, lane_ - kLaneMargin);
    float x = 0;
    for (const Action& a : actions) {
        x = std::clamp(x + a[0], -limit, limit);
        out.push_back(x);
    }
    return out;
}

std::vector<std::string> BulletDodgeModel::ToScript(const std::vector<Action>& actions, double start) const {
    std::vector<std::string> lines;
    if (actions.empty()) return lines;
    char buf[80];
    auto line = [&](double at, const char* what, float x) {
        std::snprintf(buf, sizeof buf, "%.3f %s %.1f %.1f", at, what, x, fingerY_);
        lines.emplace_back(buf);
    };
    const std::vector<float> targets = Targets(actions);
    float from = 0;
    line(start, "down", FingerX(0));
    for (size_t i = 0; i < targets.size(); ++i) {
        const double t = start + STEP * static_cast<double>(i);
        if (targets[i] != from)
            for (int k = 1; k <= MOVES_PER_STEP; ++k)
                line(t + STEP * k / (MOVES_PER_STEP + 1), "move",
                     FingerX(from + (targets[i] - from) * static_cast<float>(k) / MOVES_PER_STEP));
        from = targets[i];
    }
    line(EndOf(actions, start), "up", FingerX(from));
    return lines;
}

Outcome BulletDodgeModel::Observe(BaseGame::BaseGame& game, double) {
    const BaseGame::PlayReport r = game.Report();
    Outcome o;
    o.progress = r.progress;
    if (r.decided) o.result = r.won ? Result::Won : Result::Lost;
    seen = o.result;
    return o;
}

namespace {
const bool registered =
    RegisterModel("BulletDodgeGame.Game", [] { return std::make_unique<BulletDodgeModel>(); });
}  // namespace

}  // namespace LevelSolver
