#pragma once
// The tile board's rules, apart from any entity: which cells have floor, which are linked as portals, and
// where a character ends up when it tries a step. Tile (row r, column c) is centred at (c, 0, -r) and spans
// half a unit each way; positions are the characters' local positions (their parents stand at the board's
// origin).
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace OutbreakBoardGame {

// Cell values: 0 no tile, 1 floor, 2 and above floor with the portal of that number (two cells share it).
struct BoardInfo {
    int row = 0;
    int col = 0;
    std::vector<int> cells;  // row by row: row r, column c at c + col * r
};

// A crossing of a character's step with a tile edge that was looked for and not found. The points are the
// step's ends and the edge's, as the board logs them.
struct MissedCrossing {
    engine::Vector3 A, B, C, D;
};

class Board {
public:
    static constexpr float PLATFOM_OFFSET = 0.5f;     // half a tile
    static constexpr float CHARACTER_OFFSET = 0.15f;  // how far a character stays off a blocked edge
    static constexpr float PORTAL_REACH = 0.25f;      // a step this close to a portal's centre takes it

    explicit Board(const BoardInfo& info, float portalReach = PORTAL_REACH)
        : info_(&info), portalReach_(portalReach) {}

    // Why the record cannot be used (sizes that do not match its cells), or empty.
    std::string Problem() const;
    int CellAt(int r, int c) const;  // 0 outside the board
    int ColumnOf(engine::Vector3 position) const;
    int RowOf(engine::Vector3 position) const;

    // Where a character at P ends up trying to move by D. A step that runs into a blocked edge stops 0.15 short
    // of it; when the crossing is not found the character is pushed 0.15 back and `missed` (when given) says
    // which crossing failed.
    engine::Vector3 GetNextPosition(engine::Vector3 P, engine::Vector3 D,
                                    std::optional<MissedCrossing>* missed = nullptr) const;
    // The centre of the first other cell, in index order and skipping lastBoardID, with this portal number;
    // none when the number appears once (a partner at row 0, column 0 is a partner like any other).
    std::optional<engine::Vector3> GetNextPortalPoint(int portalID, int lastBoardID) const;

    // Steps from tile to tile over floor (4 neighbours; a portal reaches its partner in one step); -1 when the
    // tile of `to` cannot be reached from that of `from`. `scratch` is reused between calls.
    int TileDistance(engine::Vector3 from, engine::Vector3 to, std::vector<int>& scratch) const;

private:
    const BoardInfo* info_;
    float portalReach_;
};

}  // namespace OutbreakBoardGame
