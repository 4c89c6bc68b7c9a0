#pragma once
// The table of natural modes: which mode, with which masses, drawn in which
// colour, and the mode's results (frequency, amplitude, masses). Flat: no
// child rows.

#include "entities/entitytype.h"
#include "entities/groupdynamic.h"
#include "models/modelbaseclass.h"

class modelMasscase;

template <> struct modelTypeInfo<groupNaturalMode> {
  static int typeCode() { return entityType::typeNaturalMode; }
  static QString typeName() { return QStringLiteral("Natural-mode"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(groupNaturalMode);

class modelNaturalMode
    : public modelBaseclass<containerPointer<groupNaturalMode>, groupNaturalMode> {
  Q_OBJECT
public:
  // Masscase names are looked up in `masscases`, whose current masscase the
  // blank rows offer.
  modelNaturalMode(undoRecorder *owner, QObject *parent, modelMasscase *masscases);

  Qt::ItemFlags flags(const QModelIndex &index) const override;
  int topColumnCount() const override { return 11; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override;
  QVariant cellData(const modelCell_t<groupNaturalMode> &cell) const override;
  QVariant blankCellData(const modelCell_t<groupNaturalMode> &cell) const override;
  bool setCell(cellEdit_t<groupNaturalMode> &edit, QList<cellRange_t> &refresh) override;

private:
  modelMasscase *masscaseTable = nullptr;
};

// After a model file is read: every mode builds its drawable mode shape from
// the rows the file gave it.
void allocateAllModeResults(const modelNaturalMode *modes);
