#pragma once
// Vector types of the engine: glm, with the engine's conventions (y up, +z forward, left-handed like the
// games' level data; angles in degrees at the API surface).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    static Color White() { return {1, 1, 1, 1}; }
    static Color Black() { return {0, 0, 0, 1}; }
    static Color Clear() { return {0, 0, 0, 0}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

namespace math {
inline const Vector3 up{0, 1, 0};
inline const Vector3 forward{0, 0, 1};
inline const Vector3 right{1, 0, 0};

// Rotation from Euler angles in degrees, applied z, then x, then y (the level editor's order).
Quaternion Euler(Vector3 degrees);
Vector3 ToEuler(Quaternion q);  // degrees, each in [0, 360)
// Rotation whose forward (+z) looks along direction with the given up.
Quaternion LookRotation(Vector3 direction, Vector3 up = {0, 1, 0});
float DeltaAngle(float current, float target);  // shortest signed difference in degrees
float MoveTowards(float current, float target, float maxDelta);
float Lerp(float a, float b, float t);
float Clamp01(float v);
bool Approximately(float a, float b);
}  // namespace math

}  // namespace engine
