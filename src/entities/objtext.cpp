/*
 * Places a text by the numbers of its formula and gives other formulas the numbers written in the
 * text itself: recompute() sets the position, direction and label, while pushAttribute() parses
 * the string afresh when asked.
 */
#include "entities/objtext.h"

#include "entities/entitytype.h"
#include "expressions/evaluator.h"

#include <QLocale>
#include <QRegularExpression>

// Kept characters may still not form a number, and such parts are dropped whole: "B25 x 3.5" gives
// 25 and 3.5, "1-2" gives nothing, and "1,5" gives 1 and 5 because the comma becomes a space.
std::vector<double> numbersInText(const QString &text) {
  static const QRegularExpression notNumeric(QStringLiteral("[^+\\-\\.eE\\d]"));
  QString copy = text;
  copy.replace(notNumeric, QStringLiteral(" "));
  std::vector<double> numbers;
  const QLocale c = QLocale::c();
  for (const QString &part : copy.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    bool ok = false;
    const double v = c.toDouble(part.trimmed(), &ok);
    if (ok)
      numbers.push_back(v);
  }
  return numbers;
}

objText::objText(const QString &name) : objectParametric(name, entityType::typeText) {}

objText::~objText() = default;

QString objText::typeName() const {
  return QStringLiteral("Text");
}

QString objText::constructionPrefix() const {
  return QStringLiteral("text:");
}

void objText::clear() {
  pos = vector3();
  text.clear();
}

bool objText::recompute() {
  vector3 p, d;
  const std::vector<double> v = expressionValues();
  // Three numbers leave the direction at its default; a count other than 3 or 6 resets both
  // position and direction.
  if (expression() && (v.size() == 3 || v.size() == 6)) {
    p = vector3(v[0], v[1], v[2]);
    if (v.size() == 6)
      d = vector3(v[3], v[4], v[5]);
  }
  if (!(p == pos && d == direction)) {
    pos = p;
    direction = d;
  }
  refreshLabel(text, style);
  return finishRecompute();
}

int objText::attributeIndex(const QString &attributeName, bool *) const {
  if (attributeName == QLatin1String("value"))
    return 0;
  if (attributeName == QLatin1String("tonumber"))
    return 1;
  return -1;
}

bool objText::pushAttribute(int index, evaluatorStack_t &stack) const {
  if (!isValid() || (index != 0 && index != 1))
    return false;
  // No number: nothing is pushed, and the attribute still succeeds.
  const std::vector<double> numbers = numbersInText(text);
  if (!numbers.empty())
    stack.pushValue(numbers);
  return true;
}

vector3 objText::position() const {
  return pos;
}
