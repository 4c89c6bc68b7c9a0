/*
 * Reads and writes the cells of three flat tables, of which the camera table holds most of the
 * logic. Its columns are sorted into coordinates, references, mode and period by ranges of column
 * numbers, and the small helpers map a column to the field behind it. Values travel in two forms:
 * the shown one, rounded and with -1 for no reference, and the exact one for undo, which goes back
 * without being rounded again. An entry that is accepted but alters nothing can return true with
 * edit.changed cleared, which keeps it apart from a refusal.
 */
#include "models/modelmiscshells.h"

#include "models/storablevalues.h"
#include "entities/groupgroup.h"
#include "entities/objnode.h"
#include "models/modelreference.h"

#include <QImage>
#include <cmath>

namespace {
// These tables give the same value for both roles, so they are tested as one.
bool displayOrEdit(int role) {
  return role == Qt::DisplayRole || role == Qt::EditRole;
}
} // namespace

// ---------------------------------------------------------------- resources

modelResource::modelResource(undoRecorder *owner, QObject *parent)
    : modelBaseclass(owner, parent) {}

void modelResource::slotRelay_modelChanged() {
  emit signal_modelChanged();
}

QVariant modelResource::cellData(const modelCell_t<absResource> &cell) const {
  if (!cell.topLevel || cell.column != columnImage || !displayOrEdit(cell.role))
    return QVariant();
  return cell.entity->image;
}

bool modelResource::setCell(cellEdit_t<absResource> &edit, QList<cellRange_t> &) {
  if (!edit.topLevel || edit.column != columnImage || !displayOrEdit(edit.role))
    return false;
  // Only an image is taken (a pixmap converts); a text such as a file name
  // is refused rather than taken as no image. A null image clears it.
  const QVariant &value = *edit.value;
  // The type is tested before converting, because value<QImage>() yields a null image for whatever
  // it cannot convert, and that would clear the stored image.
  if (value.typeId() != QMetaType::QImage && value.typeId() != QMetaType::QPixmap)
    return false;
  edit.entity->setImage(value.value<QImage>());
  return true;
}

// ---------------------------------------------------------------- cameras

modelCamera::modelCamera(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {}

namespace {
// Returns a reference into the camera, so a caller can write through it. Columns 2 to 4 give the
// position and 5 to 7 the focus; the column must have passed isCoordinateColumn, since any other
// number would also yield one of the two.
vector3 &cameraPoint(absCamera *c, int column) {
  return column < modelCamera::columnFocusX ? c->position : c->focus;
}

// The default branch stands for the focus group, so the column has to pass isReferenceColumn
// first.
abstractEntity *cameraReference(const absCamera *c, int column) {
  switch (column) {
  case modelCamera::columnPositionNode:
    return c->positionNode;
  case modelCamera::columnFocusNode:
    return c->focusNode;
  case modelCamera::columnPositionGroup:
    return c->positionGroup;
  default:
    return c->focusGroup;
  }
}

// True for columns 2 to 7, the two runs of three coordinates; the four references follow at 8 to
// 11.
bool isCoordinateColumn(int column) {
  return column >= modelCamera::columnPositionX && column < modelCamera::columnPositionNode;
}

bool isReferenceColumn(int column) {
  return column >= modelCamera::columnPositionNode && column <= modelCamera::columnFocusGroup;
}
} // namespace

bool modelCamera::acceptsRole(int role, const QModelIndex &index, bool topLevel) const {
  // The mode is left out, as its name already says all that is stored.
  return role == roleExactValue && topLevel && index.column() >= columnPositionX &&
         index.column() <= columnPeriod;
}

QVariant modelCamera::cellData(const modelCell_t<absCamera> &cell) const {
  if (!cell.topLevel)
    return QVariant();
  absCamera *c = cell.entity;
  const int column = cell.column;
  // Undo keeps what is stored: the coordinate and the period exactly, and a
  // missing reference as an empty name (the shown -1 could name an entity).
  if (cell.role == roleExactValue) {
    // The remainder picks the coordinate within its point: column 6 gives (6 - 2) % 3 = 1, the
    // second coordinate of the focus.
    if (isCoordinateColumn(column))
      return cameraPoint(c, column)[(column - columnPositionX) % 3];
    if (isReferenceColumn(column))
      return variantFromEntityName(cameraReference(c, column));
    // Whole milliseconds, not the seconds shown: 2540 would show as 2.5 and lose 40.
    if (column == columnPeriod)
      return c->period;
    return QVariant();
  }
  if (!displayOrEdit(cell.role))
    return QVariant();
  if (column == columnMode) {
    const QStringList names = absCamera::modeNames();
    // A mode outside the list reads as an empty text and does not index past the end.
    return c->mode >= 0 && c->mode < names.size() ? names[c->mode] : QString(QLatin1String(""));
  }
  if (isCoordinateColumn(column))
    return variantFromDouble(cameraPoint(c, column)[(column - columnPositionX) % 3], 3);
  if (isReferenceColumn(column)) {
    const abstractEntity *e = cameraReference(c, column);
    // The shown -1 is read back by setCell as no reference, so a copied cell can be pasted.
    return e ? variantFromEntityName(e) : QVariant(-1);
  }
  if (column == columnPeriod)
    return variantFromDouble(c->period / 1000.0, 1);
  return QVariant();
}

QVariant modelCamera::blankCellData(const modelCell_t<absCamera> &cell) const {
  // Offers the first mode, the one setCell also falls back to.
  if (cell.topLevel && cell.column == columnMode && displayOrEdit(cell.role))
    return absCamera::modeNames().first();
  return defaultCellData(cell);
}

bool modelCamera::setCell(cellEdit_t<absCamera> &edit, QList<cellRange_t> &) {
  const bool exact = edit.role == roleExactValue;
  if (!edit.topLevel || (!displayOrEdit(edit.role) && !exact))
    return false;
  absCamera *c = edit.entity;
  const int column = edit.column;
  if (column == columnMode) {
    // A name that is not in the list ends up as mode 0 and is not refused.
    const int mode = std::max(0, stringListIndexOf(absCamera::modeNames(), edit.value->toString()));
    if (mode == c->mode)
      edit.changed = false;
    else
      c->setMode(mode);
    return true;
  }
  if (isCoordinateColumn(column)) {
    // Kept to thousandths: the rounding must stay finite.
    if (!edit.doubleValid || !std::isfinite(edit.doubleValue) ||
        !storableOrTold(absCamera::acceptsCoordinate(edit.doubleValue), edit.doubleValue,
                        largestTyped(1e3)))
      return false;
    // One coordinate is replaced in a copy of the whole point, because the setters take all three
    // at once.
    vector3 p = cameraPoint(c, column);
    p[(column - columnPositionX) % 3] = edit.doubleValue;
    if (exact) {
      // A stored value put back as it was, not rounded again.
      cameraPoint(c, column) = p;
      // Writing past the setter also skips whatever the setter does, so update is called here.
      c->update();
    } else if (column < columnFocusX) {
      c->setPosition(p);
    } else {
      c->setFocus(p);
    }
    return true;
  }
  if (isReferenceColumn(column)) {
    const QVariant &value = *edit.value;
    const bool nodes = column <= columnFocusNode;
    const modelBaseclass_statics *table = nodes ? nodeModel : groupModel;
    QString text = value.toString();
    // The shown -1 stands for no reference: as a number always, as a text
    // unless an entity bears that name.
    const bool shownNone = value.typeId() != QMetaType::QString
                               ? edit.intValid && edit.intValue == -1
                               : text.simplified() == QLatin1String("-1") &&
                                     (!table || !table->findByName(QStringLiteral("-1")));
    // In the exact role no reference is an empty name, so "-1" there can only be the name of an
    // entity and has to stay.
    if (shownNone && !exact)
      text.clear();
    abstractEntity *found = nullptr;
    if (!resolveTypedReference(table, text, nodes ? entityType::typeNode : entityType::typeGroup,
                               nodes ? QStringLiteral("node") : QStringLiteral("group"), &found))
      return false;
    // Compared after the lookup, by entity and not by text, so a shown -1 entered over an empty
    // reference counts as no change.
    if (found == cameraReference(c, column)) {
      edit.changed = false;
      return true;
    }
    // The casts below rest on the lookup having asked for the entity type that belongs to the
    // column.
    switch (column) {
    case columnPositionNode:
      c->setPositionNode(static_cast<objNode *>(found));
      break;
    case columnFocusNode:
      c->setFocusNode(static_cast<objNode *>(found));
      break;
    case columnPositionGroup:
      c->setPositionGroup(static_cast<groupGroup *>(found));
      break;
    default:
      c->setFocusGroup(static_cast<groupGroup *>(found));
      break;
    }
    return true;
  }
  if (column == columnPeriod) {
    if (exact) {
      // Exact values are milliseconds and go straight into the field, whereas setPeriod takes
      // seconds; zero and negative values are refused here as well.
      if (!edit.intValid || edit.intValue <= 0)
        return false;
      c->period = edit.intValue;
      c->update();
      return true;
    }
    // A period of no length would divide the flight by zero.
    if (!edit.doubleValid)
      return false;
    // Kept in whole milliseconds: what rounds to none is refused.
    constexpr double longestPeriod = 2147483647.0 / 1000.0;
    constexpr double shortestPeriod = 0.001;
    // The upper limit is the largest int in milliseconds, 2147483.647 s. A NaN passes the negated
    // comparison but fails the next one, as NaN > 0 is false. By rounding, 0.0004 s gives 0 and is
    // refused, while 0.0006 s gives 1 and is taken.
    if (!storableOrTold(!(edit.doubleValue > longestPeriod), edit.doubleValue, longestPeriod) ||
        !withinOrTold(std::nearbyint(1000.0 * edit.doubleValue) > 0, edit.doubleValue,
                      shortestPeriod, longestPeriod))
      return false;
    // The stored milliseconds are compared, not the seconds typed: 2.5001 entered over 2500 leaves
    // 2500 and counts as no change.
    const int before = c->period;
    if (!c->setPeriod(edit.doubleValue))
      return false;
    if (c->period == before)
      edit.changed = false;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- reports

modelReport::modelReport(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {}

QVariant modelReport::cellData(const modelCell_t<absReport> &cell) const {
  if (!cell.topLevel || cell.column != columnContents || !displayOrEdit(cell.role))
    return QVariant();
  return cell.entity->contents;
}

bool modelReport::setCell(cellEdit_t<absReport> &edit, QList<cellRange_t> &) {
  if (!edit.topLevel || edit.column != columnContents || !displayOrEdit(edit.role))
    return false;
  absReport *r = edit.entity;
  // A single text converts to a list of one entry, so it can be entered as well as a list.
  const QStringList contents = edit.value->toStringList();
  if (contents == r->contents) {
    edit.changed = false;
    return true;
  }
  r->setContents(contents);
  return true;
}

ORMO_MODEL_TEMPLATE_CODE(absResource);
ORMO_MODEL_TEMPLATE_CODE(absCamera);
ORMO_MODEL_TEMPLATE_CODE(absReport);

#include "moc_modelmiscshells.cpp"
