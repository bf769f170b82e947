#pragma once
// What a running game tells the level solver and tests, read-only: whether it is decided, how, partial
// credit (higher is closer to a win) and the game time of the next moment worth acting at (-1: none).
struct PlayReport {
    bool decided = false;
    bool won = false;
    float progress = 0;
    double nextMoment = -1;
};
