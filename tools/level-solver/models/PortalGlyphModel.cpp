// PortalGlyph's input model: which portal's digit to draw and when. A ready portal sends a zombie at the
// soldier; the level is won once a bite lands and never lost (a run that ends unwon counts as lost).
#include <algorithm>

#include "games/PortalGlyph/PortalGlyphGame.h"
#include "tools/level-solver/models/DrawnDigits.h"

namespace LevelSolver {
namespace {

using PortalGlyphGame::Game;

class PortalGlyphModel final : public DrawingModel {
public:
    PortalGlyphModel() : DrawingModel(2) {}
    // A zombie's walk from the farthest portal and its bite.
    double JudgeDelay() const override { return judgeDelay_; }

    bool CanAct(BaseGame::BaseGame& game) const override {
        auto* g = dynamic_cast<Game*>(&game);
        return g && g->state == Game::STATE::PLAYING && g->isGestureDataLoaded;
    }
    void Prepare(BaseGame::BaseGame& game) override {
        auto* g = dynamic_cast<Game*>(&game);
        if (!g) return;
        digits_ = std::max(1, static_cast<int>(g->portals.size()));
        float far = 0;
        if (auto* s = g->solider.Get())
            for (auto* p : g->portals)
                far = std::max(far, glm::length(p->entity().transform().position() -
                                                s->entity().transform().position()));
        judgeDelay_ = far / std::max(0.1f, g->zombieSpeed) + 1.0;
        maxActions_ = 40;
    }
    void Restart() override {
        seen = Result::Running;
        sent_ = most_ = lastOut_ = 0;
    }

    Outcome Observe(BaseGame::BaseGame& game, double) override {
        auto* g = dynamic_cast<Game*>(&game);
        Outcome o;
        if (!g) return {Result::Lost, 0};
        const int out = static_cast<int>(g->activeZombies.size());
        if (out > lastOut_) sent_ += out - lastOut_;
        lastOut_ = out;
        most_ = std::max(most_, out);
        // Most zombies out at once (the soldier's queue falling behind is what wins), then most sent (no
        // stroke wasted on a recharging portal).
        o.progress = static_cast<float>(most_) + 0.05f * static_cast<float>(sent_);
        if (g->HasWon() || g->state == Game::STATE::RESULT) o.result = Result::Won;
        seen = o.result;
        return o;
    }

protected:
    // Half a second of rest: a portal recharges for a second after it sends.
    double Later(double now) const override { return now + 0.5; }
    const char* LaterText() const override { return " after 0.5 s"; }

private:
    double judgeDelay_ = 4.0;
    int sent_ = 0;
    int most_ = 0;
    int lastOut_ = 0;
};

const bool registered =
    RegisterModel("PortalGlyphGame.Game", [] { return std::make_unique<PortalGlyphModel>(); });

}  // namespace
}  // namespace LevelSolver
