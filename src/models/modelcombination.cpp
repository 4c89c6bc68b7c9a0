/*
 * Serves the cells of the combination table: the top-level columns directly, the factor rows
 * through the hooks that modelCaseFactors calls. Its child cell methods ask entryOf, storeFactor
 * and removeFactor, which pass on to the combination itself. An edit that changes the mode,
 * frequency or damping superposes the combination at once, and the amplification in column 5 is
 * announced with it.
 */
#include "models/modelcombination.h"

#include "entities/groupdynamic.h"
#include "models/modelnaturalmode.h"
#include "models/modelreference.h"

modelCombination::modelCombination(undoRecorder *owner, QObject *parent,
                                   modelBaseclass_statics *userLoadcases,
                                   modelBaseclass_statics *specialLoadcases,
                                   modelBaseclass_statics *swaycases,
                                   modelNaturalMode *naturalModes)
    : modelCaseFactors(owner, parent, {userLoadcases, specialLoadcases, swaycases}),
      modeTable(naturalModes) {}

bool modelCombination::acceptsTopRole(int role, int column) const {
  // These two cells show only three decimals, so undo needs the stored number: 0.12345 reads as
  // 0.123 in the text.
  return role == roleExactValue && (column == 3 || column == 4);
}

caseEntry_t modelCombination::entryOf(const groupCombination *entity,
                                      const groupResult *offered) const {
  const caseFactor_t *t = entity->terms.find(offered);
  // The pointer decides, not the factor: a term with factor 0 is still listed. Without a term the
  // default entry stands, not listed and with factor 1.0.
  return t ? caseEntry_t{true, t->factor} : caseEntry_t{};
}

bool modelCombination::storeFactor(groupCombination *entity, groupResult *offered, double factor) {
  // The result becomes edit.changed in the base, so false means accepted but nothing altered.
  return entity->setFactor(offered, factor, true);
}

bool modelCombination::removeFactor(groupCombination *entity, groupResult *offered) {
  return entity->removeCaseFactor(offered, true);
}

QVariant modelCombination::topCellData(const modelCell_t<groupCombination> &cell) const {
  const groupCombination *c = cell.entity;
  if (cell.role == roleExactValue) {
    if (cell.column == 3)
      return c->forcingFrequency;
    if (cell.column == 4)
      return c->damping;
    return QVariant();
  }
  if (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole)
    return QVariant();
  switch (cell.column) {
  case 1:
    return c->secondOrder;
  case 2:
    return variantFromEntityName(c->naturalMode);
  case 3:
    return variantFromDouble(c->forcingFrequency, 3);
  case 4:
    return variantFromDouble(c->damping, 3);
  case 5:
    return variantFromDouble(c->amplification, 3);
  default:
    return QVariant();
  }
}

QVariant modelCombination::topBlankCellData(const modelCell_t<groupCombination> &cell) const {
  // A blank row has no entity to read the flag from.
  if (cell.column == 1)
    return false;
  return defaultCellData(cell);
}

bool modelCombination::setTopCell(cellEdit_t<groupCombination> &edit, QList<cellRange_t> &refresh) {
  // Undo puts exact values back through the same cases as typed ones, so it superposes too.
  const bool exact = edit.role == roleExactValue;
  if (edit.role != Qt::DisplayRole && edit.role != Qt::EditRole && !exact)
    return false;
  groupCombination *c = edit.entity;
  switch (edit.column) {
  case 1: {
    const bool on = edit.value->toBool();
    edit.changed = on != c->secondOrder;
    if (edit.changed)
      c->setSecondOrder(on);
    break;
  }
  case 2: {
    groupNaturalMode *mode = nullptr;
    // Cleared text leaves mode null, which removes the reference; an unknown name refuses the
    // edit.
    if (!resolveTypedReference(modeTable, edit.value->toString(), entityType::typeNaturalMode,
                               QStringLiteral("natural mode"), &mode))
      return false;
    edit.changed = mode != c->naturalMode;
    if (edit.changed) {
      c->setNaturalMode(mode);
      c->superpose();
    }
    break;
  }
  case 3:
  case 4: {
    double v = 0;
    // Only finite numbers pass. A NaN would differ from any stored value and so always count as a
    // change.
    if (!caseFactorCells::readNumber(*edit.value, &v))
      return false;
    const double stored = edit.column == 3 ? c->forcingFrequency : c->damping;
    // Compared with the full stored value, not its text: with 0.12345 stored, 0.12345 changes
    // nothing while 0.123 does.
    edit.changed = v != stored;
    if (!edit.changed)
      break;
    if (edit.column == 3)
      c->setForcingFrequency(v);
    else
      c->setDamping(v);
    // Runs after the setter, so the results are formed with the new value.
    c->superpose();
    break;
  }
  default:
    return false;
  }
  // The amplification follows the edited cell.
  if (edit.changed && edit.column != 5)
    refresh.append(cellRange_t{edit.index->siblingAtColumn(5), edit.index->siblingAtColumn(5)});
  return true;
}

void superposeAllCombinations(const modelCombination *combinations) {
  if (!combinations)
    return;
  // The count is taken once, so superposing must not add or remove rows. Null rows are skipped.
  for (unsigned i = 0, n = unsigned(combinations->count()); i < n; ++i)
    if (groupCombination *c = combinations->container.at(i))
      c->superpose();
}

ORMO_MODEL_TEMPLATE_CODE(groupCombination);
// The header declares this instantiation extern, so its code has to be emitted here or users of
// the class fail to link.
template class modelCaseFactors<groupCombination>;

#include "moc_modelcombination.cpp"
