// The board's movement rule, portals and distances, on small boards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/OutbreakBoard/Board.h"

using engine::Vector3;
using OutbreakBoardGame::Board;
using OutbreakBoardGame::BoardInfo;
using OutbreakBoardGame::MissedCrossing;

namespace {

// Compares axis by axis, so a failure names the coordinate that is off. The tolerance is needed
// because float sums such as 0.3 - 0.1 need not land exactly on the literal they are compared
// with.
void ExpectNear(Vector3 got, Vector3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// Each case takes one step from a position and gives the place where it must end. Tiles are one
// unit wide and centred on whole coordinates, column c at x = c and row r at z = -r, so an edge
// lies 0.5 from the centre and a held character stops at 0.35.
TEST(OutbreakBoardMoves, StepsStopShortOfBlockedEdgesAndPortalsJump) {
    struct Case {
        const char* why;
        BoardInfo board;
        Vector3 from, step, to;
        bool missed;
    };
    // Cell 0 is a hole and 1 is floor; a higher number found on two tiles makes them portals of
    // each other.
    const BoardInfo gap{1, 3, {1, 0, 1}};
    const BoardInfo single{1, 1, {1}};
    // In the corner case the path from (0.2, 0.2) meets z = 0.5 after 0.6 of the step, where x is
    // 0.5. That x is kept and z falls back to 0.35. The case that starts at 1.2 ignores its step
    // and moves 0.15 back towards the tile, to 1.05.
    const Case cases[] = {
        {"into the missing middle tile: stops 0.15 before its edge",
         gap,
         {0, 0, 0},
         {0.6f, 0, 0},
         {0.35f, 0, 0},
         false},
        {"a free step is held 0.15 inside the blocked upper edge",
         gap,
         {0, 0, 0.25f},
         {0.25f, 0, 0.125f},
         {0.25f, 0, 0.35f},
         false},
        {"a free step inside the tile goes where it is asked",
         gap,
         {0, 0, 0},
         {0.1f, 0, -0.2f},
         {0.1f, 0, -0.2f},
         false},
        {"out of the board's top side", single, {0, 0, 0}, {0, 0, 0.9f}, {0, 0, 0.35f}, false},
        {"out of the board's bottom side", single, {0, 0, 0}, {0, 0, -0.9f}, {0, 0, -0.35f}, false},
        {"into the left side", single, {0, 0, 0}, {-0.9f, 0, 0}, {-0.35f, 0, 0}, false},
        {"through a blocked corner exactly: the upper side holds",
         single,
         {0.2f, 0, 0.2f},
         {0.5f, 0, 0.5f},
         {0.5f, 0, 0.35f},
         false},
        {"found outside its tile's edges: pushed back",
         single,
         {1.2f, 0, 0},
         {0.1f, 0, 0},
         {1.05f, 0, 0},
         true},
        {"closing in on a portal's centre: to its partner",
         {1, 3, {2, 1, 2}},
         {0.3f, 0, 0},
         {-0.1f, 0, 0},
         {2, 0, 0},
         false},
        {"leaving a portal's centre: no jump",
         {1, 3, {2, 1, 2}},
         {0, 0, 0},
         {0.1f, 0, 0},
         {0.1f, 0, 0},
         false},
        {"a portal number found once never teleports",
         {1, 3, {2, 1, 1}},
         {0.3f, 0, 0},
         {-0.1f, 0, 0},
         {0.2f, 0, 0},
         false},
        {"a partner at row 0, column 0 is a partner",
         {1, 3, {3, 1, 3}},
         {1.7f, 0, 0},
         {0.1f, 0, 0},
         {0, 0, 0},
         false},
        {"a partner in the next row", {2, 2, {2, 1, 1, 2}}, {0, 0, 0.3f}, {0, 0, -0.1f}, {1, 0, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Fresh for each case, so a crossing reported by an earlier one cannot pass for this
        // one's.
        std::optional<MissedCrossing> missed;
        ExpectNear(Board(c.board).GetNextPosition(c.from, c.step, &missed), c.to);
        EXPECT_EQ(missed.has_value(), c.missed);
    }
}

// The arguments are the portal number and the cell index of the tile that asks, counted row by
// row. Index 4 in three columns is row 1, column 1, hence (1, 0, -1).
TEST(OutbreakBoardMoves, PortalPartnersAreFoundByNumberSkippingTheTileItself) {
    const BoardInfo board{2, 3, {3, 1, 2, 1, 2, 4}};
    const Board b(board);
    ASSERT_TRUE(b.GetNextPortalPoint(2, 2).has_value());
    ExpectNear(*b.GetNextPortalPoint(2, 2), {1, 0, -1});
    ExpectNear(*b.GetNextPortalPoint(2, 4), {2, 0, 0});
    EXPECT_FALSE(b.GetNextPortalPoint(4, 5).has_value());  // alone
    EXPECT_FALSE(b.GetNextPortalPoint(3, 0).has_value());  // alone at row 0, column 0
    ASSERT_TRUE(b.GetNextPortalPoint(3, 5).has_value());   // that tile, seen from elsewhere
    ExpectNear(*b.GetNextPortalPoint(3, 5), {0, 0, 0});
}

// Plain rounding away from zero would give column 1 for 0.5 and row 3 for 2.5; rounding to even
// gives 0 and 2.
TEST(OutbreakBoardMoves, TileOfAPositionRoundsHalvesToEvenAndClampsToTheBoard) {
    const BoardInfo board{3, 3, std::vector<int>(9, 1)};
    const Board b(board);
    EXPECT_EQ(b.ColumnOf({0.5f, 0, 0}), 0);
    EXPECT_EQ(b.ColumnOf({1.5f, 0, 0}), 2);
    EXPECT_EQ(b.ColumnOf({-3, 0, 0}), 0);
    EXPECT_EQ(b.ColumnOf({7, 0, 0}), 2);
    EXPECT_EQ(b.RowOf({0, 0, -2.5f}), 2);
    EXPECT_EQ(b.RowOf({0, 0, 0.6f}), 1);  // the row is read from |z|
}

// Steps go between side neighbours, and a portal jump costs one as well: the portal case jumps
// from the first tile to the last, then climbs two rows, 3 in all. Without a way the answer is -1.
TEST(OutbreakBoardMoves, TileDistancesGoRoundHolesAndThroughPortals) {
    struct Case {
        const char* why;
        BoardInfo board;
        Vector3 from, to;
        int steps;
    };
    const Case cases[] = {
        {"open board", {3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}}, {0, 0, 0}, {2, 0, -2}, 4},
        {"round a wall", {3, 3, {1, 0, 1, 1, 0, 1, 1, 1, 1}}, {0, 0, 0}, {2, 0, 0}, 6},
        {"through a portal", {3, 3, {2, 0, 1, 1, 0, 1, 1, 1, 2}}, {0, 0, 0}, {2, 0, 0}, 3},
        {"cut off", {1, 3, {1, 0, 1}}, {0, 0, 0}, {2, 0, 0}, -1},
        {"the same tile", {1, 3, {1, 0, 1}}, {0.2f, 0, 0}, {-0.3f, 0, 0}, 0},
    };
    // One buffer serves boards of different sizes, so a result must not depend on what the
    // previous call left in it.
    std::vector<int> scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Board(c.board).TileDistance(c.from, c.to, scratch), c.steps);
    }
}

TEST(OutbreakBoardMoves, ARecordThatDoesNotFitSaysWhy) {
    EXPECT_EQ(Board(BoardInfo{1, 3, {1, 0, 1}}).Problem(), "");
    EXPECT_EQ(Board(BoardInfo{2, 3, {1, 0, 1}}).Problem(), "the board has 3 cells for 2 x 3");
    // Zero rows need a message of their own: 0 x 3 asks for no cells and has none, so a comparison
    // of counts alone would accept it.
    EXPECT_EQ(Board(BoardInfo{0, 3, {}}).Problem(), "the board has no rows or no columns");
}

}  // namespace
