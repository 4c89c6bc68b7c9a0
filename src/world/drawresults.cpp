// Drawing bodies of the drawable results. The world view calls them while it
// builds its display lists (the pick pass has loaded the object's identity as
// the GL name) and skips objects whose node or member it does not render.
// Values are drawn at the case's amplification; scaling by the display
// settings is left to the view's transform.

#include "entities/glcolour.h"
#include "entities/groupresult.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objresults.h"
#include "entities/resultrows.h"

#include <QOpenGLContext>
#include <GL/gl.h>

namespace {
void vertex(const vector3 &p) {
  glVertex3d(p.x(), p.y(), p.z());
}

void colour(const glColour_t &c) {
  glColor4f(c.red, c.green, c.blue, c.alpha);
}

double amplification(const abstractResultRow *row) {
  return row && row->resultCase ? row->resultCase->amplificationFactor() : 1.0;
}

// A line from the node to its displaced position.
void displacedNode(const abstractDisplacement *row, double factor) {
  if (!row || !row->node)
    return;
  const vector3 p = row->node->computedPosition();
  glBegin(GL_LINES);
  vertex(p);
  vertex(p + row->offset * factor);
  glEnd();
}

// The member's chord offset by the end displacements of its row.
void displacedMember(const objMember *m, const abstractDisplacement *a,
                     const abstractDisplacement *b, double factor) {
  if (!m || !m->nodeA || !m->nodeB)
    return;
  vector3 pa = m->nodeA->computedPosition(), pb = m->nodeB->computedPosition();
  if (a)
    pa = pa + a->offset * factor;
  if (b)
    pb = pb + b->offset * factor;
  glBegin(GL_LINES);
  vertex(pa);
  vertex(pb);
  glEnd();
}
} // namespace

void objDisplacement::drawPickable(worldWidget *) {
  displacedNode(result, amplification(result));
}

void objDisplacement::draw(worldWidget *view) {
  if (result && result->resultCase)
    colour(result->resultCase->displacementColour);
  drawPickable(view);
}

void objReaction::drawPickable(worldWidget *) {
  if (!result || !result->node)
    return;
  const vector3 p = result->node->computedPosition();
  vector3 d = result->force;
  d.normalize();
  glBegin(GL_LINES);
  vertex(p - d);
  vertex(p);
  glEnd();
}

void objReaction::draw(worldWidget *view) {
  if (result && result->resultCase)
    colour(result->resultCase->reactionColour);
  drawPickable(view);
}

void objReaction::drawLabels(worldWidget *) {
  if (!result || !result->node)
    return;
  const vector3 p = result->node->computedPosition();
  for (const glImage_t &l : componentLabels)
    if (l.valid())
      l.draw(p.x(), p.y(), p.z(), true);
}

void objFEM::drawPickable(worldWidget *) {
  if (!result)
    return;
  glPushName(1);
  displacedMember(result->member, result->endA, result->endB, amplification(result));
  glPopName();
}

void objFEM::draw(worldWidget *view) {
  if (result && result->resultCase)
    colour(result->resultCase->momentColour);
  drawPickable(view);
}

void objOscillation::drawPickable(worldWidget *) {
  displacedNode(result, 1.0);
}

void objOscillation::draw(worldWidget *view) {
  if (result && result->resultCase)
    colour(result->resultCase->oscillationColour);
  drawPickable(view);
}

void objFlexure::draw(worldWidget *) {
  if (!result)
    return;
  if (result->resultCase)
    colour(result->resultCase->flexureColour);
  displacedMember(result->member, result->endA, result->endB, 1.0);
}
