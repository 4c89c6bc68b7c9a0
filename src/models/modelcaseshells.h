#pragma once
// The tables of swaycases, masscases, natural modes, combinations, forcings
// and footfall cases.

#include "entities/entitytype.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/groupswaycase.h"
#include "models/modelbaseclass.h"

template <> struct modelTypeInfo<groupSwaycase> {
  static int typeCode() { return entityType::typeSwaycase; }
  static QString typeName() { return QStringLiteral("Swaycase"); }
};
template <> struct modelTypeInfo<groupMasscase> {
  static int typeCode() { return entityType::typeMasscase; }
  static QString typeName() { return QStringLiteral("Masscase"); }
};
template <> struct modelTypeInfo<groupNaturalMode> {
  static int typeCode() { return entityType::typeNaturalMode; }
  static QString typeName() { return QStringLiteral("Natural-mode"); }
};
template <> struct modelTypeInfo<groupCombination> {
  static int typeCode() { return entityType::typeCombination; }
  static QString typeName() { return QStringLiteral("Combination"); }
};
template <> struct modelTypeInfo<groupForcing> {
  static int typeCode() { return entityType::typeForcing; }
  static QString typeName() { return QStringLiteral("Forcing"); }
};
template <> struct modelTypeInfo<groupFootfall> {
  static int typeCode() { return entityType::typeFootfall; }
  static QString typeName() { return QStringLiteral("Footfall"); }
};

// The catalogue table of one entity kind: rows, names and lookup; the
// columns of each kind join with its table.
template <typename T> class modelCaseShell : public modelBaseclass<containerPointer<T>, T> {
public:
  modelCaseShell(undoRecorder *owner, QObject *parent)
      : modelBaseclass<containerPointer<T>, T>(owner, parent) {}
  int topColumnCount() const override { return 1; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
};

class modelSwaycase : public modelCaseShell<groupSwaycase> {
  Q_OBJECT
public:
  modelSwaycase(undoRecorder *owner, QObject *parent);
};

class modelMasscase : public modelCaseShell<groupMasscase> {
  Q_OBJECT
public:
  modelMasscase(undoRecorder *owner, QObject *parent);
};

class modelNaturalMode : public modelCaseShell<groupNaturalMode> {
  Q_OBJECT
public:
  modelNaturalMode(undoRecorder *owner, QObject *parent);
};

class modelCombination : public modelCaseShell<groupCombination> {
  Q_OBJECT
public:
  modelCombination(undoRecorder *owner, QObject *parent);
};

class modelForcing : public modelCaseShell<groupForcing> {
  Q_OBJECT
public:
  modelForcing(undoRecorder *owner, QObject *parent);
};

class modelFootfall : public modelCaseShell<groupFootfall> {
  Q_OBJECT
public:
  modelFootfall(undoRecorder *owner, QObject *parent);
};
