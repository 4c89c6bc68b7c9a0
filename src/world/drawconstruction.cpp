// Drawing bodies of the drawing objects: points, lines, circles and planes.
// The pick pass has loaded the object's identity as the GL name first.

#include "entities/abssheet.h"
#include "entities/objcircle.h"
#include "entities/objline.h"
#include "entities/objplane.h"
#include "entities/objpoint.h"
#include "world/worldwidget.h"

#include <GL/gl.h>
#include <cmath>

namespace {
// Infinite lines are drawn this far (metres) either side of their base point.
constexpr double lineReach = 1000.0;
constexpr int circleSegments = 72;
// Half the side of the square that stands for a plane.
constexpr double planeHalfSide = 1.0;

void vertex(const vector3 &p) {
  glVertex3d(p.x(), p.y(), p.z());
}

// The style's construction colour, opaque black without a style.
void constructionColour(const objectParametric *o) {
  if (o->style) {
    const glColour_t &c = o->style->constructionColour;
    glColor4f(c.red, c.green, c.blue, c.alpha);
  } else {
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
  }
}

void pointBody(const objPoint *p) {
  glBegin(GL_POINTS);
  vertex(p->pos);
  glEnd();
}

void lineBody(const objLine *l) {
  glBegin(GL_LINES);
  vertex(l->point - l->direction * lineReach);
  vertex(l->point + l->direction * lineReach);
  glEnd();
}

void circleBody(const objCircle *c) {
  float axes[16];
  c->glMatrix(axes);
  glPushMatrix();
  glTranslated(c->centre.x(), c->centre.y(), c->centre.z());
  glMultMatrixf(axes);
  const double r = std::fabs(c->radius);
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < circleSegments; ++i) {
    const double a = 2.0 * M_PI * i / circleSegments;
    glVertex3d(r * std::cos(a), r * std::sin(a), 0.0);
  }
  glEnd();
  glPopMatrix();
}
} // namespace

void objPoint::drawPickable(worldWidget *) {
  pointBody(this);
}

void objPoint::draw(worldWidget *) {
  constructionColour(this);
  pointBody(this);
}

void objPoint::drawConstruction(worldWidget *view) {
  draw(view);
}

void objLine::drawPickable(worldWidget *) {
  lineBody(this);
}

void objLine::draw(worldWidget *) {
  constructionColour(this);
  lineBody(this);
}

void objLine::drawConstruction(worldWidget *view) {
  draw(view);
}

void objCircle::drawPickable(worldWidget *) {
  circleBody(this);
}

void objCircle::draw(worldWidget *) {
  constructionColour(this);
  circleBody(this);
}

void objCircle::drawConstruction(worldWidget *view) {
  draw(view);
}

void objPlane::drawPickable(worldWidget *) {}

void objPlane::drawPickableRealtime(worldWidget *) {
  float axes[16];
  glMatrix(axes);
  glPushMatrix();
  glTranslated(origin.x(), origin.y(), origin.z());
  glMultMatrixf(axes);
  glBegin(GL_QUADS);
  glVertex3d(-planeHalfSide, -planeHalfSide, 0.0);
  glVertex3d(planeHalfSide, -planeHalfSide, 0.0);
  glVertex3d(planeHalfSide, planeHalfSide, 0.0);
  glVertex3d(-planeHalfSide, planeHalfSide, 0.0);
  glEnd();
  glPopMatrix();
}

void objPlane::draw(worldWidget *) {}

void objPlane::drawConstruction(worldWidget *) {}
