/*
 * Fills the case-factor table for swaycases, turning stored indices into texts and back. The top
 * row shows the force mode and three directions held as integers in the entity, and an edit looks
 * the typed text up to get the integer again. Child rows go through the entity too: its terms are
 * searched for the offered loadcase, and its own methods set or remove the factor.
 */
#include "models/modelswaycase.h"

modelSwaycase::modelSwaycase(undoRecorder *owner, QObject *parent,
                             modelBaseclass_statics *userLoadcases,
                             modelBaseclass_statics *specialLoadcases)
    : modelCaseFactors(owner, parent, {userLoadcases}) {
  // Without special loadcases the table still works, as the rows come from the user loadcases
  // alone.
  if (specialLoadcases)
    connect(specialLoadcases, &modelBaseclass_statics::signal_modelChanged, this,
            &modelSwaycase::slot_emitAllChildrenChanged);
}

caseEntry_t modelSwaycase::entryOf(const groupSwaycase *entity, const groupResult *offered) const {
  // A term stored with factor 0 is still returned as an entry, unlike a loadcase with no term.
  const caseFactor_t *t = entity->terms.find(offered);
  return t ? caseEntry_t{true, t->factor} : caseEntry_t{};
}

bool modelSwaycase::storeFactor(groupSwaycase *entity, groupResult *offered, double factor) {
  return entity->setFactor(offered, factor);
}

bool modelSwaycase::removeFactor(groupSwaycase *entity, groupResult *offered) {
  return entity->removeCaseFactor(offered);
}

QVariant modelSwaycase::topCellData(const modelCell_t<groupSwaycase> &cell) const {
  if (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole)
    return QVariant();
  const groupSwaycase *s = cell.entity;
  switch (cell.column) {
  case 1: {
    const QStringList names = groupSwaycase::forceModeNames();
    // An index outside the list gives an empty text instead of reading past its end.
    return s->interpret >= 0 && s->interpret < names.size() ? names[s->interpret] : QString();
  }
  case 2:
    return groupSwaycase::directionName(s->fromX);
  case 3:
    return groupSwaycase::directionName(s->fromY);
  case 4:
    return groupSwaycase::directionName(s->fromZ);
  default:
    return QVariant();
  }
}

QVariant modelSwaycase::topBlankCellData(const modelCell_t<groupSwaycase> &cell) const {
  switch (cell.column) {
  case 1:
    return groupSwaycase::forceModeNames().first();
  case 2:
  case 4:
    return groupSwaycase::directionName(0);
  case 3:
    return groupSwaycase::directionName(1);
  default:
    return defaultCellData(cell);
  }
}

bool modelSwaycase::setTopCell(cellEdit_t<groupSwaycase> &edit, QList<cellRange_t> &) {
  groupSwaycase *s = edit.entity;
  const QString text = edit.value->toString();
  int *field = nullptr;
  int value = -1;
  switch (edit.column) {
  case 1:
    field = &s->interpret;
    value = stringListIndexOf(groupSwaycase::forceModeNames(), text);
    break;
  case 2:
  case 3:
  case 4:
    field = edit.column == 2 ? &s->fromX : edit.column == 3 ? &s->fromY : &s->fromZ;
    value = groupSwaycase::directionIndex(text);
    break;
  default:
    return false;
  }
  // Compared before the assignment, after which the two would always be equal.
  edit.changed = *field != value;
  *field = value;
  return true;
}

ORMO_MODEL_TEMPLATE_CODE(groupSwaycase);
// Pairs with the extern declaration in the header, which stops other units from instantiating the
// template themselves.
template class modelCaseFactors<groupSwaycase>;

#include "moc_modelswaycase.cpp"
