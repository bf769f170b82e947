// PortalGlyph's input model: which portal's digit to draw and when (as soon as the finger is free, or half a
// second later: a portal recharges for a second after it sends). A ready portal sends a zombie at the soldier;
// the game reports the level won once a bite lands, and never lost (a try that ends undecided is not a win).
#include <algorithm>

#include "games/PortalGlyph/PortalGlyphGame.h"
#include "tools/level-solver/DrawnDigits.h"

namespace LevelSolver {
namespace {

using PortalGlyphGame::Game;

class PortalGlyphModel final : public DrawingModel {
public:
    PortalGlyphModel() : DrawingModel(2) {}
    // A zombie's walk from the farthest portal and its bite.
    double SettleTime() const override { return settle_; }

    void Prepare(const BaseGame::BaseGame& game) override {
        auto* g = dynamic_cast<const Game*>(&game);
        if (!g) return;
        digits_ = std::max(1, static_cast<int>(g->portals.size()));
        float far = 0;
        if (auto* s = g->solider.Get())
            for (auto* p : g->portals)
                far = std::max(far, glm::length(p->entity().transform().position() -
                                                s->entity().transform().position()));
        settle_ = far / std::max(0.1f, g->zombieSpeed) + 1.0;
        maxActions_ = 40;
    }
    std::string LosingText(const std::string& level) const override {
        return "Draws nothing in " + level + ": no zombie leaves and it stays unwon.";
    }

protected:
    double Later(double free, const BaseGame::PlayReport&) const override { return free + 0.5; }
    const char* LaterText() const override { return " after 0.5 s"; }

private:
    double settle_ = 4.0;
};

const bool registered =
    RegisterModel("PortalGlyphGame.Game", [] { return std::make_unique<PortalGlyphModel>(); });

}  // namespace
}  // namespace LevelSolver
