#pragma once
// A small entity and its table model for exercising the model template:
// column 1 a number (negative values declined), column 2 a list of texts,
// column 3 a check box, and an optional child block of factors.

#include "models/modelbaseclass.h"

#include <QStringList>

class modelTestEntity : public abstractEntity {
public:
  modelTestEntity(const QString &name, int typeCode) : abstractEntity(name, typeCode) {}
  explicit modelTestEntity(int typeCode) : abstractEntity(typeCode) {}

  bool recompute() override {
    ++recomputes;
    return true;
  }
  bool isValid() const override { return value >= 0 && !invalid; }

  double value = 0;
  QStringList list;
  bool checked = false;
  bool invalid = false;
  std::vector<double> factors;
  int recomputes = 0;
};

template <> struct modelTypeInfo<modelTestEntity> {
  static int typeCode() { return 17; }
  static QString typeName() { return QStringLiteral("Node"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(modelTestEntity);

class modelTestModel : public modelBaseclass<containerPointer<modelTestEntity>, modelTestEntity> {
  Q_OBJECT
public:
  using entity_t = modelTestEntity;
  explicit modelTestModel(undoRecorder *doc = nullptr, QObject *parent = nullptr)
      : modelBaseclass(doc, parent) {}

  int topColumnCount() const override { return 4; }
  bool hasChildRows() const override { return true; }
  int childRowCount(const QModelIndex &parent) const override {
    return parent.isValid() && parent.column() == 0 ? childRows : 0;
  }
  int childColumnCount(const QModelIndex &parent) const override {
    return parent.isValid() && parent.column() == 0 && childRows > 0 ? 1 : 0;
  }

  // Column 1 also answers and takes its exact stored value.
  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override {
    return role == roleExactValue && topLevel && index.column() == 1;
  }
  QVariant cellData(const modelCell_t<modelTestEntity> &cell) const override;
  QVariant blankCellData(const modelCell_t<modelTestEntity> &cell) const override;
  bool setCell(cellEdit_t<modelTestEntity> &edit, QList<cellRange_t> &refresh) override;

  int childRows = 0;
  // The value the blank row offers in column 1 (none when invalid).
  QVariant blankValue = QStringLiteral("2.5");
  int setCellCalls = 0;
};
