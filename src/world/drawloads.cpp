// Drawing bodies of the five load kinds. The world view calls them while it
// builds its display lists; the pick pass has loaded the load's identity as
// the GL name first. Arrows are drawn at a fixed length along the direction
// of the load; the value labels are left to the label pass.

#include "entities/objdistload.h"
#include "entities/objlof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "entities/objthermal.h"

#include <QOpenGLContext>
#include <GL/gl.h>

namespace {
void vertex(const vector3 &p) {
  glVertex3d(p.x(), p.y(), p.z());
}

// A line from the point against the direction, ending at the point.
void arrowTo(const vector3 &at, const vector3 &direction) {
  vector3 d = direction;
  if (d.length() < 1e-12)
    return;
  d.normalize();
  glBegin(GL_LINES);
  vertex(at - d);
  vertex(at);
  glEnd();
}

bool memberEnds(const objMember *m, vector3 &a, vector3 &b) {
  if (!m || !m->nodeA || !m->nodeB)
    return false;
  a = m->nodeA->computedPosition;
  b = m->nodeB->computedPosition;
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
} // namespace

void objNodeLoad::drawPickable(worldWidget *) {
  if (!node)
    return;
  arrowTo(node->computedPosition, computedLinear);
  arrowTo(node->computedPosition, computedMoment);
}

void objNodeLoad::draw(worldWidget *view) {
  drawPickable(view);
}

void objNodeLoad::drawLabels(worldWidget *) {
  if (!node)
    return;
  const vector3 p = node->computedPosition;
  for (const glImage_t &l : valueLabels)
    l.draw(p.x(), p.y(), p.z(), true);
}

void objDistLoad::drawPickable(worldWidget *) {
  vector3 a, b;
  if (!memberEnds(member, a, b))
    return;
  arrowTo(a, computedLinearA);
  arrowTo(b, computedLinearB);
}

void objDistLoad::draw(worldWidget *view) {
  drawPickable(view);
}

void objDistLoad::drawLabels(worldWidget *) {
  const vector3 p = position();
  for (const glImage_t &l : valueLabels)
    l.draw(p.x(), p.y(), p.z(), true);
}

void objSettlement::drawPickable(worldWidget *) {
  if (node)
    arrowTo(node->computedPosition, computedOffset);
}

void objSettlement::draw(worldWidget *view) {
  drawPickable(view);
}

void objLOF::drawPickable(worldWidget *) {
  memberLine(member);
}

void objLOF::draw(worldWidget *view) {
  drawPickable(view);
}

void objLOF::drawLabels(worldWidget *) {}

void objThermal::drawPickable(worldWidget *) {
  memberLine(member);
}

void objThermal::draw(worldWidget *view) {
  drawPickable(view);
}

void objThermal::drawLabels(worldWidget *) {}
