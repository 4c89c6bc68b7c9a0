#pragma once
// The table of cross-section drawings of the advanced section generator:
// each holds the generator's drawing state as one text.

#include "entities/absreport.h"
#include "entities/entitytype.h"
#include "models/modelbaseclass.h"

template <> struct modelTypeInfo<absASG> {
  static int typeCode() { return entityType::typeASG; }
  static QString typeName() { return QStringLiteral("asg"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(absASG);

class modelASG : public modelBaseclass<containerPointer<absASG>, absASG> {
  Q_OBJECT
public:
  modelASG(undoRecorder *owner, QObject *parent);

  int topColumnCount() const override { return 2; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  QVariant cellData(const modelCell_t<absASG> &cell) const override;
  bool setCell(cellEdit_t<absASG> &edit, QList<cellRange_t> &refresh) override;
};
