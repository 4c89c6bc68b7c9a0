#pragma once
// The tables of titles, sheets and styles.

#include "entities/abssheet.h"
#include "entities/entitytype.h"
#include "models/modelcaseshells.h"

template <> struct modelTypeInfo<absTitle> {
  static int typeCode() { return entityType::typeTitle; }
  static QString typeName() { return QStringLiteral("Title"); }
};
template <> struct modelTypeInfo<absSheet> {
  static int typeCode() { return entityType::typeSheet; }
  static QString typeName() { return QStringLiteral("Sheet"); }
};
template <> struct modelTypeInfo<absStyle> {
  static int typeCode() { return entityType::typeStyle; }
  static QString typeName() { return QStringLiteral("Style"); }
};

class modelTitle : public modelCaseShell<absTitle> {
  Q_OBJECT
public:
  modelTitle(undoRecorder *owner, QObject *parent);
};

class modelSheet : public modelCaseShell<absSheet> {
  Q_OBJECT
public:
  modelSheet(undoRecorder *owner, QObject *parent);
};

class modelStyle : public modelCaseShell<absStyle> {
  Q_OBJECT
public:
  modelStyle(undoRecorder *owner, QObject *parent);
};
