// Drawing bodies of the drawable results: displaced nodes, reaction arrows
// and their labels, deflected members, moment and shear diagrams, stress
// colours and the animated mode shapes of natural modes. Stored values are
// drawn times their case's amplification; glyphs show only where the view
// renders the node or member. A part that lacks what it needs (end rows,
// stations, a member frame, a length) is left out, so no NaN reaches GL.

#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/glcolour.h"
#include "entities/groupdynamic.h"
#include "entities/groupresult.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objresults.h"
#include "entities/resultrows.h"
#include "models/displaysettings.h"
#include "world/glprimitives.h"
#include "world/scene.h"
#include "world/worldwidget.h"

#include <GL/gl.h>
#include <cmath>

namespace {
constexpr double tiny = 9.094947017729282e-13; // 2^-40
constexpr double pi = 3.14159265358979323846;

void vertex(const vector3 &p) {
  glVertex3d(p.x(), p.y(), p.z());
}

bool finite(const vector3 &p) {
  return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

double amplificationOf(const abstractResultRow *row) {
  const double a = row && row->resultCase ? row->resultCase->amplificationFactor() : 1.0;
  return std::isfinite(a) ? a : 1.0;
}

bool nodeShown(const worldWidget *view, const abstractNodeResult *row) {
  return row && row->node && view->renderDetail.isNodeRendered(row->node);
}

bool memberShown(const worldWidget *view, const abstractMemberResult *row) {
  return row && row->member && view->renderDetail.isMemberRendered(row->member);
}

// cos(2 pi f t) times the displacement scale / 100 at the view's animation
// time.
double oscillationFactor(const worldWidget *view, const groupResult *c) {
  const auto *mode = dynamic_cast<const groupNaturalMode *>(c);
  const displaySettings &ds = *view->settings();
  const double f = mode ? mode->frequency : 0.0;
  const double k = std::cos(2.0 * pi * f * ds.animationTime) * ds.displacementScale / 100.0;
  return std::isfinite(k) ? k : 0.0;
}

// ---------------------------------------------------------------- points

// The displaced position of a node row, or false when it cannot be drawn.
bool displacedPoint(const abstractDisplacement *row, double factor, vector3 &p) {
  if (!row || !row->node)
    return false;
  p = row->node->computedPosition() + row->offset * factor;
  return finite(p);
}

void point(const abstractDisplacement *row, double factor) {
  vector3 p;
  if (!displacedPoint(row, factor, p))
    return;
  glBegin(GL_POINTS);
  vertex(p);
  glEnd();
}

// ---------------------------------------------------------------- members

// Sections drawn with results are extruded whatever the render quality.
bool extrudedResult(const objMember *m, const displaySettings &ds) {
  return m->axesValid && ds.flag[displaySettings::xsections] && m->sectionType &&
         m->sectionType->shape && ds.sectionScale > 0;
}

bool memberPlaced(const objMember *m) {
  return m && m->nodeA && m->nodeB && m->length >= tiny && std::isfinite(m->length);
}

void multiplyAxes(const vector3 &x, const vector3 &y, const vector3 &z) {
  glMultMatrixf(glMatrixFromAxes(x, y, z).data());
}

void multiplyMemberAxes(const objMember *m) {
  float axes[16];
  m->glMatrix(axes);
  glMultMatrixf(axes);
}

// The deflected shape of a member: from the end rows' translations times d
// and the stations' dy and dz across the deflected chord.
void deflectedShape(const objMember *m, const abstractDisplacement *endA,
                    const abstractDisplacement *endB, const std::vector<vector6> &stations,
                    double d, const displaySettings &ds, glState_t *gl) {
  if (!memberPlaced(m) || !endA || !endB || stations.size() < 2 || !m->axesValid)
    return;
  const vector3 a = m->nodeA->computedPosition() + endA->offset * d;
  const vector3 b = m->nodeB->computedPosition() + endB->offset * d;
  const vector3 chord = b - a;
  const double len = chord.length();
  if (!(len >= tiny) || !std::isfinite(len) || !finite(a))
    return;
  const vector3 x = chord * (1.0 / len);
  vector3 z = vector3::cross(x, m->major());
  if (!(z.length() >= tiny))
    return;
  z.normalize();
  vector3 y = vector3::cross(z, x);
  y.normalize();
  const std::size_t n = stations.size();
  std::vector<vector3> q(n);
  for (std::size_t i = 0; i < n; ++i) {
    q[i] = vector3(double(i) * len / double(n - 1), d * stations[i][1], d * stations[i][2]);
    if (!finite(q[i]))
      return;
  }
  const bool extruded = extrudedResult(m, ds);
  if (gl) {
    gl->setLighting(extruded);
    gl->setNormalize(extruded);
  }
  if (!extruded) {
    // Placed on the CPU, so that the scene's lines of every member make one
    // run of segments.
    auto world = [&](const vector3 &p) { return a + x * p.x() + y * p.y() + z * p.z(); };
    if (gl) {
      gl->begin(GL_LINES);
      for (std::size_t i = 0; i + 1 < n; ++i) {
        vertex(world(q[i]));
        vertex(world(q[i + 1]));
      }
    } else {
      glBegin(GL_LINE_STRIP);
      for (const vector3 &p : q)
        vertex(world(p));
      glEnd();
    }
    return;
  }
  if (gl)
    gl->end();
  glPushMatrix();
  glTranslated(a.x(), a.y(), a.z());
  multiplyAxes(x, y, z);
  if (extruded) {
    const absSecType *type = m->sectionType;
    const vector3 zf(0, 0, 1);
    for (std::size_t j = 0; j + 1 < n; ++j) {
      const vector3 s = q[j + 1] - q[j];
      const double ls = s.length();
      const vector3 u = ls >= tiny ? s * (1.0 / ls) : s;
      vector3 w = zf - u * u.dot(zf);
      w.normalize();
      vector3 v = vector3::cross(w, u);
      v.normalize();
      glPushMatrix();
      glTranslated(q[j].x(), q[j].y(), q[j].z());
      multiplyAxes(u, v, w);
      glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
      glScaled(ds.sectionScale * type->values[absSecType::valueWidth],
               ds.sectionScale * type->values[absSecType::valueDepth], ls);
      callShadedList(type->shape, false);
      glPopMatrix();
    }
  }
  glPopMatrix();
}

// One component's diagram (k = 1 .. 6) from `origin` along `along`, its
// ordinates along `across` times scale / 32, as triangles in world
// coordinates (a panel whose ends differ in sign turns at its zero), lit by
// `facing` as a panel of the plane along and across.
void componentDiagram(const std::vector<vector6> &stations, int k, const vector3 &origin,
                      const vector3 &along, const vector3 &across, const vector3 &facing,
                      double spacing, double scale) {
  const std::size_t n = stations.size();
  const double f = scale / 32.0;
  double previous = f * stations[0][k - 1];
  for (std::size_t i = 1; i < n; ++i) {
    const double current = f * stations[i][k - 1];
    const vector3 p0 = origin + along * (spacing * double(i - 1)), p1 = p0 + along * spacing;
    if (std::isfinite(previous) && std::isfinite(current)) {
      const double a = previous, b = current;
      if ((a >= 0 && b >= 0) || (a <= 0 && b <= 0)) {
        const vector3 nrm = facing * (a + b > 0 ? 1.0 : -1.0);
        const vector3 pa = p0 + across * a, pb = p1 + across * b;
        glNormal3d(nrm.x(), nrm.y(), nrm.z());
        for (const vector3 *v : {&p0, &p1, &pb, &p0, &pb, &pa})
          vertex(*v);
      } else {
        const vector3 nrm = facing * (a - b > 0 ? 1.0 : -1.0);
        const vector3 zero = p0 + along * (spacing * std::fabs(a) / (std::fabs(a) + std::fabs(b)));
        const vector3 pa = p0 + across * a, pb = p1 + across * b;
        glNormal3d(nrm.x(), nrm.y(), nrm.z());
        for (const vector3 *v : {&p0, &zero, &pa, &zero, &pb, &p1})
          vertex(*v);
      }
    }
    previous = current;
  }
}

// Which diagrams a form draws: both components of the kinds asked, those
// under the threshold left out unless `all`.
enum diagramKind_t { diagramMoments, diagramShears };

bool diagramFrame(const abstractFEM *row, double &spacing) {
  const objMember *m = row->member;
  if (!memberPlaced(m) || !m->axesValid || row->actions.size() < 2)
    return false;
  spacing = m->length / double(row->actions.size() - 1);
  return true;
}

// A diagram of w times a component whose largest magnitude is `largest`
// shows at all only past 0.05 (its largest ordinate past 0.05 / 32 m).
bool diagramVisible(double w, double largest) {
  return std::fabs(w * largest) > 0.05;
}

// In the member's frame: Mz on local -y and Vy on +y in the plane of x and
// y; My and Vz turned -90 degrees about x, so that positive values stand
// towards local -z. The scene passes its state so that every member's
// panels join one run of triangles.
void diagrams(const abstractFEM *row, diagramKind_t kind, const displaySettings &ds, bool all,
              glState_t *gl) {
  double spacing = 0.0;
  if (!diagramFrame(row, spacing))
    return;
  const double amplification = amplificationOf(row);
  const bool moments = kind == diagramMoments;
  const double w = amplification * (moments ? ds.bendingMomentScale : ds.shearScale);
  const int inPlane = moments ? 6 : 2, turned = moments ? 5 : 3;
  const bool showInPlane = all || diagramVisible(w, row->maxActions[inPlane - 1]);
  const bool showTurned = all || diagramVisible(w, row->maxActions[turned - 1]);
  if (!showInPlane && !showTurned)
    return;
  const objMember *m = row->member;
  const vector3 &a = m->nodeA->computedPosition();
  const vector3 &x = m->direction, &y = m->major(), &z = m->minor();
  if (gl)
    gl->begin(GL_TRIANGLES);
  else
    glBegin(GL_TRIANGLES);
  if (showInPlane)
    componentDiagram(row->actions, inPlane, a, x, y, z, spacing, moments ? -w : w);
  if (showTurned)
    componentDiagram(row->actions, turned, a, x, -z, y, spacing, w);
  if (!gl)
    glEnd();
}

// The member as the stress part draws it plainly: its section without the
// flip, or its line.
void stressMember(const objMember *m, const displaySettings &ds) {
  if (!memberPlaced(m))
    return;
  if (extrudedResult(m, ds)) {
    const absSecType *type = m->sectionType;
    const vector3 &a = m->nodeA->computedPosition();
    glPushMatrix();
    glTranslated(a.x(), a.y(), a.z());
    multiplyMemberAxes(m);
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    glScaled(ds.sectionScale * type->values[absSecType::valueWidth],
             ds.sectionScale * type->values[absSecType::valueDepth], m->length);
    callShadedList(type->shape, false);
    glPopMatrix();
    return;
  }
  glBegin(GL_LINES);
  vertex(m->nodeA->computedPosition());
  vertex(m->nodeB->computedPosition());
  glEnd();
}

// The member coloured station by station by its combined stress.
void stressColours(const abstractFEM *row, const displaySettings &ds, glState_t &gl) {
  const objMember *m = row->member;
  const std::size_t n = row->stress.size();
  if (!memberPlaced(m) || n < 2)
    return;
  const double step = m->length / double(n - 1);
  if (extrudedResult(m, ds)) {
    const absSecType *type = m->sectionType;
    const vector3 &a = m->nodeA->computedPosition();
    gl.setLineWidth(1);
    gl.setLighting(false);
    gl.setNormalize(true);
    gl.end();
    glPushMatrix();
    glTranslated(a.x(), a.y(), a.z());
    multiplyMemberAxes(m);
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    glScaled(ds.sectionScale * type->values[absSecType::valueWidth],
             ds.sectionScale * type->values[absSecType::valueDepth], step);
    for (std::size_t i = 0; i + 1 < n; ++i) {
      drawGradedShape(type->shape, ds, ds.contourColour(row->stress[i]),
                      ds.contourColour(row->stress[i + 1]));
      glTranslated(0.0, 0.0, 1.0);
    }
    glPopMatrix();
    gl.forgetColour();
    return;
  }
  gl.setLighting(false);
  gl.setNormalize(false);
  gl.setLineWidth(1);
  const vector3 &a = m->nodeA->computedPosition();
  // Segments rather than a strip, so that every member joins one run.
  gl.begin(GL_LINES);
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (std::size_t j : {i, i + 1}) {
      gl.setColourFrom(ds.contourColour(row->stress[j]));
      vertex(a + m->direction * (double(j) * step));
    }
}

bool anyDiagram(const displaySettings &ds) {
  using d = displaySettings;
  return ds.flag[d::axials] || ds.flag[d::shears] || ds.flag[d::torsions] || ds.flag[d::moments];
}
} // namespace

// ---------------------------------------------------------------- displacement

void objDisplacement::drawPickable(worldWidget *view) {
  if (nodeShown(view, result))
    point(result, amplificationOf(result) * view->settings()->displacementScale);
}

void objDisplacement::draw(worldWidget *view) {
  drawPickable(view);
}

void objDisplacement::drawScene(worldWidget *view, const groupResult *c) {
  vector3 p;
  if (!nodeShown(view, result) ||
      !displacedPoint(result, amplificationOf(result) * view->settings()->displacementScale, p))
    return;
  glState_t &gl = view->renderDetail.glState;
  if (c)
    gl.setColourFrom(c->displacementColour);
  gl.begin(GL_POINTS);
  vertex(p);
}

// ---------------------------------------------------------------- oscillation

void objOscillation::drawPickable(worldWidget *view) {
  if (nodeShown(view, result))
    point(result, oscillationFactor(view, result->resultCase));
}

void objOscillation::draw(worldWidget *view) {
  drawPickable(view);
}

void objOscillation::drawScene(worldWidget *view, const groupNaturalMode *mode) {
  vector3 p;
  if (!nodeShown(view, result) ||
      !displacedPoint(result, oscillationFactor(view, mode ? mode : result->resultCase), p))
    return;
  glState_t &gl = view->renderDetail.glState;
  gl.setPointSize(5);
  if (mode)
    gl.setColourFrom(mode->oscillationColour);
  gl.setLighting(false);
  gl.begin(GL_POINTS);
  vertex(p);
}

// ---------------------------------------------------------------- reactions

namespace {
void reactionGlyph(const objReaction *r, const worldWidget *view, int segments, bool heads) {
  const abstractReaction *row = r->result;
  const displaySettings &ds = *view->settings();
  drawForceGlyph(row->node->computedPosition(), row->force, row->moment,
                 amplificationOf(row) * ds.reactionScale, segments, heads);
}
} // namespace

void objReaction::drawPickable(worldWidget *view) {
  if (nodeShown(view, result))
    reactionGlyph(this, view, 0, false);
}

void objReaction::draw(worldWidget *view) {
  if (nodeShown(view, result))
    reactionGlyph(this, view, view->settings()->circleSegments(), true);
}

void objReaction::drawScene(worldWidget *view, const groupResult *c) {
  if (!nodeShown(view, result))
    return;
  glState_t &gl = view->renderDetail.glState;
  gl.setLineWidth(3);
  gl.setLighting(true);
  gl.setNormalize(true);
  if (c)
    gl.setColourFrom(c->reactionColour);
  gl.end();
  reactionGlyph(this, view, view->settings()->circleSegments(), true);
}

void objReaction::makeLabelImage(worldWidget *view, int slot, double value) {
  if (slot >= 0 && slot < int(componentLabels.size()))
    componentLabels[std::size_t(slot)].share(
        valueLabelImage(view, value, qRgba(160, 64, 160, 255)));
}

void objReaction::drawLabels(worldWidget *view) {
  if (!nodeShown(view, result))
    return;
  // Placed by the reaction scale alone, showing the case's own figure (the
  // stored value times the amplification), as the Results Viewer does.
  const double factor = amplificationOf(result);
  if (factor != labelFactor) {
    for (glImage_t &image : componentLabels)
      if (image.valid())
        image.invalidate();
    labelFactor = factor;
  }
  drawForceGlyphLabels(view, result->node->computedPosition(), result->force, result->moment,
                       view->settings()->reactionScale,
                       [&](int slot, double v) -> const glImage_t & {
                         glImage_t &image = componentLabels[std::size_t(slot)];
                         if (!image.valid())
                           makeLabelImage(view, slot, factor * v / 1000.0);
                         return image;
                       });
}

// ---------------------------------------------------------------- member forces

void objFEM::drawScene(worldWidget *view, const groupResult *c) {
  if (!memberShown(view, result))
    return;
  const displaySettings &ds = *view->settings();
  glState_t &gl = view->renderDetail.glState;
  static const glColour_t none(128, 128, 128, 128);
  if (ds.flag[displaySettings::deflections]) {
    gl.setLineWidth(1);
    gl.setColourFrom(c ? c->displacementColour : none);
    deflectedShape(result->member, result->endA, result->endB, result->deflections,
                   amplificationOf(result) * ds.displacementScale, ds, &gl);
  }
  if (anyDiagram(ds)) {
    gl.setLighting(true);
    gl.setNormalize(false);
    if (ds.flag[displaySettings::moments]) {
      gl.setLineWidth(2);
      gl.setColourFrom(c ? c->momentColour : none);
      diagrams(result, diagramMoments, ds, false, &gl);
    }
    if (ds.flag[displaySettings::shears]) {
      gl.setLineWidth(2);
      gl.setColourFrom(c ? c->shearColour : none);
      diagrams(result, diagramShears, ds, false, &gl);
    }
  }
  if (ds.flag[displaySettings::stresses])
    stressColours(result, ds, gl);
}

void objFEM::drawPicked(worldWidget *view, int part) {
  if (!memberShown(view, result))
    return;
  const displaySettings &ds = *view->settings();
  switch (part) {
  case 1:
    if (ds.flag[displaySettings::deflections])
      deflectedShape(result->member, result->endA, result->endB, result->deflections,
                     amplificationOf(result) * ds.displacementScale, ds, nullptr);
    break;
  case 2:
    if (ds.flag[displaySettings::moments] && anyDiagram(ds))
      diagrams(result, diagramMoments, ds, true, nullptr);
    break;
  case 3:
    if (ds.flag[displaySettings::shears] && anyDiagram(ds))
      diagrams(result, diagramShears, ds, true, nullptr);
    break;
  case 4:
    if (ds.flag[displaySettings::stresses])
      stressMember(result->member, ds);
    break;
  default:
    break;
  }
}

void objFEM::draw(worldWidget *view) {
  drawPicked(view, 0);
}

void objFEM::drawPickable(worldWidget *view) {
  if (!memberShown(view, result))
    return;
  const displaySettings &ds = *view->settings();
  if (ds.flag[displaySettings::deflections]) {
    glPushName(1);
    deflectedShape(result->member, result->endA, result->endB, result->deflections,
                   amplificationOf(result) * ds.displacementScale, ds, nullptr);
    glPopName();
  }
  glPushName(2);
  if (ds.flag[displaySettings::moments])
    diagrams(result, diagramMoments, ds, false, nullptr);
  glPopName();
  glPushName(3);
  if (ds.flag[displaySettings::shears])
    diagrams(result, diagramShears, ds, false, nullptr);
  glPopName();
  if (ds.flag[displaySettings::stresses]) {
    glPushName(4);
    stressMember(result->member, ds);
    glPopName();
  }
}

// ---------------------------------------------------------------- flexures

void objFlexure::draw(worldWidget *view) {
  drawScene(view, dynamic_cast<const groupNaturalMode *>(result ? result->resultCase : nullptr));
}

void objFlexure::drawScene(worldWidget *view, const groupNaturalMode *mode) {
  if (!memberShown(view, result))
    return;
  const displaySettings &ds = *view->settings();
  glState_t &gl = view->renderDetail.glState;
  gl.setLineWidth(1);
  if (mode)
    gl.setColourFrom(mode->oscillationColour);
  gl.setNormalize(true);
  deflectedShape(result->member, result->endA, result->endB, result->stations,
                 oscillationFactor(view, mode ? mode : result->resultCase), ds, &gl);
}
