/*
 * Turns a typed name into an entity, with three outcomes for the caller: found, deliberately
 * cleared, or refused with a warning.
 */
#include "models/modelreference.h"

#include "models/messagepresenter.h"
#include "models/modelbaseclass.h"

bool resolveTypedReference(const modelBaseclass_statics *model, const QString &text, int typeCode,
                           const QString &kindText, abstractEntity **result) {
  *result = nullptr;
  const QString name = text.simplified();
  if (name.isEmpty() || name == noneRowText())
    return true; // the blank row every reference list offers clears it
  abstractEntity *found = model ? model->findByName(name) : nullptr;
  // The type test is what makes the static_cast in the typed overload valid.
  if (!found || found->typeCode() != typeCode) {
    messagePresenter::warn(QStringLiteral("There is no %1 named \"%2\".").arg(kindText, name));
    return false;
  }
  *result = found;
  return true;
}
