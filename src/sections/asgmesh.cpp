// The Generate slot of the drawing: meshes the inked area, shows the mesh
// over the drawing and hands it on; inked boundaries that cross are
// refused, named and selected.
#include "entities/sectiontessellator.h"
#include "models/messagepresenter.h"
#include "sections/advancedgeneratorscene.h"

#include <QBrush>
#include <QCoreApplication>
#include <QGraphicsItemGroup>
#include <QGraphicsPolygonItem>
#include <QPainterPath>
#include <QPen>
#include <QSet>
#include <QStringList>

void advancedGeneratorScene::slot_prepareForGenerator() {
  messagePresenter &presenter = messagePresenter::instance();
  presenter.pushWaitCursor();
  removeMeshOverlay();
  for (int i = 0; i < 25; ++i)
    QCoreApplication::processEvents();

  QPainterPath inked;
  QList<QPainterPath> boundaries;
  QList<int> inkedIndexes;
  for (int i = 0; i < elements.size(); ++i)
    if (elements[i].type == 3 && elements[i].item) {
      inked.addPath(elements[i].item->path());
      boundaries.append(elements[i].item->path());
      inkedIndexes.append(i);
    }
  // A drawing the mesher cannot take is refused before any work: nothing
  // is generated, and the boundary is shown.
  QString why;
  const int unmeshable = unmeshableInk(&why);
  if (unmeshable >= 0) {
    selection = {unmeshable};
    updateSelectionHighlight();
    syncFormulaField();
    presenter.popCursor();
    presenter.show(messagePresenter::warning, QStringLiteral("Generator"), why);
    return;
  }
  // The odd-even rule reads a boundary inside another as a hole; where two
  // cross, the part they share would be taken away from both. That is no
  // section a person draws: nothing is generated, and the two are shown.
  const QList<QPair<int, int>> crossing = sectionTessellator::crossingBoundaries(boundaries);
  if (!crossing.isEmpty()) {
    // A long list is cut short: the message must stay readable. Every
    // boundary that crosses is selected all the same.
    const int shown = std::min<int>(crossing.size(), 20);
    QStringList pairs;
    selection.clear();
    QSet<int> selected;
    for (int k = 0; k < crossing.size(); ++k) {
      const int a = inkedIndexes[crossing[k].first], b = inkedIndexes[crossing[k].second];
      if (k < shown)
        pairs << QStringLiteral("%1 and %2")
                     .arg(elementLabel(elements[a], a), elementLabel(elements[b], b));
      for (int i : {a, b})
        if (!selected.contains(i)) {
          selected.insert(i);
          selection.append(i);
        }
    }
    if (crossing.size() > shown)
      pairs << QStringLiteral("and %1 more").arg(crossing.size() - shown);
    updateSelectionHighlight();
    syncFormulaField();
    presenter.popCursor();
    messagePresenter::instance().show(
        messagePresenter::warning, QStringLiteral("Generator"),
        QStringLiteral("The inked boundaries %1 cross. A boundary inside another makes a hole, "
                       "and boundaries that only touch make one part; where two cross, neither "
                       "is inside the other. Draw them to touch or to nest, then generate "
                       "again.")
            .arg(pairs.join(QStringLiteral(", "))));
    return;
  }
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
