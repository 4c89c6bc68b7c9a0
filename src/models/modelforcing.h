#pragma once
// The table of forcings: time base, damping, masses, windows and the node
// group of each, and under each one child row per user loadcase and
// swaycase, with the factor and time pattern of a ticked case in ten child
// columns.

#include "entities/entitytype.h"
#include "entities/groupdynamic.h"
#include "models/modelcasefactors.h"

class modelMasscase;

template <> struct modelTypeInfo<groupForcing> {
  static int typeCode() { return entityType::typeForcing; }
  static QString typeName() { return QStringLiteral("Forcing"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(groupForcing);

extern template class modelCaseFactors<groupForcing>;
class modelForcing : public modelCaseFactors<groupForcing> {
  Q_OBJECT
public:
  modelForcing(undoRecorder *owner, QObject *parent, modelBaseclass_statics *userLoadcases,
               modelBaseclass_statics *swaycases, modelMasscase *masscases,
               modelBaseclass_statics *groups);

  int topColumnCount() const override { return 11; }

  // The pattern a case gets when it is ticked: factor 1, one begin time 0,
  // sustain 1, one application.
  static forcingRecord_t tickedRecord(groupResult *offered);
  // Begin times as typed: numbers (sign and exponent allowed) separated by
  // ";", "," or white space; false when a part is not a number.
  static bool parseBeginTimes(const QString &text, std::vector<double> *times);

protected:
  QStringList childTitles() const override;
  bool isTickColumn(int column) const override { return column == 0 || column == 8 || column == 9; }
  bool alignsCells() const override { return true; }
  bool factorListsCase() const override { return false; }
  bool acceptsTopRole(int role, int column) const override;
  caseEntry_t entryOf(const groupForcing *entity, const groupResult *offered) const override;
  bool storeFactor(groupForcing *entity, groupResult *offered, double factor) override;
  bool removeFactor(groupForcing *entity, groupResult *offered) override;
  bool tick(groupForcing *entity, groupResult *offered) override;
  bool restoreEntry(groupForcing *entity, groupResult *offered,
                    const QVariantList &values) override;
  QVariant topCellData(const modelCell_t<groupForcing> &cell) const override;
  QVariant topBlankCellData(const modelCell_t<groupForcing> &cell) const override;
  bool setTopCell(cellEdit_t<groupForcing> &edit, QList<cellRange_t> &refresh) override;
  QVariant childCellData(const modelCell_t<groupForcing> &cell,
                         const groupResult *offered) const override;
  QVariant blankChildCellData(const modelCell_t<groupForcing> &cell,
                              const groupResult *offered) const override;
  bool setChildValue(cellEdit_t<groupForcing> &edit, groupResult *offered,
                     QList<cellRange_t> &refresh) override;

private:
  modelMasscase *masscaseTable = nullptr;
  modelBaseclass_statics *groupTable = nullptr;
};
