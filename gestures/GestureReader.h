#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

class DollarRecognizer;

// Reads a drawn stroke the way the drawing games do, and takes strokes in the form pointer events give them
// (window pixels, y growing downwards) for the tools and tests that replay recorded input.
class GestureReader {
public:
    // A stroke needs more than this many points to be recognised; shorter ones read as the empty name.
    static constexpr size_t MIN_CHECK_POINTS = 10;

    // The best template's name in upper case, or "" for a short stroke, a stroke that cannot be prepared or
    // an empty library. `points` are in the touch zone's frame.
    static std::string Read(const DollarRecognizer& recognizer, std::span<const glm::vec2> points);

    // One "x,y;x,y;..." line (white space and a trailing ';' allowed). On a malformed point or number it
    // returns no points and describes the fault in `error`.
    static std::vector<glm::vec2> ParseWindowStroke(std::string_view line, std::string* error = nullptr);

    // Window pixels into the touch zone's frame, which is y up. The zone faces the camera with a uniform
    // scale, so its offset and size are a translation and a uniform scale that the recogniser discards; only
    // the flip of y changes what it sees (without it every stroke would be mirrored).
    static std::vector<glm::vec2> WindowToTouchZone(std::span<const glm::vec2> pixels);
};
