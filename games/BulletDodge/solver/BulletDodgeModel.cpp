/*
 * Turns the solver's choices, each a sideways offset, into timed finger lines that form one long
 * drag. Prepare reads the lane's width from the level and measures how many pixels of drag move
 * the zombie by one unit. Lines then follows the planned position from step to step and keeps it
 * in x_, so a plan must be written in order, starting at index 0.
 */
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
    // The window's y is flipped for the ray: on a screen 1170 high, 900 becomes 270.
    const engine::Ray ray = camera.ScreenPointToRay({windowX, h - windowY, 0});
    const engine::Vector3 normal = camera.entity().transform().forward();
    const float along = glm::dot(ray.direction, normal);
    if (std::fabs(along) < 1e-6f) return false;
    const float t = glm::dot(zone.transform().position() - ray.origin, normal) / along;
    at = ray.origin + ray.direction * t;
    // A plane behind the camera gives a negative t. The point is written even then, so callers
    // must check the result.
    return t > 0;
}

}  // namespace

std::vector<Action> BulletDodgeModel::Choices() const {
    std::vector<Action> out;
    for (float offset : OFFSETS) out.push_back({offset});
    return out;
}

std::string BulletDodgeModel::Describe(const Action& action) const {
    if (action[0] == 0.0f) return "stay";
    char text[32];
    std::snprintf(text, sizeof text, "%.0f %s", std::fabs(action[0]), action[0] > 0 ? "right" : "left");
    return text;
}

std::string BulletDodgeModel::WinningText(const std::string& level, int fewest,
                                          const std::string& plan) const {
    return "Wins " + level + " with one long drag, sideways every half second (" + std::to_string(fewest) +
           " moves): " + plan + ".";
}

std::string BulletDodgeModel::LosingText(const std::string& level) const {
    return "Stands still in " + level +
           ": the first shot that reaches the zombie hits it, and it stays unwon.";
}

void BulletDodgeModel::Prepare(const BaseGame::BaseGame& game) {
    auto* g = dynamic_cast<const BulletDodgeGame::Game*>(&game);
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
    // Two points 100 pixels apart give the scale. If they meet the plane 1 unit apart, a pixel is
    // 0.01 units, and since Zombie::Move multiplies its offset by MoveSpeed, a MoveSpeed of 0.5
    // gives 1 / (0.01 * 0.5) = 200 pixels per zombie unit.
    const float worldPerPixel = (b.x - a.x) / 100.0f;
    if (worldPerPixel > 0) pixelsPerZombieUnit_ = 1.0f / (worldPerPixel * zombie->MoveSpeed);
}

float BulletDodgeModel::Next(float x, float offset) const {
    // A lane of 4.75 gives a limit of 4.7, so 4 plus 2 ends at 4.7. The max keeps the clamp's
    // bounds in order when the lane is narrower than the margin.
    const float limit = std::max(0.0f, lane_ - kLaneMargin);
    return std::clamp(x + offset, -limit, limit);
}

double BulletDodgeModel::Lines(const Action& action, int index, double at,
                               std::vector<std::string>& out) const {
    char buf[80];
    auto line = [&](double t, const char* what, float x) {
        std::snprintf(buf, sizeof buf, "%.3f %s %.1f %.1f", t, what, x, fingerY_);
        out.emplace_back(buf);
    };
    if (index == 0) {
        x_ = 0;
        line(at, "down", FingerX(0));
    }
    const float from = x_;
    x_ = Next(from, action[0]);
    // A step that ends where it began writes no moves but still takes its time. Each move falls in
    // the middle of its slice: four moves would come at 1/8, 3/8, 5/8 and 7/8 of the step.
    if (x_ != from)
        for (int k = 1; k <= MOVES_PER_STEP; ++k)
            line(at + STEP * (k - 0.5) / MOVES_PER_STEP, "move",
                 FingerX(from + (x_ - from) * static_cast<float>(k) / MOVES_PER_STEP));
    return at + STEP;
}

namespace {
const bool registered =
    RegisterModel("BulletDodgeGame.Game", [] { return std::make_unique<BulletDodgeModel>(); });
}  // namespace

}  // namespace LevelSolver
