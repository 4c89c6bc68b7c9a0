#pragma once
// The glyph routines every world drawing uses: force and moment arrows, rows
// of them, diagram panels, circles, arcs, the angle-dimension arc and the
// screen-aligned rectangle. All draw relative to the current GL frame and must
// be called with no primitive open through the state cache.

#include "entities/vectors.h"

#include <array>
#include <vector>

class worldWidget;

// One arrow of a row: its position along local z and its signed size.
struct arrowStep_t {
  double z = 0.0;
  float size = 0.0f;
};

// The arrows of a row of end values a and b over a length: spaced at most
// max(|a|, |b|) / 2 apart (axial) or / 3 apart (moments). Ends that are both
// zero give no arrow; a zero length gives the one arrow of value a.
std::vector<arrowStep_t> axialArrowRowPlan(float a, float b, float length);
std::vector<arrowStep_t> momentArrowRowPlan(float a, float b, float length);

void drawSegmentToPoint(const vector3 &a, const vector3 &b);
void drawCircleXY(float radius, int n);
void drawCircle3D(const vector3 &centre, const vector3 &normal, float radius);
void drawArc(const vector3 &centre, const vector3 *normal, double radius, const vector3 &from,
             const vector3 &to, int n, bool legs);
void drawAngleDimensionArc(const worldWidget *view, const vector3 &vertex, const vector3 &arm1,
                           const vector3 &arm2, double radius, int n, double gap,
                           double arrowLength, double arrowWidth);
void drawArrowHead(float size, int slices);
void drawArrow(float size, int slices, bool head);
void drawAxialArrowRow(float a, float b, float length, int slices);
void drawMomentArrow(float size, int n, bool head);
void drawMomentArrowRow(float a, float b, float length, int n, bool head);
void drawDiagramPanel(double a, double b, double length, bool outline);
void drawDiagramPanel3D(double a, double b, const vector3 &member, const vector3 &ordinate,
                        bool normals);

// Screen-measured lines between world points a and b: offsets and arrow
// sizes are pixels, and points made on screen go back to the depth of the
// end they belong to.
// A segment from `offset` pixels past a towards b to `gap` pixels short of b.
void drawGappedLine(const worldWidget *view, const vector3 &a, const vector3 &b, double offset,
                    double gap);
// Arrowheads at both ends (tips `tip` pixels in, `length` long, `width`
// wide) and the line between them, ending inside each head.
void drawDoubleArrowLine(const worldWidget *view, const vector3 &a, const vector3 &b, double tip,
                         double length, double width);
// The arrowhead at b only, and the line from inside it to a.
void drawArrowLine(const worldWidget *view, const vector3 &a, const vector3 &b, double tip,
                   double length, double width);

std::array<float, 16> glMatrixFromAxes(const vector3 &x, const vector3 &y, const vector3 &z);
std::array<float, 16> normalMatrix(const vector3 &normal);

// The four 3D corners of a w by h pixel rectangle offset from the anchor along
// and across the screen direction of the given world direction, at the
// anchor's window depth; counter-clockwise on screen.
void screenRotatedQuad(const worldWidget *view, const vector3 &anchor, int ox, int oy, int w, int h,
                       const vector3 &direction, vector3 corners[4], bool upright);
