#pragma once

#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

// Unistroke recogniser: $1 preparation (resample, indicative angle, scale, translate) and Protractor
// matching (unit vectors compared by the closed-form optimal cosine distance). A plain object, main thread
// only.
class DollarRecognizer {
public:
    using Point = glm::vec2;

    struct Rect {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };

    // One prepared template.
    class Unistroke {
    public:
        // A stroke that cannot be prepared (zero or non-finite length) is left with empty points and vector
        // before any resampling; SavePattern and Recognize turn it away.
        Unistroke(std::string name, std::span<const Point> points);

        int ExampleIndex = 0;
        std::string Name;
        std::string VectorStr;  // never filled: templates travel as raw points
        float Angle = 0.0f;
        std::vector<float> Vector;

        const std::vector<Point>& Points() const { return _points; }
        bool IsValid() const { return !Vector.empty(); }

        void UpdateSaveData() {}
        std::string ToDataString() const { return {}; }
        std::string ToString() const;

    private:
        std::vector<Point> _points;
    };

    struct Result {
        // Points into the recogniser's library, which never moves its templates; none when nothing matched.
        const Unistroke* Match = nullptr;
        float Score = 0.0f;
        float Angle = 0.0f;  // degrees

        static const Result None;

        std::string ToString() const;
        bool operator==(const Result&) const = default;
    };

    static constexpr int _kNormalizedPoints = 64;
    static constexpr float _kNormalizedSize = 256.0f;
    // Kept for the $1 rotation search and path score, which the closed-form distance replaces.
    static const float _kDiagonal;
    static const float _kHalfDiagonal;
    static constexpr float _kAngleRange = 0.7853982f;
    static constexpr float _kAnglePrecision = 0.0349066f;

    DollarRecognizer() = default;

    // Adds every template of the text (one "name|x,y;x,y;..." per line) in file order.
    void InitData(std::string_view data);
    // Prepares the points and adds them under `name`; returns the new template, or nullptr (and adds nothing)
    // for a stroke of zero length.
    const Unistroke* SavePattern(const std::string& name, std::span<const Point> points);
    // Best template over the whole library; Result::None for an empty library or an unusable stroke.
    Result Recognize(std::span<const Point> points) const;
    // Distinct template names in library order.
    std::vector<std::string> EnumerateGestures() const;

    const std::deque<Unistroke>& Library() const { return _library; }

    static std::vector<Point> resample(std::span<const Point> points, int targetCount);
    static Point centroid(std::span<const Point> points);
    static float indicativeAngle(std::span<const Point> points);
    static std::vector<Point> rotateBy(std::span<const Point> points, float angle);
    static Rect boundingBox(std::span<const Point> points);
    static std::vector<Point> scaleTo(std::span<const Point> points, float normalizedSize);
    static std::vector<Point> translateTo(std::span<const Point> points, Point newCentroid);
    static std::vector<float> vectorize(std::span<const Point> points);
    static float optimalCosineDistance(std::span<const float> v1, std::span<const float> v2);
    static float pathLength(std::span<const Point> points);

private:
    // A deque, so that Result::Match and the pointers SavePattern returns survive later additions.
    std::deque<Unistroke> _library;
    std::unordered_map<std::string, std::vector<int>> _libraryIndex;
    // Recognize's screening cosine per template, kept at the library's size so a recognition allocates nothing
    // for it (the recogniser is used on one thread).
    mutable std::vector<float> _screen;
};
