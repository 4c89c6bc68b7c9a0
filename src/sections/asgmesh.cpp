// The Generate slot of the drawing: meshes the inked area, shows the mesh
// over the drawing and hands it on.
#include "entities/sectiontessellator.h"
#include "models/messagepresenter.h"
#include "sections/advancedgeneratorscene.h"

#include <QBrush>
#include <QCoreApplication>
#include <QGraphicsItemGroup>
#include <QGraphicsPolygonItem>
#include <QPainterPath>
#include <QPen>

void advancedGeneratorScene::slot_prepareForGenerator() {
  messagePresenter &presenter = messagePresenter::instance();
  presenter.pushWaitCursor();
  removeMeshOverlay();
  for (int i = 0; i < 25; ++i)
    QCoreApplication::processEvents();

  QPainterPath inked;
  for (const element_t &e : std::as_const(elements))
    if (e.type == 3 && e.item)
      inked.addPath(e.item->path());
  const QList<QPolygonF> mesh = sectionTessellator::meshOf(inked);

  QList<QGraphicsItem *> items;
  QPen edge{QColor(QStringLiteral("green")), 1};
  edge.setCosmetic(true); // one pixel at any zoom, though the items are scaled
  const QBrush fill(QColor(255, 0, 0, 255));
  for (const QPolygonF &p : std::as_const(mesh)) {
    auto *item = new QGraphicsPolygonItem(p);
    item->setPen(edge);
    item->setBrush(fill);
    item->setZValue(4);
    item->setTransform(QTransform::fromScale(1000, 1000));
    addItem(item);
    items.append(item);
  }
  if (!items.isEmpty()) {
    meshOverlay = createItemGroup(items);
    meshOverlay->setZValue(4); // over the inked boundaries, as its items
  }

  for (int i = 0; i < 25; ++i)
    QCoreApplication::processEvents();
  presenter.popCursor();
  emit signal_generate(mesh);
}
