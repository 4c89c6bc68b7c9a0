#include "expressions/absexpression.h"

#include "entities/object.h"
#include "entities/updatequeue.h"
#include "entities/entitytype.h"
#include "expressions/builtins.h"

#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>

namespace {
constexpr double pi = 3.141592653589793;

bool isAsciiDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// True when the name can stand bare in a formula and reads back as a named
// expression: a letter or "_" first, then letters, digits, "_" or ":", and
// not the constant pi. Other names are written as var"name".
bool isBareName(const QString &name) {
  if (name.isEmpty() || name.compare(QLatin1String("pi"), Qt::CaseInsensitive) == 0)
    return false;
  if (!name.at(0).isLetter() && name.at(0) != QLatin1Char('_'))
    return false;
  for (QChar c : name)
    if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char(':'))
      return false;
  return true;
}

// What a node or a load takes from its formula, when a formula of `count`
// numbers is of no use to it (null when it is, and for any other owner).
// The item ignores such a formula, so the formula is told as failing.
const char *neededValueCount(const abstractEntity *owner, qsizetype count) {
  switch (owner->typeCode()) {
  case entityType::typeNode:
    return count == 3 ? nullptr : "3 numbers (x, y, z)";
  case entityType::typeNodeLoad:
    return count == 6 ? nullptr : "6 numbers (Fx, Fy, Fz, Mx, My, Mz)";
  case entityType::typeSettlement:
    return count == 6 ? nullptr : "6 numbers (Dx, Dy, Dz, Rx, Ry, Rz)";
  case entityType::typeDistLoad:
    return count == 8 || count == 10 ? nullptr
                                     : "8 or 10 numbers (x, y, z, torsion at A; the same at B; "
                                       "then the start and end positions)";
  case entityType::typeLackOfFit:
    return count == 2 ? nullptr : "2 numbers (delta, fraction)";
  case entityType::typeThermalEffect:
    return count == 4 ? nullptr : "4 numbers (ta, tb, dtmajor, dtminor)";
  default:
    return nullptr;
  }
}

// The white space a bare name's segment holds after the name.
int trailingSpaceOf(const QString &text) {
  int n = 0;
  while (n < text.size() && text.at(text.size() - 1 - n).isSpace())
    ++n;
  return n;
}

// The text a reference segment takes for an entity's new name. A bare
// name's segment also covers the white space after it, which stays: a
// rename changes the name and nothing around it.
QString referenceText(const absExpression::formulaSegment_t &segment, const QString &name) {
  const QString space = segment.text.right(trailingSpaceOf(segment.text));
  if (segment.bare && !isBareName(name))
    return QStringLiteral("var\"%1\"").arg(name) + space;
  return name + space;
}

// The kind of a quoted reference (plane" and the like): the word and quote
// that end the text before its name; empty for any other text.
QStringView kindBefore(const absExpression::formulaSegment_t &before) {
  const QString &text = before.text;
  if (before.kind != absExpression::formulaSegment_t::kindText || !text.endsWith(QLatin1Char('"')))
    return {};
  qsizetype start = text.size() - 1;
  while (start > 0 && text[start - 1].isLetter())
    --start;
  return start < text.size() - 1 ? QStringView(text).mid(start) : QStringView();
}

absExpression *asExpression(abstractEntity *e) {
  if (!e || e->typeCode() != entityType::typeExpression)
    return nullptr;
  return dynamic_cast<absExpression *>(e);
}
} // namespace

// ---------------------------------------------------------------- intermediary

absExpressionIntermediary *absExpressionIntermediary::instance() {
  // One for the whole run; never destroyed, since expressions may outlive
  // any static order.
  static absExpressionIntermediary *one = new absExpressionIntermediary;
  return one;
}

const absExpression *absExpressionIntermediary::findExpression(const QString &name) {
  const absExpression *result = nullptr;
  const bool withPrefix = prefixed();
  emit signal_findExpression(withPrefix ? QStringLiteral("___%1").arg(name) : name, &result);
  if (!result && withPrefix && fileComplete)
    emit signal_findExpression(name, &result);
  return result;
}

const abstractEntity *absExpressionIntermediary::findEntity(const QString &kindText,
                                                            const QString &name) {
  const abstractEntity *result = nullptr;
  const bool withPrefix = prefixed();
  emit signal_findEntity(kindText, withPrefix ? QStringLiteral("___%1").arg(name) : name, &result);
  if (!result && withPrefix && fileComplete)
    emit signal_findEntity(kindText, name, &result);
  return result;
}

const abstractEntity *absExpressionIntermediary::findReferenced(const QString &kindText,
                                                                QStringView written,
                                                                QString *read) {
  QString name(written.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < written.size(); ++i)
    name[i] = written[i].toLower();
  const abstractEntity *found = findEntity(kindText, name);
  if (read)
    *read = std::move(name);
  return found;
}

evaluatorFunctionPtr absExpressionIntermediary::findFunctionPtr(const QString &name,
                                                                bool *isEntityReference,
                                                                bool *packArguments) {
  evaluatorFunctionPtr result = nullptr;
  *isEntityReference = false;
  *packArguments = false;
  emit signal_findFunctionPtr(name, &result, isEntityReference, packArguments);
  return result;
}

absExpressionIntermediary::workScope::workScope(QObject *document) : before(instance()->working) {
  instance()->working = document;
}

absExpressionIntermediary::workScope::~workScope() {
  instance()->working = before;
}

absExpressionIntermediary::compileScope::compileScope(const absExpression *formula)
    : before(instance()->asking) {
  absExpressionIntermediary *i = instance();
  QObject *home = nullptr;
  if (i->homes > 1)
    emit i->signal_findHome(formula, &home);
  i->asking = home ? home : i->working;
}

absExpressionIntermediary::compileScope::~compileScope() {
  instance()->asking = before;
}

// ---------------------------------------------------------------- lifetime

absExpression::absExpression() : abstractEntity(entityType::typeExpression) {
  reset();
}

absExpression::absExpression(const QString &name)
    : abstractEntity(name, entityType::typeExpression) {
  reset();
}

absExpression::~absExpression() = default;

void absExpression::reset() {
  segments.clear();
  formula.clear();
  code.clear();
  lastValues.clear();
  errors.clear();
  setValid(true);
  owner = nullptr;
  compiled = true;
  inEvaluation = false;
}

QString absExpression::typeName() const {
  return QStringLiteral("Expression");
}

bool absExpression::isValid() const {
  return valid;
}

void absExpression::setValid(bool on) {
  if (valid == on)
    return;
  valid = on;
  // Only an object makes itself an expression's owner.
  if (owner)
    static_cast<object *>(owner)->setDefinitionInvalid(!on);
}

bool absExpression::hasExpression() const {
  return true;
}

QStringList absExpression::sanityMessages() const {
  return {};
}

// ---------------------------------------------------------------- formula

void absExpression::setFormula(const QString &text) {
  formula = text.trimmed();
  compile();
  update();
}

void absExpression::compileIfNeeded() {
  if (compiled)
    return;
  compile();
  update();
}

void absExpression::queueForRetry() {
  markForRetry();
}

void absExpression::reportTextChanged() {
  reportChanged();
  // An owned formula stands in no table: its owner's row shows the text.
  if (owner && link && link->parametricOwned)
    owner->reportChanged();
}

void absExpression::wrapFormula(const QString &prefix, const QString &suffix) {
  setFormula(QStringLiteral("%1%2%3").arg(prefix, formula, suffix));
}

void absExpression::toggleWrapper(const QString &prefix, const QString &suffix) {
  if (formula.startsWith(prefix, Qt::CaseInsensitive) &&
      formula.endsWith(suffix, Qt::CaseInsensitive) &&
      formula.size() >= prefix.size() + suffix.size()) {
    QString inner = formula.mid(prefix.size());
    const int cut = inner.lastIndexOf(suffix, -1, Qt::CaseInsensitive);
    if (cut >= 0)
      inner.truncate(cut);
    if (inner.isEmpty()) {
      setFormula(inner);
      return;
    }
    int depth = 0;
    bool closedEarly = false;
    for (QChar c : inner) {
      if (c == QLatin1Char('(')) {
        ++depth;
      } else if (c == QLatin1Char(')')) {
        if (depth == 0) {
          closedEarly = true;
          break;
        }
        --depth;
      }
    }
    if (!closedEarly && depth == 0) {
      setFormula(inner);
      return;
    }
  }
  wrapFormula(prefix, suffix);
}

// ---------------------------------------------------------------- reader

void absExpression::setCurrent(parseState_t &s) const {
  s.current = s.position < s.length ? formula.at(s.position).toLower() : QChar();
}

void absExpression::nextChar(parseState_t &s, bool raw) const {
  if (s.position < s.length)
    ++s.position;
  setCurrent(s);
  if (raw)
    return;
  while (s.position < s.length && s.current.isSpace()) {
    ++s.position;
    setCurrent(s);
  }
}

QChar absExpression::peekChar(const parseState_t &s) const {
  int p = s.position + 1;
  while (p < s.length && formula.at(p).isSpace())
    ++p;
  return p < s.length ? formula.at(p).toLower() : QChar();
}

double absExpression::readNumber(parseState_t &s) {
  // The digits are collected and converted as a whole, so that a number the
  // program wrote with the shortest round-trip text reads back to the same
  // double; summing digit by digit would move it.
  auto digits = [&](QString &out) {
    while (isAsciiDigit(s.current)) {
      out += s.current;
      nextChar(s);
    }
  };
  QString mantissa;
  digits(mantissa);
  if (s.current == QLatin1Char('.')) {
    mantissa += QLatin1Char('.');
    nextChar(s);
    digits(mantissa);
  }
  if (mantissa.startsWith(QLatin1Char('.')))
    mantissa.prepend(QLatin1Char('0'));
  if (mantissa.endsWith(QLatin1Char('.')))
    mantissa += QLatin1Char('0');
  const QLocale c = QLocale::c();
  const double value = c.toDouble(mantissa);
  if (s.current != QLatin1Char('e'))
    return value;
  nextChar(s);
  bool negative = false;
  if (s.current == QLatin1Char('-')) {
    negative = true;
    nextChar(s);
  } else if (s.current == QLatin1Char('+')) {
    nextChar(s);
  }
  QString exponent;
  digits(exponent);
  const bool integral = s.current != QLatin1Char('.');
  if (!integral) {
    exponent += QLatin1Char('.');
    nextChar(s);
    digits(exponent);
  }
  if (exponent.startsWith(QLatin1Char('.')))
    exponent.prepend(QLatin1Char('0'));
  if (exponent.endsWith(QLatin1Char('.')))
    exponent += QLatin1Char('0');
  if (exponent.isEmpty())
    exponent = QStringLiteral("0");
  if (integral) {
    bool ok = false;
    const double whole =
        c.toDouble(QStringLiteral("%1e%2%3").arg(
                       mantissa, negative ? QStringLiteral("-") : QString(), exponent),
                   &ok);
    if (ok)
      return whole;
  }
  const double e = c.toDouble(exponent);
  return value * std::pow(10.0, negative ? -e : e);
}

// ---------------------------------------------------------------- parser

void absExpression::parseList(parseState_t &s) {
  // Every nested part of a formula comes through here, so this one count
  // bounds the whole descent. Past the bound the rest of the text is not
  // read: the levels above unwind without further work.
  if (s.tooDeep)
    return;
  if (s.depth >= maxNestingDepth) {
    s.tooDeep = true;
    s.position = s.length;
    setCurrent(s);
    return;
  }
  ++s.depth;
  parseComparison(s);
  while (s.current == QLatin1Char(',') && !s.tooDeep) {
    nextChar(s);
    parseComparison(s);
  }
  --s.depth;
}

void absExpression::parseComparison(parseState_t &s) {
  parseSum(s);
  for (;;) {
    evaluatorFunctionPtr op = nullptr;
    int width = 1;
    const QChar next = peekChar(s);
    if (s.current == QLatin1Char('~')) {
      if (next != QLatin1Char('='))
        return;
      op = builtinOpApproxEqual;
      width = 2;
    } else if (s.current == QLatin1Char('=')) {
      op = builtinOpEqual;
    } else if (s.current == QLatin1Char('<')) {
      if (next == QLatin1Char('=')) {
        op = builtinOpLessEqual;
        width = 2;
      } else if (next == QLatin1Char('>')) {
        op = builtinOpNotEqual;
        width = 2;
      } else {
        op = builtinOpLess;
      }
    } else if (s.current == QLatin1Char('>')) {
      if (next == QLatin1Char('=')) {
        op = builtinOpGreaterEqual;
        width = 2;
      } else {
        op = builtinOpGreater;
      }
    } else {
      return;
    }
    for (int i = 0; i < width; ++i)
      nextChar(s);
    parseSum(s);
    emitCode(evaluatorInstruction_t::call(op));
  }
}

void absExpression::parseSum(parseState_t &s) {
  parseProduct(s);
  while (s.current == QLatin1Char('+') || s.current == QLatin1Char('-')) {
    const bool add = s.current == QLatin1Char('+');
    nextChar(s);
    parseProduct(s);
    emitCode(evaluatorInstruction_t::call(add ? builtinOpAdd : builtinOpSubtract));
  }
}

void absExpression::parseProduct(parseState_t &s) {
  parsePower(s);
  for (;;) {
    evaluatorFunctionPtr op;
    if (s.current == QLatin1Char('*'))
      op = builtinOpMultiply;
    else if (s.current == QLatin1Char('/'))
      op = builtinOpDivide;
    else if (s.current == QLatin1Char('%'))
      op = builtinOpModulo;
    else
      return;
    nextChar(s);
    parsePower(s);
    emitCode(evaluatorInstruction_t::call(op));
  }
}

void absExpression::parsePower(parseState_t &s) {
  parseUnary(s);
  for (;;) {
    if (s.current == QLatin1Char('^')) {
      nextChar(s);
      parseUnary(s);
      emitCode(evaluatorInstruction_t::call(builtinOpPower));
    } else if (s.current == QLatin1Char('[')) {
      nextChar(s);
      parseList(s);
      if (s.current == QLatin1Char(']'))
        nextChar(s);
      else
        s.errors << QStringLiteral("Missing ]");
      emitCode(evaluatorInstruction_t::call(builtinOpIndex));
    } else {
      return;
    }
  }
}

void absExpression::parseUnary(parseState_t &s) {
  if (s.current == QLatin1Char('+')) {
    nextChar(s);
    parsePrimary(s);
  } else if (s.current == QLatin1Char('-')) {
    nextChar(s);
    parsePrimary(s);
    emitCode(evaluatorInstruction_t::call(builtinOpNegate));
  } else {
    parsePrimary(s);
  }
}

void absExpression::parsePrimary(parseState_t &s) {
  const QChar c = s.current;
  if (isAsciiDigit(c) || c == QLatin1Char('.')) {
    emitCode(evaluatorInstruction_t::literal(readNumber(s)));
  } else if (c == QLatin1Char('{')) {
    nextChar(s);
    emitCode(evaluatorInstruction_t::markOf());
    parseList(s);
    if (s.current == QLatin1Char('}')) {
      nextChar(s);
      emitCode(evaluatorInstruction_t::call(builtinOpVector));
    } else {
      s.errors << QStringLiteral("Missing }");
    }
  } else if (c == QLatin1Char('(')) {
    nextChar(s);
    parseList(s);
    if (s.current == QLatin1Char(')'))
      nextChar(s);
    else
      s.errors << QStringLiteral("Missing )");
  } else if (!c.isNull() && (c.isLetter() || c == QLatin1Char('_'))) {
    parseName(s);
  } else {
    s.errors << QStringLiteral("Mistake");
  }
}

void absExpression::parseName(parseState_t &s) {
  const int start = s.position;
  QString name;
  while (!s.current.isNull() && (s.current.isLetterOrNumber() || s.current == QLatin1Char('_') ||
                                 s.current == QLatin1Char(':'))) {
    name += s.current;
    nextChar(s);
  }
  if (s.current != QLatin1Char('(') && s.current != QLatin1Char('"')) {
    if (name == QLatin1String("pi")) {
      emitCode(evaluatorInstruction_t::literal(pi));
      return;
    }
    const absExpression *e = absExpressionIntermediary::instance()->findExpression(name);
    if (!e)
      s.errors << QStringLiteral("Variable not found");
    abstractEntity *target = const_cast<absExpression *>(e);
    addReferenceSegment(s, start, s.position, target);
    segments.back().bare = true;
    if (s.current == QLatin1Char('.')) {
      nextChar(s);
      parseProperty(s, target);
    } else if (e) {
      emitCode(evaluatorInstruction_t::namedExpression(e));
    }
    return;
  }
  name += s.current;
  nextChar(s);
  bool pack = false;
  bool isEntityReference = false;
  // Every built-in is called with '(': a quoted name can only be a reference,
  // and the table's lookup is not cheap enough to ask it at each compile.
  evaluatorFunctionPtr f =
      name.endsWith(QLatin1Char('"')) ? nullptr : findBuiltinFunction(name, &pack);
  if (!f)
    f = absExpressionIntermediary::instance()->findFunctionPtr(name, &isEntityReference, &pack);
  if (f) {
    if (pack)
      emitCode(evaluatorInstruction_t::markOf());
    parseList(s);
    if (s.current == QLatin1Char(')')) {
      nextChar(s);
      if (pack)
        emitCode(evaluatorInstruction_t::call(builtinOpVector));
      emitCode(evaluatorInstruction_t::call(f));
    } else {
      s.errors << QStringLiteral("Missing )");
    }
  } else if (isEntityReference) {
    parseEntityReference(s, name);
  } else {
    s.errors << QStringLiteral("Function not found");
  }
}

void absExpression::parseEntityReference(parseState_t &s, const QString &kindText) {
  const int start = s.position;
  while (!s.current.isNull() && s.current != QLatin1Char('"'))
    nextChar(s, true);
  const int end = s.position;
  if (s.current == QLatin1Char('"'))
    nextChar(s);
  else
    s.errors << QStringLiteral("Missing )");
  QString name;
  const abstractEntity *found = absExpressionIntermediary::instance()->findReferenced(
      kindText, QStringView(formula).mid(start, end - start), &name);
  if (!found)
    s.errors << QStringLiteral("Object not found (%1,%2)").arg(kindText, name);
  abstractEntity *target = const_cast<abstractEntity *>(found);
  addReferenceSegment(s, start, end, target);
  if (s.current == QLatin1Char('.')) {
    nextChar(s);
    parseProperty(s, target);
  } else {
    emitProperty(s, QStringLiteral("value"), target);
  }
}

void absExpression::parseProperty(parseState_t &s, abstractEntity *entity) {
  QString name;
  if (!s.current.isNull()) {
    name += s.current;
    nextChar(s);
  }
  while (!s.current.isNull() && (s.current.isLetterOrNumber() || s.current == QLatin1Char('_'))) {
    name += s.current;
    nextChar(s);
  }
  if (s.current == QLatin1Char('(')) {
    name += QLatin1Char('(');
    nextChar(s);
  }
  emitProperty(s, name, entity);
}

void absExpression::emitProperty(parseState_t &s, const QString &propertyName,
                                 abstractEntity *entity) {
  bool pack = false;
  const int index = entity ? entity->attributeIndex(propertyName, &pack) : -1;
  if (index < 0)
    s.errors << QStringLiteral("Property not found");
  if (propertyName.endsWith(QLatin1Char('('))) {
    if (pack)
      emitCode(evaluatorInstruction_t::markOf());
    parseList(s);
    if (s.current == QLatin1Char(')'))
      nextChar(s);
    else
      s.errors << QStringLiteral("Missing )");
  }
  if (pack)
    emitCode(evaluatorInstruction_t::call(builtinOpVector));
  emitCode(evaluatorInstruction_t::attributeOf(index));
  emitCode(evaluatorInstruction_t::entityOf(entity));
}

void absExpression::addReferenceSegment(parseState_t &s, int start, int end,
                                        abstractEntity *entity) {
  if (s.segmentStart < start) {
    formulaSegment_t text;
    text.kind = formulaSegment_t::kindText;
    text.text = formula.mid(s.segmentStart, start - s.segmentStart);
    segments.push_back(text);
  }
  formulaSegment_t reference;
  reference.kind = formulaSegment_t::kindReference;
  reference.text = formula.mid(start, end - start);
  reference.entity = entity;
  segments.push_back(reference);
  s.segmentStart = end;
}

void absExpression::closeSegments(parseState_t &s) {
  if (s.segmentStart < s.length) {
    formulaSegment_t text;
    text.kind = formulaSegment_t::kindText;
    text.text = formula.mid(s.segmentStart);
    segments.push_back(text);
    s.segmentStart = s.length;
  }
}

void absExpression::compile() {
  segments.clear();
  compiled = false;
  code.clear();
  errors.clear();
  if (formula.isEmpty()) {
    compiled = true;
    clearReferences();
    return;
  }
  // The names are those of the formula's own document.
  const absExpressionIntermediary::compileScope lookups(this);
  // One allocation each for typical formulas; code that fits the record
  // goes back there once compiled.
  code.reserve(qsizetype(formula.size() / 2 + 4));
  segments.reserve(4);
  parseState_t s;
  s.length = int(formula.size());
  s.position = 0;
  setCurrent(s);
  s.segmentStart = 0;
  parseList(s);
  if (s.tooDeep)
    s.errors = QStringList{QStringLiteral("Formula nested too deeply")};
  // The list must take the whole text: "1!=2" or "1 a" is a mistake, not
  // silently the value 1. After an earlier error the rest was not read.
  if (!s.current.isNull() && s.errors.isEmpty())
    s.errors << QStringLiteral("Mistake");
  closeSegments(s);
  compiled = s.errors.isEmpty();
  if (!compiled) {
    QStringList unique;
    for (const QString &m : s.errors) {
      bool seen = false;
      for (const QString &u : unique)
        if (u.compare(m, Qt::CaseInsensitive) == 0)
          seen = true;
      if (!seen)
        unique << m;
    }
    errors = unique.join(QStringLiteral(", "));
    code.clear();
    queueForRetry();
    clearReferences();
    return;
  }
  if (code.size() <= inlineCode)
    code.squeeze();
  adoptReferencesOfCode();
}

void absExpression::adoptReferencesOfCode() {
  std::vector<abstractEntity *> named;
  for (const evaluatorInstruction_t &i : code) {
    if (i.kind == evaluatorInstruction_t::kindExpression)
      named.push_back(const_cast<absExpression *>(i.expression));
    else if (i.kind == evaluatorInstruction_t::kindEntity && i.entity)
      named.push_back(i.entity);
  }
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());
  if (!link)
    return;
  std::vector<abstractEntity *> current = link->references.items.toVector();
  std::sort(current.begin(), current.end());
  current.erase(std::unique(current.begin(), current.end()), current.end());
  std::vector<abstractEntity *> dropped, added;
  std::set_difference(current.begin(), current.end(), named.begin(), named.end(),
                      std::back_inserter(dropped));
  std::set_difference(named.begin(), named.end(), current.begin(), current.end(),
                      std::back_inserter(added));
  for (abstractEntity *e : dropped)
    while (link->references.contains(e))
      removeReference(e);
  for (abstractEntity *e : added)
    addReference(e);
}

bool absExpression::findSoleReference(const abstractEntity *e, std::size_t *segment,
                                      std::size_t *instruction) const {
  if (!compiled || !e)
    return false;
  int found = 0;
  for (std::size_t k = 0; k < segments.size(); ++k)
    if (segments[k].kind == formulaSegment_t::kindReference && segments[k].entity == e) {
      ++found;
      *segment = k;
    }
  // Quoted, as written by its name: any other name without a quote reads
  // the same way in its place.
  if (found != 1 || segments[*segment].bare || segments[*segment].text != e->name())
    return false;
  found = 0;
  for (std::size_t k = 0; k < std::size_t(code.size()); ++k) {
    const evaluatorInstruction_t &i = code[k];
    if (i.kind == evaluatorInstruction_t::kindExpression && i.expression == e)
      return false;
    if (i.kind == evaluatorInstruction_t::kindEntity && i.entity == e) {
      ++found;
      *instruction = k;
    }
  }
  return found == 1;
}

bool absExpression::canRebind(const abstractEntity *from, const abstractEntity *to,
                              rebindPlace_t *place) const {
  // The property read after the reference depends on the entity's kind
  // alone.
  if (!to || !from || to->typeCode() != from->typeCode() || typeid(*to) != typeid(*from))
    return false;
  // The reader skips white space after the opening quote and ends the name
  // at a quote or a null character.
  const QStringView name = to->nameView();
  if (name.isEmpty() || name.front().isSpace() || name.contains(QLatin1Char('"')) ||
      name.contains(QChar(QChar::Null)))
    return false;
  rebindPlace_t found;
  if (!place)
    place = &found;
  return findSoleReference(from, &place->segment, &place->instruction);
}

void absExpression::setFormulaRebound(const absExpression &model, const rebindPlace_t &place,
                                      abstractEntity *to) {
  segments = model.segments;
  segments[place.segment].text = to->name();
  segments[place.segment].entity = to;
  code = model.code;
  code[place.instruction].entity = to;
  rebuildFormulaFromSegments();
  finishCopiedCompile();
}

void absExpression::setFormulaCopied(const absExpression &model) {
  if (!model.compiled || model.formula.isEmpty() || &model == this) {
    setFormula(model.formula);
    return;
  }
  segments = model.segments;
  code = model.code;
  formula = model.formula;
  finishCopiedCompile();
}

void absExpression::finishCopiedCompile() {
  errors.clear();
  compiled = true;
  adoptReferencesOfCode();
  update();
}

// ---------------------------------------------------------------- evaluation

const absExpression::valueList_t &absExpression::valueList() const {
  if (link && link->pending && !inEvaluation)
    updateQueue::instance().flush();
  return lastValues;
}

std::vector<double> absExpression::values() const {
  const valueList_t &v = valueList();
  return std::vector<double>(v.begin(), v.end());
}

bool absExpression::run(evaluatorStack_t &stack) const {
  const std::size_t n = code.size();
  for (std::size_t k = 0; k < n; ++k) {
    const evaluatorInstruction_t &i = code[k];
    switch (i.kind) {
    case evaluatorInstruction_t::kindLiteral:
      stack.pushScalar(i.number);
      break;
    case evaluatorInstruction_t::kindCall:
      if (!i.function(stack))
        return false;
      break;
    case evaluatorInstruction_t::kindExpression: {
      const absExpression *e = i.expression;
      if (e->inEvaluation)
        return false; // a cycle
      const valueList_t &v = e->valueList();
      if (!e->isValid())
        return false;
      if (!v.empty())
        stack.pushValue(v.data(), int(v.size()));
      break;
    }
    case evaluatorInstruction_t::kindAttribute: {
      if (k + 1 >= n || code[k + 1].kind != evaluatorInstruction_t::kindEntity)
        return false;
      abstractEntity *e = code[k + 1].entity;
      if (!e || !e->pushAttribute(i.attribute, stack))
        return false;
      ++k;
      break;
    }
    case evaluatorInstruction_t::kindMark:
      stack.pushMark();
      break;
    default:
      return false;
    }
  }
  for (double x : stack.values)
    if (!std::isfinite(x))
      return false;
  return true;
}

namespace {
// The named expressions the code reads directly.
template <typename F> void forEachReadExpression(const absExpression::code_t &code, F f) {
  for (const evaluatorInstruction_t &i : code) {
    if (i.kind == evaluatorInstruction_t::kindExpression)
      f(const_cast<absExpression *>(i.expression));
    else if (i.kind == evaluatorInstruction_t::kindEntity)
      if (absExpression *e = asExpression(i.entity))
        f(e);
  }
}

bool waitsForEvaluation(const absExpression *e) {
  return e->link && e->link->pending && !e->isBeingEvaluated();
}

// An evaluation stack lent for one evaluation: a drag evaluates thousands of
// formulas per pointer move, and each would otherwise allocate its own.
// Evaluations nest only as deep as formulas read pending formulas, so the
// pool stays small.
class pooledStack_t {
public:
  pooledStack_t() : held(take()) {}
  ~pooledStack_t() {
    held->values.clear();
    held->tags.clear();
    held->owner = nullptr;
    if (held->values.capacity() > 4096) {
      // A long ink or path: its block is not kept for the next evaluation.
      held->values.shrink_to_fit();
      held->tags.shrink_to_fit();
    }
    spare().push_back(std::move(held));
  }
  pooledStack_t(const pooledStack_t &) = delete;
  pooledStack_t &operator=(const pooledStack_t &) = delete;
  evaluatorStack_t &stack() { return *held; }

private:
  static std::vector<std::unique_ptr<evaluatorStack_t>> &spare() {
    thread_local std::vector<std::unique_ptr<evaluatorStack_t>> pool;
    return pool;
  }
  static std::unique_ptr<evaluatorStack_t> take() {
    std::vector<std::unique_ptr<evaluatorStack_t>> &pool = spare();
    if (pool.empty())
      return std::make_unique<evaluatorStack_t>();
    std::unique_ptr<evaluatorStack_t> s = std::move(pool.back());
    pool.pop_back();
    return s;
  }
  std::unique_ptr<evaluatorStack_t> held;
};
} // namespace

void absExpression::bringReferencesUpToDate() {
  // Reading a pending expression would work off the pending updates from
  // inside this evaluation, and a chain of thousands of formulas set in
  // reverse order would nest that thousands deep. Instead the pending
  // expressions this one reads are evaluated first, deepest first, with an
  // explicit stack; each then finds its own inputs current.
  struct frame {
    absExpression *expression;
    std::vector<absExpression *> inputs;
    std::size_t next;
  };
  // Most evaluations read nothing pending: they go without building a stack.
  bool waiting = false;
  forEachReadExpression(code,
                        [&](absExpression *x) { waiting = waiting || waitsForEvaluation(x); });
  if (!waiting)
    return;
  std::vector<frame> frames;
  QSet<const absExpression *> seen;
  auto open = [&](absExpression *e) {
    frame f{e, {}, 0};
    forEachReadExpression(e->code, [&](absExpression *x) {
      if (waitsForEvaluation(x) && !seen.contains(x)) {
        seen.insert(x);
        f.inputs.push_back(x);
      }
    });
    frames.push_back(std::move(f));
  };
  open(this);
  if (frames.back().inputs.empty())
    return;
  while (!frames.empty()) {
    frame &f = frames.back();
    if (f.next < f.inputs.size()) {
      absExpression *x = f.inputs[f.next++];
      if (waitsForEvaluation(x))
        open(x); // invalidates f
      continue;
    }
    absExpression *done = f.expression;
    frames.pop_back();
    if (done == this || !waitsForEvaluation(done))
      continue;
    if (done->recomputeAndPropagate())
      updateQueue::instance().recomputedChanged(done);
  }
}

bool absExpression::recompute() {
  const bool wasValid = valid;
  if (cycle) {
    // Refused as long as it reaches its own item: worked round the cycle it
    // would move the item at every pass, and again at every read of a file.
    // Its item takes no value from it.
    setValid(false);
    const bool changed = wasValid || !lastValues.empty();
    lastValues.clear();
    return changed;
  }
  if (!compiled || inEvaluation) {
    setValid(false);
    if (!lastValues.empty()) {
      lastValues.clear();
      return true;
    }
    return wasValid;
  }
  if (code.empty()) {
    setValid(true);
    const bool changed = !lastValues.empty() || !wasValid;
    lastValues.clear();
    return changed;
  }
  pooledStack_t pooled;
  evaluatorStack_t &stack = pooled.stack();
  stack.owner = owner;
  inEvaluation = true;
  bringReferencesUpToDate();
  // A compiled formula has no errors of its own: the text can only be a
  // count that the last evaluation gave.
  errors.clear();
  const bool ok = run(stack);
  inEvaluation = false;
  if (!ok) {
    // No value, as the same text read afresh gives none: what an earlier
    // evaluation left would still move a node or a load that reads it (an
    // Undo that takes a group from the node named here, say). Only a
    // change concerns the dependants: one that stays invalid gives them
    // nothing new.
    setValid(false);
    const bool changed = wasValid || !lastValues.empty();
    lastValues.clear();
    return changed;
  }
  const std::vector<double> &got = stack.values;
  const bool differ = std::size_t(lastValues.size()) != got.size() ||
                      !std::equal(got.begin(), got.end(), lastValues.begin());
  const bool changed = !wasValid || differ;
  if (differ) {
    lastValues.resize(qsizetype(got.size())); // into the block the values had
    // Number by number: the evaluation stored them a moment ago, and a block
    // copy's wider loads could not take them from the pending stores but
    // would wait until every earlier store reached the cache.
    double *to = lastValues.data();
    for (std::size_t k = 0; k < got.size(); ++k)
      to[k] = got[k];
  }
  if (const char *needed = owner ? neededValueCount(owner, qsizetype(got.size())) : nullptr) {
    errors = QStringLiteral("Needs %1, not %2").arg(QLatin1String(needed)).arg(got.size());
    setValid(false);
    return wasValid || differ;
  }
  setValid(true);
  return changed;
}

void absExpression::setCyclePath(std::vector<abstractEntity *> way) {
  const bool was = cycle != nullptr;
  // Told again what it was told: no news (every formula that gained a
  // reference hears it, also the thousands a copy makes).
  if (way.empty() ? !was : was && *cycle == way)
    return;
  if (way.empty())
    cycle.reset();
  else
    cycle = std::make_unique<std::vector<abstractEntity *>>(std::move(way));
  if (was != (cycle != nullptr))
    update(); // refused now, or evaluated again
  else
    reportTextChanged(); // the text names another way
}

namespace {
// How a cycle names an entity: a variable by its name, anything else by its
// kind and name.
QString cycleName(const abstractEntity *e) {
  if (e->typeCode() == entityType::typeExpression)
    return e->name();
  return e->typeAndName();
}
} // namespace

QString absExpression::errorText() const {
  // The way may pass through entities gone since it was found: it is found
  // again first.
  if (cycle)
    updateQueue::instance().settleCycles();
  if (!cycle)
    return errors;
  // The formula stands for its item: an owned one for its owner, whose
  // other formulas are no part of what a person sees.
  const abstractEntity *item = owner ? owner : this;
  QStringList names{cycleName(item)};
  const abstractEntity *last = nullptr;
  bool any = false;
  for (const abstractEntity *x : *cycle) {
    if (!x) {
      names << QStringLiteral("...");
      last = nullptr;
      any = true;
    } else if (x != this && !(x->link && x->link->parametricOwned)) {
      names << cycleName(x);
      last = x;
      any = true;
    }
  }
  if (!any || last != item)
    names << cycleName(item);
  return QStringLiteral("Circular reference: %1").arg(names.join(QStringLiteral(" -> ")));
}

QString absExpression::valueText() const {
  if (inEvaluation)
    return errors;
  const valueList_t &v = valueList();
  if (!valid) {
    const QString why = errorText();
    return why.isEmpty() ? QStringLiteral("Evaluation error") : why;
  }
  if (v.empty())
    return QStringLiteral("Null");
  QStringList parts;
  parts.reserve(int(v.size()));
  for (double x : v)
    parts << QString::number(x, 'g', 6);
  return parts.join(QStringLiteral(", "));
}

int absExpression::attributeIndex(const QString &attributeName, bool *) const {
  if (attributeName == QLatin1String("value"))
    return 0;
  if (attributeName == QLatin1String("hypot"))
    return 1;
  if (attributeName == QLatin1String("innerproduct"))
    return 2;
  return -1;
}

bool absExpression::pushAttribute(int index, evaluatorStack_t &stack) const {
  if (inEvaluation)
    return false;
  const valueList_t &v = valueList();
  if (!valid)
    return false;
  double sum = 0.0;
  for (double x : v)
    sum += x * x;
  switch (index) {
  case 0:
    if (!v.empty())
      stack.pushValue(v.data(), int(v.size()));
    return true;
  case 1:
    stack.pushScalar(std::sqrt(sum));
    return true;
  case 2:
    stack.pushScalar(sum);
    return true;
  default:
    return false;
  }
}

// ---------------------------------------------------------------- names

void absExpression::rebuildFormulaFromSegments() {
  qsizetype length = 0;
  for (const formulaSegment_t &seg : segments)
    length += seg.text.size();
  formula.clear();
  formula.reserve(length);
  for (const formulaSegment_t &seg : segments)
    formula += seg.text;
}

void absExpression::renameReference(abstractEntity *renamed, entityLink_t *renamedLink) {
  if (segments.empty() || !renamedLink)
    return;
  for (std::size_t k = 0; k < segments.size(); ++k)
    if (segments[k].kind == formulaSegment_t::kindReference && segments[k].entity == renamed)
      retextReference(k, referenceText(segments[k], renamedLink->name.toString()));
  rebuildFormulaFromSegments();
  reportTextChanged();
}

void absExpression::retextReference(std::size_t index, QString text) {
  formulaSegment_t &seg = segments[index];
  // An object's definition tells the object, which may hold the name
  // elsewhere too (a drawing object's working plane).
  if (owner && index > 0 && !seg.bare && text != seg.text)
    static_cast<object *>(owner)->definitionReferenceRenamed(kindBefore(segments[index - 1]),
                                                             seg.text, text);
  seg.text = std::move(text);
}

bool absExpression::replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) {
  if (segments.empty())
    return false;
  bool any = false;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    if (segments[k].kind == formulaSegment_t::kindReference && segments[k].entity == oldEntity) {
      retextReference(k, referenceText(segments[k], newEntity ? newEntity->name() : QString()));
      segments[k].entity = newEntity;
      any = true;
    }
  }
  rebuildFormulaFromSegments();
  for (evaluatorInstruction_t &i : code) {
    if (i.kind == evaluatorInstruction_t::kindEntity && i.entity == oldEntity)
      i.entity = newEntity;
    else if (i.kind == evaluatorInstruction_t::kindExpression && i.expression == oldEntity)
      i.expression = asExpression(newEntity);
  }
  replaceReference(oldEntity, newEntity);
  reportTextChanged();
  return any;
}

void absExpression::refreshReferenceNames() {
  if (segments.empty())
    return;
  bool changed = false;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    formulaSegment_t &seg = segments[k];
    if (seg.kind != formulaSegment_t::kindReference)
      continue;
    if (seg.entity) {
      QString current = referenceText(seg, seg.entity->name());
      if (current != seg.text) {
        retextReference(k, std::move(current));
        changed = true;
      }
    } else if (seg.text.startsWith(QLatin1String("___"))) {
      seg.text.remove(0, 3);
      changed = true;
    }
  }
  if (!changed)
    return;
  rebuildFormulaFromSegments();
  compile();
  update();
}

void absExpression::removeParametrics() {
  const valueList_t &v = valueList();
  QStringList parts;
  parts.reserve(int(v.size()));
  // The shortest text that reads back to the same double: freezing moves
  // nothing.
  for (double x : v)
    parts << QString::number(x, 'g', QLocale::FloatingPointShortest);
  setFormula(parts.join(QLatin1Char(',')));
}

// ---------------------------------------------------------------- dependency queries

namespace {
// Each dependant of each member of the set, and the owner of each dependant
// that is an expression, with the member it depends on.
template <class F> void forEachDependant(const std::vector<abstractEntity *> &set, F &&visit) {
  for (abstractEntity *member : set) {
    if (!member || !member->link)
      continue;
    member->link->dependants.forEach([&](abstractEntity *d) {
      visit(member, d);
      if (absExpression *e = asExpression(d))
        if (e->owner)
          visit(member, e->owner);
    });
  }
}
} // namespace

void expandParametricDependants(const std::vector<abstractEntity *> &set,
                                std::vector<abstractEntity *> &out) {
  std::vector<abstractEntity *> gathered;
  forEachDependant(set,
                   [&gathered](abstractEntity *, abstractEntity *d) { gathered.push_back(d); });
  std::vector<abstractEntity *> sortedSet(set);
  std::sort(sortedSet.begin(), sortedSet.end());
  std::sort(gathered.begin(), gathered.end());
  gathered.erase(std::unique(gathered.begin(), gathered.end()), gathered.end());
  std::set_difference(gathered.begin(), gathered.end(), sortedSet.begin(), sortedSet.end(),
                      std::back_inserter(out));
}

bool isParametricClosure(const std::vector<abstractEntity *> &set,
                         std::vector<abstractEntity *> &out) {
  const std::size_t first = out.size();
  expandParametricDependants(set, out);
  std::vector<abstractEntity *> sortedSet(set);
  std::sort(sortedSet.begin(), sortedSet.end());
  for (std::size_t i = first; i < out.size(); ++i) {
    abstractEntity *e = out[i];
    if (!e->link || !e->link->parametricOwned)
      return false;
    absExpression *x = asExpression(e);
    if (!x)
      return false;
    // A drawing object's construction parameter has no owner to name: its
    // object reads the same names through its definition, which stands in
    // the way when the object is not deleted with the set.
    if (!x->owner)
      continue;
    if (!std::binary_search(sortedSet.begin(), sortedSet.end(), x->owner))
      return false;
  }
  return true;
}

std::unordered_map<const abstractEntity *, std::vector<abstractEntity *>>
dependedUpon(const std::vector<abstractEntity *> &set) {
  std::unordered_map<const abstractEntity *, std::vector<abstractEntity *>> upon;
  forEachDependant(set, [&upon](abstractEntity *member, abstractEntity *d) {
    std::vector<abstractEntity *> &members = upon[d];
    if (members.empty() || members.back() != member)
      members.push_back(member);
  });
  return upon;
}

bool absExpression::canReplaceReferenceTo(const abstractEntity *oldEntity,
                                          const abstractEntity *) const {
  for (const formulaSegment_t &seg : segments)
    if (seg.kind == formulaSegment_t::kindReference && seg.entity == oldEntity)
      return true;
  return false;
}

#include "moc_absexpression.cpp"
