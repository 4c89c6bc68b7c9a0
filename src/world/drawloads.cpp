// Drawing bodies of the five load kinds. The world view calls them while it
// builds its display lists; the pick pass has loaded the load's identity as
// the GL name first. Glyph sizes grow with the square root of the value
// (node and member loads) or in proportion (settlements).

#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objlof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "entities/objthermal.h"
#include "models/displaysettings.h"
#include "models/modelvalues.h"
#include "world/glprimitives.h"
#include "world/glyphbatch.h"
#include "world/scene.h"
#include "world/worldwidget.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <GL/gl.h>
#include <algorithm>
#include <cmath>

namespace {
// Absolute threshold, not relative to the load's size: a component smaller than this counts as
// absent throughout the glyph code.
constexpr double tiny = 9.094947017729282e-13; // 2^-40
const double cos30 = std::sqrt(3.0) / 2.0;

// The comparison is strict and fails for NaN, so a NaN component counts as present and goes on to
// be drawn.
bool isZero(double v) {
  return std::fabs(v) < tiny;
}

void vertex(const vector3 &p) {
  glVertex3d(p.x(), p.y(), p.z());
}

// Alpha 128 of 255 is about half opaque. The callers keep the result in a function-local static,
// so each fallback colour is built once.
glColour_t translucent(const char *name) {
  glColour_t c;
  QColor q(QString::fromLatin1(name));
  q.setAlpha(128);
  c.setColor(q);
  return c;
}

double loadScaleOf(const worldWidget *view) {
  return view && view->settings() ? view->settings()->loadScale : 0.0234375;
}

int segmentsOf(const worldWidget *view) {
  return view && view->settings() ? view->settings()->circleSegments() : 18;
}

// Returns false, leaving a and b untouched, when the member or either of its nodes is missing;
// callers must test the result before using the points.
bool memberEnds(const objMember *m, vector3 &a, vector3 &b) {
  if (!m || !m->nodeA || !m->nodeB)
    return false;
  a = m->nodeA->computedPosition();
  b = m->nodeB->computedPosition();
  return true;
}

void memberLine(const objMember *m) {
  vector3 a, b;
  if (!memberEnds(m, a, b))
    return;
  glBegin(GL_LINES);
  vertex(a);
  vertex(b);
  glEnd();
}

// Multiplies onto the current GL matrix, so the caller must have pushed it and moved the origin to
// where the member's axes are to start.
void multiplyMemberAxes(const objMember *m) {
  float axes[16];
  m->glMatrix(axes);
  glMultMatrixf(axes);
}

// A frame of the glyph drawing kept on the CPU: node-load glyphs are
// issued in world coordinates, so that thousands of them make one run of
// vertices in a display list instead of a matrix push, pop and primitive
// block each. It composes like the GL matrix stack.
struct frame_t {
  // Three rows of an affine matrix: columns 0 to 2 are the frame's axes in world coordinates,
  // column 3 is its origin. The fourth row (0, 0, 0, 1) is implied.
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

  // The step is taken along the frame's own axes, as glTranslate does, so a translation after a
  // rotation moves in the turned directions.
  void translate(double x, double y, double z) {
    for (auto &row : m)
      row[3] += row[0] * x + row[1] * y + row[2] * z;
  }
  // As glRotatef: degrees about a unit axis.
  void rotate(float degrees, double x, double y, double z) {
    double c, s;
    // Only these three angles take the shortcut; -180 falls through to the general branch. For 90
    // the pair (c, s) is (0, 1), for -90 it is (0, -1), for 180 it is (-1, 0).
    if (degrees == 90.0f || degrees == -90.0f || degrees == 180.0f) {
      // The turns every glyph makes, exact and without a sine each.
      c = degrees == 180.0f ? -1.0 : 0.0;
      s = degrees == 180.0f ? 0.0 : (degrees > 0.0f ? 1.0 : -1.0);
    } else {
      const double a = double(degrees) * 3.14159265358979323846 / 180.0;
      c = std::cos(a);
      s = std::sin(a);
    }
    // The axis-angle rotation matrix. It is a pure rotation only for an axis of unit length; the
    // axis is not normalised here.
    const double t = 1.0 - c;
    const double r[3][3] = {{x * x * t + c, x * y * t - z * s, x * z * t + y * s},
                            {y * x * t + z * s, y * y * t + c, y * z * t - x * s},
                            {x * z * t - y * s, y * z * t + x * s, z * z * t + c}};
    // Multiplies the rotation on the right, so it acts in the frame's own axes. The three old
    // values are saved because each new one needs all of them. Column 3 stays, which makes the
    // turn one about the frame's origin.
    for (auto &row : m) {
      const double a0 = row[0], a1 = row[1], a2 = row[2];
      for (int j = 0; j < 3; ++j)
        row[j] = a0 * r[0][j] + a1 * r[1][j] + a2 * r[2][j];
    }
  }
  vector3 point(double x, double y, double z) const {
    return {m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3],
            m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3],
            m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3]};
  }
  void vertex(double x, double y, double z) const {
    const vector3 p = point(x, y, z);
    glVertex3d(p.x(), p.y(), p.z());
  }
  // Leaves out the translation, since a normal is a direction. The axes can serve for normals
  // directly because the frame is built from rotations and translations alone and has no scaling.
  void normal(double x, double y, double z) const {
    glNormal3d(m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
               m[2][0] * x + m[2][1] * y + m[2][2] * z);
  }
};

// An open cone along +z as the GL utility library draws it (one stack, flat
// normals, facing out), in the frame.
void cone(const frame_t &f, float base, float top, float height, int slices) {
  // The loop below reads the angle tables from 0 to slices inclusive, so this limit keeps the
  // highest index at 239.
  slices = std::min(slices, 239);
  if (slices < 2 || base < 0.0f || top < 0.0f || height < 0.0f)
    return;
  const coneAngles_t &angles = coneAngles(slices);
  // The slope of the side gives the normal. For an arrow head of base 0, top 1 and height 2, delta
  // is -1 and length 2.236, so zNormal is -0.447 and ratio 0.894.
  const float delta = base - top;
  const float length = std::sqrt(delta * delta + height * height);
  const float zNormal = delta / length, ratio = height / length;
  glBegin(GL_QUAD_STRIP);
  // Runs one step past the last slice, so that the strip returns to its starting angle and closes.
  // One normal serves both vertices of a step.
  for (int i = 0; i <= slices; ++i) {
    const float s = angles.sinA[i], c = angles.cosA[i];
    f.normal(ratio * angles.sinN[i], ratio * angles.cosN[i], zNormal);
    f.vertex(base * s, base * c, 0.0f);
    f.vertex(top * s, top * c, height);
  }
  glEnd();
}

// Glyphs go straight to GL, or into a view's arrays: lines where `lines`
// is set, heads where `heads` is.
struct glyphTarget_t {
  // A null pointer means immediate GL. The two are independent, so shafts can be issued straight
  // into a display list while heads are collected in arrays.
  glyphBatches_t *lines = nullptr, *heads = nullptr;
};

// The cone has its apex at the frame's origin and widens along +z. A positive size has its shaft
// on the -z side, so the frame is turned round to lay the head over it; a negative size needs no
// turn. Size 6 gives a head of radius 1 and length 2. The frame is a copy, so the caller's is not
// turned.
void arrowHead(frame_t f, float size, int slices, glyphBatches_t *into) {
  if (size >= 0.0f)
    f.rotate(180.0f, 0.0, 1.0, 0.0);
  const float s = std::fabs(size);
  if (into)
    into->addHead(f.m, s / 6.0f, s / 3.0f);
  else
    cone(f, 0.0f, s / 6.0f, s / 3.0f, std::max(6, slices));
}

// The tip sits at the frame's origin and the shaft runs back to z = -size, so a positive size
// points along +z and a negative one along -z.
void arrow(const frame_t &f, float size, int slices, bool head, glyphTarget_t to) {
  if (glyphBatches_t *into = to.lines) {
    into->addLine(f.point(0.0, 0.0, 0.0), f.point(0.0, 0.0, -double(size)));
  } else {
    glBegin(GL_LINES);
    f.vertex(0.0, 0.0, 0.0);
    f.vertex(0.0, 0.0, -double(size));
    glEnd();
  }
  if (head)
    arrowHead(f, size, slices, to.heads);
}

void momentArrow(frame_t f, float size, int n, bool head, glyphTarget_t to) {
  glyphBatches_t *into = to.lines;
  // The radius keeps the sign of the moment: its magnitude sizes the arc and its sign picks the
  // sense of rotation.
  const float r = size / 4.141593f;
  f.rotate(r < 0.0f ? -30.0f : 30.0f, 0.0, 0.0, 1.0);
  if (!into)
    glBegin(GL_LINE_STRIP);
  // Starting at the centre makes the first segment a spoke from the node to the beginning of the
  // arc.
  vector3 last = f.point(0.0, 0.0, 0.0);
  if (!into)
    f.vertex(0.0, 0.0, 0.0);
  // n = 0, as the pick pass sends, still draws the arc, in six segments; a negative n leaves the
  // arc out.
  if (n >= 0) {
    const int N = n == 0 ? 6 : n;
    for (int i = 0; i <= N; ++i) {
      // Covers a quarter turn: with N = 6 the steps are 15 degrees, from 0 to 90.
      const double t = i * 3.14159265358979323846 / (2.0 * N);
      // Only y takes the sign of r, so a negative moment is the mirror image about the x axis and
      // turns the other way.
      const vector3 p = f.point(float(std::fabs(r) * std::cos(t)), float(r * std::sin(t)), 0.0f);
      if (into)
        into->addLine(last, p);
      else
        glVertex3d(p.x(), p.y(), p.z());
      last = p;
    }
  }
  if (!into)
    glEnd();
  if (head) {
    // Moves to the end of the arc, where t is 90 degrees and the point is (0, r). The turn about y
    // then makes the head point along -x, the direction of travel there for both signs, which is
    // why the head gets the absolute radius.
    f.translate(0.0, r, 0.0);
    f.rotate(-90.0f, 0.0, 1.0, 0.0);
    arrowHead(f, std::fabs(r), n, to.heads);
  }
}

// The frames of a node load's glyph: z, then x, then y components.
constexpr int frameAxes[3] = {2, 0, 1};
// Each frame has its z axis along the component it serves: world z, then x after 90 degrees about
// y, then y after a further -90 about x. The frames must arrive as identities, because translate
// and rotate compose onto what they hold.
void nodeLoadFrames(const vector3 &p, frame_t frames[3]) {
  frames[0].translate(p.x(), p.y(), p.z());
  frames[1] = frames[0];
  frames[1].rotate(90.0f, 0.0, 1.0, 0.0);
  frames[2] = frames[1];
  frames[2].rotate(-90.0f, 1.0, 0.0, 0.0);
}

// Draws up to three arrows and three moment arcs at one point, skipping components that are zero.
// Sizes follow the square root, so four times the force gives an arrow twice as long.
void forceGlyph(const vector3 &at, const vector3 &F, const vector3 &M, double scale, int n,
                bool heads, glyphTarget_t into) {
  frame_t frames[3];
  nodeLoadFrames(at, frames);
  for (int k = 0; k < 3; ++k) {
    const double force = F[frameAxes[k]], moment = M[frameAxes[k]];
    if (!isZero(force))
      arrow(frames[k], float(signedSqrtSize(force, scale)), n, heads, into);
    if (!isZero(moment))
      momentArrow(frames[k], float(signedSqrtSize(moment, scale)), n, heads, into);
  }
}

// Uses the node without a test; the callers check it first.
void nodeLoadGlyph(const objNodeLoad *l, double scale, int n, bool heads, glyphTarget_t into = {}) {
  forceGlyph(l->node->computedPosition(), l->computedLinear(), l->computedMoment(), scale, n, heads,
             into);
}

// Which parts of a distributed load's glyph a form draws and how.
struct distStyle_t {
  // The defaults are the plain pick form: no outline, no normals, coarse rows and no state
  // changes.
  bool outline = false, normals = false;
  int slices = 6, segments = 6;
  glState_t *state = nullptr; // set by the scene form only
};

// Does nothing without a state object, so the pick and list forms keep whatever state their caller
// has set.
void panelState(const distStyle_t &s) {
  if (s.state) {
    s.state->setLineWidth(2);
    s.state->setNormalize(false);
  }
}

void rowState(const distStyle_t &s, bool normalize) {
  if (s.state) {
    s.state->setLineWidth(4);
    s.state->setNormalize(normalize);
  }
}

// Expects the current matrix to have its z axis along the member and its origin at end A. Both
// branches of distLoadGlyph make the 90 degree turn about y before calling it.
void torsionRow(const objDistLoad *l, double scale, double L, const distStyle_t &s) {
  if (isZero(l->computedTorsionA) && isZero(l->computedTorsionB))
    return;
  rowState(s, true);
  drawMomentArrowRow(float(signedSqrtSize(l->computedTorsionA, scale)),
                     float(signedSqrtSize(l->computedTorsionB, scale)), float(L), s.segments, true);
}

void distLoadGlyph(const objDistLoad *l, double scale, const distStyle_t &s) {
  const objMember *m = l->member;
  if (!m || !m->nodeA || !m->nodeB)
    return;
  // Member axes are essential to a load given in them, so nothing is drawn without them. A load in
  // world axes still gets its panels and loses only the torsion row.
  if (l->localAxes && !m->axesValid)
    return;
  const double L = m->length;
  const vector3 &A = l->computedLinearA, &B = l->computedLinearB;
  const vector3 &a = m->nodeA->computedPosition();
  // Pushed only after the early returns, so that each push meets the pop at the end.
  glPushMatrix();
  glTranslated(a.x(), a.y(), a.z());
  // The components are drawn in the order y, z, x, torsion, because each needs the matrix turned
  // further from the member's axes. The ordinates are negated, which puts the panel on the side
  // the load comes from: a load along -y stands on the +y side.
  if (l->localAxes) {
    multiplyMemberAxes(m);
    if (!isZero(A.y()) || !isZero(B.y())) {
      panelState(s);
      drawDiagramPanel(-signedSqrtSize(A.y(), scale), -signedSqrtSize(B.y(), scale), L, s.outline);
    }
    // Turns y onto the member's z, so that the same panel call serves the z component.
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    if (!isZero(A.z()) || !isZero(B.z())) {
      panelState(s);
      drawDiagramPanel(-signedSqrtSize(A.z(), scale), -signedSqrtSize(B.z(), scale), L, s.outline);
    }
    // Takes back the turn about x before turning z onto the member's axis, for the axial and
    // torsion rows. Both turns run even when a component is zero, since the later parts rely on
    // them.
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    if (!isZero(A.x()) || !isZero(B.x())) {
      rowState(s, false);
      drawAxialArrowRow(float(signedSqrtSize(A.x(), scale)), float(signedSqrtSize(B.x(), scale)),
                        float(L), s.slices);
    }
    torsionRow(l, scale, L, s);
  } else {
    // The matrix holds only the translation to end A here, so the panels stand along the world
    // axes while their base follows the member.
    const vector3 Lv = m->direction * L;
    const vector3 axes[3] = {vector3(1, 0, 0), vector3(0, 1, 0), vector3(0, 0, 1)};
    for (int i = 0; i < 3; ++i) {
      if (isZero(A[i]) && isZero(B[i]))
        continue;
      panelState(s);
      drawDiagramPanel3D(-signedSqrtSize(A[i], scale), -signedSqrtSize(B[i], scale), Lv, axes[i],
                         s.normals);
    }
    // Member axes are multiplied in only after the world-axis panels, which they would otherwise
    // turn.
    if (m->axesValid) {
      multiplyMemberAxes(m);
      glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
      torsionRow(l, scale, L, s);
    }
  }
  glPopMatrix();
}

// Draws the offset as a path of up to three legs along x, y and z, and the rotations as moment
// arrows at its far end. Sizes are proportional: with s = 10, an offset of (0.01, 0, -0.02) goes
// 0.1 along x and then 0.2 down z.
void settlementGlyph(const objSettlement *l, double s, int n, glState_t *state) {
  const vector3 &d = l->computedOffset, &r = l->computedRotation;
  vector3 end = l->node->computedPosition();
  if (!isZero(d.x()) || !isZero(d.y()) || !isZero(d.z())) {
    if (state)
      state->setLighting(false);
    const vector3 p = end;
    const vector3 steps[4] = {p, p + vector3(s * d.x(), 0, 0), p + vector3(s * d.x(), s * d.y(), 0),
                              p + vector3(s * d.x(), s * d.y(), s * d.z())};
    glBegin(GL_LINE_STRIP);
    for (const vector3 &q : steps)
      vertex(q);
    glEnd();
    end = steps[3];
  }
  if (isZero(r.x()) && isZero(r.y()) && isZero(r.z()))
    return;
  if (state) {
    // The offset path above switched lighting off, so the arrows switch it on again.
    state->setLighting(true);
    state->setNormalize(true);
  }
  glPushMatrix();
  glTranslated(end.x(), end.y(), end.z());
  if (!isZero(r.z()))
    drawMomentArrow(float(s * r.z()), n, false);
  // The turns accumulate, bringing z onto world x and then world y. They must run even where a
  // rotation component is zero, or the next arrow would lie on the wrong axis.
  glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  if (!isZero(r.x()))
    drawMomentArrow(float(s * r.x()), n, false);
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
  if (!isZero(r.y()))
    drawMomentArrow(float(s * r.y()), n, false);
  glPopMatrix();
}

// Without a view there is nothing to filter by, so the load counts as shown.
bool rendered(const worldWidget *view, const objNodeLoad *l) {
  return !view || l->isRendered(view->renderDetail.nodeLoads);
}

// A load's label image: the value in kN with two decimals on a translucent
// box. Labels of one value share one image.
const glImage_t &valueLabel(worldWidget *view, double value) {
  return valueLabelImage(view, value, qRgba(64, 160, 64, 255));
}

// Places the label on a ray 30 degrees from the x axis, below it for negative moments. Size 2
// gives h = 1 and the position (0.866, 0.5). Half the size is about twice the arc's radius, so the
// label clears the arc.
void momentLabelAt(worldWidget *view, const glImage_t &image, double size, double z) {
  const double h = std::fabs(size) * 0.5;
  view->drawImage(image, h * cos30, size >= 0 ? h * 0.5 : -h * 0.5, z, true);
}

// The same place as momentLabelAt, but worked out through a CPU frame into world coordinates for
// labels that do not use the GL matrix.
vector3 momentLabelPlace(const frame_t &f, double size) {
  const double h = std::fabs(size) * 0.5;
  return f.point(h * cos30, size >= 0 ? h * 0.5 : -h * 0.5, 0.0);
}
} // namespace

// The empty target sends both shafts and heads straight to GL.
void drawForceGlyph(const vector3 &at, const vector3 &F, const vector3 &M, double scale, int n,
                    bool heads) {
  forceGlyph(at, F, M, scale, n, heads, {});
}

void drawForceGlyphLabels(worldWidget *view, const vector3 &p, const vector3 &F, const vector3 &M,
                          double scale, const forceLabel_t &label) {
  // Frames z, x, y in turn, as the glyph draws them; slots 0-2 forces, 3-5
  // moments. The anchors are placed on the CPU, as the glyph is; the view
  // keeps the labels of one node apart on screen.
  frame_t frames[3];
  nodeLoadFrames(p, frames);
  for (int k = 0; k < 3; ++k) {
    const int axis = frameAxes[k];
    const double f = F[axis], m = M[axis];
    // The limit is on the raw value. For node loads, labelled in kN with two decimals, 5 N is
    // 0.005 kN, below which the text would round to zero; the glyph itself is still drawn. The
    // label goes at the tail of the arrow.
    if (std::fabs(f) > 5.0)
      view->addNodeLabel(p, frames[k].point(0, 0, -signedSqrtSize(f, scale)), label(axis, f));
    if (std::fabs(m) > 5.0)
      view->addNodeLabel(p, momentLabelPlace(frames[k], signedSqrtSize(m, scale)),
                         label(axis + 3, m));
  }
}

const glImage_t &valueLabelImage(worldWidget *view, double value, QRgb pen) {
  const QString text = valueLabelText(value);
  // The lambda captures locals by reference, so sharedLabel has to run it before returning.
  return view->sharedLabel(text, view->labelFontOf(), pen, [&] {
    const QFontMetrics &metrics = view->labelFontMetrics();
    const QRect bounds = metrics.boundingRect(text);
    // Two extra pixels each way leave a margin of one on every side of the centred text.
    QImage image(bounds.width() + 2, bounds.height() + 2, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(0x66FFFFFF));
    {
      // The inner scope ends the painter before the image is returned; an image should not be
      // handed on while a painter is active on it.
      QPainter painter(&image);
      painter.setFont(view->labelFontOf());
      painter.setPen(QColor::fromRgba(pen));
      painter.drawText(image.rect(), Qt::AlignCenter, text);
    }
    return image;
  });
}

// The value is written as given; callers have already divided newtons by 1000.
QString valueLabelText(double value) {
  return fixedDecimalText(value, 2);
}

// Takes the root of the magnitude and puts the sign back, so negative loads never reach sqrt. With
// scale 0.0234375, -10000 gives -2.34.
double signedSqrtSize(double value, double scale) {
  return value >= 0 ? scale * std::sqrt(value) : -scale * std::sqrt(-value);
}

// Applies forceGlyph's zero test and also requires a size that survives conversion to float, so a
// scale of zero yields false even for a loaded node.
bool nodeLoadDrawsLines(const objNodeLoad *l, double scale) {
  for (int i = 0; i < 3; ++i)
    for (double v : {l->computedLinear()[i], l->computedMoment()[i]})
      if (!isZero(v) && float(signedSqrtSize(v, scale)) != 0.0f)
        return true;
  return false;
}

// ---------------------------------------------------------------- node loads

// The scene's node loads go into the view's glyph arrays, drawn with the
// lists at every paint (heads at the detail their size on screen needs).
void objNodeLoad::drawScene(worldWidget *view, const groupLoadcase *loadcase) {
  if (!node)
    return;
  static const glColour_t none = translucent("forestgreen");
  const glColour_t &c = loadcase ? loadcase->nodeLoadColour : none;
  const float rgba[4] = {c.red, c.green, c.blue, c.alpha};
  glyphBatches_t &glyphs = view->renderDetail.glyphs;
  // Style and colour are set before the glyph is added to the arrays.
  glyphs.setStyle(segmentsOf(view), 3.0f);
  glyphs.setColour(rgba);
  nodeLoadGlyph(this, loadScaleOf(view), segmentsOf(view), true, {&glyphs, &glyphs});
}

// Pick form: shafts and coarse arcs without heads, and no visibility test.
void objNodeLoad::drawPickable(worldWidget *view) {
  if (node)
    nodeLoadGlyph(this, loadScaleOf(view), 0, false);
}

// Shafts go straight to GL; heads go to the view's headsInto when that is set and are drawn as
// cones otherwise.
void objNodeLoad::draw(worldWidget *view) {
  if (node && rendered(view, this))
    nodeLoadGlyph(this, loadScaleOf(view), segmentsOf(view), true,
                  {nullptr, view ? view->renderDetail.headsInto : nullptr});
}

void objNodeLoad::makeLabelImage(worldWidget *view, int slot, double value) {
  valueLabelToRender(slot).share(::valueLabel(view, value));
}

void objNodeLoad::drawLabels(worldWidget *view) {
  if (!node)
    return;
  drawForceGlyphLabels(view, node->computedPosition(), computedLinear(), computedMoment(),
                       loadScaleOf(view), [&](int slot, double v) -> const glImage_t & {
                         glImage_t &image = valueLabelToRender(slot);
                         // An image is made only when the slot holds no valid one, so a changed
                         // value shows up only once its slot has been invalidated.
                         if (!image.valid())
                           makeLabelImage(view, slot, v / 1000.0);
                         return image;
                       });
}

// ---------------------------------------------------------------- distributed loads

void objDistLoad::drawScene(worldWidget *view, const groupLoadcase *loadcase) {
  glState_t &gl = view->renderDetail.glState;
  static const glColour_t none = translucent("lawngreen");
  // Closes a primitive block that an earlier object may have left open, because the matrix calls
  // in the glyph are not allowed between glBegin and glEnd.
  gl.end();
  gl.setColourFrom(loadcase ? loadcase->memberLoadColour : none);
  distStyle_t s;
  s.outline = s.normals = true;
  s.slices = s.segments = segmentsOf(view);
  s.state = &gl;
  distLoadGlyph(this, loadScaleOf(view), s);
}

void objDistLoad::drawPickable(worldWidget *view) {
  distLoadGlyph(this, loadScaleOf(view), distStyle_t());
}

// Applies the visibility filter when there is a view, and passes no state object, so line widths
// and normalisation are left alone.
void objDistLoad::draw(worldWidget *view) {
  if (view && !isRendered(view->renderDetail.distLoads))
    return;
  distStyle_t s;
  s.slices = s.segments = segmentsOf(view);
  distLoadGlyph(this, loadScaleOf(view), s);
}

void objDistLoad::makeLabelImage(worldWidget *view, int slot, double value) {
  // Slots 0 to 2 hold the x, y and z values at end A, 3 to 5 those at end B, and 6 and 7 the
  // torsion at A and B.
  valueLabels[std::size_t(slot)].share(valueLabel(view, value));
}

void objDistLoad::drawLabels(worldWidget *view) {
  const objMember *m = member;
  // The same conditions under which distLoadGlyph draws nothing, so no label appears without its
  // glyph.
  if (!m || !m->nodeA || !m->nodeB || (localAxes && !m->axesValid))
    return;
  const double scale = loadScaleOf(view), L = m->length;
  auto label = [&](int slot, double v) -> const glImage_t & {
    glImage_t &image = valueLabels[std::size_t(slot)];
    if (!image.valid())
      makeLabelImage(view, slot, v / 1000.0);
    return image;
  };
  const vector3 &A = computedLinearA, &B = computedLinearB;
  auto size = [&](double v) { return signedSqrtSize(v, scale); };
  const vector3 &a = m->nodeA->computedPosition();
  glPushMatrix();
  glTranslated(a.x(), a.y(), a.z());
  if (localAxes) {
    multiplyMemberAxes(m);
    // Labels sit on the negated ordinates of the panels. The axial ones are moved only a third of
    // the arrow's size along the member. Unlike the glyph, the z labels use the z coordinate
    // directly, as the matrix is not turned about x here.
    if (!isZero(A.x()))
      view->drawImage(label(0, A.x()), -size(A.x()) / 3, 0, 0, true);
    if (!isZero(B.x()))
      view->drawImage(label(3, B.x()), L - size(B.x()) / 3, 0, 0, true);
    if (!isZero(A.y()))
      view->drawImage(label(1, A.y()), 0, -size(A.y()), 0, true);
    if (!isZero(B.y()))
      view->drawImage(label(4, B.y()), L, -size(B.y()), 0, true);
    if (!isZero(A.z()))
      view->drawImage(label(2, A.z()), 0, 0, -size(A.z()), true);
    if (!isZero(B.z()))
      view->drawImage(label(5, B.z()), L, 0, -size(B.z()), true);
  } else {
    const vector3 Lv = m->direction * L;
    for (int i = 0; i < 3; ++i) {
      vector3 d;
      if (!isZero(A[i])) {
        d[i] = -size(A[i]);
        view->drawImage(label(i, A[i]), d.x(), d.y(), d.z(), true);
      }
      if (!isZero(B[i])) {
        // Clears the offset left from end A. Here it is positive and then subtracted from the far
        // end, so the label lands on the same side as at end A.
        d = vector3();
        d[i] = size(B[i]);
        const vector3 at = Lv - d;
        view->drawImage(label(i + 3, B[i]), at.x(), at.y(), at.z(), true);
      }
    }
    // Torsion labels need the member's axes; the matrix must be popped on this early way out too.
    if (!m->axesValid) {
      glPopMatrix();
      return;
    }
    multiplyMemberAxes(m);
  }
  // Brings z onto the member's axis, so the two torsion labels are placed by z alone: 0 at end A
  // and L at end B.
  glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  if (!isZero(computedTorsionA))
    momentLabelAt(view, label(6, computedTorsionA), size(computedTorsionA), 0.0);
  if (!isZero(computedTorsionB))
    momentLabelAt(view, label(7, computedTorsionB), size(computedTorsionB), L);
  glPopMatrix();
}

// ---------------------------------------------------------------- settlements

void objSettlement::drawScene(worldWidget *view, const groupLoadcase *loadcase) {
  if (!node)
    return;
  glState_t &gl = view->renderDetail.glState;
  static const glColour_t none = translucent("olivedrab");
  // Ends an open primitive block before the glyph issues its own glBegin and matrix calls.
  gl.end();
  gl.setColourFrom(loadcase ? loadcase->settlementColour : none);
  gl.setLineWidth(3);
  settlementGlyph(this, view->settings()->settlementScale, segmentsOf(view), &gl);
}

// Without a view the offsets are drawn ten times their size. The arrows get n = 0, as in the pick
// form of node loads.
void objSettlement::drawPickable(worldWidget *view) {
  if (node)
    settlementGlyph(this, view ? view->settings()->settlementScale : 10.0, 0, nullptr);
}

void objSettlement::draw(worldWidget *view) {
  if (!node || (view && !isRendered(view->renderDetail.settlements)))
    return;
  settlementGlyph(this, view ? view->settings()->settlementScale : 10.0, segmentsOf(view), nullptr);
}

// ---------------------------------------------------------------- lack of fit, thermal

namespace {
// Leaves the GL_LINES block open, unlike memberLine. Whatever next issues plain GL calls must
// first call end() on the state, as the other scene forms here do. State is set before begin
// because GL does not accept such changes inside a block.
void memberLoadLine(worldWidget *view, const objMember *m, const glColour_t &colour) {
  vector3 a, b;
  if (!memberEnds(m, a, b))
    return;
  glState_t &gl = view->renderDetail.glState;
  gl.setColourFrom(colour);
  gl.setNormalize(false);
  gl.setLighting(false);
  gl.setLineWidth(4);
  gl.begin(GL_LINES);
  vertex(a);
  vertex(b);
}
} // namespace

// A missing member or node is handled in memberLoadLine, which then draws nothing and leaves the
// state untouched.
void objLOF::drawScene(worldWidget *view, const groupLoadcase *loadcase) {
  static const glColour_t none = translucent("brown");
  memberLoadLine(view, member, loadcase ? loadcase->lofColour : none);
}

void objLOF::drawPickable(worldWidget *) {
  memberLine(member);
}

// The visibility filter applies only with a view; the line closes its own block, so it can be
// recorded without the state object.
void objLOF::draw(worldWidget *view) {
  if (!view || isRendered(view->renderDetail.lofs))
    memberLine(member);
}

// The coloured line is the whole display of this load; its value is not written out.
void objLOF::drawLabels(worldWidget *) {}

// Drawn exactly as a lack of fit, so where both act on one member their lines coincide and only
// the colour tells them apart.
void objThermal::drawScene(worldWidget *view, const groupLoadcase *loadcase) {
  static const glColour_t none = translucent("blue");
  memberLoadLine(view, member, loadcase ? loadcase->thermalColour : none);
}

void objThermal::drawPickable(worldWidget *) {
  memberLine(member);
}

void objThermal::draw(worldWidget *view) {
  if (!view || isRendered(view->renderDetail.thermals))
    memberLine(member);
}

void objThermal::drawLabels(worldWidget *) {}
