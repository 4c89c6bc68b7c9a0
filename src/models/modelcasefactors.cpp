/*
 * Stateless helpers for Qt item models that show tickable entities alongside numeric factors. The
 * cell functions turn an entity or case entry plus a role into a QVariant, where an invalid one
 * means there is nothing to supply. The two readers work the other way, turning edited values into
 * checked numbers.
 */
#include "models/modelcasefactors.h"

#include <cmath>

namespace caseFactorCells {

QVariant header(int section, Qt::Orientation orientation, int role, const QStringList &titles) {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= titles.size())
    return QVariant();
  return titles[section];
}

// The sort key and flags roles dereference offered, so it must not be null there; a null link
// yields an empty string.
QVariant tickCell(const abstractEntity *offered, bool listed, int role) {
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    return variantFromEntityName(offered);
  case Qt::CheckStateRole:
    return int(listed ? Qt::Checked : Qt::Unchecked);
  case roleSortKey:
    return offered->nameSortKey();
  case roleFlags:
    return offered->link ? offered->link->flags : QString();
  default:
    return QVariant();
  }
}

// An invalid check state makes views draw no checkbox, whereas Unchecked would draw an empty one.
QVariant blankTickCell(const abstractEntity *offered, int role) {
  if (role == Qt::CheckStateRole)
    return QVariant();
  return tickCell(offered, false, role);
}

QVariant factorCell(const caseEntry_t &entry, int role) {
  if (role == Qt::DisplayRole || role == Qt::EditRole)
    return variantFromDouble(entry.listed ? entry.factor : 1.0, 3);
  // Unlisted entries display as 1.0, so this role returns an empty list to tell them apart from a
  // stored factor of 1.0.
  if (role == roleExactValue)
    return entry.listed ? QVariant(entry.factor) : QVariant(QVariantList());
  return QVariant();
}

QVariant exactEntry(const caseEntry_t &entry) {
  return entry.listed ? QVariantList{entry.factor} : QVariantList();
}

bool readNumber(const QVariant &value, double *out) {
  bool ok = false;
  const double v = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                        : value.toDouble(&ok);
  if (!ok || !std::isfinite(v))
    return false;
  *out = v;
  return true;
}

bool readWholeNumber(const QVariant &value, int *out) {
  double v = 0;
  // The range test must precede the cast, since converting an out-of-range double to int is
  // undefined. 3.0 passes, 3.5 fails.
  if (!readNumber(value, &v) || v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0)
    return false;
  *out = int(v);
  return true;
}

Qt::ItemFlags childFlags(bool tickColumn, bool valueEditable) {
  // The tick column wins over valueEditable, so its cells never open a text editor.
  if (tickColumn)
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
  if (valueEditable)
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
  return Qt::NoItemFlags;
}

QVariant childAlignment(bool nameColumn, bool checkColumn) {
  const Qt::Alignment horizontal = nameColumn    ? Qt::AlignLeft
                                   : checkColumn ? Qt::AlignHCenter
                                                 : Qt::AlignRight;
  return int(horizontal | Qt::AlignVCenter);
}

} // namespace caseFactorCells
