// GlyphStrike's input model: which digit (0-3) to draw and when (as soon as the finger is free, or when the
// game reports the next soldier starts walking). A stroke hits the first walking soldier with its digit; the
// game reports the level lost once a soldier reaches the dashed ring, won once every soldier is down.
#include "games/GlyphStrike/GlyphStrikeGame.h"
#include "tools/level-solver/DrawnDigits.h"

namespace LevelSolver {
namespace {

using GlyphStrikeGame::Game;

class GlyphStrikeModel final : public DrawingModel {
public:
    GlyphStrikeModel() : DrawingModel(static_cast<int>(GlyphStrikeGame::GESTURES::COUNT)) {}
    // The weapon's flight and a frame or two.
    double SettleTime() const override { return GlyphStrikeGame::WeaponItem::FLYING_TIME + 0.1; }

    void Prepare(const BaseGame::BaseGame& game) override {
        if (auto* g = dynamic_cast<const Game*>(&game))
            maxActions_ = 2 * static_cast<int>(g->items.size()) + 4;
    }
    // The soldiers' places and digits are drawn at every begin.
    bool RandomLevel() const override { return true; }
    std::string LosingText(const std::string& level) const override {
        return "Draws nothing in " + level + ": every soldier reaches the ring and it stays unwon.";
    }

protected:
    double Later(double free, const BaseGame::PlayReport& report) const override {
        return report.nextMoment > free ? report.nextMoment : free;
    }
    const char* LaterText() const override { return " at the next soldier"; }
};

const bool registered =
    RegisterModel("GlyphStrikeGame.Game", [] { return std::make_unique<GlyphStrikeModel>(); });

}  // namespace
}  // namespace LevelSolver
