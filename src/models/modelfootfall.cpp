/*
 * Presents footfall cases as top rows with their settings and results, and the factors of the
 * offered loadcases as child rows. The shared base class drives the child rows and calls back here
 * to look up, store or remove a factor. Reads and edits of top cells are dispatched by column
 * number, so the column switches, the number lookup and the accepted roles have to agree. Names of
 * masscases and groups are resolved through the two tables given to the constructor.
 */
#include "models/modelfootfall.h"

#include "entities/groupgroup.h"
#include "models/modelmasscase.h"
#include "models/modelreference.h"

namespace {
// Maps a column to the double behind it, so that reading and writing share one table. Columns
// holding a whole number, a name or a result give null; topCellData dereferences the pointer
// unchecked, so each column it formats as a double needs an entry here.
double *numberField(groupFootfall *f, int column) {
  switch (column) {
  case 2:
    return &f->lowFrequency;
  case 3:
    return &f->highFrequency;
  case 5:
    return &f->cutoff;
  case 6:
    return &f->damping;
  case 8:
    return &f->selfWeightFactor;
  default:
    return nullptr;
  }
}
} // namespace

modelFootfall::modelFootfall(undoRecorder *owner, QObject *parent,
                             modelBaseclass_statics *userLoadcases,
                             modelBaseclass_statics *swaycases, modelMasscase *masscases,
                             modelBaseclass_statics *groups)
    : modelCaseFactors(owner, parent, {userLoadcases, swaycases}), masscaseTable(masscases),
      groupTable(groups) {}

// Exact values exist for columns 2 to 6, 8 and 9. The masscase in column 7 is left out because its
// displayed text is already the plain name, and topCellData has no exact answer for it.
bool modelFootfall::acceptsTopRole(int role, int column) const {
  return role == roleExactValue &&
         (column == 4 || column == 9 || (column >= 2 && column <= 8 && column != 7));
}

caseEntry_t modelFootfall::entryOf(const groupFootfall *entity, const groupResult *offered) const {
  // A case without a term yields a default entry, which is how an unticked case is told from one
  // ticked with factor 0.
  const caseFactor_t *t = entity->terms.find(offered);
  return t ? caseEntry_t{true, t->factor} : caseEntry_t{};
}

bool modelFootfall::storeFactor(groupFootfall *entity, groupResult *offered, double factor) {
  return entity->setFactor(offered, factor);
}

bool modelFootfall::removeFactor(groupFootfall *entity, groupResult *offered) {
  return entity->removeCaseFactor(offered);
}

QVariant modelFootfall::topCellData(const modelCell_t<groupFootfall> &cell) const {
  groupFootfall *f = cell.entity;
  if (cell.role == roleExactValue) {
    if (cell.column == 4)
      return f->paceCount;
    // Undo puts a missing group back as an empty name (the shown -1 could
    // name a group).
    if (cell.column == 9)
      return variantFromEntityName(f->nodesGroup);
    const double *field = numberField(f, cell.column);
    return field ? QVariant(*field) : QVariant();
  }
  if (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole)
    return QVariant();
  switch (cell.column) {
  case 1: {
    const QStringList names = groupFootfall::footfallTypeNames();
    // The index is checked against the list first, so a type number beyond the known names shows
    // as empty text.
    return f->footfallType < unsigned(names.size()) ? names[int(f->footfallType)] : QString();
  }
  case 2:
  case 3:
  case 5:
    return variantFromDouble(*numberField(f, cell.column), 2);
  case 6:
  case 8:
    return variantFromDouble(*numberField(f, cell.column), 3);
  case 4:
    return variantFromInt(f->paceCount);
  case 7:
    return variantFromEntityName(f->masscase);
  case 9:
    return f->nodesGroup ? variantFromEntityName(f->nodesGroup) : QVariant(-1);
  case 10:
  case 11:
    // Columns 10 and 11 read results 0 and 1. setTopCell has no field for them, so they cannot be
    // edited.
    return variantFromDouble(f->resultValues[cell.column - 10], 2);
  default:
    return QVariant();
  }
}

QVariant modelFootfall::topBlankCellData(const modelCell_t<groupFootfall> &cell) const {
  switch (cell.column) {
  case 1:
    return groupFootfall::footfallTypeNames().first();
  case 2:
    return QStringLiteral("1.00");
  case 3:
    return QStringLiteral("4.50");
  case 4:
    return QStringLiteral("100");
  case 5:
    return QStringLiteral("24.00");
  case 6:
    return QStringLiteral("0.000");
  case 7:
    return masscaseTable ? masscaseTable->currentName() : QString();
  case 8:
    return QStringLiteral("1.000");
  default:
    return defaultCellData(cell);
  }
}

bool modelFootfall::setTopCell(cellEdit_t<groupFootfall> &edit, QList<cellRange_t> &) {
  if (edit.role != Qt::DisplayRole && edit.role != Qt::EditRole && edit.role != roleExactValue)
    return false;
  groupFootfall *f = edit.entity;
  switch (edit.column) {
  case 1: {
    const int found = stringListIndexOf(groupFootfall::footfallTypeNames(), edit.value->toString());
    // A text that matches no method name is not refused but selects method 0, the first in the
    // list.
    const unsigned method = found < 0 ? 0u : unsigned(found);
    edit.changed = method != f->footfallType;
    f->footfallType = method;
    return true;
  }
  case 4: {
    int count = 0;
    // The number is read into a local first, so a refused text leaves the stored count as it was.
    if (!caseFactorCells::readWholeNumber(*edit.value, &count))
      return false;
    edit.changed = count != f->paceCount;
    f->paceCount = count;
    return true;
  }
  case 7: {
    groupMasscase *masscase = nullptr;
    if (!resolveTypedReference(masscaseTable, edit.value->toString(), entityType::typeMasscase,
                               QStringLiteral("masscase"), &masscase))
      return false;
    // The comparison has to come before the setter; afterwards both pointers would be equal and
    // the edit would count as no change. The return value only says that the edit was accepted.
    edit.changed = masscase != f->masscase;
    f->setMasscase(masscase);
    return true;
  }
  case 9: {
    groupGroup *group = nullptr;
    if (!resolveTypedReference(groupTable, edit.value->toString(), entityType::typeGroup,
                               QStringLiteral("group"), &group))
      return false;
    edit.changed = group != f->nodesGroup;
    f->setNodesGroup(group);
    return true;
  }
  default:
    break;
  }
  // The remaining columns are plain doubles. Those without a field, such as the results, end in a
  // refusal, and so does a value that is not a number.
  double *field = numberField(f, edit.column);
  double v = 0;
  if (!field || !caseFactorCells::readNumber(*edit.value, &v))
    return false;
  edit.changed = *field != v;
  *field = v;
  return true;
}

QVariant modelFootfall::childCellData(const modelCell_t<groupFootfall> &cell,
                                      const groupResult *offered) const {
  // Only the alignment is decided here, with child column 0 as the tick column and no further
  // check columns; the other roles go to the base class.
  if (cell.role == Qt::TextAlignmentRole)
    return caseFactorCells::childAlignment(cell.childColumn == 0, false);
  return modelCaseFactors::childCellData(cell, offered);
}

QVariant modelFootfall::blankChildCellData(const modelCell_t<groupFootfall> &cell,
                                           const groupResult *offered) const {
  if (cell.role == Qt::TextAlignmentRole)
    return caseFactorCells::childAlignment(cell.childColumn == 0, false);
  return modelCaseFactors::blankChildCellData(cell, offered);
}

ORMO_MODEL_TEMPLATE_CODE(groupFootfall);
// The header declares this instantiation extern, so other sources rely on the code generated here;
// without it they would fail to link.
template class modelCaseFactors<groupFootfall>;

#include "moc_modelfootfall.cpp"
