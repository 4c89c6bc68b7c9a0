#pragma once
// The three-dimensional solvers shared by the line and circle constructions.
// Each reduces its problem to the plane in which the answer lies, calls the
// planar solver and maps the answer back. All return true on success; their
// outputs are valid only then. Flags choose one of several solutions.

#include "entities/vectors.h"

namespace geometry {
// The circle whose centre lies at R + ri' from each centre ci (ri' = ri when
// fi is set, else -ri), in the plane through c1 with normal n.
bool apolloniusCircle3D(const vector3 &c1, const vector3 &c2, const vector3 &c3, double r1,
                        double r2, double r3, const vector3 &n, bool f1, bool f2, bool f3,
                        vector3 *outCentre, double *outRadius);
// Fails for collinear or coincident points.
bool circleThroughThreePoints3D(const vector3 &p1, const vector3 &p2, const vector3 &p3,
                                vector3 *outCentre, vector3 *outNormal, double *outRadius);
// The centre of a circle of radius r touching the line (p, d) and the circle
// (c, n, R): reverse flips d, negate flips R, second takes the meeting point
// farther along the (flipped) direction.
bool centreTangentToLineAndCircle3D(const vector3 &p, const vector3 &d, const vector3 &c,
                                    const vector3 &n, double R, double r, bool reverse, bool negate,
                                    bool second, vector3 *outCentre);
// t1 lies on the side of n x (p - c), t2 on the other; both in the circle's
// plane. Fails when p is inside the circle or on it, or r is negligible.
bool tangentsFromPointToCircle3D(const vector3 &c, double r, const vector3 &p, const vector3 &n,
                                 vector3 *t1, vector3 *t2);
bool circleTangentToThreeLines3D(const vector3 &p1, const vector3 &d1, const vector3 &p2,
                                 const vector3 &d2, const vector3 &p3, const vector3 &d3, bool f1,
                                 bool f2, bool f3, vector3 *outCentre, vector3 *outNormal,
                                 double *outRadius);
bool circleTangentToLineAndTwoCircles3D(const vector3 &p, const vector3 &d, const vector3 &c1,
                                        const vector3 &c2, double r1, double r2, const vector3 &n,
                                        bool f1, bool f2, bool f3, vector3 *outCentre,
                                        double *outRadius);
bool circleTangentToLineThroughTwoPoints3D(const vector3 &p, const vector3 &d, const vector3 &a,
                                           const vector3 &b, bool f, vector3 *outCentre,
                                           vector3 *outNormal, double *outRadius);
// One common tangent of two circles in the plane of n: equal flags (each
// toggled by a negative radius) an outer one, different flags an inner one.
// t1 touches the first circle, t2 the second.
bool tangentsOfTwoCircles3D(const vector3 &c1, const vector3 &c2, double r1, double r2,
                            const vector3 &n, bool f1, bool f2, vector3 *t1, vector3 *t2);
// The tangents perpendicular to the direction a of the circle's plane.
bool tangentPointsAcrossDirection3D(const vector3 &c, double r, const vector3 &a, const vector3 &n,
                                    vector3 *t1, vector3 *t2, vector3 *tangentDirection);
// The tangents parallel to the direction a of the circle's plane.
bool tangentPointsAlongDirection3D(const vector3 &c, double r, const vector3 &a, const vector3 &n,
                                   vector3 *t1, vector3 *t2);
bool circleTangentToTwoLinesThroughPoint3D(const vector3 &p1, const vector3 &d1, const vector3 &p2,
                                           const vector3 &d2, const vector3 &q, bool f1, bool f2,
                                           vector3 *outCentre, vector3 *outNormal,
                                           double *outRadius);
// The centre of a circle of radius r touching two coplanar circles: at r - r1
// (s1 set) or r + r1 from c1, likewise from c2; second takes the meeting
// point on the side of -(c2 - c1) x nA.
bool centreTangentToTwoCircles3D(const vector3 &c1, const vector3 &c2, const vector3 &nA,
                                 const vector3 &nB, double r1, double r2, double r, bool s1,
                                 bool s2, bool second, vector3 *outCentre);
} // namespace geometry
