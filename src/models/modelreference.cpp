#include "models/modelreference.h"

#include "models/messagepresenter.h"
#include "models/modelbaseclass.h"

bool resolveTypedReference(const modelBaseclass_statics *model, const QString &text, int typeCode,
                           const QString &kindText, abstractEntity **result) {
  *result = nullptr;
  const QString name = text.simplified();
  // The blank row's label, which every reference chooser offers, clears the
  // reference as an empty text does.
  if (name.isEmpty() || name == noneLabel())
    return true;
  abstractEntity *found = model ? model->findByName(name) : nullptr;
  if (!found || found->typeCode() != typeCode) {
    messagePresenter::warn(QStringLiteral("There is no %1 named \"%2\".").arg(kindText, name));
    return false;
  }
  *result = found;
  return true;
}
