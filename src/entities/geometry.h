#pragma once
// Constructive geometry in the plane and in space: intersections, closest
// points, bisectors and tangent circles, shared by the drawing constructions,
// the construction tool and the section drawing. Lines are a point and a
// unit direction (unless a function says otherwise), planes a point and a
// unit normal; a 2D circle has a signed radius whose sign picks the side on
// which a tangent object lies. Outputs are pointers; a null pointer, where
// allowed, means the output is not wanted. Where a flag reverses a line's
// direction, the caller's vector is reversed: pass a copy where that matters.

#include "entities/vectors.h"

namespace geometry {
bool isSameDirection(const vector3 &a, const vector3 &b);
bool isParallel(const vector3 &a, const vector3 &b);
bool isPerpendicular(const vector3 &d, const vector3 &n);

// Directions need not be unit vectors. Parallel lines: out is the midpoint of
// the two line points, false.
bool intersectLines2D(const vector2 &p1, const vector2 &d1, const vector2 &p2, const vector2 &d2,
                      vector2 *out);
// False (out = p) when the line is parallel to the plane.
bool intersectLinePlane(const vector3 &p, const vector3 &d, const vector3 &n, const vector3 &q,
                        vector3 *out);
// True when the lines are parallel (out1 = p1, out2 its foot on line 2).
bool closestPointsOfLines(const vector3 &p1, const vector3 &d1, const vector3 &p2,
                          const vector3 &d2, vector3 *out1, vector3 *out2);
// out is the midpoint of the closest points; true when the lines meet within
// 2^-20 in each coordinate (never for parallel lines).
bool intersectLines3D(const vector3 &p1, const vector3 &d1, const vector3 &p2, const vector3 &d2,
                      vector3 *out, bool *parallel);
// The two points at distance r from c in the order of their position along d.
bool intersectLineSphere(const vector3 &p, const vector3 &d, const vector3 &c, double r,
                         vector3 *out1, vector3 *out2, bool *tangent);
bool intersectLineCircle3D(const vector3 &p, const vector3 &d, const vector3 &c, const vector3 &n,
                           double r, vector3 *out1, vector3 *out2, bool *tangent);
// The point where the line meets the circle's plane (the line's own point
// when it is parallel to the plane) and the point of the circle in that
// direction from the centre; false only when the crossing is the centre.
bool lineCircleCrossing3D(const vector3 &p, const vector3 &d, const vector3 &c, const vector3 &n,
                          double r, vector3 *outCrossing, vector3 *outPoint);
bool nearestCirclePointToLine3D(const vector3 &p, const vector3 &d, const vector3 &c,
                                const vector3 &n, double r, vector3 *outCrossing,
                                vector3 *outPoint);
// With both radii positive the first point lies left of the line c1 to c2.
bool intersectCircles2D(const vector2 &c1, double r1, const vector2 &c2, double r2, vector2 *out1,
                        vector2 *out2);
bool centreTangentToTwoCircles2D(const vector2 &c1, double r1, const vector2 &c2, double r2,
                                 double R, bool flag1, bool flag2, bool choice, vector2 *out);
// True when p lies outside the circle; the first point lies counter-clockwise
// of the ray from the centre to p.
bool tangentsFromPointToCircle2D(const vector2 &c, double r, const vector2 &p, vector2 *out1,
                                 vector2 *out2);
bool tangentsOfTwoCircles2D(const vector2 &c1, double r1, const vector2 &c2, double r2, bool flag1,
                            bool flag2, vector2 *out1, vector2 *out2);
bool intersectCircles3D(const vector3 &c1, const vector3 &na, double r1, const vector3 &c2,
                        const vector3 &nb, double r2, vector3 *out1, vector3 *out2, bool *touching);
// The unit direction halfway between a and b (negated in place by the flags).
void bisector2D(vector2 &a, vector2 &b, bool flagA, bool flagB, vector2 *out);
bool circleTangentToThreeLines2D(const vector2 &p1, const vector2 &d1, const vector2 &p2,
                                 const vector2 &d2, const vector2 &p3, const vector2 &d3, bool f1,
                                 bool f2, bool f3, vector2 *outCentre, double *outRadius);
bool circleTangentToTwoLinesThroughPoint2D(const vector2 &p1, const vector2 &d1, const vector2 &p2,
                                           const vector2 &d2, const vector2 &q, bool choice,
                                           vector2 *outCentre, double *outRadius);
bool circleTangentToTwoLinesAndCircle2D(const vector2 &p1, vector2 &d1, const vector2 &p2,
                                        vector2 &d2, const vector2 &c, double R, bool flag1,
                                        bool flag2, bool choice, vector2 *outCentre,
                                        double *outRadius);
bool circleTangentToTwoLinesAndCircle3D(const vector3 &p1, const vector3 &d1, const vector3 &p2,
                                        const vector3 &d2, const vector3 &n, const vector3 &c,
                                        double R, bool flag1, bool flag2, bool choice,
                                        vector3 *outCentre, double *outRadius);
bool circleTangentToLineAndTwoCircles2D(const vector2 &p, vector2 &d, const vector2 &c1, double r1,
                                        const vector2 &c2, double r2, bool flagLine, bool flag1,
                                        bool flag2, vector2 *outCentre, double *outRadius);
bool apolloniusCircle2D(const vector2 &c1, double r1, const vector2 &c2, double r2,
                        const vector2 &c3, double r3, bool f1, bool f2, bool f3, vector2 *outCentre,
                        double *outRadius);
// Flag bits: 1 negates d1, 2 negates d2 (in place), 4 asks for the normal.
bool bisector3D(const vector3 &p1, vector3 &d1, const vector3 &p2, vector3 &d2, int flags,
                vector3 *outPoint, vector3 *outDir);
bool circleTangentToTwoLines3D(const vector3 &p1, const vector3 &d1, const vector3 &p2,
                               const vector3 &d2, double r, bool flag1, bool flag2,
                               vector3 *outCentre, vector3 *outNormal);
// The perpendicular distance of p from the line through o along the unit
// direction d (0 on the line).
double distancePointLine(const vector3 &o, const vector3 &d, const vector3 &p);
// The point at |r| from p towards the foot of its perpendicular on the line
// through q along the unit d (the foot is q for a zero d); false, out
// untouched, when p lies on the line.
bool pointTowardsLine(const vector3 &p, const vector3 &d, double r, const vector3 &q, vector3 *out);
// The distance from q to the point that pointTowardsLine yields (0 when it
// yields none).
double distanceTowardsLine(const vector3 &p, const vector3 &d, double r, const vector3 &q);
// The distance between the closest points of two lines (unit directions).
double distanceBetweenLines(const vector3 &p1, const vector3 &d1, const vector3 &p2,
                            const vector3 &d2);
// Direction tests of unit vectors, within 2^-40.
bool isOppositeDirection(const vector3 &a, const vector3 &b);
bool isSameDirection2D(const vector2 &a, const vector2 &b);
bool isOppositeDirection2D(const vector2 &a, const vector2 &b);
// Two unit vectors v and u that with the normal n form a right-handed frame
// (v x u = n); both zero for a zero normal. Normals near a space diagonal
// take a random auxiliary direction, so their axes differ between runs.
void perpendicularBasis(const vector3 &n, vector3 *v, vector3 *u);
} // namespace geometry

// The orientation matrix of a frame for GL (column-major: a, b, n, then
// 0 0 0 1).
void frameMatrix(const vector3 &a, const vector3 &b, const vector3 &n, float out[16]);
