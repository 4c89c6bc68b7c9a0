#pragma once
// The plane constructions that only the section drawing uses; the shared ones
// are in entities/geometry.h.

class vector2;

namespace geometry {
// The points of the line P + sD (D a unit vector) at distance |r| from C,
// the smaller s first; a discriminant below 2^-20 counts as touching. False
// (nothing written) when the line misses the circle.
bool intersectLineCircle2D(const vector2 &p, const vector2 &d, const vector2 &c, double r,
                           vector2 *first, vector2 *second);
// The centre of a circle of radius |r| touching the line (direction reversed
// by flipLine; the circle lies to the left of it) and the circle (c, r1),
// from outside or, with inner, from inside; second picks the later of the
// two solutions along the line.
bool centreTangentToLineAndCircle2D(const vector2 &p, const vector2 &d, const vector2 &c, double r1,
                                    double r, bool flipLine, bool inner, bool second, vector2 *out);
// The centre of a circle of radius |r| touching two lines, in the angle that
// the flags choose. False for parallel lines.
bool centreTangentToTwoLines2D(const vector2 &pa, const vector2 &da, const vector2 &pb,
                               const vector2 &db, double r, bool flipA, bool flipB, vector2 *out);
// Unit directions parallel either way, within 2^-40.
bool isParallel2D(const vector2 &a, const vector2 &b);
} // namespace geometry
