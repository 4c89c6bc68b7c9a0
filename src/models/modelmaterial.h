#pragma once
// The table of materials: five constants shown in display units (kN/mm^2,
// kg/m^3, millionths per degree, N/mm^2) and stored SI.

#include "entities/absmaterial.h"
#include "entities/entitytype.h"
#include "models/modelbaseclass.h"

template <> struct modelTypeInfo<absMaterial> {
  static int typeCode() { return entityType::typeMaterial; }
  static QString typeName() { return QStringLiteral("Material"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(absMaterial);

class modelMaterial : public modelBaseclass<containerPointer<absMaterial>, absMaterial> {
  Q_OBJECT
public:
  modelMaterial(undoRecorder *owner, QObject *parent);

  int topColumnCount() const override { return 6; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override;
  QVariant cellData(const modelCell_t<absMaterial> &cell) const override;
  bool setCell(cellEdit_t<absMaterial> &edit, QList<cellRange_t> &refresh) override;
};
