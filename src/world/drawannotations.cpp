// Drawing bodies of the annotations of a drawing sheet: dimensions, texts
// and inks. Dimensions and texts are sized on screen, so their full form is
// drawn in every paint; the lists hold only their plain geometry.

#include "entities/abssheet.h"
#include "entities/objdimension.h"
#include "entities/objink.h"
#include "entities/objtext.h"
#include "models/displaysettings.h"
#include "world/glcontexts.h"
#include "world/glprimitives.h"
#include "world/worldwidget.h"

#include <QSize>
#include <GL/gl.h>
#include <cmath>

namespace {
constexpr double tiny = 9.094947017729282e-13; // 2^-40

void vertex(const vector3 &p) {
  glVertex3d(p.x(), p.y(), p.z());
}

bool finite(const vector3 &p) {
  return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

// A label image on four world corners: the box of (tw, th) pixels at the
// image's lower left, out of an image of (iw, ih). The texture is held by
// the view for its context.
void drawImageQuad(worldWidget *view, const glImage_t &image, const vector3 corners[4],
                   const QSize &text, const QSize &whole) {
  if (whole.width() < 1 || whole.height() < 1)
    return;
  const glTexture_t *texture = view->labelTexture(image);
  if (!texture || !texture->id())
    return;
  glState_t &gl = view->renderDetail.glState;
  gl.setLighting(false);
  gl.end();
  glEnable(GL_TEXTURE_2D);
  texture->bind();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  const GLint filter = view->settings()->smoothShading() ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  gl.setColour(1.0f, 1.0f, 1.0f, 1.0f);
  const double s = double(text.width()) / whole.width(), t = double(text.height()) / whole.height();
  const double tex[4][2] = {{0, 0}, {s, 0}, {s, t}, {0, t}};
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2d(tex[i][0], tex[i][1]);
    vertex(corners[i]);
  }
  glEnd();
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
}

// ---------------------------------------------------------------- dimensions

bool dimensionGeometryValid(const objDimension *d) {
  return d->kind >= objDimension::kindLinear && d->kind <= objDimension::kindAngle &&
         finite(d->p1) && finite(d->p2) && finite(d->p3) && finite(d->p4) && finite(d->end1) &&
         finite(d->end2) && finite(d->labelPos);
}

void dimensionLines(const objDimension *d) {
  if (!dimensionGeometryValid(d))
    return;
  switch (d->kind) {
  case objDimension::kindLinear:
    glBegin(GL_LINE_STRIP);
    vertex(d->p1);
    vertex(d->end1);
    vertex(d->end2);
    vertex(d->p2);
    glEnd();
    break;
  case objDimension::kindRadius:
  case objDimension::kindDiameter:
    // In the leader form the second end is the leader point.
    glBegin(GL_LINES);
    vertex(d->end1);
    vertex(d->end2);
    glEnd();
    break;
  case objDimension::kindAngle:
    drawArc(d->p4, &d->angleNormal, d->p3.x(), d->end1, d->end2, 90, false);
    break;
  default:
    break;
  }
}

// ---------------------------------------------------------------- texts

void textCorners(const objText *t, const worldWidget *view, vector3 corners[4]) {
  const QSize size = view->scaleFrom300Dpi(QSize(t->boxWidth, t->boxHeight));
  if (t->direction.dot(t->direction) < tiny)
    view->screenRectCorners(t->pos, 0, 0, size.width(), size.height(), corners);
  else
    screenRotatedQuad(view, t->pos, 0, 0, size.width(), size.height(), t->direction, corners, true);
}
} // namespace

void objDimension::drawPickable(worldWidget *) {
  dimensionLines(this);
}

void objDimension::draw(worldWidget *) {
  dimensionLines(this);
}

void objDimension::drawConstruction(worldWidget *) {}

void objDimension::drawRealtime(worldWidget *view) {
  if (!dimensionGeometryValid(this))
    return;
  glState_t &gl = view->renderDetail.glState;
  const double px = view->mmToPixels(1.0);
  // The width is on the paper already: the pixel zoom, which the state
  // applies to widths given in screen pixels, must not widen it again.
  gl.setLineWidth(float((style ? style->inkWidth : 0.3) * px / view->pixelZoom()));
  static const glColour_t black(0, 0, 0, 255);
  gl.setColourFrom(style ? style->dimensionColour : black);
  gl.setLighting(false);
  gl.end();
  const double a = (style ? style->arrowSize : 3.0) * px, w = a * 0.5;
  const double g = (style ? style->leaderGap : 1.0) * px;
  const QSize text = view->scaleFrom300Dpi(QSize(boxWidth, boxHeight));
  const QSize whole = view->scaleFrom300Dpi(QSize(image.width(), image.height()));
  const int tw = text.width(), th = text.height();
  vector3 corners[4];
  switch (kind) {
  case kindLinear:
    drawGappedLine(view, end1, p1, -0.5 * a, g);
    drawGappedLine(view, end2, p2, -0.5 * a, g);
    drawDoubleArrowLine(view, end1, end2, 0.0, a, w);
    screenRotatedQuad(view, labelPos, -tw / 2, 2, tw, th, end2 - end1, corners, true);
    break;
  case kindRadius:
  case kindDiameter:
    if (!inside) {
      // The leader: an arrow from the leader point to the circle and a
      // shoulder that carries the label on the outer side.
      const vector3 s1 = view->projectToWindow(end1), sl = view->projectToWindow(end2);
      const double dx = sl.x() - s1.x() < 0 ? -(tw + 16.0) : tw + 16.0;
      const vector3 T = view->unprojectFromWindow(vector3(sl.x() + dx, sl.y(), sl.z()));
      drawArrowLine(view, end2, end1, g, a, w);
      glBegin(GL_LINES);
      vertex(T);
      vertex(end2);
      glEnd();
      view->screenRectCorners((T + end2) * 0.5, -tw / 2, 2, tw, th, corners);
    } else {
      if (kind == kindRadius)
        drawArrowLine(view, end1, end2, g, a, w);
      else
        drawDoubleArrowLine(view, end1, end2, g, a, w);
      screenRotatedQuad(view, labelPos, -tw / 2, 2, tw, th, end2 - end1, corners, true);
    }
    break;
  case kindAngle: {
    drawAngleDimensionArc(view, p4, end1, end2, p3.x(), 90, g, a, w);
    const vector3 V = view->projectToWindow(p4), P = view->projectToWindow(labelPos);
    // Window y grows upwards; the offset is taken on screen, y down.
    double dx = P.x() - V.x(), dy = V.y() - P.y();
    const double L = std::hypot(dx, dy);
    if (L >= tiny) {
      dx /= L;
      dy /= L;
    }
    const double r = std::sqrt(std::pow(tw * dx * 0.5, 2) + std::pow(th * dy * 0.5, 2)) + 2;
    const int ox = int(std::lround(dx * r)) - tw / 2;
    const int oy = int(std::lround(-dy * r)) - th / 2;
    view->screenRectCorners(labelPos, ox, oy, tw, th, corners);
    break;
  }
  default:
    return;
  }
  if (image.valid())
    drawImageQuad(view, image, corners, text, whole);
}

void objText::drawPickable(worldWidget *) {}

void objText::drawPickableRealtime(worldWidget *view) {
  draw(view);
}

void objText::draw(worldWidget *view) {
  if (!image.valid() || !finite(pos))
    return;
  vector3 corners[4];
  textCorners(this, view, corners);
  glBegin(GL_QUADS);
  for (const vector3 &c : corners)
    vertex(c);
  glEnd();
}

void objText::drawConstruction(worldWidget *) {}

void objText::drawRealtime(worldWidget *view) {
  if (!image.valid() || !finite(pos))
    return;
  vector3 corners[4];
  textCorners(this, view, corners);
  drawImageQuad(view, image, corners, view->scaleFrom300Dpi(QSize(boxWidth, boxHeight)),
                view->scaleFrom300Dpi(QSize(image.width(), image.height())));
}

// ---------------------------------------------------------------- inks

void objInk::drawPath(int n) const {
  const element_t *circle = nullptr;
  const vector3 *last = nullptr;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const element_t &e = elements[i];
    if (e.kind == 2) {
      if (i == 0)
        drawCircle3D(e.a, e.b, float(std::fabs(e.w)));
      circle = &e;
      continue;
    }
    // A path that starts with a circle has no point to start its first arc
    // from: the arc begins at the next point.
    if (last) {
      if (circle) {
        drawArc(circle->a, &circle->b, circle->w, *last, e.a, n, true);
      } else {
        glBegin(GL_LINES);
        vertex(*last);
        vertex(e.a);
        glEnd();
      }
    }
    last = &e.a;
    circle = nullptr;
  }
}

void objInk::drawPickable(worldWidget *) {
  drawPath(15);
}

void objInk::draw(worldWidget *) {
  drawPath(15);
}

void objInk::drawConstruction(worldWidget *view) {
  glState_t &gl = view->renderDetail.glState;
  static const glColour_t black(0, 0, 0, 255);
  gl.setColourFrom(style ? style->inkColour : black);
  gl.setLighting(false);
  gl.end();
  drawPath(90);
}
