#pragma once
// What a running game tells the level solver and tests about itself, read-only.
struct PlayReport {
    bool decided = false;
    bool won = false;
    float progress = 0;
    double nextMoment = -1;
};
