#pragma once
// The table of swaycases: the force selection and the three axis
// redirections of each, and under each one child row per user loadcase
// with its factor.

#include "entities/entitytype.h"
#include "entities/groupswaycase.h"
#include "models/modelcasefactors.h"

template <> struct modelTypeInfo<groupSwaycase> {
  static int typeCode() { return entityType::typeSwaycase; }
  static QString typeName() { return QStringLiteral("Swaycase"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(groupSwaycase);

extern template class modelCaseFactors<groupSwaycase>;
class modelSwaycase : public modelCaseFactors<groupSwaycase> {
  Q_OBJECT
public:
  // The child rows list the user loadcases; the special loadcases only
  // refresh them.
  modelSwaycase(undoRecorder *owner, QObject *parent, modelBaseclass_statics *userLoadcases,
                modelBaseclass_statics *specialLoadcases);

  int topColumnCount() const override { return 5; }

protected:
  caseEntry_t entryOf(const groupSwaycase *entity, const groupResult *offered) const override;
  bool storeFactor(groupSwaycase *entity, groupResult *offered, double factor) override;
  bool removeFactor(groupSwaycase *entity, groupResult *offered) override;
  QVariant topCellData(const modelCell_t<groupSwaycase> &cell) const override;
  QVariant topBlankCellData(const modelCell_t<groupSwaycase> &cell) const override;
  bool setTopCell(cellEdit_t<groupSwaycase> &edit, QList<cellRange_t> &refresh) override;
};
