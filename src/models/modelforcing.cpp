/*
 * Presents forcings as top rows and, below each, the offered loadcases with the time pattern of
 * every ticked one. A pattern is one record per case: reading a child cell looks the record up,
 * and editing one changes a copy that is handed back whole to the forcing. Ticking, setting a
 * factor and restoring an entry go through the same setter. Exact values travel beside the
 * displayed text, because that text is formatted with a fixed number of decimals. Top cells are
 * dispatched by column number, and names are resolved through the masscase and group tables.
 */
#include "models/modelforcing.h"

#include "entities/groupgroup.h"
#include "models/modelmasscase.h"
#include "models/modelreference.h"

#include <QRegularExpression>

namespace {
// Packs a pattern into nine values, with the begin times nested as a list at position 1.
// restoreEntry reads them by position, so a new value or a changed order has to be made in both
// places. The target is not included; restoreEntry gets it as an argument.
QVariantList recordValues(const forcingRecord_t &r) {
  QVariantList begins;
  for (double t : r.beginTimes)
    begins.append(t);
  return {r.factor, begins,         r.attack,    r.sustain, r.release,
          r.pause,  r.applications, r.altInvert, r.halfSine};
}

// The joining semicolon is one of the separators parseBeginTimes splits at, so the displayed text
// can be edited and typed back.
QString beginText(const std::vector<double> &times) {
  QStringList parts;
  for (double t : times)
    parts.append(variantFromDouble(t, 3).toString());
  return parts.join(QStringLiteral("; "));
}

// Finds the double behind a child column. Null means the column is of another kind: the tick, the
// begin times, the number of applications or one of the two check columns, which the callers
// handle on their own.
double *patternField(forcingRecord_t &r, int column) {
  switch (column) {
  case 1:
    return &r.factor;
  case 3:
    return &r.attack;
  case 4:
    return &r.sustain;
  case 5:
    return &r.release;
  case 6:
    return &r.pause;
  default:
    return nullptr;
  }
}

// Top columns that hold a double. The masscase in column 3, the group in column 8 and the results
// in 9 and 10 give null, so setTopCell refuses a number for them.
double *topField(groupForcing *f, int column) {
  switch (column) {
  case 1:
    return &f->baseFrequency;
  case 2:
    return &f->damping;
  case 4:
    return &f->selfWeightFactor;
  case 5:
    return &f->rmsWindow;
  case 6:
    return &f->recordFrom;
  case 7:
    return &f->recordUntil;
  default:
    return nullptr;
  }
}
} // namespace

modelForcing::modelForcing(undoRecorder *owner, QObject *parent,
                           modelBaseclass_statics *userLoadcases, modelBaseclass_statics *swaycases,
                           modelMasscase *masscases, modelBaseclass_statics *groups)
    : modelCaseFactors(owner, parent, {userLoadcases, swaycases}), masscaseTable(masscases),
      groupTable(groups) {}

forcingRecord_t modelForcing::tickedRecord(groupResult *offered) {
  forcingRecord_t r;
  r.target = offered;
  r.factor = 1.0;
  r.sustain = 1.0;
  r.applications = 1;
  return r;
}

bool modelForcing::parseBeginTimes(const QString &text, std::vector<double> *times) {
  static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
  // The times are collected apart and moved over only when each part was read, so "1; x" fails
  // without touching the caller's list. Since a comma separates, "0,5" gives the two times 0 and
  // 5, not one half. Empty text succeeds with an empty list.
  std::vector<double> out;
  for (const QString &part : text.split(separators, Qt::SkipEmptyParts)) {
    double t = 0;
    if (!caseFactorCells::readNumber(part, &t))
      return false;
    out.push_back(t);
  }
  *times = std::move(out);
  return true;
}

QStringList modelForcing::childTitles() const {
  return {QStringLiteral("Loadcase"), QStringLiteral("Factor"),       QStringLiteral("Begin"),
          QStringLiteral("Attack"),   QStringLiteral("Sustain"),      QStringLiteral("Release"),
          QStringLiteral("Pause"),    QStringLiteral("Applications"), QStringLiteral("Alt. invert"),
          QStringLiteral("Half-sine")};
}

bool modelForcing::acceptsTopRole(int role, int column) const {
  // Column 3 has no exact value because the masscase is shown by its plain name already. Column 8
  // needs one, since a missing group is displayed as -1.
  return role == roleExactValue && ((column >= 1 && column <= 7 && column != 3) || column == 8);
}

caseEntry_t modelForcing::entryOf(const groupForcing *entity, const groupResult *offered) const {
  const forcingRecord_t *r = entity->recordOf(offered);
  return r ? caseEntry_t{true, r->factor} : caseEntry_t{};
}

bool modelForcing::storeFactor(groupForcing *entity, groupResult *offered, double factor) {
  const forcingRecord_t *stored = entity->recordOf(offered);
  // A ticked case keeps the rest of its pattern: with attack 0.2 and factor 1, storing 0.5 changes
  // only the factor. For an unticked case the record starts from the tick defaults, so setting a
  // factor also ticks it.
  forcingRecord_t r = stored ? *stored : tickedRecord(offered);
  r.factor = factor;
  return entity->setForcing(r);
}

bool modelForcing::removeFactor(groupForcing *entity, groupResult *offered) {
  return entity->removeCaseFactor(offered);
}

bool modelForcing::tick(groupForcing *entity, groupResult *offered) {
  return entity->setForcing(tickedRecord(offered));
}

bool modelForcing::restoreEntry(groupForcing *entity, groupResult *offered,
                                const QVariantList &values) {
  // An empty list stands for an unticked case, which is what childCellData gives as the exact
  // value of the tick column when there is no record.
  if (values.isEmpty())
    return removeFactor(entity, offered);
  // The count has to match what recordValues packs, because the values are read by fixed position
  // below.
  if (values.size() != 9)
    return false;
  forcingRecord_t r;
  r.target = offered;
  r.factor = values[0].toDouble();
  for (const QVariant &t : values[1].toList())
    r.beginTimes.push_back(t.toDouble());
  r.attack = values[2].toDouble();
  r.sustain = values[3].toDouble();
  r.release = values[4].toDouble();
  r.pause = values[5].toDouble();
  r.applications = values[6].toInt();
  r.altInvert = values[7].toBool();
  r.halfSine = values[8].toBool();
  return entity->setForcing(r);
}

QVariant modelForcing::topCellData(const modelCell_t<groupForcing> &cell) const {
  groupForcing *f = cell.entity;
  if (cell.role == roleExactValue) {
    // Undo puts a missing group back as an empty name (the shown -1 could
    // name a group).
    if (cell.column == 8)
      return variantFromEntityName(f->nodesGroup);
    const double *field = topField(f, cell.column);
    return field && cell.column != 3 ? QVariant(*field) : QVariant();
  }
  if (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole)
    return QVariant();
  switch (cell.column) {
  case 1:
  case 5:
  case 6:
  case 7:
    return variantFromDouble(*topField(f, cell.column), 2);
  case 2:
  case 4:
    return variantFromDouble(*topField(f, cell.column), 3);
  case 3:
    return variantFromEntityName(f->masscase);
  case 8:
    return f->nodesGroup ? variantFromEntityName(f->nodesGroup) : QVariant(-1);
  case 9:
  case 10:
    // Columns 9 and 10 read results 0 and 1.
    return variantFromDouble(f->resultValues[cell.column - 9], 2);
  default:
    return QVariant();
  }
}

QVariant modelForcing::topBlankCellData(const modelCell_t<groupForcing> &cell) const {
  switch (cell.column) {
  case 1:
  case 5:
    return QStringLiteral("1.00");
  case 2:
    return QStringLiteral("0.000");
  case 3:
    return masscaseTable ? masscaseTable->currentName() : QString();
  case 4:
    return QStringLiteral("1.000");
  case 6:
  case 7:
    return QStringLiteral("0.00");
  default:
    return defaultCellData(cell);
  }
}

bool modelForcing::setTopCell(cellEdit_t<groupForcing> &edit, QList<cellRange_t> &) {
  if (edit.role != Qt::DisplayRole && edit.role != Qt::EditRole && edit.role != roleExactValue)
    return false;
  groupForcing *f = edit.entity;
  if (edit.column == 3) {
    groupMasscase *masscase = nullptr;
    if (!resolveTypedReference(masscaseTable, edit.value->toString(), entityType::typeMasscase,
                               QStringLiteral("masscase"), &masscase))
      return false;
    // Compared before the setter runs, since afterwards the two pointers would be equal and the
    // change would go unnoticed.
    edit.changed = masscase != f->masscase;
    f->setMasscase(masscase);
    return true;
  }
  if (edit.column == 8) {
    groupGroup *group = nullptr;
    if (!resolveTypedReference(groupTable, edit.value->toString(), entityType::typeGroup,
                               QStringLiteral("group"), &group))
      return false;
    edit.changed = group != f->nodesGroup;
    f->setNodesGroup(group);
    return true;
  }
  double *field = topField(f, edit.column);
  double v = 0;
  if (!field || !caseFactorCells::readNumber(*edit.value, &v))
    return false;
  edit.changed = *field != v;
  *field = v;
  return true;
}

QVariant modelForcing::childCellData(const modelCell_t<groupForcing> &cell,
                                     const groupResult *offered) const {
  const int column = cell.childColumn;
  if (cell.role == Qt::TextAlignmentRole)
    return caseFactorCells::childAlignment(column == 0, column == 8 || column == 9);
  const forcingRecord_t *r = cell.entity->recordOf(offered);
  if (column == 0) {
    // The exact value of the tick column is the whole pattern, so one value is enough to bring
    // back a case after it was unticked.
    if (cell.role == roleExactValue)
      return r ? recordValues(*r) : QVariantList();
    return caseFactorCells::tickCell(offered, r != nullptr, cell.role);
  }
  if (column == 8 || column == 9) {
    // The two flags are pure check boxes and answer the check state only; without a record they
    // show as unchecked.
    if (cell.role != Qt::CheckStateRole)
      return QVariant();
    const bool on = r && (column == 8 ? r->altInvert : r->halfSine);
    return int(on ? Qt::Checked : Qt::Unchecked);
  }
  if (cell.role == roleExactValue) {
    if (!r)
      return QVariant();
    // patternField needs a record it may change, while the stored one is const here, hence the
    // copy.
    forcingRecord_t copy = *r;
    if (double *field = patternField(copy, column))
      return *field;
    if (column == 2)
      return recordValues(*r)[1];
    if (column == 7)
      return r->applications;
    return QVariant();
  }
  if (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole)
    return QVariant();
  forcingRecord_t shown = r ? *r : forcingRecord_t();
  // An unticked case still shows numbers: factor and applications are set to 1, as ticking would
  // do, instead of whatever an empty record holds.
  if (!r) {
    shown.factor = 1.0;
    shown.applications = 1;
  }
  if (double *field = patternField(shown, column))
    return variantFromDouble(*field, 3);
  if (column == 2)
    return beginText(shown.beginTimes);
  if (column == 7)
    return variantFromInt(shown.applications);
  return QVariant();
}

QVariant modelForcing::blankChildCellData(const modelCell_t<groupForcing> &cell,
                                          const groupResult *offered) const {
  const int column = cell.childColumn;
  if (cell.role == Qt::TextAlignmentRole)
    return caseFactorCells::childAlignment(column == 0, column == 8 || column == 9);
  if (column == 0)
    return caseFactorCells::blankTickCell(offered, cell.role);
  if (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole)
    return QVariant();
  switch (column) {
  case 1:
  case 4:
    return QStringLiteral("1.000");
  case 2:
    return QString();
  case 3:
  case 5:
  case 6:
    return QStringLiteral("0.000");
  case 7:
    return QStringLiteral("1");
  default:
    return QVariant();
  }
}

bool modelForcing::setChildValue(cellEdit_t<groupForcing> &edit, groupResult *offered,
                                 QList<cellRange_t> &) {
  const forcingRecord_t *stored = edit.entity->recordOf(offered);
  if (!stored)
    return false; // the pattern of a case that is not ticked cannot be edited
  // The edits below work on this copy. Any of them may return false halfway, and the stored
  // pattern then stays as it was, since only setForcing at the end writes it.
  forcingRecord_t r = *stored;
  const int column = edit.childColumn;
  const bool exact = edit.role == roleExactValue;
  if (column == 8 || column == 9) {
    // The flags take a check state and nothing else, so this branch stands before the role test
    // that demands an edit or exact value. Only the fully checked state switches a flag on.
    if (edit.role != Qt::CheckStateRole || !edit.intValid)
      return false;
    (column == 8 ? r.altInvert : r.halfSine) = edit.intValue == Qt::Checked;
  } else if (edit.role != Qt::EditRole && !exact) {
    return false;
  } else if (double *field = patternField(r, column)) {
    // The number is read straight into the copy, which is dropped when reading fails.
    if (!caseFactorCells::readNumber(*edit.value, field))
      return false;
  } else if (column == 2) {
    // Begin times arrive in three forms: a list for an exact value, a text with several times, or
    // a single number that becomes a list of one.
    if (exact) {
      // The copy already holds the stored times, so they are cleared before the new ones are
      // appended.
      r.beginTimes.clear();
      for (const QVariant &t : edit.value->toList())
        r.beginTimes.push_back(t.toDouble());
    } else if (edit.isText) {
      if (!parseBeginTimes(edit.value->toString(), &r.beginTimes))
        return false;
    } else {
      double t = 0;
      if (!caseFactorCells::readNumber(*edit.value, &t))
        return false;
      r.beginTimes = {t};
    }
  } else if (column == 7) {
    if (!caseFactorCells::readWholeNumber(*edit.value, &r.applications))
      return false;
  } else {
    return false;
  }
  // The outcome of the setter goes into edit.changed, while the return value says only that the
  // edit was accepted.
  edit.changed = edit.entity->setForcing(r);
  return true;
}

ORMO_MODEL_TEMPLATE_CODE(groupForcing);
// Counterpart of the extern declaration in the header; other sources link against this
// instantiation.
template class modelCaseFactors<groupForcing>;

#include "moc_modelforcing.cpp"
