#pragma once
// Reference columns: a cell that shows the name of a referenced entity and is
// edited by typing a name, looked up in the model of the referenced type.

#include <QString>

class abstractEntity;
class modelBaseclass_statics;

// The blank row that every list of references offers: "<none>".
inline QString noneRowText() {
  return QStringLiteral("<none>");
}

// Resolves a typed name in the model (ignoring case). Empty text and
// "<none>" clear the reference (true, null). A name that the model does not hold, or an entity
// of another type than typeCode, is refused: false, with a message naming
// the kind of entity, and the cell keeps its value.
bool resolveTypedReference(const modelBaseclass_statics *model, const QString &text, int typeCode,
                           const QString &kindText, abstractEntity **result);

// The same, typed: T is the entity class the model holds.
template <typename T>
bool resolveTypedReference(const modelBaseclass_statics *model, const QString &text, int typeCode,
                           const QString &kindText, T **result) {
  abstractEntity *found = nullptr;
  if (!resolveTypedReference(model, text, typeCode, kindText, &found))
    return false;
  *result = static_cast<T *>(found);
  return true;
}
