/*
 * Answers the expression engine's lookups in tests, in the place of a document: a test fills the
 * tables with its own entities, and the intermediary's signals bring names here to be resolved.
 * Expressions, entities and functions each have a slot, and the entity slot passes names of the
 * var kind on to the expression slot. The tables hold plain pointers and delete nothing, so an
 * entity has to be removed before it is destroyed.
 */
#include "expr_document.h"

#include "entities/vectors.h"
#include "expressions/builtins.h"
#include "expressions/constructions.h"

// The connections are direct because the slots answer through the caller's pointers, which must be
// filled before the emit returns.
exprTestDocument::exprTestDocument() {
  absExpressionIntermediary *i = absExpressionIntermediary::instance();
  connect(i, &absExpressionIntermediary::signal_findExpression, this,
          &exprTestDocument::slot_findExpression, Qt::DirectConnection);
  connect(i, &absExpressionIntermediary::signal_findEntity, this, &exprTestDocument::slot_findEntity,
          Qt::DirectConnection);
  connect(i, &absExpressionIntermediary::signal_findFunctionPtr, this,
          &exprTestDocument::slot_findFunctionPtr, Qt::DirectConnection);
}

exprTestDocument::~exprTestDocument() = default;

const QStringList &exprTestDocument::kindTexts() {
  static const QStringList kinds = {
      QStringLiteral("node\""),    QStringLiteral("member\""), QStringLiteral("nload\""),
      QStringLiteral("mload\""),   QStringLiteral("settle\""), QStringLiteral("lof\""),
      QStringLiteral("thermal\""), QStringLiteral("point\""),  QStringLiteral("line\""),
      QStringLiteral("circle\""),  QStringLiteral("plane\""),  QStringLiteral("dim\""),
      QStringLiteral("ink\""),     QStringLiteral("text\"")};
  return kinds;
}

void exprTestDocument::addExpression(absExpression *e) {
  expressions.push_back(e);
  expressionsByName.insert(e->name().toLower(), e);
}

void exprTestDocument::clearTables() {
  expressions.clear();
  expressionsByName.clear();
  entities.clear();
}

void exprTestDocument::addEntity(const QString &kindText, abstractEntity *e) {
  entities.push_back({kindText, e});
}

// Entries are matched by pointer, in the name table too, since a renamed expression still sits
// there under its old name.
void exprTestDocument::removeEntity(abstractEntity *e) {
  for (auto it = entities.begin(); it != entities.end();)
    it = it->entity == e ? entities.erase(it) : it + 1;
  for (auto it = expressions.begin(); it != expressions.end();)
    it = *it == e ? expressions.erase(it) : it + 1;
  for (auto it = expressionsByName.begin(); it != expressionsByName.end();)
    it = it.value() == e ? expressionsByName.erase(it) : std::next(it);
}

void exprTestDocument::slot_findExpression(QString name, const absExpression **result) {
  if (!result)
    return;
  *result = nullptr;
  // The key is the name at the time of adding. After a rename from a to b, the entry under a fails
  // the comparison, and b is found by the scan below.
  absExpression *hashed = expressionsByName.value(name.toLower());
  if (hashed && hashed->name().compare(name, Qt::CaseInsensitive) == 0) {
    *result = hashed;
    return;
  }
  for (absExpression *e : expressions)
    if (e->name().compare(name, Qt::CaseInsensitive) == 0) {
      *result = e;
      return;
    }
}

void exprTestDocument::slot_findEntity(QString kindText, QString name, const abstractEntity **result) {
  if (kindText == QLatin1String("var\"")) {
    const absExpression *e = nullptr;
    slot_findExpression(name, &e);
    *result = e;
    return;
  }
  // An unknown kind leaves the result untouched, whereas a known kind with no match sets it to
  // null.
  if (!kindTexts().contains(kindText))
    return;
  *result = nullptr;
  for (const kindEntity &k : entities)
    if (k.kindText == kindText && k.entity->name().compare(name, Qt::CaseInsensitive) == 0) {
      *result = k.entity;
      return;
    }
}

// The reference flag is only ever set to true here, so the caller has to clear it beforehand.
void exprTestDocument::slot_findFunctionPtr(QString name, evaluatorFunctionPtr *function,
                                    bool *isEntityReference, bool *packArguments) {
  *packArguments = false;
  if (name == QLatin1String("var\"") || kindTexts().contains(name)) {
    *isEntityReference = true;
    return;
  }
  if (name == QLatin1String("mload:swap("))
    *function = builtinMloadSwap;
  else if (name == QLatin1String("thermal:swap("))
    *function = builtinThermalSwap;
  else if (name == QLatin1String("xrep:rotate("))
    *function = builtinXrepRotate;
  else if (name == QLatin1String("xrep:xfrmoffset("))
    *function = builtinXrepXfrmoffset;
  else
    findConstruction(name, function);
}

exprTestNode::exprTestNode(const QString &name, double x, double y, double z)
    : abstractEntity(name, 17), position{x, y, z} {}

// The index returned must match the cases in pushAttribute(). Only the scaled attribute touches
// packArguments, so the default is the caller's to set.
int exprTestNode::attributeIndex(const QString &attributeName, bool *packArguments) const {
  if (attributeName == QLatin1String("value"))
    return 0;
  if (attributeName == QLatin1String("x"))
    return 1;
  if (attributeName == QLatin1String("scaled(")) {
    *packArguments = true;
    return 2;
  }
  return -1;
}

bool exprTestNode::pushAttribute(int index, evaluatorStack_t &stack) const {
  if (!valid)
    return false;
  switch (index) {
  case 0:
    stack.pushVector3(vector3(position[0], position[1], position[2]));
    return true;
  case 1:
    stack.pushScalar(position[0]);
    return true;
  case 2: {
    int n = 0;
    // The argument must be a single scalar on top of the stack; an empty stack, a mark or a vector
    // fails. It is read before truncate() takes it off: position (1, 2, 3) with argument 2 pushes
    // (2, 4, 6).
    const int start = stack.valueBelow(stack.size(), &n);
    if (stack.isEmpty() || n != 1 || stack.isMark(start))
      return false;
    const double f = stack.values.back();
    stack.truncate(start);
    stack.pushVector3(vector3(position[0] * f, position[1] * f, position[2] * f));
    return true;
  }
  default:
    return false;
  }
}

// All three coordinates are written before update(), so nothing it reaches sees a half-moved node.
void exprTestNode::moveTo(double x, double y, double z) {
  position[0] = x;
  position[1] = y;
  position[2] = z;
  update();
}
