#pragma once
// The table of library sections: fourteen properties shown in display units
// (cm^4, cm^2, mm, cm^3, ratios) and stored SI.

#include "entities/abssection.h"
#include "entities/entitytype.h"
#include "models/modelbaseclass.h"

template <> struct modelTypeInfo<absSection> {
  static int typeCode() { return entityType::typeSection; }
  static QString typeName() { return QStringLiteral("Section"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(absSection);

class modelSection : public modelBaseclass<containerPointer<absSection>, absSection> {
  Q_OBJECT
public:
  modelSection(undoRecorder *owner, QObject *parent);

  int topColumnCount() const override { return 15; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override;
  QVariant cellData(const modelCell_t<absSection> &cell) const override;
  bool setCell(cellEdit_t<absSection> &edit, QList<cellRange_t> &refresh) override;
};
