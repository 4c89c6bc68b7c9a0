#pragma once
// The table of load combinations: second order, natural mode, forcing
// frequency, damping and amplification of each, and under each one child
// row per user loadcase, special loadcase and swaycase with its factor.

#include "entities/entitytype.h"
#include "entities/groupcombination.h"
#include "models/modelcasefactors.h"

class modelNaturalMode;

template <> struct modelTypeInfo<groupCombination> {
  static int typeCode() { return entityType::typeCombination; }
  static QString typeName() { return QStringLiteral("Combination"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(groupCombination);

extern template class modelCaseFactors<groupCombination>;
class modelCombination : public modelCaseFactors<groupCombination> {
  Q_OBJECT
public:
  modelCombination(undoRecorder *owner, QObject *parent, modelBaseclass_statics *userLoadcases,
                   modelBaseclass_statics *specialLoadcases, modelBaseclass_statics *swaycases,
                   modelNaturalMode *naturalModes);

  int topColumnCount() const override { return 6; }

protected:
  bool acceptsTopRole(int role, int column) const override;
  caseEntry_t entryOf(const groupCombination *entity, const groupResult *offered) const override;
  bool storeFactor(groupCombination *entity, groupResult *offered, double factor) override;
  bool removeFactor(groupCombination *entity, groupResult *offered) override;
  QVariant topCellData(const modelCell_t<groupCombination> &cell) const override;
  QVariant topBlankCellData(const modelCell_t<groupCombination> &cell) const override;
  bool setTopCell(cellEdit_t<groupCombination> &edit, QList<cellRange_t> &refresh) override;

private:
  modelNaturalMode *modeTable = nullptr;
};

// After a model file is read: every combination sums its results from its
// terms' (a file holds no results of a linear combination) and follows its
// natural mode's frequency.
void superposeAllCombinations(const modelCombination *combinations);
