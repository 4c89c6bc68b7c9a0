#pragma once
// The table of section shapes: only the name is a column; the outline is
// edited elsewhere.

#include "entities/abssection.h"
#include "entities/entitytype.h"
#include "models/modelbaseclass.h"

class QOpenGLContext;

template <> struct modelTypeInfo<absSectionShape> {
  static int typeCode() { return entityType::typeSectionShape; }
  static QString typeName() { return QStringLiteral("SectionShape"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(absSectionShape);

class modelSectionShape
    : public modelBaseclass<containerPointer<absSectionShape>, absSectionShape> {
  Q_OBJECT
public:
  modelSectionShape(undoRecorder *owner, QObject *parent);

  int topColumnCount() const override { return 1; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }

public slots:
  // Forgets the drawing data every shape keeps for a context that is gone.
  void slot_contextDestroyed(QOpenGLContext *context);
};
