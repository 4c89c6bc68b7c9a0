// Drawing bodies of the structural entities: nodes, members and section
// shapes. The world view calls them while it builds its display lists; the
// pick pass has loaded the entity's identity as the GL name first.

#include "entities/abssection.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"

#include <QFont>
#include <QOpenGLContext>
#include <GL/gl.h>

namespace {
// The label font of the world view.
QFont labelFont() {
  return QFont(QStringLiteral("sanserif"), 8);
}

void vertex(const vector3 &p) {
  glVertex3d(p.x(), p.y(), p.z());
}
} // namespace

// ---------------------------------------------------------------- nodes

void objNode::drawPickable(worldWidget *) {
  glBegin(GL_POINTS);
  vertex(computedPosition);
  glEnd();
}

void objNode::draw(worldWidget *view) {
  drawPickable(view);
}

void objNode::renderLabelImage(worldWidget *) {
  renderNameLabel(labelFont(), QColor(128, 0, 0));
}

void objNode::drawLabels(worldWidget *view) {
  if (!label.valid)
    renderLabelImage(view);
  label.draw(computedPosition.x(), computedPosition.y(), computedPosition.z(), false);
}

// ---------------------------------------------------------------- members

void objMember::drawPickable(worldWidget *) {
  if (!nodeA || !nodeB)
    return;
  const vector3 middle = midpoint();
  glPushName(1);
  glBegin(GL_LINES);
  vertex(nodeA->computedPosition);
  vertex(middle);
  glEnd();
  glLoadName(2);
  glBegin(GL_LINES);
  vertex(middle);
  vertex(nodeB->computedPosition);
  glEnd();
  glPopName();
}

void objMember::draw(worldWidget *) {
  if (!nodeA || !nodeB || !lengthValid)
    return;
  glBegin(GL_LINES);
  vertex(nodeA->computedPosition);
  vertex(nodeB->computedPosition);
  glEnd();
}

void objMember::renderLabelImage(worldWidget *) {
  renderNameLabel(labelFont(), QColor(0, 0, 128));
}

void objMember::drawLabels(worldWidget *view) {
  if (!label.valid)
    renderLabelImage(view);
  const vector3 at = midpoint() + direction * (0.1 * length);
  label.draw(at.x(), at.y(), at.z(), true);
}

// ---------------------------------------------------------------- section shapes

void absSectionShape::callDisplayList(worldWidget *) const {
  auto it = displayLists.constFind(QOpenGLContext::currentContext());
  if (it == displayLists.constEnd() || it.value() == 0)
    return;
  glCallList(it.value() + 2);
}
