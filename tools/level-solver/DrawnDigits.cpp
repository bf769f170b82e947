/*
 * Turns an action naming a digit and a timing into timed pointer lines for one stroke. The example
 * strokes are read from disk once and shared, then for each action one of them is picked by the
 * action's index, resampled to one point per frame, scaled and shifted into place, and printed as
 * a press, moves and a lift. The start time comes from StartOf, and the time that Lines returns is
 * when the finger lifts, from which the next action's wait is counted.
 */
#include "tools/level-solver/DrawnDigits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

#ifndef ZP_SOURCE_DIR
#define ZP_SOURCE_DIR "."
#endif

namespace LevelSolver {

namespace {

// Blank lines are dropped, so callers pair two files by their order of non-blank lines. An
// unreadable file logs an error and gives an empty list.
std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    if (!in) engine::Log::Error("[level-solver] cannot read " + path);
    std::string line;
    while (std::getline(in, line)) {
        line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return std::isspace(c); }),
                   line.end());
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

}  // namespace

// Loaded on the first call and kept for the life of the process, so later edits to the files go
// unnoticed.
const std::vector<std::vector<Stroke>>& TypedDigits() {
    static const std::vector<std::vector<Stroke>> digits = [] {
        std::vector<std::vector<Stroke>> out(10);
        const std::string root = ZP_SOURCE_DIR;
        auto strokes = Lines(root + "/tests/data/digits_drawn.txt");
        auto labels = Lines(root + "/tests/data/digits_drawn_labels.txt");
        // Stroke i belongs to label i, and the longer file's surplus is ignored. A label that is
        // not exactly one digit skips its stroke.
        for (size_t i = 0; i < std::min(strokes.size(), labels.size()); ++i) {
            const int d = labels[i].size() == 1 && std::isdigit(labels[i][0]) ? labels[i][0] - '0' : -1;
            if (d < 0) continue;
            Stroke s;
            std::stringstream points(strokes[i]);
            std::string p;
            while (std::getline(points, p, ';')) {
                float x = 0, y = 0;
                if (std::sscanf(p.c_str(), "%f,%f", &x, &y) == 2) s.emplace_back(x, y);
            }
            // Densified needs at least one segment, so a stroke with fewer than two readable
            // points is dropped here.
            if (s.size() >= 2) out[static_cast<size_t>(d)].push_back(std::move(s));
        }
        return out;
    }();
    return digits;
}

// Walks the path by its running length. It needs at least two points and a count of at least 2,
// since it divides by count - 1. For (0,0), (3,0), (3,4) the lengths are 0, 3, 7; with a count of
// 8, point 5 has target 5, lies halfway along the second segment and becomes (3,2).
Stroke Densified(const Stroke& points, int count) {
    std::vector<float> lengths{0};
    for (size_t i = 1; i < points.size(); ++i)
        lengths.push_back(lengths.back() + std::hypot(points[i].first - points[i - 1].first,
                                                      points[i].second - points[i - 1].second));
    Stroke out;
    // The targets only grow, so j never has to move back.
    size_t j = 0;
    for (int i = 0; i < count; ++i) {
        const float target = lengths.back() * static_cast<float>(i) / static_cast<float>(count - 1);
        while (j < lengths.size() - 2 && lengths[j + 1] < target) ++j;
        const float span = lengths[j + 1] - lengths[j];
        // Repeated points make a segment of no length, which would divide by zero.
        const float t = span == 0 ? 0.0f : (target - lengths[j]) / span;
        out.emplace_back(points[j].first + (points[j + 1].first - points[j].first) * t,
                         points[j].second + (points[j + 1].second - points[j].second) * t);
    }
    return out;
}

Stroke Placed(const Stroke& points, int variant) {
    constexpr float kCentreX = 270, kCentreY = 860, kHeight = 260;
    constexpr float kShift[5] = {-30, 0, 30, 15, -15};
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (auto& [x, y] : points)
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    // The height is held to at least 1 so a flat stroke does not divide by zero. Variant 4 gives
    // 260 * 0.92, about 239 pixels high, centred at x = 270 - 15 = 255; sizes and shifts together
    // repeat after 15 variants.
    const float scale = kHeight / std::max(y1 - y0, 1.0f) * (1.0f - 0.08f * static_cast<float>(variant % 3));
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    Stroke out;
    for (auto& [x, y] : points)
        out.emplace_back(std::round(kCentreX + kShift[variant % 5] + (x - cx) * scale),
                         std::round(kCentreY + (y - cy) * scale));
    return out;
}

// The strokes drawn at once come first, then the same digits with the wait flag set.
std::vector<Action> DrawingModel::Choices() const {
    std::vector<Action> out;
    for (int when = 0; when < 2; ++when)
        for (int d = 0; d < digits_; ++d) out.push_back({static_cast<float>(d), static_cast<float>(when)});
    return out;
}

double DrawingModel::StartOf(const Action& action, int index, double free,
                             const BaseGame::PlayReport& report) const {
    // A person looks at a level before the first stroke.
    if (index == 0) free += kFirstLook;
    // Later is given the time after the first look, so even a waiting first stroke respects that
    // pause.
    return action[1] > 0 ? Later(free, report) : free;
}

double DrawingModel::Lines(const Action& action, int index, double at, std::vector<std::string>& out) const {
    const auto& typed = TypedDigits();
    const int digit = static_cast<int>(action[0]);
    // A digit with no typed strokes adds no lines and takes no time.
    if (digit < 0 || digit > 9 || typed[static_cast<size_t>(digit)].empty()) return at;
    const auto& forms = typed[static_cast<size_t>(digit)];
    const Stroke points = Placed(Densified(forms[static_cast<size_t>(index) % forms.size()], kPoints), index);
    char buf[96];
    // The first mid-frame from `at` on (to within a microsecond, so the rest before it is never cut short), one
    // point per frame, times from whole frames.
    const double first = std::ceil(at * 60 - 0.5 - 1e-6);
    // For at = 1.0, first is ceil(59.5 - 0.000001) = 60 and the press falls at 60.5 / 60 = 1.0083
    // s. Counting from a whole frame keeps rounding errors from adding up along the stroke.
    auto time = [first](size_t frame) { return (first + static_cast<double>(frame) + 0.5) / 60; };
    out.push_back("# draw " + std::to_string(digit));
    std::snprintf(buf, sizeof buf, "%.4f down %.0f %.0f", time(0), points[0].first, points[0].second);
    out.emplace_back(buf);
    for (size_t i = 1; i < points.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%.4f move %.0f %.0f", time(i), points[i].first, points[i].second);
        out.emplace_back(buf);
    }
    // The lift repeats the last point one frame after the last move, so 42 points span 42 frames
    // from press to lift.
    std::snprintf(buf, sizeof buf, "%.4f up %.0f %.0f", time(points.size()), points.back().first,
                  points.back().second);
    out.emplace_back(buf);
    return time(points.size());
}

std::string DrawingModel::Describe(const Action& action) const {
    return "draw " + std::to_string(static_cast<int>(action[0])) + (action[1] > 0 ? LaterText() : "");
}

std::string DrawingModel::WinningText(const std::string& level, int fewest, const std::string& plan) const {
    return "Wins " + level + " with " + std::to_string(fewest) + " strokes: " + plan + ".";
}

}  // namespace LevelSolver
