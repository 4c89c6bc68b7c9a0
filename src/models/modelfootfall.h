#pragma once
// The table of footfall cases: method, pace rates and count, cut-off,
// damping, masses and node group of each, and under each one child row per
// user loadcase and swaycase with its factor (the weight of the walkers).

#include "entities/entitytype.h"
#include "entities/groupdynamic.h"
#include "models/modelcasefactors.h"

class modelMasscase;

template <> struct modelTypeInfo<groupFootfall> {
  static int typeCode() { return entityType::typeFootfall; }
  static QString typeName() { return QStringLiteral("Footfall"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(groupFootfall);

extern template class modelCaseFactors<groupFootfall>;
class modelFootfall : public modelCaseFactors<groupFootfall> {
  Q_OBJECT
public:
  modelFootfall(undoRecorder *owner, QObject *parent, modelBaseclass_statics *userLoadcases,
                modelBaseclass_statics *swaycases, modelMasscase *masscases,
                modelBaseclass_statics *groups);

  int topColumnCount() const override { return 12; }

protected:
  bool alignsCells() const override { return true; }
  bool factorListsCase() const override { return false; }
  bool acceptsTopRole(int role, int column) const override;
  caseEntry_t entryOf(const groupFootfall *entity, const groupResult *offered) const override;
  bool storeFactor(groupFootfall *entity, groupResult *offered, double factor) override;
  bool removeFactor(groupFootfall *entity, groupResult *offered) override;
  QVariant topCellData(const modelCell_t<groupFootfall> &cell) const override;
  QVariant topBlankCellData(const modelCell_t<groupFootfall> &cell) const override;
  bool setTopCell(cellEdit_t<groupFootfall> &edit, QList<cellRange_t> &refresh) override;
  QVariant childCellData(const modelCell_t<groupFootfall> &cell,
                         const groupResult *offered) const override;
  QVariant blankChildCellData(const modelCell_t<groupFootfall> &cell,
                              const groupResult *offered) const override;

private:
  modelMasscase *masscaseTable = nullptr;
  modelBaseclass_statics *groupTable = nullptr;
};
