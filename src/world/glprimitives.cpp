/*
 * Draws circles, arcs, arrows, arrow rows, diagram panels and dimension lines in immediate mode,
 * with the colour and line width the caller has set. Arrow rows are first planned as positions and
 * sizes, then drawn by moving the matrix from one arrow to the next. The functions that take a
 * view project points to the window, measure or offset them there and unproject the result, so
 * their sizes hold for the view at the time of the call and must be worked out again when it
 * changes. All drawing needs a current context.
 */
#include "world/glprimitives.h"

#include "world/worldwidget.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>

namespace {
constexpr double tiny = 9.094947017729282e-13; // 2^-40
constexpr double pi = 3.14159265358979323846;
// Most arrows one row draws: a row whose spacing underflows stays bounded.
constexpr double maxArrowSteps = 65536.0;

vector3 crossOf(const vector3 &a, const vector3 &b) {
  return {a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(),
          a.x() * b.y() - a.y() * b.x()};
}

vector3 unit(vector3 v) {
  v.normalize();
  return v;
}

void vertex(const vector3 &p) {
  glVertex3d(p.x(), p.y(), p.z());
}

void normal(const vector3 &n) {
  glNormal3d(n.x(), n.y(), n.z());
}

// Spaces arrows by the larger end size over the divisor and interpolates their sizes linearly. For
// a = 2, b = 4, length 10 and divisor 2 the spacing is 2, so 5 steps give 6 arrows at 0, 2, ... 10
// with sizes 2, 2.4, ... 4.
std::vector<arrowStep_t> arrowRowPlan(float a, float b, float length, double divisor) {
  std::vector<arrowStep_t> plan;
  const double m = std::max(std::fabs(double(a)), std::fabs(double(b)));
  // No spacing (both ends zero, or not finite): nothing to draw, and no
  // division by it.
  if (!(m > 0.0) || !std::isfinite(m) || !std::isfinite(double(length)))
    return plan;
  const double steps = std::ceil(double(length) / (m / divisor));
  if (steps < 0.0)
    return plan;
  // The cap comes before the rounding, so that a huge or infinite step count never reaches the
  // conversion to int.
  const int k = int(std::lround(std::min(steps, maxArrowSteps)));
  // A row of no length still gets one arrow, of size a; the loop below would divide by zero.
  if (k == 0) {
    plan.push_back({0.0, a});
    return plan;
  }
  plan.reserve(std::size_t(k) + 1);
  for (int i = 0; i <= k; ++i)
    plan.push_back({double(length) * i / k, float(a + double(i) * (double(b) - a) / k)});
  return plan;
}
} // namespace

std::vector<arrowStep_t> axialArrowRowPlan(float a, float b, float length) {
  return arrowRowPlan(a, b, length, 2.0);
}

std::vector<arrowStep_t> momentArrowRowPlan(float a, float b, float length) {
  return arrowRowPlan(a, b, length, 3.0);
}

void drawSegmentToPoint(const vector3 &a, const vector3 &b) {
  glBegin(GL_LINES);
  vertex(a);
  vertex(b);
  glEnd();
  glBegin(GL_POINTS);
  vertex(b);
  glEnd();
}

void drawCircleXY(float radius, int n) {
  if (n < 1)
    return;
  // One sine and cosine serve the whole circle: each point is the last one turned by the step. The
  // new x is held in nx because y still needs the old x.
  const float step = float(2.0 * pi / n);
  const float c = std::cos(step), s = std::sin(step);
  float x = radius, y = 0.0f;
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < n; ++i) {
    glVertex3f(x, y, 0.0f);
    const float nx = c * x - s * y;
    y = s * x + c * y;
    x = nx;
  }
  glEnd();
}

std::array<float, 16> glMatrixFromAxes(const vector3 &x, const vector3 &y, const vector3 &z) {
  return {float(x.x()), float(x.y()), float(x.z()), 0.0f,         float(y.x()), float(y.y()),
          float(y.z()), 0.0f,         float(z.x()), float(z.y()), float(z.z()), 0.0f,
          0.0f,         0.0f,         0.0f,         1.0f};
}

// Builds a column-major matrix that turns the z axis onto n, with u, v and n right-handed. For n =
// (0, 0, 1) it gives u = (0, -1, 0) and v = (1, 0, 0). The third column is n as given, not
// normalized; flat figures at z = 0 are not affected by its length.
std::array<float, 16> normalMatrix(const vector3 &n) {
  // Any direction not along the normal starts the basis.
  const vector3 seed = std::fabs(n.x()) < 0.6 ? vector3(1, 0, 0) : vector3(0, 1, 0);
  const vector3 u = unit(crossOf(seed, n));
  const vector3 v = unit(crossOf(unit(n), u));
  return glMatrixFromAxes(u, v, n);
}

void drawCircle3D(const vector3 &centre, const vector3 &n, float radius) {
  glPushMatrix();
  glTranslated(centre.x(), centre.y(), centre.z());
  glMultMatrixf(normalMatrix(n).data());
  drawCircleXY(radius, 90);
  glPopMatrix();
}

// Goes from the direction of "from" to that of "to", turning about the normal; n is the number of
// segments in a full circle. A negative radius flips the normal, so the arc takes the other way
// round. With a null normal the two directions must not be parallel, since their cross product
// gives the axis.
void drawArc(const vector3 &centre, const vector3 *givenNormal, double radius, const vector3 &from,
             const vector3 &to, int n, bool legs) {
  if (n < 1)
    return;
  const vector3 d1 = unit(from - centre), d2 = unit(to - centre);
  vector3 nrm = givenNormal ? *givenNormal : unit(crossOf(d1, d2));
  if (radius < 0)
    nrm = -nrm;
  const vector3 A = unit(crossOf(nrm, d1));
  const double R = std::fabs(radius), step = 2.0 * pi / n;
  glBegin(GL_LINE_STRIP);
  if (legs)
    vertex(from);
  vertex(centre + d1 * R);
  for (int i = 1; i <= n - 1; ++i) {
    const vector3 d = d1 * std::cos(i * step) + A * std::sin(i * step);
    vertex(centre + d * R);
    // Stops once the end is within one step. With n = 36 and an arc of 95 degrees, the point at 90
    // is the last before the exact end point is added.
    if (d2.dot(d) >= std::cos(step))
      break;
  }
  vertex(centre + d2 * R);
  if (legs)
    vertex(to);
  glEnd();
}

void drawAngleDimensionArc(const worldWidget *view, const vector3 &V, const vector3 &P1,
                           const vector3 &P2, double radius, int n, double gap, double arrowLength,
                           double arrowWidth) {
  if (n < 1)
    return;
  const vector3 d1 = unit(P1 - V), d2 = unit(P2 - V);
  vector3 nrm = unit(crossOf(d1, d2));
  if (radius < 0)
    nrm = -nrm;
  const vector3 A = unit(crossOf(nrm, d1)), B = unit(crossOf(nrm, d2));
  const double R = std::fabs(radius);
  auto screenDistance = [&](const vector3 &p, const vector3 &q) {
    return (view->projectToWindow(p) - view->projectToWindow(q)).length();
  };
  const double Rpx = screenDistance(V, V + d1 * R);
  double angleTip = 0.0, angleBase = 0.0;
  if (Rpx * Rpx >= tiny) {
    // A window length over the radius in window units is an angle in radians. With a radius of
    // 100, a gap of 2 and an arrow length of 8, the tip lies at 0.02 and the arc starts at 0.09,
    // inside the head.
    angleTip = gap / Rpx;
    angleBase = (gap + arrowLength * 7 * 0.125) / Rpx;
  }
  const vector3 t1 = d1 * std::cos(angleTip) + A * std::sin(angleTip);
  const vector3 b1 = d1 * std::cos(angleBase) + A * std::sin(angleBase);
  // The minus sign turns back from the second leg towards the first, so both heads lie within the
  // angle and point outwards.
  const vector3 t2 = d2 * std::cos(angleTip) - B * std::sin(angleTip);
  const vector3 b2 = d2 * std::cos(angleBase) - B * std::sin(angleBase);
  auto halfWidth = [&](const vector3 &t) {
    const double s = screenDistance(V, V + t * R);
    // Half the arrow width as a fraction of the radius: a width of 6 at 100 gives 0.03, so the
    // head's base runs from 0.97 R to 1.03 R.
    return s < tiny ? 0.0 : arrowWidth / (2 * s);
  };
  const double w1 = halfWidth(t1), w2 = halfWidth(t2);
  glBegin(GL_TRIANGLES);
  vertex(V + t1 * R);
  vertex(V + b1 * ((1 + w1) * R));
  vertex(V + b1 * ((1 - w1) * R));
  vertex(V + t2 * R);
  vertex(V + b2 * ((1 + w2) * R));
  vertex(V + b2 * ((1 - w2) * R));
  glEnd();
  const double step = 2.0 * pi / n;
  glBegin(GL_LINE_STRIP);
  vertex(V + b1 * R);
  for (int i = 1; i <= n - 1; ++i) {
    const double t = angleTip + i * step;
    const vector3 d = d1 * std::cos(t) + A * std::sin(t);
    vertex(V + d * R);
    if (d.dot(b2) >= std::cos(step))
      break;
  }
  vertex(V + b2 * R);
  glEnd();
}

// The tip is at the origin and points along +z for a size of zero or more, along -z for a negative
// one. Size 6 gives a cone 2 long with a base radius of 1. The rotation stays in the matrix, so
// callers must push and pop around the call.
void drawArrowHead(float size, int slices) {
  if (size >= 0.0f)
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
  GLUquadric *q = gluNewQuadric();
  if (!q)
    return;
  gluQuadricNormals(q, GLU_FLAT);
  const double s = std::fabs(double(size));
  gluCylinder(q, 0.0, s / 6.0, s / 3.0, std::max(6, slices), 1);
  gluDeleteQuadric(q);
}

void drawArrow(float size, int slices, bool head) {
  glBegin(GL_LINES);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glVertex3f(0.0f, 0.0f, -size);
  glEnd();
  if (head) {
    glPushMatrix();
    drawArrowHead(size, slices);
    glPopMatrix();
  }
}

void drawAxialArrowRow(float a, float b, float length, int slices) {
  const std::vector<arrowStep_t> plan = axialArrowRowPlan(a, b, length);
  if (plan.empty())
    return;
  glPushMatrix();
  double at = 0.0;
  for (const arrowStep_t &arrow : plan) {
    // Translations add up within the row, so only the distance from the previous arrow is applied.
    glTranslated(0.0, 0.0, arrow.z - at);
    at = arrow.z;
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, -arrow.size / 3.0f);
    glEnd();
    glPushMatrix();
    drawArrowHead(arrow.size, slices);
    glPopMatrix();
  }
  glPopMatrix();
}

// Draws a spoke and a quarter circle. A negative size mirrors both the start rotation and y. With
// n = 0 the arc gets 6 segments; a negative n leaves out the spoke and arc but not the head.
void drawMomentArrow(float size, int n, bool head) {
  const float r = size / 4.141593f;
  glPushMatrix();
  glRotatef(r < 0.0f ? -30.0f : 30.0f, 0.0f, 0.0f, 1.0f);
  glBegin(GL_LINE_STRIP);
  glVertex3f(0.0f, 0.0f, 0.0f);
  if (n >= 0) {
    const int N = n == 0 ? 6 : n;
    for (int i = 0; i <= N; ++i) {
      const double t = i * pi / (2.0 * N);
      glVertex3f(float(std::fabs(r) * std::cos(t)), float(r * std::sin(t)), 0.0f);
    }
  }
  glEnd();
  if (head) {
    glTranslatef(0.0f, r, 0.0f);
    // Turns the head's +z to -x, the direction in which the arc ends for either sign of r; hence
    // the head takes the absolute size.
    glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
    drawArrowHead(std::fabs(r), n);
  }
  glPopMatrix();
}

void drawMomentArrowRow(float a, float b, float length, int n, bool head) {
  const std::vector<arrowStep_t> plan = momentArrowRowPlan(a, b, length);
  if (plan.empty())
    return;
  glPushMatrix();
  double at = 0.0;
  for (const arrowStep_t &arrow : plan) {
    glTranslated(0.0, 0.0, arrow.z - at);
    at = arrow.z;
    drawMomentArrow(arrow.size, n, head);
  }
  glPopMatrix();
}

void drawDiagramPanel(double a, double b, double length, bool outline) {
  if (outline) {
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINE_STRIP);
    glVertex3d(0, 0, 0);
    glVertex3d(0, a, 0);
    glVertex3d(length, b, 0);
    glVertex3d(length, 0, 0);
    glEnd();
    glPopAttrib();
  }
  if ((a >= 0 && b >= 0) || (a <= 0 && b <= 0)) {
    glBegin(GL_QUADS);
    glNormal3d(0, 0, a + b > 0 ? 1.0 : -1.0);
    glVertex3d(0, 0, 0);
    glVertex3d(length, 0, 0);
    glVertex3d(length, b, 0);
    glVertex3d(0, a, 0);
    glEnd();
    return;
  }
  // The signs differ here, so neither value is zero and the division is sound. For a = 3, b = -1
  // and length 8, t is 0.75 and the diagram crosses zero at x = 6.
  const double t = std::fabs(a) / (std::fabs(a) + std::fabs(b));
  const double x0 = t * length;
  glBegin(GL_TRIANGLES);
  glNormal3d(0, 0, a - b > 0 ? 1.0 : -1.0);
  if (t > 0) {
    glVertex3d(0, 0, 0);
    glVertex3d(x0, 0, 0);
    glVertex3d(0, a, 0);
  }
  if (t < 1) {
    // This vertex order gives the second triangle the same winding as the first, so one normal
    // serves both.
    glVertex3d(x0, 0, 0);
    glVertex3d(length, b, 0);
    glVertex3d(length, 0, 0);
  }
  glEnd();
}

// The same panel spanned by the vectors L and d, with its first corner at the origin; a and b are
// multiples of d. The normals flag also turns on the outline at the end.
void drawDiagramPanel3D(double a, double b, const vector3 &L, const vector3 &d, bool normals) {
  vector3 nrm = crossOf(L, d);
  nrm.normalize();
  const vector3 origin;
  if ((a >= 0 && b >= 0) || (a <= 0 && b <= 0)) {
    if (a + b < 0)
      nrm = -nrm;
    glBegin(GL_QUADS);
    for (const vector3 &p : {origin, L, L + d * b, d * a}) {
      if (normals)
        normal(nrm);
      vertex(p);
    }
    glEnd();
  } else {
    const double t = std::fabs(a) / (std::fabs(a) + std::fabs(b));
    glBegin(GL_TRIANGLES);
    if (t > 0) {
      if (normals)
        normal(nrm);
      vertex(origin);
      vertex(L * t);
      vertex(d * a);
    }
    if (t < 1) {
      if (normals)
        normal(-nrm);
      vertex(L * t);
      vertex(L);
      vertex(L + d * b);
    }
    glEnd();
  }
  if (normals) {
    glBegin(GL_LINE_STRIP);
    vertex(origin);
    vertex(d * a);
    vertex(L + d * b);
    vertex(L);
    glEnd();
  }
}

void screenRotatedQuad(const worldWidget *view, const vector3 &anchor, int ox, int oy, int w, int h,
                       const vector3 &direction, vector3 corners[4], bool upright) {
  const vector3 p0 = view->projectToWindow(anchor);
  const vector3 p1 = view->projectToWindow(anchor + direction);
  const double dx = p1.x() - p0.x(), dy = p1.y() - p0.y();
  const double L = std::hypot(dx, dy);
  double c = 1.0, s = 0.0;
  // A direction seen end-on has no usable screen angle, so the quad stays horizontal.
  if (L >= 1.0 / 1024.0) {
    c = dx / L;
    s = dy / L;
    // Negating both turns the quad by 180 degrees, so text does not stand on its head: (-0.6, 0.8)
    // becomes (0.6, -0.8).
    if (upright && c < 0) {
      c = -c;
      s = -s;
    }
  }
  // The offset turns with the quad. Unrotated, an anchor at (100, 50) with offset (5, 2) and size
  // 20 by 10 gives corners from (105, 52) to (125, 62), all at the anchor's depth.
  const double x0 = p0.x() + ox * c - oy * s, y0 = p0.y() + oy * c + ox * s;
  const double wx[4] = {x0, x0 + w * c, x0 + w * c - h * s, x0 - h * s};
  const double wy[4] = {y0, y0 + w * s, y0 + w * s + h * c, y0 + h * c};
  for (int i = 0; i < 4; ++i)
    corners[i] = view->unprojectFromWindow(vector3(wx[i], wy[i], p0.z()));
}

namespace {
// The screen frame of a line from a to b: both ends projected, the unit
// screen direction, its normal and the reciprocal screen length (0 for a
// line of no length on screen).
struct screenLine_t {
  vector3 sa, sb;
  double ux = 0.0, uy = 0.0, f = 0.0;
  screenLine_t(const worldWidget *view, const vector3 &a, const vector3 &b)
      : sa(view->projectToWindow(a)), sb(view->projectToWindow(b)) {
    const double dx = sb.x() - sa.x(), dy = sb.y() - sa.y();
    const double l2 = dx * dx + dy * dy;
    // Below this length the direction and f stay 0, so offsets made with them vanish and nothing
    // is divided by zero.
    if (l2 >= tiny) {
      f = 1.0 / std::sqrt(l2);
      ux = dx * f;
      uy = dy * f;
    }
  }
  // A screen point offset from an end (along u, then along the normal),
  // unprojected at that end's depth.
  vector3 at(const worldWidget *view, const vector3 &end, double along, double across) const {
    return view->unprojectFromWindow(
        vector3(end.x() + ux * along - uy * across, end.y() + uy * along + ux * across, end.z()));
  }
};

// The sign says which way the head's base lies from the end: 1 along the line from a, -1 back from
// b.
void arrowHeadAt(const worldWidget *view, const screenLine_t &s, const vector3 &tip,
                 const vector3 &end, double sign, double t, double l, double w) {
  vertex(tip);
  vertex(s.at(view, end, sign * (t + l), w * 0.5));
  vertex(s.at(view, end, sign * (t + l), -w * 0.5));
}
} // namespace

void drawGappedLine(const worldWidget *view, const vector3 &a, const vector3 &b, double offset,
                    double gap) {
  const screenLine_t s(view, a, b);
  const vector3 d = b - a;
  glBegin(GL_LINES);
  vertex(a + d * (offset * s.f));
  vertex(b - d * (gap * s.f));
  glEnd();
}

void drawDoubleArrowLine(const worldWidget *view, const vector3 &a, const vector3 &b, double t,
                         double l, double w) {
  const screenLine_t s(view, a, b);
  const vector3 d = b - a;
  glBegin(GL_TRIANGLES);
  arrowHeadAt(view, s, a + d * (t * s.f), s.sa, 1.0, t, l, w);
  arrowHeadAt(view, s, b - d * (t * s.f), s.sb, -1.0, t, l, w);
  glEnd();
  glBegin(GL_LINES);
  // With t = 2 and l = 8 the line starts at 8.75, inside the head that spans 2 to 10, so no gap
  // shows at its base.
  vertex(s.at(view, s.sa, 0.875 * (t + l), 0.0));
  vertex(s.at(view, s.sb, -0.875 * (t + l), 0.0));
  glEnd();
}

void drawArrowLine(const worldWidget *view, const vector3 &a, const vector3 &b, double t, double l,
                   double w) {
  const screenLine_t s(view, a, b);
  const vector3 d = b - a;
  glBegin(GL_TRIANGLES);
  arrowHeadAt(view, s, b - d * (t * s.f), s.sb, -1.0, t, l, w);
  glEnd();
  glBegin(GL_LINES);
  vertex(s.at(view, s.sb, -0.875 * (t + l), 0.0));
  vertex(a);
  glEnd();
}
