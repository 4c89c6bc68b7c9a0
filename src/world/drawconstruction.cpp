// Drawing bodies of the construction geometry of drawing sheets: points,
// lines, circles and planes. The pick passes have loaded the object's
// identity as the GL name first.

#include "entities/abssheet.h"
#include "entities/objcircle.h"
#include "entities/objline.h"
#include "entities/objplane.h"
#include "entities/objpoint.h"
#include "world/glprimitives.h"
#include "world/worldwidget.h"

#include <GL/gl.h>
#include <cmath>

namespace {
// Construction lines are drawn this far (metres) either side of their point,
// so that they cross the whole view at ordinary scales.
constexpr double lineReach = 1000.0;

void vertex(const vector3 &p) {
  glVertex3d(p.x(), p.y(), p.z());
}

// Colours of constructions drawn without a style.
const glColour_t &constructionDefault() {
  static const glColour_t c(0, 170, 255, 160);
  return c;
}
const glColour_t &variableConstructionDefault() {
  static const glColour_t c(255, 85, 127, 160);
  return c;
}

// A construction whose last parameter is variable takes the variable colour.
void constructionState(const objectParametric *o, glState_t &gl) {
  const bool variable =
      !o->parameters().empty() && (o->parameters().back().kind & objectParametric::kindTyped) != 0;
  const glColour_t &c = o->style
                            ? (variable ? o->style->variableColour : o->style->constructionColour)
                            : (variable ? variableConstructionDefault() : constructionDefault());
  gl.setPointSize(5);
  gl.setColourFrom(c);
  gl.setLighting(false);
}

void lineEnds(const objLine *l) {
  vertex(l->point - l->direction * lineReach);
  vertex(l->point + l->direction * lineReach);
}

void circleBody(const objCircle *c, int segments) {
  float axes[16];
  c->glMatrix(axes);
  glPushMatrix();
  glTranslated(c->centre.x(), c->centre.y(), c->centre.z());
  glMultMatrixf(axes);
  drawCircleXY(float(std::fabs(c->radius)), segments);
  glPopMatrix();
}

// The plane's marker: a square 24 mm across on screen at the depth of the
// world origin, in the plane's own axes about its origin.
void planeMarker(const objPlane *p, const worldWidget *view) {
  const vector3 o = view->projectToWindow(vector3());
  const double m =
      view->unprojectFromWindow(vector3(o.x() + view->mmToPixels(12), o.y(), o.z())).length();
  if (!std::isfinite(m))
    return;
  float axes[16];
  p->glMatrix(axes);
  glPushMatrix();
  glTranslated(p->origin.x(), p->origin.y(), p->origin.z());
  glMultMatrixf(axes);
  glBegin(GL_QUADS);
  glNormal3d(0.0, 0.0, -1.0);
  glVertex3d(-m, -m, 0.0);
  glVertex3d(m, -m, 0.0);
  glVertex3d(m, m, 0.0);
  glVertex3d(-m, m, 0.0);
  glEnd();
  glPopMatrix();
}
} // namespace

// ---------------------------------------------------------------- points

void objPoint::drawPickable(worldWidget *) {
  glBegin(GL_POINTS);
  vertex(pos);
  glEnd();
}

void objPoint::draw(worldWidget *view) {
  drawPickable(view);
}

void objPoint::drawConstruction(worldWidget *view) {
  glState_t &gl = view->renderDetail.glState;
  constructionState(this, gl);
  gl.begin(GL_POINTS);
  vertex(pos);
}

// ---------------------------------------------------------------- lines

void objLine::drawPickable(worldWidget *) {
  glBegin(GL_LINES);
  lineEnds(this);
  glEnd();
}

void objLine::draw(worldWidget *view) {
  drawPickable(view);
}

void objLine::drawConstruction(worldWidget *view) {
  glState_t &gl = view->renderDetail.glState;
  constructionState(this, gl);
  gl.begin(GL_LINES);
  lineEnds(this);
}

// ---------------------------------------------------------------- circles

void objCircle::drawPickable(worldWidget *) {
  circleBody(this, 15);
}

void objCircle::draw(worldWidget *) {
  circleBody(this, 30);
}

void objCircle::drawConstruction(worldWidget *view) {
  glState_t &gl = view->renderDetail.glState;
  constructionState(this, gl);
  gl.end();
  circleBody(this, 90);
}

// ---------------------------------------------------------------- planes

void objPlane::drawPickable(worldWidget *) {}

void objPlane::drawPickableRealtime(worldWidget *view) {
  planeMarker(this, view);
}

void objPlane::draw(worldWidget *view) {
  planeMarker(this, view);
}

void objPlane::drawConstruction(worldWidget *) {}

void objPlane::drawRealtime(worldWidget *view) {
  glState_t &gl = view->renderDetail.glState;
  const glColour_t &c = style ? style->constructionColour : constructionDefault();
  gl.setColour(c.red, c.green, c.blue, 0.2f);
  gl.setPointSize(5);
  gl.setLighting(false);
  gl.end();
  planeMarker(this, view);
}
