// The generator's own formula evaluator: a recursive-descent parser that
// computes the value while it reads, over the scene's variables.
#include "sections/advancedgeneratorscene.h"

#include <cmath>
#include <limits>

namespace {
// NaN passes on through sums and products, so one unreadable part marks such a result as an error
// without any check along the way.
const double errorValue = std::numeric_limits<double>::quiet_NaN();
const double pi = 3.141592653589793;
// Deeper nesting (parentheses, calls, variables) reads as the error value, so
// that no formula can exhaust the stack.
const int maxDepth = 400;

// Takes out all white space before parsing, so the parser has no blanks to skip; as a result "1
// 000" reads as 1000.
QString compact(const QString &text) {
  QString t = text.simplified();
  t.remove(QLatin1Char(' '));
  return t;
}

// Names match in any case. A missing argument counts as 0, so angle(1) is angle(1, 0), and surplus
// arguments are ignored except by the functions that run over the whole list.
double callFunction(const QString &name, const QList<double> &args) {
  const double x = args.value(0, 0.0), y = args.value(1, 0.0);
  const QString n = name.toLower();
  auto fold = [&](bool largest) {
    double m = args.value(0, errorValue);
    for (int i = 1; i < args.size(); ++i)
      if (largest ? args[i] > m : args[i] < m)
        m = args[i];
    return m;
  };
  // Shared by innerproduct and length: for the arguments 3 and 4 it gives 25, of which length
  // takes the root, 5.
  auto squares = [&] {
    double s = 0;
    for (double a : args)
      s += a * a;
    return s;
  };
  if (n == QLatin1String("abs"))
    return std::fabs(x);
  if (n == QLatin1String("acos"))
    return std::acos(x);
  if (n == QLatin1String("asin"))
    return std::asin(x);
  if (n == QLatin1String("atan"))
    return std::atan(x);
  if (n == QLatin1String("acosh"))
    return std::acosh(x);
  if (n == QLatin1String("asinh"))
    return std::asinh(x);
  if (n == QLatin1String("atanh"))
    return std::atanh(x);
  if (n == QLatin1String("angle"))
    return std::atan2(y, x);
  if (n == QLatin1String("cbrt"))
    return std::cbrt(x);
  if (n == QLatin1String("ceil"))
    return std::ceil(x);
  if (n == QLatin1String("floor"))
    return std::floor(x);
  if (n == QLatin1String("cos"))
    return std::cos(x);
  if (n == QLatin1String("sin"))
    return std::sin(x);
  if (n == QLatin1String("cosh"))
    return std::cosh(x);
  if (n == QLatin1String("sinh"))
    return std::sinh(x);
  if (n == QLatin1String("deg"))
    return x * 180 / pi;
  if (n == QLatin1String("rad"))
    return x * pi / 180;
  if (n == QLatin1String("exp"))
    return std::exp(x);
  // A condition smaller in size than 2^-40 counts as false, so a rounding residue does not select
  // the second argument. Both branches have been computed by now, since arguments are evaluated
  // before the call.
  if (n == QLatin1String("if"))
    return std::fabs(x) >= std::ldexp(1.0, -40) ? y : args.value(2, 0.0);
  if (n == QLatin1String("innerproduct"))
    return squares();
  if (n == QLatin1String("length"))
    return std::sqrt(squares());
  if (n == QLatin1String("ln"))
    return std::log(x);
  if (n == QLatin1String("log10"))
    return std::log10(x);
  if (n == QLatin1String("max"))
    return fold(true);
  if (n == QLatin1String("min"))
    return fold(false);
  if (n == QLatin1String("round"))
    return std::round(x);
  if (n == QLatin1String("sqrt"))
    return std::sqrt(x);
  return errorValue;
}
} // namespace

// A cursor over one formula. current is the character at next - 1, and a null character once the
// text has run out. The three pointers are shared by the nested parsers of one evaluation, so
// depth and cycles are counted across variables and not per formula.
struct advancedGeneratorScene::parser_t {
  QString text;
  QChar current;
  int next = 0;
  QStringList *inProgress = nullptr;
  int *depth = nullptr;
  int *cycles = nullptr; // variables met again while their formula runs

  void advance() {
    current = next < text.size() ? text.at(next) : QChar();
    ++next;
  }
};

// Starts an evaluation. The parser called outer has no text and only carries the shared counters.
// A cache already installed by a caller is used and left in place; otherwise a local one serves
// this call and is unhooked before it goes out of scope.
double advancedGeneratorScene::evaluate(const QString &text) const {
  QStringList inProgress;
  int depth = 0, cycles = 0;
  parser_t outer;
  outer.inProgress = &inProgress;
  outer.depth = &depth;
  outer.cycles = &cycles;
  QHash<QString, double> cache;
  const bool ownCache = !evaluationCache;
  if (ownCache)
    evaluationCache = &cache;
  const double v = evaluateIn(text, outer);
  if (ownCache)
    evaluationCache = nullptr;
  return v;
}

// Parses with a cursor of its own, so the formula that mentioned a variable goes on reading where
// it stopped. An empty formula is 0, not an error.
double advancedGeneratorScene::evaluateIn(const QString &text, parser_t &outer) const {
  parser_t p;
  p.text = compact(text);
  if (p.text.isEmpty())
    return 0;
  p.inProgress = outer.inProgress;
  p.depth = outer.depth;
  p.cycles = outer.cycles;
  p.advance();
  return parseComparison(p);
}

// The loosest level, working from left to right: each result, 1 or 0, becomes the left operand of
// the next comparison. 3>2>1 becomes 1>1 and gives 0.
double advancedGeneratorScene::parseComparison(parser_t &p) const {
  double v = parseSum(p);
  for (;;) {
    const QChar c = p.current;
    if (c == QLatin1Char('=')) {
      p.advance();
      const double r = parseSum(p);
      v = v == r ? 1 : 0;
    } else if (c == QLatin1Char('~')) {
      // A "~" counts only together with a following "="; the character is looked at before
      // anything is consumed.
      if (p.next >= p.text.size() || p.text.at(p.next) != QLatin1Char('='))
        break;
      p.advance();
      p.advance();
      const double r = parseSum(p);
      // Approximate equality: a difference below 2^-20 counts as equal, whereas "=" compares
      // exactly.
      v = std::fabs(v - r) < std::ldexp(1.0, -20) ? 1 : 0;
    } else if (c == QLatin1Char('<')) {
      p.advance();
      if (p.current == QLatin1Char('=')) {
        p.advance();
        const double r = parseSum(p);
        v = v <= r ? 1 : 0;
      } else if (p.current == QLatin1Char('>')) {
        p.advance();
        const double r = parseSum(p);
        v = v != r ? 1 : 0;
      } else {
        const double r = parseSum(p);
        v = v < r ? 1 : 0;
      }
    } else if (c == QLatin1Char('>')) {
      p.advance();
      if (p.current == QLatin1Char('=')) {
        p.advance();
        const double r = parseSum(p);
        v = v >= r ? 1 : 0;
      } else {
        const double r = parseSum(p);
        v = v > r ? 1 : 0;
      }
    } else {
      break;
    }
  }
  return v;
}

double advancedGeneratorScene::parseSum(parser_t &p) const {
  double v = parseProduct(p);
  while (p.current == QLatin1Char('+') || p.current == QLatin1Char('-')) {
    const bool add = p.current == QLatin1Char('+');
    p.advance();
    const double r = parseProduct(p);
    v = add ? v + r : v - r;
  }
  return v;
}

// Works from left to right. The remainder takes the sign of the dividend, as fmod does: -7%3 is
// -1.
double advancedGeneratorScene::parseProduct(parser_t &p) const {
  double v = parsePower(p);
  for (;;) {
    const QChar c = p.current;
    if (c != QLatin1Char('*') && c != QLatin1Char('/') && c != QLatin1Char('%'))
      break;
    p.advance();
    const double r = parsePower(p);
    if (c == QLatin1Char('*'))
      v *= r;
    else if (c == QLatin1Char('/'))
      v /= r;
    else
      v = std::fmod(v, r);
  }
  return v;
}

// Groups from the left, so 2^3^2 is 8^2 = 64. A sign binds tighter than the power: -2^2 is 4, and
// 2^-1 is 0.5.
double advancedGeneratorScene::parsePower(parser_t &p) const {
  double v = parseUnary(p);
  while (p.current == QLatin1Char('^')) {
    p.advance();
    const double r = parseUnary(p);
    v = std::pow(v, r);
  }
  return v;
}

// Takes at most one sign; a second one reaches parsePrimary, which has no reading for it and
// returns the error value.
double advancedGeneratorScene::parseUnary(parser_t &p) const {
  bool negate = false;
  if (p.current == QLatin1Char('+') || p.current == QLatin1Char('-')) {
    negate = p.current == QLatin1Char('-');
    p.advance();
  }
  const double v = parsePrimary(p);
  return negate ? -v : v;
}

// Reads digits with an optional fraction; signs and exponents are the caller's work. "12.5" builds
// 1, then 12, then adds 5/10.
double advancedGeneratorScene::scanNumber(parser_t &p) {
  double v = 0;
  while (p.current.isDigit()) {
    v = v * 10 + p.current.digitValue();
    p.advance();
  }
  if (p.current == QLatin1Char('.')) {
    p.advance();
    double divisor = 1;
    while (p.current.isDigit()) {
      divisor *= 10;
      v += p.current.digitValue() / divisor;
      p.advance();
    }
  }
  return v;
}

// Finds a variable by name in any case. isVariable stays false for an unknown name and for one
// whose own formula is running, so parsePrimary goes on to try pi and the functions; a variable
// named max can therefore call max(1,2) in its formula.
double advancedGeneratorScene::variableValue(const QString &identifier, parser_t &p,
                                             bool *isVariable) const {
  *isVariable = false;
  // The map is walked in ascending order and the first name of each folded form is kept, so of "A"
  // and "a" the index holds "A".
  if (!nameIndexValid) {
    nameIndex.clear();
    for (auto it = variableFormulas.cbegin(); it != variableFormulas.cend(); ++it) {
      const QString folded = it.key().toCaseFolded();
      if (!nameIndex.contains(folded))
        nameIndex.insert(folded, it.key());
    }
    nameIndexValid = true;
  }
  const auto key = nameIndex.constFind(identifier.toCaseFolded());
  if (key == nameIndex.cend())
    return errorValue;
  if (p.inProgress->contains(identifier)) {
    ++*p.cycles;
    return errorValue;
  }
  *isVariable = true;
  const auto stored = variableValues.constFind(identifier);
  if (stored != variableValues.cend() && stored->evaluated)
    return stored->value;
  if (evaluationCache) {
    const auto cached = evaluationCache->constFind(identifier);
    if (cached != evaluationCache->cend())
      return *cached;
  }
  // With a = b+1 and b = a, evaluating a meets a again inside b and raises the count, so neither
  // value is cached.
  const int cyclesBefore = *p.cycles;
  p.inProgress->append(identifier);
  const double v = evaluateIn(variableFormulas.value(*key), p);
  p.inProgress->removeLast();
  // A value reached without meeting a cycle does not depend on which
  // variables were in progress, so it can be used again.
  if (evaluationCache && *p.cycles == cyclesBefore)
    evaluationCache->insert(identifier, v);
  return v;
}

double advancedGeneratorScene::parsePrimary(parser_t &p) const {
  const QChar c = p.current;
  if (c.isDigit() || c == QLatin1Char('.')) {
    double v = scanNumber(p);
    // Only a lower-case e directly after a number starts an exponent: "1.5e-3" scans 1.5, then 3,
    // and multiplies by 10^-3.
    if (p.current == QLatin1Char('e')) {
      p.advance();
      bool negative = false;
      if (p.current == QLatin1Char('-') || p.current == QLatin1Char('+')) {
        negative = p.current == QLatin1Char('-');
        p.advance();
      }
      const double e = scanNumber(p);
      v *= std::pow(10.0, negative ? -e : e);
    }
    return v;
  }
  if (c == QLatin1Char('(') || c.isLetter()) {
    if (*p.depth >= maxDepth)
      return errorValue;
    ++*p.depth;
    // Gives the level back on whichever return is taken. The limit is tested before the count is
    // raised, so a refused entry has nothing to undo.
    struct leave {
      int *d;
      ~leave() { --*d; }
    } guard{p.depth};
    if (c == QLatin1Char('(')) {
      p.advance();
      const double v = parseComparison(p);
      if (p.current == QLatin1Char(')'))
        p.advance();
      return v;
    }
    // The first letter is already in current, hence the - 1 here and in the length below. For
    // "ab+1" the scan stops at "+" with next = 3, and mid(0, 2) gives "ab".
    const int start = p.next - 1;
    p.advance();
    while (p.current.isLetter() || p.current.isDigit() || p.current == QLatin1Char('_'))
      p.advance();
    const QString identifier = p.text.mid(start, p.next - 1 - start);
    bool isVariable = false;
    // Variables are tried before pi and the functions, so a variable of the same name hides them.
    const double v = variableValue(identifier, p, &isVariable);
    if (isVariable)
      return v;
    if (identifier.compare(QLatin1String("pi"), Qt::CaseInsensitive) == 0)
      return pi;
    if (p.current != QLatin1Char('('))
      return errorValue;
    // The first pass steps over the opening parenthesis, later ones over the separator. Since each
    // pass advances, the loop ends at the latest with the text. Empty parentheses still give one
    // argument, the error value.
    QList<double> args;
    while (!p.current.isNull()) {
      p.advance();
      args.append(parseComparison(p));
      if (p.current == QLatin1Char(')')) {
        p.advance();
        break;
      }
    }
    return callFunction(identifier, args);
  }
  return errorValue;
}

// To be called whenever variable names are added, removed or renamed; the next lookup rebuilds the
// index. A changed formula alone does not need it, as the index holds only names.
void advancedGeneratorScene::variablesChanged() {
  nameIndexValid = false;
}
