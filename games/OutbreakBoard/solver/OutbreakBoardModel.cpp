// OutbreakBoard's input model: a joystick direction, one of eight, or a stop (the finger lifted), every quarter
// of a second. A pressed finger holds a point on a circle around the press point, gliding to the next point in
// about a tenth of a second when the direction changes (holding still keeps the zombie walking, also after the
// last action); a stop lifts it and the next direction presses again.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

#include "engine/core/Query.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "gameplay/DragController.h"
#include "gameplay/FieldOfView.h"
#include "games/OutbreakBoard/Characters.h"
#include "tools/level-solver/InputModel.h"

namespace LevelSolver {
namespace {

using OutbreakBoardGame::Game;

class OutbreakBoardModel final : public InputModel {
public:
    static constexpr double kStep = 0.25;   // seconds per action
    static constexpr double kGlide = 0.12;  // the finger's move from one direction to the next
    static constexpr float kReach = 2.1f;   // joystick units from the press: just past the longest offset
    static constexpr int kStop = 8;         // the ninth choice
    static constexpr double kLook = 0.8;    // a player looks at the board this long before the first touch

    std::vector<Action> Choices() const override {
        std::vector<Action> out;
        for (int k = 0; k <= kStop; ++k) out.push_back({static_cast<float>(k)});
        return out;
    }
    int MaxActions() const override { return 48; }
    double Rest() const override { return 0; }
    // Long enough for the bites' chains to run their course.
    double SettleTime() const override { return 9.0; }

    // A window steps at its own frame time and a hand is a frame or two off: a plan wins at all of these.
    std::vector<Pace> Paces() const override {
        return {{1.0 / 30, 0}, {1.0 / 50, 0}, {1.0 / 144, 0}, {0, 1}, {0, 2}, {0, 3}};
    }

    bool CanAct(const BaseGame::BaseGame& game) const override {
        auto* g = dynamic_cast<const Game*>(&game);
        if (!g || g->HasEnd() || g->runState != BaseGame::BaseGame::RunState::RUNNING) return false;
        if (firstSeen_ < 0) firstSeen_ = engine::Time::time;
        return engine::Time::time - firstSeen_ >= kLook;
    }

    void Prepare(const BaseGame::BaseGame& game) override {
        auto* g = dynamic_cast<const Game*>(&game);
        engine::Camera* camera = engine::Camera::main();
        DragController* joystick = g ? g->controller.Get() : nullptr;
        engine::Entity* press = joystick ? joystick->firstPoint.Get() : nullptr;
        if (!camera || !press) return;
        // How one joystick unit along its x and y shows on screen (screen y grows upwards).
        const engine::Transform& t = press->transform();
        const engine::Vector3 o = camera->WorldToScreenPoint(t.position());
        ex_ = camera->WorldToScreenPoint(t.TransformPoint({1, 0, 0})) - o;
        ey_ = camera->WorldToScreenPoint(t.TransformPoint({0, 1, 0})) - o;
        PlanLosingWalk(*g);
    }

    double Lines(const Action& action, int index, double at, std::vector<std::string>& out) const override {
        if (index == 0) {
            finger_ = press_;
            held_ = kStop;
            down_ = false;
        }
        const int k = std::clamp(static_cast<int>(action[0]), 0, kStop);
        if (k != held_) Steer(k, at, out);
        return at + kStep;
    }

    Outcome Judge(const BaseGame::PlayReport& report, double afterLast) override {
        Outcome o;
        o.progress = report.progress;
        if (report.decided) o.result = report.won ? Result::Won : Result::Lost;
        // Shot while the finger rests after the plan: the plan itself was not lost, a longer one may go on.
        if (o.result == Result::Lost && afterLast > 0) o.result = Result::Running;
        return o;
    }

    std::string WinningText(const std::string& level, int fewest, const std::string& plan) const override {
        return "Wins " + level + " with " + std::to_string(fewest) +
               " joystick directions of 0.25 s: " + plan + ".";
    }
    std::string LosingText(const std::string& level) const override {
        return losingWalk_.empty()
                   ? "Idles on " + level + " (nothing there can lose it): it stays unwon."
                   : "Walks into a soldier's view on " + level + " and is shot: it stays unwon.";
    }
    std::vector<std::string> LosingLines(double start) const override {
        std::vector<std::string> out;
        double at = start;
        for (size_t i = 0; i < losingWalk_.size(); ++i)
            at = Lines({static_cast<float>(losingWalk_[i])}, static_cast<int>(i), at, out);
        return out;
    }
    std::string Describe(const Action& a) const override {
        static const char* names[] = {"up",        "up-right", "right",   "down-right", "down",
                                      "down-left", "left",     "up-left", "stop"};
        return names[std::clamp(static_cast<int>(a[0]), 0, kStop)];
    }
    // A player who does not look: a direction held for about a second at a time.
    Action RandomAction(std::mt19937_64& rng) const override {
        std::uniform_int_distribution<int> pick(0, kStop);
        if (randomHeld_ < 0 || std::bernoulli_distribution(0.25)(rng)) randomHeld_ = pick(rng);
        return {static_cast<float>(randomHeld_)};
    }
    void Restart() override { randomHeld_ = -1; }

private:
    // The window point (y down) of direction k, 0 = up the screen, clockwise by 45 degrees.
    engine::Vector2 Point(int k) const {
        const float angle = (90.0f - 45.0f * static_cast<float>(k)) * std::numbers::pi_v<float> / 180.0f;
        const float u = kReach * std::cos(angle), v = kReach * std::sin(angle);
        const float sx = ex_.x * u + ey_.x * v, sy = ex_.y * u + ey_.y * v;
        return {press_.x + sx, press_.y - sy};
    }

    void Steer(int k, double at, std::vector<std::string>& out) const {
        char buf[96];
        auto line = [&](double t, const char* what, engine::Vector2 p) {
            std::snprintf(buf, sizeof buf, "%.3f %s %.1f %.1f", t, what, p.x, p.y);
            out.emplace_back(buf);
        };
        held_ = k;
        if (k == kStop) {
            if (down_) line(at, "up", finger_);
            down_ = false;
            return;
        }
        if (!down_) {
            // A fresh press on the press point (always the same place, so the mapping holds).
            line(at, "down", press_);
            finger_ = press_;
            down_ = true;
        }
        const engine::Vector2 to = Point(k);
        for (int s = 1; s <= 3; ++s)
            line(at + 0.02 + kGlide * (s - 1) / 2.0, "move",
                 finger_ + (to - finger_) * (static_cast<float>(s) / 3.0f));
        finger_ = to;
    }

    // The losing walk: over the floor to the tile nearest a point half his sight in front of the first soldier,
    // a few steps on towards him, then the finger lifts and the zombie waits there (his view sweeps or walks
    // over it). None on a level without soldiers.
    void PlanLosingWalk(const Game& g) {
        losingWalk_.clear();
        auto soldiers = engine::FindObjectsOfType<OutbreakBoardGame::Solider>();
        const OutbreakBoardGame::GameBoard* board = g.gameBoard.Get();
        const OutbreakBoardGame::Zombie* zombie = g.zombie.Get();
        if (soldiers.empty() || !board || !board->IsValid() || !zombie) return;
        const OutbreakBoardGame::Solider* soldier = soldiers.front();
        const engine::Entity* display = soldier->display.Get();
        const engine::Transform& look = display ? display->transform() : soldier->transform();
        const FieldOfView* sight = soldier->fov.Get();
        const float reach = sight ? sight->range * 0.5f : 1.0f;
        engine::Vector3 ahead = look.TransformDirection({0, 0, 1});
        ahead.y = 0;
        const engine::Vector3 aim =
            look.position() + (glm::length(ahead) > 0 ? glm::normalize(ahead) : ahead) * reach;
        const OutbreakBoardGame::BoardInfo& info = board->boardInfo;
        const OutbreakBoardGame::Board rules = board->board();
        const int cols = info.col, count = info.row * info.col;
        const int from = rules.ColumnOf(zombie->transform().localPosition) +
                         cols * rules.RowOf(zombie->transform().localPosition);
        int goal = from;
        float best = 1e9f;
        for (int i = 0; i < count; ++i)
            if (info.cells[static_cast<size_t>(i)] != 0) {
                const float d = glm::length(
                    engine::Vector3{static_cast<float>(i % cols), 0, -static_cast<float>(i / cols)} - aim);
                if (d < best) best = d, goal = i;
            }
        // Breadth-first over floor tiles (portals left out: the walk stays on foot).
        std::vector<int> previous(static_cast<size_t>(count), -1), queue{from};
        previous[static_cast<size_t>(from)] = from;
        for (size_t head = 0; head < queue.size(); ++head) {
            const int i = queue[head], r = i / cols, c = i % cols;
            const int next[4][3] = {{r - 1, c, 0}, {r, c + 1, 2}, {r + 1, c, 4}, {r, c - 1, 6}};
            for (auto& n : next)
                if (rules.CellAt(n[0], n[1]) != 0 && previous[static_cast<size_t>(n[1] + cols * n[0])] < 0) {
                    previous[static_cast<size_t>(n[1] + cols * n[0])] = i;
                    queue.push_back(n[1] + cols * n[0]);
                }
        }
        if (previous[static_cast<size_t>(goal)] < 0) return;
        std::vector<int> steps;
        for (int i = goal; i != from; i = previous[static_cast<size_t>(i)]) {
            const int p = previous[static_cast<size_t>(i)];
            steps.push_back(i == p - cols ? 0 : i == p + 1 ? 2 : i == p + cols ? 4 : 6);
        }
        std::reverse(steps.begin(), steps.end());
        // A few steps on towards the soldier himself (the nearest of the eight directions), then the wait.
        const engine::Vector3 there{static_cast<float>(goal % cols), 0, -static_cast<float>(goal / cols)};
        const engine::Vector3 toward = look.position() - there;
        const float deg = std::atan2(toward.x, toward.z) * 180.0f / std::numbers::pi_v<float>;
        const int at = (static_cast<int>(std::lround(deg / 45.0f)) % 8 + 8) % 8;
        losingWalk_ = steps;
        losingWalk_.resize(steps.size() + 3, at);
        losingWalk_.resize(losingWalk_.size() + 32, kStop);
    }

    engine::Vector2 press_{270, 820};
    engine::Vector3 ex_{60, 0, 0}, ey_{0, 60, 0};
    std::vector<int> losingWalk_;
    mutable double firstSeen_ = -1;
    // The finger while a plan's lines are written, action after action.
    mutable engine::Vector2 finger_{270, 820};
    mutable int held_ = kStop;
    mutable bool down_ = false;
    mutable int randomHeld_ = -1;
};

const bool registered =
    RegisterModel("OutbreakBoardGame.Game", [] { return std::make_unique<OutbreakBoardModel>(); });

}  // namespace
}  // namespace LevelSolver
