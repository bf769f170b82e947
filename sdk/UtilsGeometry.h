#pragma once
// Small geometry helpers of the mini-games.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Nubrisk::Utils {

std::vector<engine::Vector2> ConvertToVector2Array(const std::vector<engine::Vector3>& points);
engine::Vector3 getMiddlePoint(engine::Vector3 v1, engine::Vector3 v2);
// Halves the way from v1 until the point lies within lenght of v1. A negative length is logged and read as 0.
engine::Vector3 getMiddlePointWithLengh(engine::Vector3 v1, engine::Vector3 v2, float lenght);
// The angle brought into [0, 360).
float ClampAngle(float eulerAngles);
// 91 points of the circle around center in the plane normal to up (world up when up is zero), 4 degrees
// apart; the first and the last coincide.
std::vector<engine::Vector3> GetCirclePoints(engine::Vector3 center, engine::Vector3 up, float radius);
// (a, b, c) of the line a*x + b*y + c = 0 through f and g.
engine::Vector3 GetLineFunction(engine::Vector3 f, engine::Vector3 g);
// Crossing of the segments AB and CD in the x-z plane, as (x, 0, z); (0, 0, 0) with four error lines when
// they do not cross.
engine::Vector3 GetIntersect(engine::Vector3 A, engine::Vector3 B, engine::Vector3 C, engine::Vector3 D);
// "(x, y, z)" with one decimal each, as points are logged.
std::string ToText(engine::Vector3 v);

}  // namespace Nubrisk::Utils
