/*
 * Shows each natural mode with its inputs and its results in one row. Columns 1 to 4 (colour, mode
 * number, self-weight factor, masscase) can be written through setCell, which refuses the result
 * columns 5 to 10. For columns 1 to 3 there is also an exact form, given by cellData and taken
 * back by setCell, since the shown form rounds or leaves something out. Masscase names are looked
 * up in the table passed to the constructor.
 */
#include "models/modelnaturalmode.h"

#include "models/modelcasefactors.h"
#include "models/modelmasscase.h"
#include "models/modelreference.h"

#include "entities/numeric.h"

modelNaturalMode::modelNaturalMode(undoRecorder *owner, QObject *parent, modelMasscase *masscases)
    : modelBaseclass(owner, parent), masscaseTable(masscases) {}

Qt::ItemFlags modelNaturalMode::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  // A cell that cannot be edited loses only the editable flag; it can still be selected.
  if (!isEditable(index))
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool modelNaturalMode::acceptsRole(int role, const QModelIndex &index, bool topLevel) const {
  // The masscase in column 4 needs no exact form, as its name is shown in full.
  return role == roleExactValue && topLevel && index.column() >= 1 && index.column() <= 3;
}

QVariant modelNaturalMode::cellData(const modelCell_t<groupNaturalMode> &cell) const {
  const groupNaturalMode *m = cell.entity;
  if (!cell.topLevel)
    return QVariant();
  if (cell.role == roleExactValue) {
    switch (cell.column) {
    case 1: // both colours: undo puts back each
      // The shown value holds the oscillation colour alone. setCell reads this list by position,
      // so the order must stay the same in both.
      return QVariantList{m->oscillationColour.rgba(), m->flexureColour.rgba()};
    case 2:
      return int(m->modeNumber);
    case 3:
      // Not rounded: 1.23456 is shown with three decimals as 1.235 and could not be restored from
      // that.
      return m->selfWeightFactor;
    default:
      return QVariant();
    }
  }
  if (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole)
    return QVariant();
  switch (cell.column) {
  case 1:
    return m->oscillationColour.rgba();
  case 2:
    return int(m->modeNumber);
  case 3:
    return variantFromDouble(m->selfWeightFactor, 3);
  case 4:
    return variantFromEntityName(m->masscase);
  case 5:
    return variantFromDouble(m->frequency, 2);
  case 6:
    return variantFromDouble(m->amplitude, 2);
  case 7:
    return variantFromDouble(m->totalMass, 1);
  case 8:
  case 9:
  case 10:
    // Effective masses are shown as a percentage of the total, 30 of 40 giving 75.0. With a
    // negligible total the cell stays empty, which avoids dividing by zero.
    if (isNegligible(m->totalMass, -40))
      return QString();
    return variantFromDouble(m->effectiveMasses[cell.column - 8] * 100.0 / m->totalMass, 1);
  default:
    return QVariant();
  }
}

QVariant modelNaturalMode::blankCellData(const modelCell_t<groupNaturalMode> &cell) const {
  if (cell.topLevel && (cell.role == Qt::DisplayRole || cell.role == Qt::EditRole)) {
    switch (cell.column) {
    case 2:
      return 1;
    case 3:
      return QStringLiteral("1.000");
    case 4:
      // The blank row offers the current masscase, or an empty name if there is no masscase table.
      return masscaseTable ? masscaseTable->currentName() : QString();
    default:
      break;
    }
  }
  return defaultCellData(cell);
}

bool modelNaturalMode::setCell(cellEdit_t<groupNaturalMode> &edit, QList<cellRange_t> &) {
  const bool exact = edit.role == roleExactValue;
  if (!edit.topLevel || (edit.role != Qt::DisplayRole && edit.role != Qt::EditRole && !exact))
    return false;
  groupNaturalMode *m = edit.entity;
  switch (edit.column) {
  case 1: {
    // The oscillation and flexure colours; the analysis reads neither.
    quint32 oscillation = 0, flexure = 0;
    bool ok = false;
    if (exact) {
      const QVariantList both = edit.value->toList();
      bool ok2 = false;
      // Both colours must be present and convert before either is stored, so a faulty list changes
      // nothing.
      ok = both.size() == 2;
      if (ok) {
        oscillation = both[0].toUInt(&ok);
        flexure = both[1].toUInt(&ok2);
        ok = ok && ok2;
      }
    } else {
      // A typed colour goes to both, so two differing colours become one.
      oscillation = flexure = edit.value->toUInt(&ok);
    }
    if (!ok)
      return false;
    // An invalid QColor still returns an rgba value, so equal numbers do not prove that nothing
    // changes; an invalid colour therefore counts as a change.
    edit.changed = m->oscillationColour.rgba() != oscillation ||
                   m->flexureColour.rgba() != flexure || !m->oscillationColour.color.isValid() ||
                   !m->flexureColour.color.isValid();
    edit.analysisInput = false;
    m->oscillationColour.setRgba(oscillation);
    m->flexureColour.setRgba(flexure);
    return true;
  }
  case 2: {
    int mode = 0;
    // Modes count from 1. The test comes before the conversion to unsigned, which would turn -1
    // into a huge number.
    if (!caseFactorCells::readWholeNumber(*edit.value, &mode) || mode < 1)
      return false;
    edit.changed = int(m->modeNumber) != mode;
    m->modeNumber = unsigned(mode);
    return true;
  }
  case 3: {
    double factor = 0;
    if (!caseFactorCells::readNumber(*edit.value, &factor))
      return false;
    // Compared without a tolerance: 1.000 typed over a stored 1.0004 is a change, though both are
    // shown alike.
    edit.changed = m->selfWeightFactor != factor;
    m->selfWeightFactor = factor;
    return true;
  }
  case 4: {
    groupMasscase *masscase = nullptr;
    if (!resolveTypedReference(masscaseTable, edit.value->toString(), entityType::typeMasscase,
                               QStringLiteral("masscase"), &masscase))
      return false;
    // setMasscase is called only for a different masscase; naming the present one again is
    // accepted without touching the mode.
    edit.changed = masscase != m->masscase;
    if (edit.changed)
      m->setMasscase(masscase);
    return true;
  }
  default:
    return false;
  }
}

void allocateAllModeResults(const modelNaturalMode *modes) {
  if (!modes)
    return;
  // The count is taken once before the loop, and empty places in the container are passed over.
  for (unsigned i = 0, n = unsigned(modes->count()); i < n; ++i)
    if (groupNaturalMode *mode = modes->container.at(i))
      mode->allocateModeResults();
}

ORMO_MODEL_TEMPLATE_CODE(groupNaturalMode);

#include "moc_modelnaturalmode.cpp"
