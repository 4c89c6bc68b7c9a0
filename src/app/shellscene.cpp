/*
 * Supplies a world view with what it draws and with the sphere it needs for a reset. A connected
 * view's two signals call the slots here, which read the document's rows afresh each time. A
 * missing document or node model yields no drawing and a zero radius.
 */
#include "app/shellscene.h"

#include "document/document.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "world/worldwidget.h"

#include <algorithm>

void sceneAnswerer::connectView(worldWidget *view) {
  connect(view, &worldWidget::signal_worldRenderScene, this, &sceneAnswerer::slot_worldRenderScene);
  connect(view, &worldWidget::signal_getGeometricalCentroid, this,
          &sceneAnswerer::slot_getGeometricalCentroid);
}

void sceneAnswerer::disconnectView(worldWidget *view) {
  disconnect(view, nullptr, this, nullptr);
}

void sceneAnswerer::slot_worldRenderScene(worldWidget *view) {
  if (!doc || !doc->nodeModel || !doc->memberModel)
    return;
  glState_t &gl = view->renderDetail.glState;
  gl.setLighting(false);
  gl.setColour(0.1f, 0.2f, 0.6f, 1.0f);
  gl.setLineWidth(2.0f);
  gl.save();
  for (objMember *m : doc->memberModel->container.rows())
    m->draw(view);
  gl.setColour(0.6f, 0.0f, 0.0f, 1.0f);
  gl.setPointSize(6.0f);
  gl.save();
  for (objNode *n : doc->nodeModel->container.rows())
    n->draw(view);
}

void sceneAnswerer::slot_getGeometricalCentroid(const worldWidget *, vector3 *centre,
                                                double *radius) {
  *radius = 0.0;
  // With no nodes the radius is 0 and the centre stays as the caller set it; front() below needs
  // at least one row.
  if (!doc || !doc->nodeModel || doc->nodeModel->count() == 0)
    return;
  const auto &nodes = doc->nodeModel->container.rows();
  // Half the bounding box's diagonal becomes the radius: corners (0,0,0) and (6,8,0) give centre
  // (3,4,0) and radius 5.
  vector3 low = nodes.front()->computedPosition, high = low;
  for (const objNode *n : nodes)
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], n->computedPosition[i]);
      high[i] = std::max(high[i], n->computedPosition[i]);
    }
  *centre = (low + high) * 0.5;
  *radius = (high - low).length() * 0.5;
}
