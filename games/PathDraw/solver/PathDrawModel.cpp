// PathDraw's input model: each action is the next control point of a zombie's route, as a heading (degrees
// from straight up the screen, positive to the right) and a length in ground units from the point before;
// actions go to the zombies in turn. Each zombie's route is one stroke at a person's pace: a press on the
// zombie, the finger moving through the control points at an even speed, a release; a zombie given no point
// is tapped (it stays where it is). The losing input draws every zombie straight at the first human and stops
// two thirds of the way: it runs into the wall or the gunner's view that lies between, or falls short.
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

using engine::Vector3;
using PathDrawGame::Game;

// A person draws about 3.5 ground units (about 330 pixels) a second, reads the level for a second first and
// lifts the finger for 0.4 s between strokes.
constexpr double DRAW_SPEED = 3.5;
constexpr double READ_TIME = 0.7;
constexpr double BETWEEN_STROKES = 0.4;
constexpr double FRAME = 1.0 / 60.0;
// The ground the camera shows below the HUD.
constexpr float MIN_X = -2.55f, MAX_X = 2.55f, MIN_Z = -3.6f, MAX_Z = 3.5f;

class PathDrawModel final : public InputModel {
public:
    std::vector<ParamRange> ActionParams() const override {
        return {{"heading", -105.0f, 115.0f, -80.0f, 80.0f}, {"length", 0.4f, 7.0f, 1.0f, 6.0f}};
    }
    int MaxActions() const override {
        return std::min(6, 3 * std::max(1, static_cast<int>(zombies_.size())));
    }
    // Ten-degree cells of the 22-cell grid, one of them straight up.
    // The strokes' timing is the model's own: the run is judged once the game is decided.
    double ActionSpacing() const override { return 0.0; }
    double SettleTime() const override { return 30.0; }
    std::string ActionWord() const override { return "control point"; }
    std::string LosingWords() const override {
        return "by drawing each zombie straight at the first human, two thirds of the way";
    }
    float PrefixProgressToKeep() const override { return 0.0f; }

    bool CanAct(BaseGame::BaseGame& game) const override {
        auto* g = dynamic_cast<Game*>(&game);
        return g && g->gameState == Game::GameState::DRAWING;
    }

    void Prepare(BaseGame::BaseGame& game) override {
        auto* g = dynamic_cast<Game*>(&game);
        zombies_.clear();
        firstHuman_ = {0, 0, 0};
        if (!g) return;
        for (auto& ref : g->chars)
            if (auto* c = ref.Get()) zombies_.push_back(c->transform().position());
        if (engine::Entity* parent = g->humanParent.Get(); parent && parent->childCount() > 0)
            firstHuman_ = parent->GetChild(0)->transform().position();
        screenHeight_ = static_cast<float>(engine::Screen::height());
        if (engine::Camera* camera = engine::Camera::main()) {
            camera_ = camera;
            origin_ = Pixel({0, 0, 0});
            right_ = Pixel({1, 0, 0}) - origin_;
            up_ = Pixel({0, 0, 1}) - origin_;
        }
    }

    std::vector<std::string> ToScript(const std::vector<Action>& actions, double start) const override {
        std::vector<std::vector<Vector3>> routes(zombies_.size());
        for (size_t z = 0; z < zombies_.size(); ++z) routes[z].push_back(zombies_[z]);
        for (size_t i = 0; i < actions.size() && !zombies_.empty(); ++i) {
            auto& route = routes[i % zombies_.size()];
            const float rad = actions[i][0] * std::numbers::pi_v<float> / 180.0f;
            Vector3 p = route.back() + Vector3{std::sin(rad), 0, std::cos(rad)} * actions[i][1];
            p.x = std::clamp(p.x, MIN_X, MAX_X);
            p.z = std::clamp(p.z, MIN_Z, MAX_Z);
            route.push_back(p);
        }
        return Strokes(routes, start);
    }

    std::vector<std::string> LosingScript(double start) const override {
        std::vector<std::vector<Vector3>> routes;
        for (const Vector3& z : zombies_) routes.push_back({z, z + (firstHuman_ - z) * (2.0f / 3.0f)});
        return Strokes(routes, start);
    }

    void Restart() override {}

    Outcome Observe(BaseGame::BaseGame& game, double afterLast) override {
        auto* g = dynamic_cast<Game*>(&game);
        if (!g) return {Result::Lost, 0};
        const PlayReport r = g->Report();
        // Judged on how the run ended: where the living zombies stopped, not how near one passed.
        if (r.decided) return {r.won ? Result::Won : Result::Lost, r.progress};
        return {afterLast > SettleTime() ? Result::Lost : Result::Running, 0};
    }

private:
    engine::Vector2 Pixel(Vector3 ground) const {
        const Vector3 s = camera_->WorldToScreenPoint({ground.x, 0.01f, ground.z});
        return {s.x, screenHeight_ - s.y};
    }
    engine::Vector2 ToPixel(Vector3 ground) const { return origin_ + right_ * ground.x + up_ * ground.z; }

    std::vector<std::string> Strokes(const std::vector<std::vector<Vector3>>& routes, double start) const {
        std::vector<std::string> lines;
        char buf[96];
        auto line = [&](double at, const char* what, Vector3 p) {
            const engine::Vector2 px = ToPixel(p);
            std::snprintf(buf, sizeof buf, "%.3f %s %.1f %.1f", at, what, px.x, px.y);
            lines.emplace_back(buf);
        };
        double t = start + READ_TIME;
        for (const auto& route : routes) {
            line(t, "down", route.front());
            if (route.size() < 2) {
                line(t + 0.15, "up", route.front());
                t += 0.15 + BETWEEN_STROKES;
                continue;
            }
            // The finger at an even speed along the control points, one move a frame.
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
            line(t + FRAME * (moves + 1), "up", route.back());
            t += FRAME * (moves + 1) + BETWEEN_STROKES;
        }
        return lines;
    }

    std::vector<Vector3> zombies_;
    Vector3 firstHuman_{0, 0, 0};
    engine::Camera* camera_ = nullptr;
    float screenHeight_ = 1170;
    engine::Vector2 origin_{270, 720}, right_{100, 0}, up_{0, -86.6f};
};

const bool registered = RegisterModel("PathDrawGame.Game", [] { return std::make_unique<PathDrawModel>(); });

}  // namespace
}  // namespace LevelSolver
