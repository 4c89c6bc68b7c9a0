#pragma once
// The table of masscases: each lists user loadcases and swaycases with a
// factor, whose factored loads stand for masses; one child row per offered
// case under every masscase.

#include "entities/entitytype.h"
#include "entities/groupswaycase.h"
#include "models/modelcasefactors.h"

template <> struct modelTypeInfo<groupMasscase> {
  static int typeCode() { return entityType::typeMasscase; }
  static QString typeName() { return QStringLiteral("Masscase"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(groupMasscase);

extern template class modelCaseFactors<groupMasscase>;
class modelMasscase : public modelCaseFactors<groupMasscase> {
  Q_OBJECT
public:
  modelMasscase(undoRecorder *owner, QObject *parent, modelBaseclass_statics *userLoadcases,
                modelBaseclass_statics *swaycases);

  int topColumnCount() const override { return 1; }
  // The current masscase's name, which the blank rows of the dynamic case
  // tables offer; empty when there is none.
  QString currentName() const { return currentEntity ? currentEntity->name() : QString(); }

protected:
  caseEntry_t entryOf(const groupMasscase *entity, const groupResult *offered) const override;
  bool storeFactor(groupMasscase *entity, groupResult *offered, double factor) override;
  bool removeFactor(groupMasscase *entity, groupResult *offered) override;
  QVariant topCellData(const modelCell_t<groupMasscase> &) const override { return QVariant(); }
  bool setTopCell(cellEdit_t<groupMasscase> &, QList<cellRange_t> &) override { return false; }
};
