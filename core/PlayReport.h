#pragma once
// How a level is going, as its game publishes it: what the level solver and the tests read instead of the
// game's fields or copies of its timers, so a tuning change in a level cannot silently disagree with them.

namespace BaseGame {

struct PlayReport {
    bool decided = false;  // the level has ended (won or lost)
    bool won = false;
    float progress = 0;      // partial credit: higher is closer to a win
    double nextMoment = -1;  // game time of the next moment worth acting at, -1 when none
};

}  // namespace BaseGame
