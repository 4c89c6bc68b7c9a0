#pragma once
// The table of named expressions (the variables of the model): name,
// formula, value text, and a column that edits the formula and shows the
// value.

#include "entities/entitytype.h"
#include "expressions/absexpression.h"
#include "models/modelbaseclass.h"

template <> struct modelTypeInfo<absExpression> {
  static int typeCode() { return entityType::typeExpression; }
  static QString typeName() { return QStringLiteral("Expression"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(absExpression);

class modelExpression : public modelBaseclass<containerPointer<absExpression>, absExpression> {
  Q_OBJECT
public:
  enum column_t { columnFormula = 1, columnValue = 2, columnEditValue = 3 };

  modelExpression(undoRecorder *owner, QObject *parent);

  int topColumnCount() const override { return 4; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  QVariant cellData(const modelCell_t<absExpression> &cell) const override;
  bool setCell(cellEdit_t<absExpression> &edit, QList<cellRange_t> &refresh) override;
};
