// GlyphStrike's input model: which digit (0-3) to draw and when. A stroke hits the first walking soldier with
// its digit; the level is lost once a soldier reaches the dashed ring, won once every soldier is down.
#include <algorithm>

#include "engine/core/Time.h"
#include "games/GlyphStrike/GlyphStrikeGame.h"
#include "tools/level-solver/models/DrawnDigits.h"

namespace LevelSolver {
namespace {

using GlyphStrikeGame::Game;

class GlyphStrikeModel final : public DrawingModel {
public:
    GlyphStrikeModel() : DrawingModel(static_cast<int>(GlyphStrikeGame::GESTURES::COUNT)) {}
    // The weapon's flight and a frame or two.
    double JudgeDelay() const override { return GlyphStrikeGame::WeaponItem::FLYING_TIME + 0.1; }

    bool CanAct(BaseGame::BaseGame& game) const override {
        auto* g = dynamic_cast<Game*>(&game);
        return g && g->state == Game::STATE::PLAYING && g->isGestureDataLoaded;
    }
    void Prepare(BaseGame::BaseGame& game) override {
        auto* g = dynamic_cast<Game*>(&game);
        if (!g) return;
        const int count = static_cast<int>(g->items.size());
        maxActions_ = 2 * count + 4;
        // The spawn clock starts with play, which is now, and does not depend on input: the moments new
        // soldiers start walking (a soldier can be hit once it walks).
        appear_.clear();
        const int waves = (count + std::max(1, g->numSpawn) - 1) / std::max(1, g->numSpawn);
        for (int k = 1; k <= waves; ++k) appear_.push_back(engine::Time::time + k * g->spawnTime + kAppear);
    }
    void Restart() override { seen = Result::Running; }

protected:
    // The next soldier to start walking after `now` (or now, when all are out).
    double Later(double now) const override {
        for (double t : appear_)
            if (t > now) return t;
        return now;
    }
    const char* LaterText() const override { return " at the next soldier"; }

private:
    static constexpr double kAppear = 1.05;  // a soldier rises for a second before he walks
    std::vector<double> appear_;

public:
    Outcome Observe(BaseGame::BaseGame& game, double) override {
        auto* g = dynamic_cast<Game*>(&game);
        Outcome o;
        if (!g) return {Result::Lost, 0};
        // Soldiers down or with a weapon on its way to them.
        o.progress = static_cast<float>(g->obstacleCount - static_cast<int>(g->activeItems.size()));
        // The result is decided when play stops: nobody left is a win, anybody left a loss.
        if (g->HasWon() || (g->state == Game::STATE::RESULT && g->activeItems.empty()))
            o.result = Result::Won;
        else if (g->HasLost() || g->state == Game::STATE::RESULT)
            o.result = Result::Lost;
        seen = o.result;
        return o;
    }
};

const bool registered =
    RegisterModel("GlyphStrikeGame.Game", [] { return std::make_unique<GlyphStrikeModel>(); });

}  // namespace
}  // namespace LevelSolver
