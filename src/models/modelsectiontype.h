#pragma once
// The table of section types: five material values, fourteen section
// properties and the mass per metre in display units, the material, section
// and shape they come from, the flip and the generator record. Values copied
// from a referenced material or section cannot be edited while it is set.

#include "entities/abssectype.h"
#include "entities/entitytype.h"
#include "models/modelbaseclass.h"

template <> struct modelTypeInfo<absSecType> {
  static int typeCode() { return entityType::typeSectionType; }
  static QString typeName() { return QStringLiteral("SectionType"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(absSecType);

class modelSectionType : public modelBaseclass<containerPointer<absSecType>, absSecType> {
  Q_OBJECT
public:
  enum column_t {
    columnFirstValue = 1,
    columnLastMaterialValue = 5,
    columnArea = 9,
    columnLastValue = 19,
    columnMass = 20,
    columnMaterial = 21,
    columnSection = 22,
    columnShape = 23,
    columnFlip = 24,
    columnKind = 25,
    columnFirstParameter = 26,
    columnLastParameter = 40
  };
  // Generator parameters are shown in mm and stored in metres.
  static constexpr double parameterFactor = 1000;

  modelSectionType(undoRecorder *owner, QObject *parent);

  int topColumnCount() const override { return 41; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override;
  QVariant cellData(const modelCell_t<absSecType> &cell) const override;
  bool setCell(cellEdit_t<absSecType> &edit, QList<cellRange_t> &refresh) override;

  // Where the reference columns look names up.
  void setMaterialModel(modelBaseclass_statics *m) { materialModel = m; }
  void setSectionModel(modelBaseclass_statics *m) { sectionModel = m; }
  void setShapeModel(modelBaseclass_statics *m) { shapeModel = m; }

private:
  // The section or material column's exact value put back: the section,
  // material, shape, generator kind and every value as they were.
  bool restoreSection(cellEdit_t<absSecType> &edit, QList<cellRange_t> &refresh);

  modelBaseclass_statics *materialModel = nullptr;
  modelBaseclass_statics *sectionModel = nullptr;
  modelBaseclass_statics *shapeModel = nullptr;
};
