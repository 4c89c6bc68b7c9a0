#pragma once
// The table of degree-of-freedom sets: restraint mask, six spring rates and
// the six restraints as booleans. Nodes and members look them up by name.

#include "entities/entitytype.h"
#include "entities/objdof.h"
#include "models/modelbaseclass.h"

template <> struct modelTypeInfo<objDOF> {
  static int typeCode() { return entityType::typeDOF; }
  static QString typeName() { return QStringLiteral("DOF"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(objDOF);

class modelDOF : public modelBaseclass<containerPointer<objDOF>, objDOF> {
  Q_OBJECT
public:
  modelDOF(undoRecorder *owner, QObject *parent);

  // Spring rates are shown per thousand (kN/m, kN m/rad) and stored SI.
  static constexpr double springFactor = 0.001;

  int topColumnCount() const override { return 14; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override;
  QVariant cellData(const modelCell_t<objDOF> &cell) const override;
  QVariant blankCellData(const modelCell_t<objDOF> &cell) const override;
  bool setCell(cellEdit_t<objDOF> &edit, QList<cellRange_t> &refresh) override;
};
