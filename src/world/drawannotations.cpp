// Drawing bodies of the annotations of a drawing sheet: dimensions, texts
// and inks.

#include "entities/abssheet.h"
#include "entities/objdimension.h"
#include "entities/objink.h"
#include "entities/objtext.h"
#include "world/worldwidget.h"

#include <GL/gl.h>
#include <cmath>

namespace {
constexpr int circleSegments = 72;

void vertex(const vector3 &p) {
  glVertex3d(p.x(), p.y(), p.z());
}

void colourOf(const glColour_t *c) {
  if (c)
    glColor4f(c->red, c->green, c->blue, c->alpha);
  else
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
}

void dimensionBody(const objDimension *d) {
  glBegin(GL_LINES);
  vertex(d->end1);
  vertex(d->end2);
  glEnd();
}

// The arc of the circle (c, n, signed r) from p to q, in the sense the
// radius's sign chooses.
void arc(const objInk::element_t &circle, const vector3 &p, const vector3 &q) {
  const vector3 n = circle.b;
  vector3 u = p - circle.a;
  u.normalize();
  const vector3 v = vector3::cross(u, n);
  vector3 t = q - circle.a;
  double end = std::atan2(t.dot(v), t.dot(u));
  if (circle.w < 0)
    end = end > 0 ? end - 2 * M_PI : end;
  else if (end < 0)
    end += 2 * M_PI;
  const double r = std::fabs(circle.w);
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i <= circleSegments; ++i) {
    const double a = end * i / circleSegments;
    vertex(circle.a + (u * std::cos(a) + v * std::sin(a)) * r);
  }
  glEnd();
}

void wholeCircle(const objInk::element_t &circle) {
  vector3 u, v;
  const vector3 n = circle.b;
  u = std::fabs(n.x()) < 0.9 ? vector3::cross(vector3(1, 0, 0), n)
                             : vector3::cross(vector3(0, 1, 0), n);
  u.normalize();
  v = vector3::cross(u, n);
  const double r = std::fabs(circle.w);
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < circleSegments; ++i) {
    const double a = 2.0 * M_PI * i / circleSegments;
    vertex(circle.a + (u * std::cos(a) + v * std::sin(a)) * r);
  }
  glEnd();
}

void inkBody(const objInk *ink) {
  const std::vector<objInk::element_t> &e = ink->elements;
  if (!e.empty() && e.front().kind == 2)
    wholeCircle(e.front());
  const objInk::element_t *previous = nullptr, *circle = nullptr;
  for (const objInk::element_t &x : e) {
    if (x.kind == 2) {
      circle = &x;
      continue;
    }
    if (previous) {
      if (circle) {
        arc(*circle, previous->a, x.a);
      } else {
        glBegin(GL_LINES);
        vertex(previous->a);
        vertex(x.a);
        glEnd();
      }
    }
    previous = &x;
    circle = nullptr;
  }
}
} // namespace

void objDimension::drawPickable(worldWidget *) {
  dimensionBody(this);
}

void objDimension::draw(worldWidget *) {
  colourOf(style ? &style->dimensionColour : nullptr);
  dimensionBody(this);
  if (image.valid())
    image.draw(labelPos.x(), labelPos.y(), labelPos.z(), true);
}

void objDimension::drawConstruction(worldWidget *) {}

void objText::drawPickable(worldWidget *) {}

void objText::drawPickableRealtime(worldWidget *) {
  glBegin(GL_POINTS);
  vertex(pos);
  glEnd();
}

void objText::draw(worldWidget *) {
  if (image.valid())
    image.draw(pos.x(), pos.y(), pos.z(), true);
}

void objText::drawConstruction(worldWidget *) {}

void objInk::drawPickable(worldWidget *) {
  inkBody(this);
}

void objInk::draw(worldWidget *) {
  colourOf(style ? &style->inkColour : nullptr);
  inkBody(this);
}

void objInk::drawConstruction(worldWidget *view) {
  draw(view);
}
