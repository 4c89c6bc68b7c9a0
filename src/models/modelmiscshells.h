#pragma once
// The tables of image resources, cameras and reports.

#include "entities/abscamera.h"
#include "entities/absreport.h"
#include "entities/absresource.h"
#include "entities/entitytype.h"
#include "models/modelbaseclass.h"

template <> struct modelTypeInfo<absResource> {
  static int typeCode() { return entityType::typeResource; }
  static QString typeName() { return QStringLiteral("Resource"); }
};
template <> struct modelTypeInfo<absCamera> {
  static int typeCode() { return entityType::typeCamera; }
  static QString typeName() { return QStringLiteral("Camera"); }
};
template <> struct modelTypeInfo<absReport> {
  static int typeCode() { return entityType::typeReport; }
  static QString typeName() { return QStringLiteral("Report"); }
};

class modelResource : public modelBaseclass<containerPointer<absResource>, absResource> {
  Q_OBJECT
public:
  modelResource(undoRecorder *owner, QObject *parent);
  int topColumnCount() const override { return 2; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
};

class modelCamera : public modelBaseclass<containerPointer<absCamera>, absCamera> {
  Q_OBJECT
public:
  modelCamera(undoRecorder *owner, QObject *parent);
  int topColumnCount() const override { return 13; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
};

class modelReport : public modelBaseclass<containerPointer<absReport>, absReport> {
  Q_OBJECT
public:
  modelReport(undoRecorder *owner, QObject *parent);
  int topColumnCount() const override { return 2; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
};
