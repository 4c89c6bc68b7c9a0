/*
 * Resolves a row, or an entity through its table, to a model index and returns what setData
 * answers for the edit role.
 */
#include "views/cellwriters.h"

#include "models/modelbaseclass.h"

bool setModelCell(QAbstractItemModel *model, int row, int column, const QVariant &value,
                  const QModelIndex &parent) {
  if (!model || row < 0)
    return false;
  return model->setData(model->index(row, column, parent), value, Qt::EditRole);
}

bool setEntityCell(QAbstractItemModel *model, const abstractEntity *entity, int column,
                   const QVariant &value) {
  // The cast gives null for a null model as well as for another model class, so one test covers
  // both.
  auto *table = qobject_cast<modelBaseclass_statics *>(model);
  if (!table || !entity)
    return false;
  // The row index of the table, not a scan of its rows.
  const int row = table->rowOf(entity);
  if (row < 0)
    return false;
  return model->setData(model->index(row, column), value, Qt::EditRole);
}
