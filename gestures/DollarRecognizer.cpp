#include "gestures/DollarRecognizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "gestures/TemplateText.h"

namespace {

constexpr float kRadiansToDegrees = 57.29578f;

// A stroke can be prepared only if it has a finite, non-zero path length: a single tap (or a stroke with
// all points equal) would give a resampling interval of 0.
bool HasUsableLength(std::span<const glm::vec2> points) {
    const float length = DollarRecognizer::pathLength(points);
    return std::isfinite(length) && length > 0.0f;
}

// The two sums of the optimal cosine distance, in double, four partial sums each so the additions do not wait
// on one another.
void CosineSums(std::span<const float> v1, std::span<const float> v2, double& a, double& b) {
    double as[4] = {0, 0, 0, 0};
    double bs[4] = {0, 0, 0, 0};
    const size_t n = v1.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        for (size_t k = 0; k < 4; ++k) {
            const double x1 = v1[i + 2 * k], y1 = v1[i + 2 * k + 1];
            const double x2 = v2[i + 2 * k], y2 = v2[i + 2 * k + 1];
            as[k] += x1 * x2 + y1 * y2;
            bs[k] += x1 * y2 - y1 * x2;
        }
    }
    for (; i + 1 < n; i += 2) {
        as[0] += double(v1[i]) * v2[i] + double(v1[i + 1]) * v2[i + 1];
        bs[0] += double(v1[i]) * v2[i + 1] - double(v1[i + 1]) * v2[i];
    }
    a = (as[0] + as[1]) + (as[2] + as[3]);
    b = (bs[0] + bs[1]) + (bs[2] + bs[3]);
}

// The same cosine in single precision over interleaved (x, y) pairs, four lanes at a time where SSE2 exists:
// the screening pass over the whole library.
float ScreenCosine(const float* v1, const float* v2, size_t n) {
    size_t i = 0;
    float a = 0.0f;
    float b = 0.0f;
#if defined(__SSE2__)
    // Lanes hold x0 y0 x1 y1: a sums every product, b the products with the pairs swapped, signed + - + -.
    const __m128 signs = _mm_set_ps(-1.0f, 1.0f, -1.0f, 1.0f);
    __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), b0 = _mm_setzero_ps(), b1 = _mm_setzero_ps();
    for (; i + 8 <= n; i += 8) {
        const __m128 p0 = _mm_loadu_ps(v1 + i), q0 = _mm_loadu_ps(v2 + i);
        const __m128 p1 = _mm_loadu_ps(v1 + i + 4), q1 = _mm_loadu_ps(v2 + i + 4);
        a0 = _mm_add_ps(a0, _mm_mul_ps(p0, q0));
        a1 = _mm_add_ps(a1, _mm_mul_ps(p1, q1));
        b0 = _mm_add_ps(b0, _mm_mul_ps(p0, _mm_shuffle_ps(q0, q0, _MM_SHUFFLE(2, 3, 0, 1))));
        b1 = _mm_add_ps(b1, _mm_mul_ps(p1, _mm_shuffle_ps(q1, q1, _MM_SHUFFLE(2, 3, 0, 1))));
    }
    alignas(16) float as[4];
    alignas(16) float bs[4];
    _mm_store_ps(as, _mm_add_ps(a0, a1));
    _mm_store_ps(bs, _mm_mul_ps(_mm_add_ps(b0, b1), signs));
    a = (as[0] + as[1]) + (as[2] + as[3]);
    b = (bs[0] + bs[1]) + (bs[2] + bs[3]);
#endif
    for (; i + 1 < n; i += 2) {
        a += v1[i] * v2[i] + v1[i + 1] * v2[i + 1];
        b += v1[i] * v2[i + 1] - v1[i + 1] * v2[i];
    }
    if (a == 0.0f && b == 0.0f) return std::numeric_limits<float>::quiet_NaN();
    const float length = std::sqrt(a * a + b * b);
    return a >= 0.0f ? length : -length;
}

}  // namespace

const float DollarRecognizer::_kDiagonal = std::sqrt(_kNormalizedSize * _kNormalizedSize * 2.0f);
const float DollarRecognizer::_kHalfDiagonal = 0.5f * _kDiagonal;
const DollarRecognizer::Result DollarRecognizer::Result::None{};

DollarRecognizer::Unistroke::Unistroke(std::string name, std::span<const Point> points)
    : Name(std::move(name)) {
    if (!HasUsableLength(points)) return;
    std::vector<Point> prepared = resample(points, _kNormalizedPoints);
    Angle = indicativeAngle(prepared);
    prepared = rotateBy(prepared, -Angle);
    prepared = scaleTo(prepared, _kNormalizedSize);
    prepared = translateTo(prepared, Point(0.0f, 0.0f));
    Vector = vectorize(prepared);
    if (Vector.empty()) {
        Angle = 0.0f;
        return;
    }
    _points = std::move(prepared);
}

std::string DollarRecognizer::Unistroke::ToString() const {
    return Name + " #" + std::to_string(ExampleIndex);
}

std::string DollarRecognizer::Result::ToString() const {
    return (Match ? Match->ToString() : std::string()) + " @" + TemplateText::FormatNumber(Angle) + " (" +
           TemplateText::FormatNumber(Score) + ")";
}

void DollarRecognizer::InitData(std::string_view data) {
    if (data.empty()) return;
    for (const TemplateText::Entry& entry : TemplateText::Parse(data)) SavePattern(entry.name, entry.points);
}

const DollarRecognizer::Unistroke* DollarRecognizer::SavePattern(const std::string& name,
                                                                 std::span<const Point> points) {
    Unistroke stroke(name, points);
    if (!stroke.IsValid()) return nullptr;

    const int position = static_cast<int>(_library.size());
    std::vector<int>& examples = _libraryIndex[name];
    stroke.ExampleIndex = static_cast<int>(examples.size());
    examples.push_back(position);
    _library.push_back(std::move(stroke));
    return &_library.back();
}

DollarRecognizer::Result DollarRecognizer::Recognize(std::span<const Point> points) const {
    if (_library.empty()) return Result::None;
    const Unistroke candidate("", points);
    if (!candidate.IsValid()) return Result::None;

    // The distance falls as the optimal cosine rises, so the library is screened by the cosine alone (one
    // square root per template instead of four trigonometric calls) in single precision; the templates within
    // rounding of the best are then compared again with the exact distance, in library order.
    _screen.resize(_library.size());
    float bestCosine = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < _library.size(); ++i) {
        const std::vector<float>& vector = _library[i].Vector;
        _screen[i] = vector.size() == candidate.Vector.size()
                         ? ScreenCosine(vector.data(), candidate.Vector.data(), vector.size())
                         : std::numeric_limits<float>::quiet_NaN();  // never matches
        bestCosine = std::max(bestCosine, _screen[i]);               // NaN never wins
    }
    if (!(bestCosine > -std::numeric_limits<float>::infinity())) return Result::None;

    constexpr float kScreenTolerance = 1e-4f;  // far above the single-precision rounding of 64 products
    const Unistroke* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < _library.size(); ++i) {
        if (!(_screen[i] >= bestCosine - kScreenTolerance)) continue;
        const float distance = optimalCosineDistance(_library[i].Vector, candidate.Vector);
        // Strictly smaller, so the earlier of equal templates stays; NaN never compares smaller.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &_library[i];
        }
    }
    if (!best) return Result::None;
    return Result{best, 1.0f / bestDistance, (best->Angle - candidate.Angle) * kRadiansToDegrees};
}

std::vector<std::string> DollarRecognizer::EnumerateGestures() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < _library.size(); ++i) {
        const std::string& name = _library[i].Name;
        if (_libraryIndex.at(name).front() == static_cast<int>(i)) names.push_back(name);
    }
    return names;
}

std::vector<DollarRecognizer::Point> DollarRecognizer::resample(std::span<const Point> points,
                                                                int targetCount) {
    std::vector<Point> result;
    if (points.empty() || targetCount <= 0) return result;
    const size_t target = static_cast<size_t>(targetCount);
    result.reserve(target);
    result.push_back(points.front());

    // Doubles keep the running sums from drifting; the count is still capped and padded below, because a
    // stroke that came out one point short or long would never match any template.
    const double interval =
        targetCount > 1 ? static_cast<double>(pathLength(points)) / (targetCount - 1) : 0.0;
    if (std::isfinite(interval) && interval > 0.0) {
        glm::dvec2 previous(points.front());
        double accumulated = 0.0;
        for (size_t i = 1; i < points.size() && result.size() < target; ++i) {
            const glm::dvec2 current(points[i]);
            double step = glm::distance(previous, current);
            while (accumulated + step >= interval && result.size() < target) {
                const glm::dvec2 emitted =
                    previous + ((interval - accumulated) / step) * (current - previous);
                result.emplace_back(emitted);
                previous = emitted;
                accumulated = 0.0;
                step = glm::distance(previous, current);
            }
            accumulated += step;
            previous = current;
        }
    }
    while (result.size() < target) result.push_back(points.back());
    return result;
}

DollarRecognizer::Point DollarRecognizer::centroid(std::span<const Point> points) {
    if (points.empty()) return Point(0.0f, 0.0f);
    glm::dvec2 sum(0.0);
    for (const Point& point : points) sum += glm::dvec2(point);
    return Point(sum / static_cast<double>(points.size()));
}

float DollarRecognizer::indicativeAngle(std::span<const Point> points) {
    if (points.empty()) return 0.0f;
    const Point c = centroid(points);
    return std::atan2(c.y - points.front().y, c.x - points.front().x);
}

std::vector<DollarRecognizer::Point> DollarRecognizer::rotateBy(std::span<const Point> points, float angle) {
    const glm::dvec2 c(centroid(points));
    const double cosine = std::cos(static_cast<double>(angle));
    const double sine = std::sin(static_cast<double>(angle));
    std::vector<Point> result;
    result.reserve(points.size());
    for (const Point& point : points) {
        const glm::dvec2 u = glm::dvec2(point) - c;
        result.emplace_back(glm::dvec2(u.x * cosine - u.y * sine, u.x * sine + u.y * cosine) + c);
    }
    return result;
}

DollarRecognizer::Rect DollarRecognizer::boundingBox(std::span<const Point> points) {
    if (points.empty()) return Rect{};
    Point low = points.front();
    Point high = points.front();
    for (const Point& point : points) {
        low = glm::min(low, point);
        high = glm::max(high, point);
    }
    return Rect{low.x, low.y, high.x - low.x, high.y - low.y};
}

std::vector<DollarRecognizer::Point> DollarRecognizer::scaleTo(std::span<const Point> points,
                                                               float normalizedSize) {
    // Box size over the reference size (not the reverse), and per axis: the box is not made square.
    const Rect box = boundingBox(points);
    const float scaleX = box.width / normalizedSize;
    const float scaleY = box.height / normalizedSize;
    std::vector<Point> result;
    result.reserve(points.size());
    for (const Point& point : points) result.emplace_back(point.x * scaleX, point.y * scaleY);
    return result;
}

std::vector<DollarRecognizer::Point> DollarRecognizer::translateTo(std::span<const Point> points,
                                                                   Point newCentroid) {
    const Point offset = newCentroid - centroid(points);
    std::vector<Point> result;
    result.reserve(points.size());
    for (const Point& point : points) result.push_back(point + offset);
    return result;
}

std::vector<float> DollarRecognizer::vectorize(std::span<const Point> points) {
    double sumOfSquares = 0.0;
    for (const Point& point : points) sumOfSquares += double(point.x) * point.x + double(point.y) * point.y;
    const double magnitude = std::sqrt(sumOfSquares);
    // A vector of no direction (all points at the origin, or an overflow) cannot be compared with anything.
    if (!std::isfinite(magnitude) || magnitude == 0.0) return {};
    std::vector<float> vector;
    vector.reserve(points.size() * 2);
    for (const Point& point : points) {
        vector.push_back(static_cast<float>(point.x / magnitude));
        vector.push_back(static_cast<float>(point.y / magnitude));
    }
    return vector;
}

float DollarRecognizer::optimalCosineDistance(std::span<const float> v1, std::span<const float> v2) {
    if (v1.size() != v2.size()) return std::numeric_limits<float>::quiet_NaN();
    double a = 0.0;
    double b = 0.0;
    CosineSums(v1, v2, a, b);
    const double angle = std::atan(b / a);
    // Rounding can push the cosine of two identical unit vectors just above 1, where acos gives NaN and an
    // exact copy of a template would never match it.
    const double cosine = std::clamp(a * std::cos(angle) + b * std::sin(angle), -1.0, 1.0);
    return static_cast<float>(std::acos(cosine));
}

float DollarRecognizer::pathLength(std::span<const Point> points) {
    double length = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        length += glm::distance(glm::dvec2(points[i - 1]), glm::dvec2(points[i]));
    return static_cast<float>(length);
}
