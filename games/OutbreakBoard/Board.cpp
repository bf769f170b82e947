#include "games/OutbreakBoard/Board.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/PlainData.h"
#include "games/OutbreakBoard/OutbreakBoardGame.h"

ZP_RECORD(OutbreakBoardGame::BoardInfo, "OutbreakBoardGame.BoardInfo") {
    type.Field("row", &OutbreakBoardGame::BoardInfo::row);
    type.Field("col", &OutbreakBoardGame::BoardInfo::col);
    type.Field("cells", &OutbreakBoardGame::BoardInfo::cells);
}

// The board's record is read here, next to its declaration.
ZP_COMPONENT(OutbreakBoardGame::GameBoard, "OutbreakBoardGame.GameBoard") {
    type.Base<OutbreakBoardGame::GameItem>();
    type.Field("boardInfo", &OutbreakBoardGame::GameBoard::boardInfo);
    type.Field("portalReach", &OutbreakBoardGame::GameBoard::portalReach);
}

namespace OutbreakBoardGame {

using engine::Vector3;

namespace {

// Nearest integer, halves to the even neighbour.
int RoundEven(float v) {
    return static_cast<int>(std::nearbyint(v));
}

// The crossing of the step P->N with an axis-aligned tile edge from C to D (bounds included); none when the
// step runs along the edge or misses it. Computed on the edge's own line so that a crossing exactly at an
// end of the step or the edge is found.
std::optional<Vector3> CrossEdge(Vector3 P, Vector3 N, Vector3 C, Vector3 D) {
    auto within = [](float v, float a, float b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    if (C.x == D.x) {  // a left or right edge
        if (N.x == P.x) return std::nullopt;
        const float x = C.x;
        const float z = P.z + (x - P.x) * (N.z - P.z) / (N.x - P.x);
        if (within(x, P.x, N.x) && within(z, P.z, N.z) && within(z, C.z, D.z)) return Vector3{x, 0, z};
        return std::nullopt;
    }
    if (N.z == P.z) return std::nullopt;  // an up or down edge
    const float z = C.z;
    const float x = P.x + (z - P.z) * (N.x - P.x) / (N.z - P.z);
    if (within(z, P.z, N.z) && within(x, P.x, N.x) && within(x, C.x, D.x)) return Vector3{x, 0, z};
    return std::nullopt;
}

float Distance(Vector3 a, Vector3 b) {
    return glm::length(a - b);
}

}  // namespace

std::string Board::Problem() const {
    if (info_->row <= 0 || info_->col <= 0) return "the board has no rows or no columns";
    if (info_->cells.size() != static_cast<size_t>(info_->row) * static_cast<size_t>(info_->col))
        return "the board has " + std::to_string(info_->cells.size()) + " cells for " +
               std::to_string(info_->row) + " x " + std::to_string(info_->col);
    return "";
}

int Board::CellAt(int r, int c) const {
    if (r < 0 || c < 0 || r >= info_->row || c >= info_->col) return 0;
    return info_->cells[static_cast<size_t>(c + info_->col * r)];
}

int Board::ColumnOf(Vector3 p) const {
    return std::clamp(RoundEven(p.x), 0, std::max(0, info_->col - 1));
}

int Board::RowOf(Vector3 p) const {
    return std::clamp(RoundEven(std::fabs(p.z)), 0, std::max(0, info_->row - 1));
}

std::optional<Vector3> Board::GetNextPortalPoint(int portalID, int lastBoardID) const {
    for (size_t i = 0; i < info_->cells.size(); ++i) {
        if (static_cast<int>(i) == lastBoardID || info_->cells[i] != portalID) continue;
        const int c = static_cast<int>(i) % info_->col, r = static_cast<int>(i) / info_->col;
        return Vector3{static_cast<float>(c), 0, static_cast<float>(-r)};
    }
    return std::nullopt;
}

Vector3 Board::GetNextPosition(Vector3 P, Vector3 D, std::optional<MissedCrossing>* missed) const {
    const int c = ColumnOf(P), r = RowOf(P);
    const int idx = c + info_->col * r;
    const Vector3 O{static_cast<float>(c), 0, static_cast<float>(-r)};
    const Vector3 N = P + D;
    const int cN = RoundEven(N.x), rN = RoundEven(-N.z);

    const int cell = CellAt(r, c);
    if (cell > 1) {
        // Close to the centre and closing in: through the portal.
        const float dN = Distance(N, O), dP = Distance(P, O);
        if (dN < portalReach_ && dN < dP)
            if (auto q = GetNextPortalPoint(cell, idx)) return *q;
    }

    const bool up = r - 1 < 0 || CellAt(r - 1, c) == 0;
    const bool left = c - 1 < 0 || CellAt(r, c - 1) == 0;
    const bool right = (c + 1) % info_->col == 0 || CellAt(r, c + 1) == 0;
    const bool down = (r + 1) % info_->row == 0 || CellAt(r + 1, c) == 0;

    const float h = PLATFOM_OFFSET, k = CHARACTER_OFFSET;
    const Vector3 upLeft = O + Vector3{-h, 0, h}, upRight = O + Vector3{h, 0, h};
    const Vector3 downLeft = O + Vector3{-h, 0, -h}, downRight = O + Vector3{h, 0, -h};

    auto cross = [&](Vector3 a, Vector3 b) {
        auto e = CrossEdge(P, N, a, b);
        if (!e && missed && !*missed) *missed = MissedCrossing{P, N, a, b};
        return e;
    };
    // Into a blocked side: stop at the crossing (or, through a blocked corner, at whichever side the step
    // crosses first), kept `k` inside.
    auto sideways = [&](Vector3 a, Vector3 b, float back) -> Vector3 {
        const auto E = cross(a, b);
        if (!E) return P + Vector3{back, 0, 0};
        auto corner = [&](Vector3 ca, Vector3 cb, float zBack) -> Vector3 {
            const auto E2 = cross(ca, cb);
            if (!E2 || Distance(*E, P) < Distance(*E2, P)) return *E + Vector3{back, 0, 0};
            return *E2 + Vector3{0, 0, zBack};
        };
        if (rN < r && up) return corner(upLeft, upRight, -k);
        if (rN > r && down) return corner(downLeft, downRight, k);
        return *E + Vector3{back, 0, 0};
    };
    if (cN < c && left) return sideways(upLeft, downLeft, k);
    if (cN > c && right) return sideways(upRight, downRight, -k);
    if (rN < r && up) {
        const auto E = cross(upLeft, upRight);
        return E ? *E + Vector3{0, 0, -k} : P + Vector3{0, 0, -k};
    }
    if (rN > r && down) {
        const auto E = cross(downLeft, downRight);
        return E ? *E + Vector3{0, 0, k} : P + Vector3{0, 0, k};
    }

    // A free step, held off the blocked sides of this tile.
    float x = N.x, z = N.z;
    if (left) x = std::max(x, O.x - h + k);
    if (right) x = std::min(x, O.x + h - k);
    if (up) z = std::min(z, O.z + h - k);
    if (down) z = std::max(z, O.z - h + k);
    return {x, N.y, z};
}

int Board::TileDistance(Vector3 from, Vector3 to, std::vector<int>& scratch) const {
    const int cols = info_->col, count = info_->row * info_->col;
    if (count <= 0) return -1;
    const int start = ColumnOf(from) + cols * RowOf(from), goal = ColumnOf(to) + cols * RowOf(to);
    // Distances in the first half of the scratch, the queue in the second.
    scratch.assign(static_cast<size_t>(2 * count), -1);
    int* dist = scratch.data();
    int* queue = scratch.data() + count;
    int head = 0, tail = 0;
    dist[start] = 0;
    queue[tail++] = start;
    while (head < tail) {
        const int i = queue[head++];
        if (i == goal) return dist[i];
        const int r = i / cols, c = i % cols;
        auto visit = [&](int j) {
            if (j >= 0 && dist[j] < 0) {
                dist[j] = dist[i] + 1;
                queue[tail++] = j;
            }
        };
        const int near[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
        for (auto& n : near)
            if (CellAt(n[0], n[1]) != 0) visit(n[1] + cols * n[0]);
        if (int v = CellAt(r, c); v > 1)
            if (auto q = GetNextPortalPoint(v, i)) visit(RoundEven(q->x) + cols * RoundEven(-q->z));
    }
    return -1;
}

}  // namespace OutbreakBoardGame
