// Drawing bodies of the structural entities: nodes, members and section
// shapes. The world view calls them while it builds its display lists; the
// pick pass has loaded the entity's identity as the GL name first.

#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/groupgroup.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/displaysettings.h"
#include "world/scene.h"
#include "world/worldwidget.h"

#include <QFont>
#include <QOpenGLContext>
#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>
#include <array>
#include <cmath>

namespace {
// The label font of the world view.
QFont labelFont() {
  return QFont(QStringLiteral("sanserif"), 8);
}

void vertex(const vector3 &p) {
  glVertex3d(p.x(), p.y(), p.z());
}

unsigned int listBaseOf(const absSectionShape *shape) {
  auto it = shape->displayLists.constFind(QOpenGLContext::currentContext());
  return it == shape->displayLists.constEnd() ? 0 : it.value();
}

// Moves the current frame onto the member so that the section shape, whose
// extrusion runs along z from 0 to 1, spans it (over the given fraction).
void memberSectionFrame(const objMember *m, double sectionScale, double lengthFraction) {
  const absSecType *type = m->sectionType;
  float axes[16];
  m->glMatrix(axes);
  const vector3 &a = m->nodeA->computedPosition();
  glTranslated(a.x(), a.y(), a.z());
  glMultMatrixf(axes);
  glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  const double fx = (type->flip & 1) ? -1.0 : 1.0;
  const double fy = (type->flip & 2) ? -1.0 : 1.0;
  glScaled(sectionScale * type->values[absSecType::valueWidth] * fx,
           sectionScale * type->values[absSecType::valueDepth] * fy, m->length * lengthFraction);
}

void cylinder(GLUquadric *q, const absSectionShape::cylinder_t &c, int slices) {
  gluCylinder(q, c.baseRadius, c.topRadius, c.height, slices, 1);
}

// The corners of a face in the order that turns anticlockwise about its
// normal. The view lights both sides of a polygon and takes the side its
// winding shows: a face wound the other way (as the shapes of the built-in
// libraries are) would be lit from behind its normal and stay dark.
std::array<int, 4> cornerOrder(const absSectionShape::surface_t &s) {
  const vector3 a = s.corner[2] - s.corner[0], b = s.corner[3] - s.corner[1];
  const vector3 winding(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(),
                        a.x() * b.y() - a.y() * b.x());
  if (winding.dot(s.normal) < 0.0)
    return {3, 2, 1, 0};
  return {0, 1, 2, 3};
}
} // namespace

bool memberDrawnExtruded(const objMember *m, const displaySettings *settings) {
  // At render quality 2 or less members are lines in every pass.
  return settings && settings->quality > 2 && m->axesValid &&
         settings->flag[displaySettings::xsections] && m->sectionType && m->sectionType->shape &&
         settings->sectionScale > 0;
}

// ---------------------------------------------------------------- nodes

void objNode::drawScene(worldWidget *view, const groupGroup *group) {
  glState_t &gl = view->renderDetail.glState;
  if (group)
    gl.setColourFrom(group->nodeColour);
  else
    gl.setColour(80 / 255.0f, 80 / 255.0f, 80 / 255.0f, 1.0f);
  gl.setPointSize(5);
  gl.setLighting(false);
  gl.begin(GL_POINTS);
  vertex(computedPosition());
}

void objNode::drawPickable(worldWidget *) {
  glBegin(GL_POINTS);
  vertex(computedPosition());
  glEnd();
}

void objNode::draw(worldWidget *view) {
  drawPickable(view);
}

void objNode::renderLabelImage(worldWidget *) {
  renderNameLabel(labelFont(), QColor(128, 0, 0));
}

void objNode::drawLabels(worldWidget *view) {
  if (!label().valid())
    renderLabelImage(view);
  label().draw(computedPosition().x(), computedPosition().y(), computedPosition().z(), false);
}

// ---------------------------------------------------------------- members

void objMember::drawScene(worldWidget *view, const groupGroup *group) {
  if (!nodeA || !nodeB || !lengthValid)
    return;
  glState_t &gl = view->renderDetail.glState;
  const displaySettings *settings = view->settings();
  const glColour_t noGroup(153, 170, 192, 255);
  const glColour_t &colour = group ? group->memberColour : noGroup;
  if (memberDrawnExtruded(this, settings)) {
    gl.end();
    gl.setLineWidth(1);
    gl.setColourFrom(colour);
    glPushMatrix();
    memberSectionFrame(this, settings->sectionScale, 1.0);
    gl.setLighting(true);
    gl.setNormalize(true);
    // A section flipped about one axis is drawn mirrored, which turns the
    // winding of its faces: the lit side stays the outer one.
    const bool mirrored = ((sectionType->flip & 1) != 0) != ((sectionType->flip & 2) != 0);
    if (mirrored)
      glFrontFace(GL_CW);
    callShadedList(sectionType->shape,
                   group && group->textureValid && settings->flag[displaySettings::textures]);
    if (mirrored)
      glFrontFace(GL_CCW);
    glPopMatrix();
    return;
  }
  gl.setNormalize(false);
  gl.setLighting(false);
  gl.setColourFrom(colour);
  gl.setLineWidth(1);
  gl.begin(GL_LINES);
  vertex(nodeA->computedPosition());
  vertex(nodeB->computedPosition());
}

void objMember::drawPickable(worldWidget *view) {
  if (!nodeA || !nodeB)
    return;
  const displaySettings *settings = view ? view->settings() : nullptr;
  if (memberDrawnExtruded(this, settings)) {
    // Each half of the member answers under its own second name.
    glPushMatrix();
    memberSectionFrame(this, settings->sectionScale, 0.5);
    glPushName(1);
    sectionType->shape->callDisplayList(view);
    glTranslated(0.0, 0.0, 1.0);
    glLoadName(2);
    sectionType->shape->callDisplayList(view);
    glPopName();
    glPopMatrix();
    return;
  }
  const vector3 middle = (nodeA->computedPosition() + nodeB->computedPosition()) * 0.5;
  glPushName(1);
  glBegin(GL_LINES);
  vertex(nodeA->computedPosition());
  vertex(middle);
  glEnd();
  glLoadName(2);
  glBegin(GL_LINES);
  vertex(middle);
  vertex(nodeB->computedPosition());
  glEnd();
  glPopName();
}

void objMember::draw(worldWidget *view) {
  if (!nodeA || !nodeB || !lengthValid)
    return;
  // Without a view there is no render detail to consult: the plain line.
  if (view && (!isValid() || !view->renderDetail.isMemberRendered(this)))
    return;
  const displaySettings *settings = view ? view->settings() : nullptr;
  if (memberDrawnExtruded(this, settings)) {
    glPushMatrix();
    memberSectionFrame(this, settings->sectionScale, 1.0);
    callShadedList(sectionType->shape, false);
    glPopMatrix();
    return;
  }
  glBegin(GL_LINES);
  vertex(nodeA->computedPosition());
  vertex(nodeB->computedPosition());
  glEnd();
}

void objMember::drawRealtime(worldWidget *view, const groupGroup *group) {
  // Placed: both nodes set and a length that is not negligible.
  if (!nodeA || !nodeB || !lengthValid)
    return;
  const displaySettings &ds = *view->settings();
  glState_t &gl = view->renderDetail.glState;
  const vector3 &a = nodeA->computedPosition(), &b = nodeB->computedPosition();
  if (ds.flag[displaySettings::releases] && (dofA || dofB)) {
    gl.setLighting(false);
    gl.setNormalize(false);
    gl.end();
    static glImage_t picture;
    if (picture.isEmpty())
      picture.setImage(QImage(QStringLiteral(":/render-dof-member.png")));
    // 9 pixels in from each end, and no further than the middle of a
    // member shorter than 18 pixels on screen.
    const vector3 sa = view->projectToWidget(a), sb = view->projectToWidget(b);
    const vector3 d = sb - sa;
    const double k = double(view->pixelZoom()) * 9.0 / std::max(d.length(), 18.0);
    if (std::isfinite(k)) {
      if (dofA) {
        const vector3 p = sa + d * k;
        const vector3 at = view->unprojectFromWidget(p.x(), p.y(), p.z());
        picture.draw(at.x(), at.y(), at.z(), true);
      }
      if (dofB) {
        const vector3 p = sb - d * k;
        const vector3 at = view->unprojectFromWidget(p.x(), p.y(), p.z());
        picture.draw(at.x(), at.y(), at.z(), true);
      }
    }
  }
  // The axis marker: a T of constant screen size at mid-length, its stem
  // along local y and its bar along local z; members drawn with their
  // section show their axes themselves.
  if (ds.flag[displaySettings::memberaxes] && axesValid &&
      !(ds.flag[displaySettings::xsections] && sectionType && sectionType->shape)) {
    gl.setLighting(false);
    gl.setNormalize(false);
    gl.setLineWidth(1);
    static const glColour_t noGroup(153, 170, 192, 255);
    gl.setColourFrom(group ? group->memberColour : noGroup);
    const vector3 mid = a + direction * (0.5 * length);
    // The depth of the middle in eye space, from the view's own matrix.
    const double *mv = view->modelviewMatrix();
    const double z = mv[2] * mid.x() + mv[6] * mid.y() + mv[10] * mid.z() + mv[14];
    const double s = std::fabs(z) * view->symbolScale();
    const vector3 stem = mid + major() * s;
    if (!std::isfinite(s))
      return;
    gl.begin(GL_LINES);
    vertex(mid);
    vertex(stem);
    vertex(stem - minor() * s);
    vertex(stem + minor() * s);
  }
}

void objMember::renderLabelImage(worldWidget *) {
  renderNameLabel(labelFont(), QColor(0, 0, 128));
}

void objMember::drawLabels(worldWidget *view) {
  if (!label().valid())
    renderLabelImage(view);
  const vector3 at = midpoint() + direction * (0.1 * length);
  label().draw(at.x(), at.y(), at.z(), true);
}

// ---------------------------------------------------------------- section shapes

void absSectionShape::callDisplayList(worldWidget *) const {
  if (const unsigned int base = listBaseOf(this))
    glCallList(base + 2);
}

void callShadedList(const absSectionShape *shape, bool textured) {
  if (const unsigned int base = listBaseOf(shape))
    glCallList(base + (textured ? 1 : 0));
}

void compileSectionShapeLists(absSectionShape *shape, const displaySettings &settings) {
  QOpenGLContext *context = QOpenGLContext::currentContext();
  if (!context)
    return;
  unsigned int base = listBaseOf(shape);
  if (!base) {
    base = glGenLists(3);
    if (!base)
      return;
    shape->displayLists.insert(context, base);
  }
  const int slices = settings.circleSegments();
  GLUquadric *q = gluNewQuadric();
  // Shaded.
  glNewList(base, GL_COMPILE);
  glBegin(GL_QUADS);
  for (const absSectionShape::surface_t &s : shape->surfaces)
    for (int i : cornerOrder(s)) {
      glNormal3d(s.normal.x(), s.normal.y(), s.normal.z());
      vertex(s.corner[i]);
    }
  glEnd();
  gluQuadricNormals(q, settings.quality <= 2 ? GLU_FLAT : GLU_SMOOTH);
  gluQuadricTexture(q, GL_FALSE);
  for (const absSectionShape::cylinder_t &c : shape->cylinders)
    cylinder(q, c, slices);
  glEndList();
  // Textured: the texture runs along the member.
  glNewList(base + 1, GL_COMPILE);
  glBegin(GL_QUADS);
  for (const absSectionShape::surface_t &s : shape->surfaces)
    for (int i : cornerOrder(s)) {
      glNormal3d(s.normal.x(), s.normal.y(), s.normal.z());
      glTexCoord2d(s.corner[i].z(), i < 2 ? 0.0 : 1.0);
      vertex(s.corner[i]);
    }
  glEnd();
  gluQuadricTexture(q, GL_TRUE);
  for (const absSectionShape::cylinder_t &c : shape->cylinders)
    cylinder(q, c, slices);
  glEndList();
  // Outline, for picking: no normals.
  glNewList(base + 2, GL_COMPILE);
  glBegin(GL_QUADS);
  for (const absSectionShape::surface_t &s : shape->surfaces)
    for (const vector3 &c : s.corner)
      vertex(c);
  glEnd();
  gluQuadricNormals(q, GLU_NONE);
  gluQuadricTexture(q, GL_FALSE);
  for (const absSectionShape::cylinder_t &c : shape->cylinders)
    cylinder(q, c, 12);
  glEndList();
  gluDeleteQuadric(q);
}

void drawGradedShape(const absSectionShape *shape, const displaySettings &settings,
                     const glColour_t &start, const glColour_t &end) {
  auto colour = [](const glColour_t &c) { glColor4f(c.red, c.green, c.blue, c.alpha); };
  glBegin(GL_QUADS);
  for (const absSectionShape::surface_t &s : shape->surfaces)
    for (int i : cornerOrder(s)) {
      // Each corner by its own end of the extrusion.
      colour(s.corner[i].z() < 0.5 ? start : end);
      glNormal3d(s.normal.x(), s.normal.y(), s.normal.z());
      vertex(s.corner[i]);
    }
  glEnd();
  const int n = std::max(3, settings.circleSegments());
  for (const absSectionShape::cylinder_t &c : shape->cylinders) {
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= n; ++i) {
      const double a = i == n ? 0.0 : 2.0 * 3.14159265358979323846 * i / n;
      const double x = c.baseRadius * std::cos(a), y = c.topRadius * std::sin(a);
      glNormal3d(-x, -y, 0.0);
      colour(start);
      glVertex3d(x, y, 0.0);
      colour(end);
      glVertex3d(x, y, c.height);
    }
    glEnd();
  }
}
