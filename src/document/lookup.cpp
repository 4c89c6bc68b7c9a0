/*
 * Finds entities, expressions and functions by name across the document's tables. The slots answer
 * the formula side through output pointers: each name lookup first asks the shared intermediary
 * whether this document is the one to answer, and otherwise leaves the outputs untouched. The
 * remaining methods serve direct callers, who get a pointer or null, and the drawing tables, whose
 * references are bound again in bulk. Where several tables could match, their order in allModels
 * decides, except in findCase, which builds its own order.
 */
#include "document/lookup.h"

#include "document/document.h"
#include "entities/entitytype.h"
#include "expressions/absexpression.h"
#include "expressions/builtins.h"
#include "expressions/constructions.h"
#include "models/modelbaseclass.h"
#include "models/modeldrawing.h"

namespace {
// The entity prefixes of formulas and the entity type each one names.
struct prefix_t {
  // Includes the opening quote, as in node", and is compared exactly, with case.
  const char *text;
  int typeCode;
};
const prefix_t entityPrefixes[] = {{"node\"", entityType::typeNode},
                                   {"member\"", entityType::typeMember},
                                   {"nload\"", entityType::typeNodeLoad},
                                   {"mload\"", entityType::typeDistLoad},
                                   {"settle\"", entityType::typeSettlement},
                                   {"lof\"", entityType::typeLackOfFit},
                                   {"thermal\"", entityType::typeThermalEffect},
                                   {"point\"", entityType::typePoint},
                                   {"line\"", entityType::typeLine},
                                   {"circle\"", entityType::typeCircle},
                                   {"plane\"", entityType::typePlane},
                                   {"dim\"", entityType::typeDimension},
                                   {"ink\"", entityType::typeInk},
                                   {"text\"", entityType::typeText}};

// The type code a prefix names; 0 for "var\"", -1 for none.
int prefixType(const QString &prefix) {
  if (prefix == QLatin1String("var\""))
    return 0;
  for (const prefix_t &p : entityPrefixes)
    if (prefix == QLatin1String(p.text))
      return p.typeCode;
  return -1;
}
} // namespace

// Null sorts before any entity and two nulls are equal, which keeps the ordering strict enough for
// a standard sort.
bool lessByName(const abstractEntity *a, const abstractEntity *b) {
  if (a && b) {
    return abstractEntity::compareSortKeys(a->name(), b->name()) < 0;
  }
  return !a && b;
}

std::vector<modelBaseclass_statics *> document::modelsOfType(int typeCode) const {
  std::vector<modelBaseclass_statics *> found;
  for (modelBaseclass_statics *m : allModels)
    if (m->typeCode() == typeCode)
      found.push_back(m);
  return found;
}

modelBaseclass_statics *document::modelOf(const abstractEntity *entity) const {
  if (!entity)
    return nullptr;
  // Several tables can share a type code, so a matching type is not enough: the entity must also
  // have a row in the table.
  for (modelBaseclass_statics *m : allModels)
    if (m->typeCode() == entity->typeCode() && m->rowOf(entity) >= 0)
      return m;
  return nullptr;
}

void document::slot_findExpression(QString name, const absExpression **result) {
  if (!result || !absExpressionIntermediary::instance()->answers(this))
    return;
  // The system expressions come before any named expression of the same name.
  if (name == QLatin1String("sys:time")) {
    *result = timeExpression;
  } else if (name == QLatin1String("sys:mouse3d")) {
    *result = mouse3dExpression;
  } else if (name == QLatin1String("sys:mouseray")) {
    *result = mouseRayExpression;
  } else {
    *result = nullptr;
    // Only the first expression table is searched; a name missing there gives null.
    for (modelBaseclass_statics *m : allModels)
      if (m->typeCode() == entityType::typeExpression) {
        *result = static_cast<const absExpression *>(m->findByName(name));
        break;
      }
  }
}

void document::slot_findEntity(QString prefix, QString name, const abstractEntity **result) {
  if (!result || !absExpressionIntermediary::instance()->answers(this))
    return;
  const int type = prefixType(prefix);
  if (type < 0)
    return; // not an entity prefix: the answer stays untouched
  if (type == 0) {
    // Goes through the expression lookup, so var" also reaches the system names such as sys:time.
    // The local variable is needed because the result pointer has the base type.
    const absExpression *e = nullptr;
    slot_findExpression(name, &e);
    *result = e;
    return;
  }
  *result = nullptr;
  // For a known prefix the answer is always written: null when the table or the name is not found.
  // Only the first table of the type is asked.
  for (modelBaseclass_statics *m : allModels)
    if (m->typeCode() == type) {
      *result = m->findByName(name);
      return;
    }
}

void document::slot_findFunctionPtr(QString name, evaluatorFunctionPtr *function, bool *isReference,
                                    bool *packArguments) {
  if (!absExpressionIntermediary::instance()->answers(this))
    return;
  if (packArguments)
    *packArguments = false;
  // An entity prefix, var" included, is reported as a reference and leaves the function pointer
  // alone. This comes before the null check on function, so a caller may ask about references
  // only.
  if (prefixType(name) >= 0) {
    if (isReference)
      *isReference = true;
    return;
  }
  if (!function)
    return;
  // Function names carry their opening parenthesis, and a name without it does not match.
  if (name == QLatin1String("mload:swap(")) {
    *function = builtinMloadSwap;
    return;
  }
  if (name == QLatin1String("thermal:swap(")) {
    *function = builtinThermalSwap;
    return;
  }
  if (name == QLatin1String("xrep:rotate(")) {
    *function = builtinXrepRotate;
    return;
  }
  if (name == QLatin1String("xrep:xfrmoffset(")) {
    *function = builtinXrepXfrmoffset;
    return;
  }
  // The construction-name tables of the drawing objects; a name none of them
  // knows stays unbound and the compiler reports it.
  findConstruction(name, function);
}

// Writes the home only when this document holds the formula or the entity it defines. Otherwise
// the pointer keeps its value, so a caller should set it beforehand.
void document::slot_findHome(const absExpression *formula, QObject **home) {
  if (!formula || !home)
    return;
  if (formula == timeExpression || formula == mouse3dExpression || formula == mouseRayExpression) {
    *home = this;
    return;
  }
  // A definition belongs where the entity it defines is held; the name finds
  // it without a walk over the rows.
  const abstractEntity *held = formula->owner ? formula->owner : formula;
  if (!held->link)
    return;
  const QString name = held->name();
  // The comparison with held matters: a different entity of the same name in this document does
  // not make it the home, and the search goes on to the next table.
  for (modelBaseclass_statics *m : allModels)
    if (m->typeCode() == held->typeCode() && m->findByName(name) == held) {
      *home = this;
      return;
    }
}

abstractEntity *document::findCase(const QString &name, const QString &alternativeName) const {
  // Special loadcases first: they come second in allModels, after the user's.
  std::vector<modelBaseclass_statics *> order;
  // Walked backwards, so tables listed as user, special are searched as special, user. The tables
  // of the other case types follow in the order of the list below.
  const std::vector<modelBaseclass_statics *> loadcases = modelsOfType(entityType::typeLoadcase);
  for (auto it = loadcases.rbegin(); it != loadcases.rend(); ++it)
    order.push_back(*it);
  for (int type : {int(entityType::typeSwaycase), int(entityType::typeNaturalMode),
                   int(entityType::typeCombination), int(entityType::typeForcing),
                   int(entityType::typeFootfall)})
    for (modelBaseclass_statics *m : modelsOfType(type))
      order.push_back(m);
  // The first name in every list before the second: a file's own case
  // (under its loading name) wins over a special loadcase of its plain name.
  for (modelBaseclass_statics *m : order)
    if (abstractEntity *e = m->findByName(name))
      return e;
  for (modelBaseclass_statics *m : order)
    if (abstractEntity *e = m->findByName(alternativeName))
      return e;
  return nullptr;
}

abstractEntity *document::findEntityByTypeName(const QString &typeName, const QString &name) const {
  // The first table whose type name matches, ignoring case, settles the answer, even when it has
  // no entity of that name.
  for (modelBaseclass_statics *m : allModels)
    if (m->typeName().compare(typeName, Qt::CaseInsensitive) == 0)
      return m->findByName(name);
  return nullptr;
}

void document::relinkAllDrawingArguments() {
  // The first table of each type name, as findEntityByTypeName takes it,
  // found once rather than per reference.
  QHash<QString, modelBaseclass_statics *> byTypeName;
  for (modelBaseclass_statics *m : allModels) {
    // Folded keys give the same match as the case-insensitive comparison in findEntityByTypeName,
    // and the contains test keeps the first table where two share a type name.
    const QString key = m->typeName().toCaseFolded();
    if (!byTypeName.contains(key))
      byTypeName.insert(key, m);
  }
  QString lastType;
  modelBaseclass_statics *lastModel = nullptr;
  const objectParametric::entityLookup_t find = [&](const QString &typeName, const QString &name) {
    // Runs of references to one type reuse the last table without folding or hashing again. An
    // unknown type leaves lastModel null, so it is looked up each time and yields null.
    if (typeName != lastType || !lastModel) {
      lastType = typeName;
      lastModel = byTypeName.value(typeName.toCaseFolded());
    }
    return lastModel ? lastModel->findByName(name) : nullptr;
  };
  // The lookup captures locals of this method by reference and must not be kept beyond these
  // calls.
  pointModel->relinkAllArguments(find);
  lineModel->relinkAllArguments(find);
  circleModel->relinkAllArguments(find);
  planeModel->relinkAllArguments(find);
  dimensionModel->relinkAllArguments(find);
  inkModel->relinkAllArguments(find);
  textModel->relinkAllArguments(find);
}

void document::redirectDrawingParameters(
    const QHash<const abstractEntity *, abstractEntity *> &mergedInto) {
  if (mergedInto.isEmpty())
    return;
  // Covers the same seven drawing tables as relinkAllDrawingArguments; a new drawing table belongs
  // in both.
  pointModel->redirectAllParameters(mergedInto);
  lineModel->redirectAllParameters(mergedInto);
  circleModel->redirectAllParameters(mergedInto);
  planeModel->redirectAllParameters(mergedInto);
  dimensionModel->redirectAllParameters(mergedInto);
  inkModel->redirectAllParameters(mergedInto);
  textModel->redirectAllParameters(mergedInto);
}
