// Drawing with the mouse in the generator scene: snapping to elements and
// their crossings, the edit of one element from its first click to its
// completion, selection, the context menu, values typed in the Formula field
// and renaming variables inside the formulas.
#include "sections/advancedgeneratorscene.h"

#include "entities/geometry.h"
#include "models/messagepresenter.h"

#include <QGraphicsItemGroup>
#include <QGraphicsPathItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {
QPen highlightPen(const QColor &colour, double scale) {
  QPen p(colour, 4 * scale);
  p.setCapStyle(Qt::SquareCap);
  p.setJoinStyle(Qt::BevelJoin);
  return p;
}
const QColor referenceColour(255, 215, 0, 192);
const QColor selectionColour(220, 20, 60, 192);

bool isIdentifierChar(QChar c) {
  return c.isLetter() || c.isDigit() || c == QLatin1Char('_');
}
} // namespace

advancedGeneratorScene::advancedGeneratorScene(QGraphicsView *view, QObject *parent)
    : QGraphicsScene(parent), view(view) {
  // The paths change on nearly every mouse move, and without an index Qt has no tree to keep up to
  // date; the price is that items() searches linearly.
  setItemIndexMethod(QGraphicsScene::NoIndex);
  liveStep.ref1 = liveStep.ref2 = -1;
  workPen = QPen(QColor(64, 192, 64, 255), 3);
  // Cosmetic pens of width 0 stay one pixel wide at any zoom, which is why setPenScale leaves the
  // two construction pens alone.
  constructionPen = QPen(QColor(192, 192, 255, 255), 0);
  constructionPen.setCosmetic(true);
  valueConstructionPen = QPen(QColor(255, 192, 192, 255), 0);
  valueConstructionPen.setCosmetic(true);
  inkPen = QPen(QColor(0, 0, 0, 255), 3);
  // Creates the two highlight items, which setPenScale and the highlight updates use without a
  // null check.
  clearScene();
}

advancedGeneratorScene::~advancedGeneratorScene() {
  // The menu has no parent that would delete it. If it was closed before, the QPointer is null and
  // this does nothing.
  delete contextMenu;
}

QMenu *advancedGeneratorScene::openMenu() const {
  return contextMenu;
}

const QPen &advancedGeneratorScene::pen(int which) const {
  switch (which) {
  case 0:
    return workPen;
  case 1:
    return constructionPen;
  case 2:
    return valueConstructionPen;
  default:
    return inkPen;
  }
}

bool advancedGeneratorScene::breaksFields(const QString &text) {
  return text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('[')) ||
         text.contains(QLatin1Char(']'));
}

// Shows the warning itself, so a caller has only to return when this is false.
bool advancedGeneratorScene::acceptableText(const QString &text) {
  if (!breaksFields(text))
    return true;
  messagePresenter::instance().show(
      messagePresenter::warning, QStringLiteral("Generator"),
      QStringLiteral("\"%1\" cannot be used: names and formulas of the drawing cannot contain "
                     "\";\", \"[\" or \"]\".")
          .arg(text.toHtmlEscaped()));
  return false;
}

// Empties the drawing and its variables but leaves the tool, the pointer's step and the undo list
// alone. clear() deletes every item in the scene, so the overlay, the work element and the
// elements must be let go before it, and the two highlights made anew after it.
void advancedGeneratorScene::clearScene() {
  removeMeshOverlay();
  editedIndex = -1;
  workElement = element_t();
  elements.clear();
  variableFormulas.clear();
  variableValues.clear();
  variablesChanged();
  selection.clear();
  emit signal_memoryClear();
  clear();
  referenceHighlight = new QGraphicsPathItem;
  referenceHighlight->setPen(highlightPen(referenceColour, penScale));
  referenceHighlight->setZValue(4);
  addItem(referenceHighlight);
  selectionHighlight = new QGraphicsPathItem;
  selectionHighlight->setPen(highlightPen(selectionColour, penScale));
  selectionHighlight->setZValue(3);
  addItem(selectionHighlight);
}

void advancedGeneratorScene::removeMeshOverlay() {
  if (!meshOverlay)
    return;
  removeItem(meshOverlay);
  delete meshOverlay;
  meshOverlay = nullptr;
}

// Items hold copies of their pens, so a new width has to be set on each of them too. The scale
// also sets the snapping distance, which is 8 * penScale.
void advancedGeneratorScene::setPenScale(double scale) {
  penScale = scale;
  referenceHighlight->setPen(highlightPen(referenceColour, scale));
  selectionHighlight->setPen(highlightPen(selectionColour, scale));
  workPen.setWidthF(3 * scale);
  inkPen.setWidthF(3 * scale);
  if (workElement.item)
    workElement.item->setPen(workPen);
  for (element_t &e : elements)
    if (e.type == 3 && e.item)
      e.item->setPen(inkPen);
}

// Gives a finished element its final look. An inked path is closed back to its start. The stacking
// is construction 0, ink 1, selection highlight 3, reference highlight 4 and the element being
// drawn 5.
void advancedGeneratorScene::styleElement(element_t &e) {
  if (!e.item)
    return;
  if (e.type == 3) {
    QPainterPath path = e.item->path();
    path.closeSubpath();
    e.item->setPath(path);
    e.item->setZValue(1);
    e.item->setPen(inkPen);
  } else {
    e.item->setZValue(0);
    e.item->setPen(e.signature.endsWith(QLatin1Char('V')) ? valueConstructionPen : constructionPen);
  }
}

QString advancedGeneratorScene::elementLabel(const element_t &e, int index) {
  switch (e.type) {
  case 1:
    return QStringLiteral("L%1").arg(index);
  case 2:
    return QStringLiteral("C%1").arg(index);
  case 3:
    return QStringLiteral("K%1").arg(index);
  default:
    return QStringLiteral("?");
  }
}

QString advancedGeneratorScene::elementDescription(const element_t &e) {
  switch (e.type) {
  // The scene's y axis points down, so v is negated to count angles counter-clockwise: the
  // direction (0, -1), up on the screen, reads 90.
  case 1:
    return QStringLiteral("angle %1")
        .arg(std::atan2(-e.v, e.u) * 180 / 3.141592653589793, 0, 'f', 2);
  case 2:
    return QStringLiteral("radius %1").arg(e.u, 0, 'f', 2);
  case 3:
    return QStringLiteral("ink");
  default:
    return QStringLiteral("?");
  }
}

// Only notes where the gesture starts. Whether it is a click, a pan or a selection is decided by
// the moves and the release.
void advancedGeneratorScene::mousePressEvent(QGraphicsSceneMouseEvent *event) {
  dragging = false;
  pressScreenPos = lastScreenPos = event->screenPos();
  pressScenePos = event->scenePos();
  doubleClicked = false;
  event->accept();
}

// Qt sends this in place of the second press, so it has to set the same start values. The flag
// lets commitClick finish a boundary at the release; a mouse move in between clears it.
void advancedGeneratorScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) {
  dragging = false;
  pressScreenPos = lastScreenPos = event->screenPos();
  pressScenePos = event->scenePos();
  doubleClicked = true;
  event->accept();
}

// Moves the scroll bars against the pointer so that the drawing follows it: from x 100 to 105 the
// delta is -5 and the bar goes back by 5.
void advancedGeneratorScene::pan(const QPoint &screenPos) {
  const QPoint delta = lastScreenPos - screenPos;
  lastScreenPos = screenPos;
  if (!view)
    return;
  if (delta.x())
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + delta.x());
  if (delta.y())
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + delta.y());
}

// Either pans or works out what a click here would mean. That meaning is left in liveStep, which
// the release, the context menu and the typed values then use.
void advancedGeneratorScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event) {
  event->accept();
  doubleClicked = false;
  const QPoint screen = event->screenPos();
  if (dragging) {
    pan(screen);
    return;
  }
  // A pan starts only beyond 8 pixels of horizontal plus vertical movement, so a slightly shaky
  // click remains a click: 5 across and 3 down is not yet a pan.
  if (event->buttons() != Qt::NoButton && event->modifiers() == Qt::NoModifier) {
    dragging = (screen - pressScreenPos).manhattanLength() > 8;
    if (dragging) {
      pan(screen);
      return;
    }
  }
  lastScreenPos = screen;

  // Starts from a fresh step on each move, so no reference or typed formula of an earlier position
  // stays behind.
  liveStep = step_t();
  liveStep.shift = event->modifiers().testFlag(Qt::ShiftModifier);
  liveStep.x = event->scenePos().x();
  liveStep.y = event->scenePos().y();
  liveStep.pending = true;
  const vector2 at(liveStep.x, liveStep.y);

  const double r = 8 * penScale;
  // A coarse choice by item shape; the measured distance below decides which elements are near
  // enough.
  const QList<QGraphicsItem *> near =
      items(QRectF(at.x() - r, at.y() - r, 2 * r + 1, 2 * r + 1), Qt::IntersectsItemShape);
  struct candidate_t {
    double distance;
    int index;
  };
  QList<candidate_t> general, inks;
  const bool ctrl = event->modifiers() == Qt::ControlModifier;
  for (QGraphicsItem *item : near) {
    if (item == workElement.item || item == referenceHighlight || item == selectionHighlight)
      continue;
    const int index = indexOfItem(item);
    // While an element is edited it may only refer to the elements before it.
    if (index < 0 || (editedIndex >= 0 && index >= editedIndex))
      continue;
    const double d = distanceToElement(elements[index], at, r);
    if (d > r)
      continue;
    (ctrl && elements[index].type == 3 ? inks : general).append({d, index});
  }
  auto nearer = [](const candidate_t &a, const candidate_t &b) { return a.distance < b.distance; };
  std::sort(general.begin(), general.end(), nearer);
  std::sort(inks.begin(), inks.end(), nearer);
  int first = -1, second = -1;
  // With Ctrl alone held, an inked boundary in reach wins over nearer construction elements, and
  // no intersection is offered.
  if (!inks.isEmpty()) {
    first = inks.first().index;
  } else if (!general.isEmpty()) {
    first = general.first().index;
    // Only the two nearest elements are tried as an intersection. The null output asks merely
    // whether they meet.
    if (general.size() > 1 && intersectElements(first, general[1].index, false, nullptr))
      second = general[1].index;
  }
  // A line or circle does not refer to the same element twice: if an earlier step already does so
  // on its own, the step falls back to a free point. The last step is left out of the search
  // because it is the one being replaced.
  if (first >= 0 && second < 0 && tool != 3) {
    for (int k = 0; k + 1 < workElement.steps.size(); ++k)
      if (workElement.steps[k].ref1 == first && workElement.steps[k].ref2 < 0)
        first = -1;
  }
  if (first >= 0 && second >= 0) {
    vector2 p0, p1;
    intersectElements(first, second, false, &p0);
    intersectElements(first, second, true, &p1);
    // Chooses the crossing nearer to the pointer by squared distance: 9 from the first and 1 from
    // the second compares 1 < 81 and sets flip. A tie keeps the first.
    liveStep.flip = (p1 - at).dot(p1 - at) < (p0 - at).dot(p0 - at);
  }
  liveStep.ref1 = first;
  liveStep.ref2 = second;
  // While an element is drawn, its last step is the one under the pointer. Each move replaces it,
  // so the element is shown as a click here would make it.
  if (!workElement.steps.isEmpty()) {
    workElement.steps.last() = liveStep;
    updateElementGeometry(workElement);
  }
  updateReferenceHighlight();

  QString tip;
  if (first >= 0 && second >= 0) {
    if (workElement.steps.isEmpty())
      tip = QStringLiteral("Intersection of %1 and %2")
                .arg(elementLabel(elements[first], first), elementLabel(elements[second], second));
    else
      tip = QStringLiteral("Intersection of %1 and %2").arg(first).arg(second);
  } else if (first >= 0) {
    tip = QStringLiteral("%1 (%2)").arg(elementLabel(elements[first], first),
                                        elementDescription(elements[first]));
  }
  // Sent even when empty, so the tip of an element the pointer has left is replaced.
  emit signal_tooltip(tip);
}

// Decides what the gesture was. With Ctrl it changes the selection; otherwise, unless it was a
// pan, the left button places a step, and the right one drops a running edit or, with none
// running, opens the menu.
void advancedGeneratorScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event) {
  event->accept();
  if (event->modifiers() == Qt::ControlModifier) {
    // A Ctrl click over empty space clears the selection.
    if (!dragging && liveStep.ref1 < 0) {
      selection.clear();
    } else {
      QList<int> touched;
      if (!dragging) {
        touched << liveStep.ref1;
      } else {
        const QRectF band = QRectF(pressScenePos, event->scenePos()).normalized();
        for (QGraphicsItem *item : items(band)) {
          const int index = indexOfItem(item);
          if (index >= 0 && !touched.contains(index))
            touched << index;
        }
      }
      for (int i : touched) {
        if (i < 0 || i >= elements.size())
          continue;
        // Removing first keeps an index from being entered twice. The left button then puts it
        // back; another button leaves it deselected.
        selection.removeAll(i);
        if (event->button() == Qt::LeftButton)
          selection << i;
      }
      std::sort(selection.begin(), selection.end());
    }
    syncFormulaField();
    updateSelectionHighlight();
  } else if (dragging) {
    // the gesture was a pan
  } else if (event->button() == Qt::LeftButton) {
    if (!repeatsReference(event->scenePos()))
      commitClick();
  } else if (event->button() == Qt::RightButton) {
    if (!workElement.steps.isEmpty())
      slot_abandonEdit();
    else if ((liveStep.ref1 >= 0 && liveStep.ref1 < elements.size()) || !selection.isEmpty())
      openContextMenu(event->screenPos());
  }
  dragging = false;
  update();
}

bool advancedGeneratorScene::repeatsReference(const QPointF &at) const {
  // A second click where the edit's last click referred to an element, on
  // that element: it cannot be referred to twice, and a free point there
  // would stand for a value (an offset, an angle) not given yet. The click
  // adds nothing; the edit waits for its next point or a typed value.
  if (tool == 3 || workElement.steps.size() < 2)
    return false;
  // The last step follows the pointer, so the one before it is the last that was clicked.
  const step_t &last = workElement.steps[workElement.steps.size() - 2];
  if (!last.isReference() || last.ref1 >= elements.size())
    return false;
  const double r = 8 * penScale;
  const vector2 p(at.x(), at.y());
  return std::hypot(p.x() - last.x, p.y() - last.y) <= r &&
         distanceToElement(elements[last.ref1], p, r) <= r;
}

// Shows the menu without waiting for it. The targets are copied into the actions, so moving the
// pointer on the way to the menu does not change what they act on. Closing deletes the menu and
// thereby resets contextMenu.
void advancedGeneratorScene::openContextMenu(const QPoint &screenPos) {
  delete contextMenu;
  contextMenu = new QMenu;
  contextMenu->setAttribute(Qt::WA_DeleteOnClose);
  // May name an element twice, once selected and once under the pointer; deleteElements removes
  // duplicates.
  QList<int> doomed = selection;
  for (int r : {liveStep.ref1, liveStep.ref2})
    if (r >= 0)
      doomed << r;
  if (selection.size() < 2) {
    // Over empty space with one element selected, "Edit" edits that one.
    const int target = liveStep.ref1 >= 0 && liveStep.ref1 < elements.size()
                           ? liveStep.ref1
                           : selection.value(0, -1);
    contextMenu->addAction(QStringLiteral("Edit"), this, [this, target] { editElement(target); });
    contextMenu->addSeparator();
  }
  contextMenu->addAction(QStringLiteral("Delete"), this,
                         [this, doomed] { deleteElements(doomed); });
  contextMenu->popup(screenPos);
}

// Deletes all the given elements or none: references are checked before anything is removed.
// Doomed elements may refer to each other. Meant for when no element is being drawn, since the
// work element's references and editedIndex are not renumbered.
void advancedGeneratorScene::deleteElements(QList<int> doomed) {
  // The sorting serves both the removal of duplicates, which needs equal values side by side, and
  // the deletion from the back further down.
  std::sort(doomed.begin(), doomed.end());
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  doomed.erase(std::remove_if(doomed.begin(), doomed.end(),
                              [this](int i) { return i < 0 || i >= elements.size(); }),
               doomed.end());
  QVector<bool> gone(elements.size(), false);
  for (int i : doomed)
    gone[i] = true;
  auto refersToGone = [&](int r) { return r >= 0 && r < elements.size() && gone[r]; };
  for (int j = 0; j < elements.size(); ++j) {
    if (gone[j])
      continue;
    for (const step_t &s : elements[j].steps)
      if (refersToGone(s.ref1) || refersToGone(s.ref2)) {
        messagePresenter::instance().show(
            messagePresenter::warning, QStringLiteral("Generator"),
            QStringLiteral("Items could not be deleted because others are dependent upon them."));
        return;
      }
  }
  selection.clear();
  // From the back, so that the indices still to be deleted stay valid.
  for (int k = doomed.size() - 1; k >= 0; --k) {
    const int i = doomed[k];
    delete elements[i].item;
    elements.removeAt(i);
  }
  // The remaining references keep pointing at the same elements.
  QVector<int> shift(gone.size() + 1, 0);
  // shift[i] counts the deleted elements before i. Deleting 1 and 3 of five gives 0, 0, 1, 1, 2,
  // 2, so a reference to 4 becomes 4 - 2 = 2.
  for (int i = 0; i < gone.size(); ++i)
    shift[i + 1] = shift[i] + (gone[i] ? 1 : 0);
  for (element_t &e : elements)
    for (step_t &s : e.steps) {
      if (s.ref1 >= 0 && s.ref1 < gone.size())
        s.ref1 -= shift[s.ref1];
      if (s.ref2 >= 0 && s.ref2 < gone.size())
        s.ref2 -= shift[s.ref2];
    }
  // The step under the pointer may refer to a deleted element; it stays without references until
  // the next mouse move.
  liveStep.ref1 = liveStep.ref2 = -1;
  updateReferenceHighlight();
  updateSelectionHighlight();
  emitChangedInternal();
}

// Edits a copy with an item of its own. The original stays in the list until commitClick replaces
// it, so abandoning the edit loses nothing. Refused while another element is being drawn.
void advancedGeneratorScene::editElement(int index) {
  if (index < 0 || index >= elements.size() || !workElement.steps.isEmpty())
    return;
  const element_t &source = elements[index];
  tool = source.type;
  workElement = source;
  workElement.item = new QGraphicsPathItem;
  workElement.item->setPen(workPen);
  workElement.item->setZValue(5);
  addItem(workElement.item);
  updateElementGeometry(workElement);
  // From here on mouseMoveEvent offers only elements before this one, which rules out references
  // in a circle.
  editedIndex = index;
}

// Fixes the step under the pointer. If the signature is then complete, the element goes into the
// list; if not, another copy of the step is added to follow the pointer. Two clicks A and B run
// from [A] to [A, A], through moves to [A, B], and the second click judges that.
void advancedGeneratorScene::commitClick() {
  if (!workElement.item) {
    workElement.item = new QGraphicsPathItem;
    workElement.item->setPen(workPen);
    workElement.item->setZValue(5);
    addItem(workElement.item);
    workElement.type = tool;
    workElement.steps << liveStep;
    updateElementGeometry(workElement);
  }
  // A reference, so it shows the signature after the first step has been solved just above. It
  // must not be used once workElement is reset at the end.
  const QString &sig = workElement.signature;
  bool complete = false;
  if (tool == 1) {
    static const QStringList done = {
        QStringLiteral("PV"), QStringLiteral("PP"), QStringLiteral("PE"), QStringLiteral("PRV"),
        QStringLiteral("EV"), QStringLiteral("EP"), QStringLiteral("EE")};
    complete = done.contains(sig);
  } else if (tool == 2) {
    static const QStringList done = {QStringLiteral("PV"), QStringLiteral("PP"),
                                     QStringLiteral("PE"), QStringLiteral("RRV"),
                                     QStringLiteral("RRR")};
    complete = done.contains(sig);
  } else if (tool == 3) {
    const QList<step_t> &s = workElement.steps;
    // A boundary ends on a double click, on a single step with the signature E, or when its last
    // point falls on an earlier one, not necessarily the first, within 2^-40.
    complete = doubleClicked || (s.size() == 1 && sig == QLatin1String("E"));
    const double tol = std::ldexp(1.0, -40);
    for (int k = 0; !complete && s.size() >= 2 && k + 1 < s.size(); ++k)
      complete = std::fabs(s.last().x - s[k].x) < tol && std::fabs(s.last().y - s[k].y) < tol;
  }
  if (!complete) {
    workElement.steps << liveStep;
    return;
  }
  if (editedIndex >= 0)
    checkReferences(workElement, editedIndex);
  styleElement(workElement);
  for (int k = 0; k < workElement.steps.size(); ++k) {
    step_t &s = workElement.steps[k];
    // Only a free point whose letter is not V keeps its pending flag; steps beyond the end of the
    // signature lose it as well.
    const bool keep = k < sig.size() && s.isFreePoint() && sig.at(k) != QLatin1Char('V');
    if (!keep)
      s.pending = false;
  }
  // A new element goes to the end, after those it refers to. An edited one keeps its index, so
  // references to it stay valid, and its dependants are solved again from the new geometry.
  if (editedIndex < 0) {
    elements << workElement;
  } else {
    delete elements[editedIndex].item;
    elements[editedIndex] = workElement;
    solveWithDependants(editedIndex);
    updateReferenceHighlight();
    updateSelectionHighlight();
  }
  editedIndex = -1;
  // The item now belongs to the entry in the list, so the pointer is dropped here without deleting
  // it.
  workElement = element_t();
  emitChangedInternal();
}

// With one element selected and none being drawn, the text replaces the formula of its last step.
// Otherwise it acts as a click whose step is that formula. A refused text changes nothing.
void advancedGeneratorScene::slot_userValueEntered(QString text) {
  if (!acceptableText(text))
    return;
  if (workElement.steps.isEmpty() && selection.size() == 1) {
    const int i = selection.first();
    if (i >= 0 && i < elements.size() && !elements[i].steps.isEmpty()) {
      step_t &s = elements[i].steps.last();
      s.pending = false;
      s.text = text;
      solveWithDependants(i);
      emitChangedInternal();
    }
  } else {
    // The pointer may be resting on an element; without this the step would still carry that
    // reference along with the typed value.
    liveStep.ref1 = liveStep.ref2 = -1;
    liveStep.text = text;
    if (!workElement.steps.isEmpty()) {
      workElement.steps.last() = liveStep;
      updateElementGeometry(workElement);
    }
    commitClick();
    emit signal_setUserValue(QString());
  }
  updateReferenceHighlight();
  updateSelectionHighlight();
  update();
}

// Shows the formula of the last step, the same one that slot_userValueEntered replaces. With no
// selection or several elements the field is emptied.
void advancedGeneratorScene::syncFormulaField() {
  if (selection.size() == 1 && selection.first() >= 0 && selection.first() < elements.size() &&
      !elements[selection.first()].steps.isEmpty())
    emit signal_setUserValue(elements[selection.first()].steps.last().text);
  else
    emit signal_setUserValue(QString());
}

// Copies the paths into one item, so it has to be called again after the selection or the geometry
// of a selected element changes.
void advancedGeneratorScene::updateSelectionHighlight() {
  QPainterPath path;
  for (int i : selection)
    if (i >= 0 && i < elements.size() && elements[i].item)
      path.addPath(elements[i].item->path());
  selectionHighlight->setPath(path);
}

// Deleting the item also takes it out of the scene. An element that was being edited keeps its old
// state, as only the copy is dropped.
void advancedGeneratorScene::slot_abandonEdit() {
  delete workElement.item;
  workElement = element_t();
  editedIndex = -1;
}

void advancedGeneratorScene::slot_setTool(int id) {
  slot_abandonEdit();
  tool = id;
}

// Replaces whole names only, in any case: renaming a to b turns "a+max(a,1)" into "b+max(b,1)", as
// the a in max has letters beside it. For the same reason renaming e leaves "1e3" alone. oldName
// must not be empty.
QString advancedGeneratorScene::renameInFormula(const QString &text, const QString &oldName,
                                                const QString &newName) {
  QString out = text;
  int k = 0;
  while (k < out.size()) {
    k = out.indexOf(oldName, k, Qt::CaseInsensitive);
    if (k < 0)
      break;
    const int end = k + oldName.size();
    const bool inside = (k > 0 && isIdentifierChar(out.at(k - 1))) ||
                        (end < out.size() && isIdentifierChar(out.at(end)));
    if (inside) {
      k = end;
    } else {
      out.replace(k, oldName.size(), newName);
      // Going on behind the inserted name keeps a new name that contains the old one, such as aa
      // for a, from being replaced again.
      k += newName.size();
    }
  }
  return out;
}

// Moves formula and value to the new name, then rewrites the formulas of variables and steps that
// mention the old one. A name not yet known is entered with an empty formula, which evaluates to
// 0.
void advancedGeneratorScene::slot_memoryRenamed(QString oldName, QString newName) {
  if (oldName == newName || oldName.isEmpty() || !acceptableText(newName))
    return;
  if (variableFormulas.contains(oldName)) {
    variableFormulas.insert(newName, variableFormulas.take(oldName));
    variableValues.insert(newName, variableValues.take(oldName));
  } else {
    variableFormulas.insert(newName, QString());
    variableValues.insert(newName, variableValue_t());
  }
  // Needed before the next evaluation, as the index still leads to the old name.
  variablesChanged();
  for (auto it = variableFormulas.begin(); it != variableFormulas.end(); ++it) {
    it.value() = renameInFormula(it.value(), oldName, newName);
    // Announced for each variable, whether its formula changed or not, so a listener receives the
    // full set under the new names.
    emit signal_memorySet(it.key(), it.value());
  }
  for (element_t &e : elements)
    for (step_t &s : e.steps)
      s.text = renameInFormula(s.text, oldName, newName);
  syncFormulaField();
  emitChangedInternal();
}
