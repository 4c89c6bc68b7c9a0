#pragma once
// The tables of loadcases and of the five load kinds. A load table shows its
// fixed columns followed by one check column per user loadcase (the rows of
// the user-loadcase model), so it follows that model from its first
// loadcase column on.

#include "entities/entitytype.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objlof.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "entities/objthermal.h"
#include "models/modelbaseclass.h"

template <> struct modelTypeInfo<groupLoadcase> {
  static int typeCode() { return entityType::typeLoadcase; }
  static QString typeName() { return QStringLiteral("Loadcase"); }
};
template <> struct modelTypeInfo<objNodeLoad> {
  static int typeCode() { return entityType::typeNodeLoad; }
  static QString typeName() { return QStringLiteral("Node-load"); }
};
template <> struct modelTypeInfo<objDistLoad> {
  static int typeCode() { return entityType::typeDistLoad; }
  static QString typeName() { return QStringLiteral("Distributed-load"); }
};
template <> struct modelTypeInfo<objSettlement> {
  static int typeCode() { return entityType::typeSettlement; }
  static QString typeName() { return QStringLiteral("Settlement"); }
};
template <> struct modelTypeInfo<objLOF> {
  static int typeCode() { return entityType::typeLackOfFit; }
  static QString typeName() { return QStringLiteral("Lack-of-fit"); }
};
template <> struct modelTypeInfo<objThermal> {
  static int typeCode() { return entityType::typeThermalEffect; }
  static QString typeName() { return QStringLiteral("Thermal-effect"); }
};

// The user's loadcases and, in a second instance, the special (gravity)
// loadcases.
class modelLoadcase : public modelBaseclass<containerPointer<groupLoadcase>, groupLoadcase> {
  Q_OBJECT
public:
  modelLoadcase(undoRecorder *owner, QObject *parent);

  // The user's loadcases keep clear of the special loadcases' names, so
  // that a name always finds the same case.
  QString reservedNameProblem(const QString &name) const override;
  const modelLoadcase *reservedNames = nullptr;

  int topColumnCount() const override { return 13; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
};

// What the five load tables share: the fixed column count and the loadcase
// columns after them.
template <typename T, int fixedColumns>
class loadModelBase : public modelBaseclass<containerPointer<T>, T> {
public:
  loadModelBase(undoRecorder *owner, QObject *parent)
      : modelBaseclass<containerPointer<T>, T>(owner, parent) {}

  // The user-loadcase model, whose rows become the loadcase columns.
  void setLoadcaseModel(modelLoadcase *model) {
    loadcases = model;
    if (model)
      this->followModel(model);
  }
  modelLoadcase *loadcaseModel() const { return loadcases; }

  int topColumnCount() const override {
    return fixedColumns + (loadcases ? loadcases->rowCount() : 0);
  }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  int followedColumnOffset() const override { return fixedColumns; }
  // Fixed columns are selectable and editable, loadcase columns checkable.
  Qt::ItemFlags columnFlags(int column) const override {
    if (column < fixedColumns)
      return Qt::ItemIsSelectable | Qt::ItemIsEditable;
    return Qt::ItemIsUserCheckable;
  }
  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override {
    return role == Qt::CheckStateRole && topLevel && index.column() >= fixedColumns;
  }

private:
  modelLoadcase *loadcases = nullptr;
};

class modelNodeLoad : public loadModelBase<objNodeLoad, 9> {
  Q_OBJECT
public:
  modelNodeLoad(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases = nullptr);
};

class modelDistLoad : public loadModelBase<objDistLoad, 15> {
  Q_OBJECT
public:
  modelDistLoad(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases = nullptr);
};

class modelSettlement : public loadModelBase<objSettlement, 9> {
  Q_OBJECT
public:
  modelSettlement(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases = nullptr);
};

class modelLOF : public loadModelBase<objLOF, 5> {
  Q_OBJECT
public:
  modelLOF(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases = nullptr);
};

class modelThermal : public loadModelBase<objThermal, 7> {
  Q_OBJECT
public:
  modelThermal(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases = nullptr);
};
