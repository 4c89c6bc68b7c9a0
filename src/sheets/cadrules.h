#pragma once
// The rules of the construction tools: one function per tool decides which
// parameter a pick becomes and sets the step's result flags. The engine
// (cadengine.cpp) holds them in its table in tool order.

#include "sheets/viewcad.h"

// Point tool (1) and line tool (2).
void cadPointRule(viewCAD &cad, viewCAD::step_t &step);
void cadLineRule(viewCAD &cad, viewCAD::step_t &step);
// Circle tool (3) and plane tool (4).
void cadCircleRule(viewCAD &cad, viewCAD::step_t &step);
void cadPlaneRule(viewCAD &cad, viewCAD::step_t &step);
// Dimension tool (5), ink tool (6) and text tool (7).
void cadDimensionRule(viewCAD &cad, viewCAD::step_t &step);
void cadInkRule(viewCAD &cad, viewCAD::step_t &step);
void cadTextRule(viewCAD &cad, viewCAD::step_t &step);

// Shared by the rules.
namespace cadRules {
// Replaces the last parameter by a copy of the candidate; false without one.
bool takeCandidate(viewCAD &cad, viewCAD::step_t &step);
// The number text written into a definition: the shortest that reads back.
QString number(double x);
// The point of the line closest to the pick's ray and its signed distance
// from `from`, negative when it lies against the line's direction.
double signedDistanceAlong(const vector3 &from, const vector3 &linePoint,
                           const vector3 &lineDirection, const cadPick_t &pick);
// a x b.
vector3 cross(const vector3 &a, const vector3 &b);
// Where a pick's ray meets a plane (the pick's own point for a ray parallel
// to it).
vector3 rayMeetsPlane(const cadPick_t &pick, const vector3 &normal, const vector3 &origin);
} // namespace cadRules
