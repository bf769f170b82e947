/*
 * Turns a stroke into the upper-case name of the template it matches best, and prepares recorded
 * pointer input for that. A replayed line goes through ParseWindowStroke, then WindowToTouchZone,
 * then Read, which hands the points to the recogniser. No state is kept between calls.
 */
#include "gestures/GestureReader.h"

#include "gestures/DollarRecognizer.h"
#include "gestures/TemplateText.h"

std::string GestureReader::Read(const DollarRecognizer& recognizer, std::span<const glm::vec2> points) {
    // With a limit of 10, a stroke needs an eleventh point to get through.
    if (points.size() <= MIN_CHECK_POINTS) return {};
    const DollarRecognizer::Result result = recognizer.Recognize(points);
    if (!result.Match) return {};
    // ASCII only: the locale's case rules (a Turkish dotless i, bytes of UTF-8 text) must not change a name.
    std::string name = result.Match->Name;
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

std::vector<glm::vec2> GestureReader::ParseWindowStroke(std::string_view line, std::string* error) {
    std::vector<glm::vec2> points;
    size_t index = 0;
    while (!line.empty()) {
        const size_t end = line.find(';');
        std::string_view field = line.substr(0, end);
        line = end == std::string_view::npos ? std::string_view{} : line.substr(end + 1);
        if (field.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        // Blank fields are skipped before counting: in "1,2;;3" the faulty "3" is reported as
        // point 2.
        ++index;
        const size_t comma = field.find(',');
        bool xOk = false;
        bool yOk = false;
        glm::vec2 point(0.0f);
        if (comma != std::string_view::npos) {
            point.x = TemplateText::ParseNumber(field.substr(0, comma), &xOk);
            point.y = TemplateText::ParseNumber(field.substr(comma + 1), &yOk);
        }
        if (!xOk || !yOk) {
            if (error)
                *error = "point " + std::to_string(index) + " \"" + std::string(field) + "\" is not x,y";
            // One bad point also drops the points already read, so a caller never gets a shortened
            // stroke.
            return {};
        }
        points.push_back(point);
    }
    if (error) error->clear();
    return points;
}

std::vector<glm::vec2> GestureReader::WindowToTouchZone(std::span<const glm::vec2> pixels) {
    std::vector<glm::vec2> local;
    local.reserve(pixels.size());
    for (const glm::vec2& pixel : pixels) local.emplace_back(pixel.x, -pixel.y);
    return local;
}
