#pragma once
// Writing one value into one cell of an entity table through the table's
// own setData, so that the edit is checked, recorded for undo and announced
// as any typed edit is. Both answer the model's own verdict: false also when
// the model declined the value.

#include <QModelIndex>
#include <QVariant>

class QAbstractItemModel;
class abstractEntity;

// False, writing nothing, for a negative row.
bool setModelCell(QAbstractItemModel *model, int row, int column, const QVariant &value,
                  const QModelIndex &parent = QModelIndex());
// The entity's top-level row; false, writing nothing, when the model does
// not hold the entity.
bool setEntityCell(QAbstractItemModel *model, const abstractEntity *entity, int column,
                   const QVariant &value);
