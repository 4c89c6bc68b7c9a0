/*
 * Removes a destroyed OpenGL context's entries from every shape, since a later context could reuse
 * that address as key.
 */
#include "models/modelsectionshape.h"

modelSectionShape::modelSectionShape(undoRecorder *owner, QObject *parent)
    : modelBaseclass(owner, parent) {}

void modelSectionShape::slot_contextDestroyed(QOpenGLContext *context) {
  for (absSectionShape *shape : container.rows())
    shape->displayLists.remove(context);
}

ORMO_MODEL_TEMPLATE_CODE(absSectionShape);

#include "moc_modelsectionshape.cpp"
