/*
 * Declares three tables with one row per entity, no child rows and a fixed number of columns on
 * top of a common base class. Each entity type first gets a modelTypeInfo specialisation with its
 * type code and name, then its table class. The tables differ in their columns and in the cellData
 * and setCell overrides that read and write them; the camera table also needs setReferenceModels
 * called before it has tables to look names up in.
 */
#pragma once
// The tables of image resources, cameras and reports.

#include "entities/abscamera.h"
#include "entities/absreport.h"
#include "entities/absresource.h"
#include "entities/entitytype.h"
#include "models/modelbaseclass.h"

// Stands ahead of the table class because an explicit specialisation must be declared before its
// first use would instantiate the general template.
template <> struct modelTypeInfo<absResource> {
  static int typeCode() { return entityType::typeResource; }
  static QString typeName() { return QStringLiteral("Resource"); }
};
// Has its counterpart in the ORMO_MODEL_TEMPLATE_CODE line for the same type in the .cpp file; a
// new table needs both.
ORMO_MODEL_TEMPLATE_ELSEWHERE(absResource);
template <> struct modelTypeInfo<absCamera> {
  static int typeCode() { return entityType::typeCamera; }
  static QString typeName() { return QStringLiteral("Camera"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(absCamera);
template <> struct modelTypeInfo<absReport> {
  static int typeCode() { return entityType::typeReport; }
  static QString typeName() { return QStringLiteral("Report"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(absReport);

// Image resources: the name and the image (an image value, no text).
class modelResource : public modelBaseclass<containerPointer<absResource>, absResource> {
  Q_OBJECT
public:
  // Column 0, the name, is not listed, and the overrides of this class give and take nothing for
  // it.
  enum column_t { columnImage = 1 };

  modelResource(undoRecorder *owner, QObject *parent);
  int topColumnCount() const override { return 2; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  QVariant cellData(const modelCell_t<absResource> &cell) const override;
  bool setCell(cellEdit_t<absResource> &edit, QList<cellRange_t> &refresh) override;

private slots:
  void slotRelay_modelChanged();
};

// Cameras: mode, position and focus (m, to 1/1000), the two nodes, the two
// groups and the flight period (shown in seconds, kept in milliseconds).
class modelCamera : public modelBaseclass<containerPointer<absCamera>, absCamera> {
  Q_OBJECT
public:
  // The gaps after 2 and 5 hold the other two coordinates of each point. The code tests columns by
  // range and finds a coordinate by (column - 2) % 3, so the order and the gaps have to stay.
  enum column_t {
    columnMode = 1,
    columnPositionX = 2,
    columnFocusX = 5,
    columnPositionNode = 8,
    columnFocusNode = 9,
    columnPositionGroup = 10,
    columnFocusGroup = 11,
    columnPeriod = 12
  };

  modelCamera(undoRecorder *owner, QObject *parent);

  // Where node and group names are looked up.
  void setReferenceModels(const modelBaseclass_statics *nodes,
                          const modelBaseclass_statics *groups) {
    // The pointers are kept but not owned, so both models must live as long as they are set here.
    nodeModel = nodes;
    groupModel = groups;
  }

  // Columns 0 to 12. A column added after the period needs this count raised, and the upper bound
  // in acceptsRole too if undo is to keep its exact value.
  int topColumnCount() const override { return 13; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override;
  QVariant cellData(const modelCell_t<absCamera> &cell) const override;
  QVariant blankCellData(const modelCell_t<absCamera> &cell) const override;
  bool setCell(cellEdit_t<absCamera> &edit, QList<cellRange_t> &refresh) override;

private:
  // Null until set; setCell checks for that before it asks a table whether an entity is named
  // "-1".
  const modelBaseclass_statics *nodeModel = nullptr;
  const modelBaseclass_statics *groupModel = nullptr;
};

// Report definitions: the name and the contents list.
class modelReport : public modelBaseclass<containerPointer<absReport>, absReport> {
  Q_OBJECT
public:
  enum column_t { columnContents = 1 };

  modelReport(undoRecorder *owner, QObject *parent);
  int topColumnCount() const override { return 2; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  QVariant cellData(const modelCell_t<absReport> &cell) const override;
  bool setCell(cellEdit_t<absReport> &edit, QList<cellRange_t> &refresh) override;
};
