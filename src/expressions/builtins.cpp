/*
 * Each built-in works on the evaluator stack: it finds its operands from the top downwards,
 * computes, and leaves one value where the lowest operand began. Most go through a few templates
 * that take the arithmetic as a lambda and handle operand shapes, while the swaps and
 * transformations look for fixed runs of numbers instead. A false return means the operands did
 * not fit, and it comes before the first write to the stack. Call names reach the mathematical
 * functions through findBuiltinFunction. The one piece of changeable shared state is the
 * local-axes query, which has to be installed before a load swap can take local axes into account.
 */
#include "expressions/builtins.h"

#include "entities/vectors.h"

#include <QHash>
#include <cmath>

namespace {
constexpr double pi = 3.141592653589793;
// An absolute tolerance, not a relative one: numbers near 1e9 must agree as closely as numbers
// near 1.
constexpr double approxTolerance = 9.5367431640625e-07; // 2^-20
constexpr double zeroTolerance = 9.094947017729282e-13; // 2^-40

// Shared by all evaluations; a later install replaces the earlier one, and while it is null
// builtinMloadSwap treats loads as not local.
localAxesQuery_t mloadLocalAxesQuery = nullptr;

// The top value: its first position and size. False on an empty stack or
// when the top is a mark, which is never an operand.
bool topOperand(const evaluatorStack_t &s, int *start, int *count) {
  if (s.isEmpty())
    return false;
  *start = s.valueBelow(s.size(), count);
  // start and count have already been written when a mark makes this false, so callers may use
  // them only after true.
  return !s.isMark(*start);
}

// The value just below position p, under the same rules.
bool operandBelow(const evaluatorStack_t &s, int p, int *start, int *count) {
  // p is normally the start of the operand above, which lets calls be chained downwards; at 0
  // nothing lies beneath.
  if (p <= 0)
    return false;
  *start = s.valueBelow(p, count);
  return !s.isMark(*start);
}

// Replaces everything from position p to the top by one value.
void replaceFrom(evaluatorStack_t &s, int p, const double *x, int n) {
  // x must not point into s.values, because the cut comes before the push and the numbers would be
  // gone. Callers therefore pass locals or a copy.
  s.truncate(p);
  s.pushValue(x, n);
}

// Overwrites the components in place and leaves the tags alone, so a vector keeps its length: abs
// of (1, -2, 3) is (1, 2, 3).
template <typename F> bool elementwise(evaluatorStack_t &s, F f) {
  int start, count;
  if (!topOperand(s, &start, &count))
    return false;
  for (int i = start; i < s.size(); ++i)
    s.values[std::size_t(i)] = f(s.values[std::size_t(i)]);
  return true;
}

// Folds the top value into one scalar. f may read x[0] without a check, since an operand has at
// least one component.
template <typename F> bool reducing(evaluatorStack_t &s, F f) {
  int start, count;
  if (!topOperand(s, &start, &count))
    return false;
  // The result goes into a local first because f reads directly from the stack that replaceFrom
  // then cuts.
  const double r = f(&s.values[std::size_t(start)], count);
  replaceFrom(s, start, &r, 1);
  return true;
}

// A (below) and B (top): B a scalar, or B as long as A.
bool binaryOperands(const evaluatorStack_t &s, int *aStart, int *aCount, int *bStart, int *bCount,
                    bool bScalarOnly) {
  // B has to be located first: its start is the position from which A is searched.
  if (!topOperand(s, bStart, bCount) || !operandBelow(s, *bStart, aStart, aCount))
    return false;
  if (*bCount == 1)
    return true;
  // Only B may be the scalar of a mixed pair. (1, 2, 3) * 2 passes, but 2 * (1, 2, 3) has a B of
  // length 3 and is refused, as is 2 + (1, 2, 3).
  return !bScalarOnly && *bCount == *aCount;
}

// The result is written over A, so it inherits A's length and tags, and cutting B off finishes the
// job: (5, 6, 7) - 1 becomes (4, 5, 6).
template <typename F> bool arithmetic(evaluatorStack_t &s, bool bScalarOnly, F f) {
  int aStart, aCount, bStart, bCount;
  if (!binaryOperands(s, &aStart, &aCount, &bStart, &bCount, bScalarOnly))
    return false;
  for (int i = 0; i < aCount; ++i) {
    double &a = s.values[std::size_t(aStart + i)];
    // A scalar B is read from its single slot for each component of A.
    a = f(a, s.values[std::size_t(bStart + (bCount == 1 ? 0 : i))]);
  }
  s.truncate(bStart);
  return true;
}

// Yields 1 only if the relation holds for every pair of components, otherwise 0, whatever the
// operand length.
template <typename F> bool comparison(evaluatorStack_t &s, F holds) {
  int aStart, aCount, bStart, bCount;
  if (!binaryOperands(s, &aStart, &aCount, &bStart, &bCount, false))
    return false;
  bool all = true;
  for (int i = 0; i < aCount && all; ++i)
    all = holds(s.values[std::size_t(aStart + i)],
                s.values[std::size_t(bStart + (bCount == 1 ? 0 : i))]);
  const double r = all ? 1.0 : 0.0;
  replaceFrom(s, aStart, &r, 1);
  return true;
}

// Column c of the linear map whose images of the axes are F0, F1, F2.
struct map3 {
  double m[3][3]; // m[row][column]
  // The nine numbers come axis by axis, so f[3] to f[5], the image of the second axis, fill column
  // 1.
  static map3 fromAxes(const double *f) {
    map3 r;
    for (int c = 0; c < 3; ++c)
      for (int row = 0; row < 3; ++row)
        r.m[row][c] = f[3 * c + row];
    return r;
  }
  static map3 identity() {
    map3 r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        r.m[i][j] = i == j ? 1.0 : 0.0;
    return r;
  }
  // The product applies o first and this map second.
  map3 operator*(const map3 &o) const {
    map3 r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    return r;
  }
  vector3 apply(const vector3 &v) const {
    return vector3(m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
                   m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
                   m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]);
  }
};

struct tableEntry {
  evaluatorFunctionPtr function;
  bool packed;
};
} // namespace

// Names are matched exactly, including the opening parenthesis. Packing turns max(4, 7, 2) into a
// single vector that reducing can fold; angle( and if( are left unpacked because they need their
// arguments as separate operands.
evaluatorFunctionPtr findBuiltinFunction(const QString &callName, bool *packArguments) {
  static const QHash<QString, tableEntry> table = {
      {QStringLiteral("abs("), {builtinFnAbs, true}},
      {QStringLiteral("acos("), {builtinFnAcos, true}},
      {QStringLiteral("acosh("), {builtinFnAcosh, true}},
      {QStringLiteral("angle("), {builtinFnAngle, false}},
      {QStringLiteral("asin("), {builtinFnAsin, true}},
      {QStringLiteral("asinh("), {builtinFnAsinh, true}},
      {QStringLiteral("atan("), {builtinFnAtan, true}},
      {QStringLiteral("atanh("), {builtinFnAtanh, true}},
      {QStringLiteral("cbrt("), {builtinFnCbrt, true}},
      {QStringLiteral("ceil("), {builtinFnCeil, true}},
      {QStringLiteral("cos("), {builtinFnCos, true}},
      {QStringLiteral("cosh("), {builtinFnCosh, true}},
      {QStringLiteral("deg("), {builtinFnDeg, true}},
      {QStringLiteral("exp("), {builtinFnExp, true}},
      {QStringLiteral("floor("), {builtinFnFloor, true}},
      {QStringLiteral("if("), {builtinFnIf, false}},
      {QStringLiteral("innerproduct("), {builtinFnInnerproduct, true}},
      {QStringLiteral("length("), {builtinFnLength, true}},
      {QStringLiteral("ln("), {builtinFnLn, true}},
      {QStringLiteral("log10("), {builtinFnLog10, true}},
      {QStringLiteral("max("), {builtinFnMax, true}},
      {QStringLiteral("min("), {builtinFnMin, true}},
      {QStringLiteral("rad("), {builtinFnRad, true}},
      {QStringLiteral("round("), {builtinFnRound, true}},
      {QStringLiteral("sin("), {builtinFnSin, true}},
      {QStringLiteral("sinh("), {builtinFnSinh, true}},
      {QStringLiteral("sqrt("), {builtinFnSqrt, true}},
  };
  auto it = table.constFind(callName);
  if (it == table.constEnd())
    return nullptr;
  // packArguments may be null, and it is left untouched when the name is not found.
  if (packArguments)
    *packArguments = it->packed;
  return it->function;
}

// ---------------------------------------------------------------- operators

bool builtinOpNegate(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return -x; });
}
bool builtinOpAdd(evaluatorStack_t &s) {
  return arithmetic(s, false, [](double a, double b) { return a + b; });
}
bool builtinOpSubtract(evaluatorStack_t &s) {
  return arithmetic(s, false, [](double a, double b) { return a - b; });
}
bool builtinOpMultiply(evaluatorStack_t &s) {
  return arithmetic(s, true, [](double a, double b) { return a * b; });
}
bool builtinOpDivide(evaluatorStack_t &s) {
  // Division by zero is not refused: the infinity or NaN of floating-point division becomes the
  // result and true is returned.
  return arithmetic(s, true, [](double a, double b) { return a / b; });
}
bool builtinOpModulo(evaluatorStack_t &s) {
  // The result takes the sign of a: -7 modulo 3 is -1, not 2.
  return arithmetic(s, true, [](double a, double b) { return std::fmod(a, b); });
}

// Both sides must be scalars: the flag passed to binaryOperands restricts the exponent and the
// extra test on aCount restricts the base.
bool builtinOpPower(evaluatorStack_t &s) {
  int aStart, aCount, bStart, bCount;
  if (!binaryOperands(s, &aStart, &aCount, &bStart, &bCount, true) || aCount != 1)
    return false;
  const double r = std::pow(s.values[std::size_t(aStart)], s.values[std::size_t(bStart)]);
  replaceFrom(s, aStart, &r, 1);
  return true;
}

// Picks one component, counted from 0, of the value below the index. A scalar counts as a vector
// of length 1, so index 0 is valid on it.
bool builtinOpIndex(evaluatorStack_t &s) {
  int vStart, vCount, iStart, iCount;
  if (!topOperand(s, &iStart, &iCount) || iCount != 1 || !operandBelow(s, iStart, &vStart, &vCount))
    return false;
  const double index = std::nearbyint(s.values[std::size_t(iStart)]); // halves to even
  // The range is tested after rounding, so on three components 2.5 becomes 2 and passes, while 2.6
  // becomes 3 and fails. The negated form also rejects NaN, which must not reach the conversion to
  // int.
  if (!(index >= 0.0 && index <= double(vCount - 1)))
    return false;
  const double r = s.values[std::size_t(vStart + int(index))];
  replaceFrom(s, vStart, &r, 1);
  return true;
}

// Joins everything above the nearest mark into one vector. Existing value boundaries are ignored,
// so a mark followed by (1, 2) and 3 gives (1, 2, 3).
bool builtinOpVector(evaluatorStack_t &s) {
  int mark = s.size() - 1;
  while (mark >= 0 && !s.isMark(mark))
    --mark;
  const int count = s.size() - mark - 1;
  // Without a mark there is no list to close, and a mark with nothing above it would give a vector
  // without components.
  if (mark < 0 || count == 0)
    return false;
  // Removing the mark moves the components down by one, so the first now sits at position mark;
  // the loop below relies on this.
  s.erase(mark, 1);
  // The tags record where a value begins and ends: three components get first, middle, last; two
  // get first, last; a single one must be tagged as a scalar.
  for (int i = 0; i < count; ++i)
    s.tags[std::size_t(mark + i)] =
        count == 1
            ? evaluatorStack_t::tagScalar
            : (i == 0 ? evaluatorStack_t::tagFirst
                      : (i == count - 1 ? evaluatorStack_t::tagLast : evaluatorStack_t::tagMiddle));
  return true;
}

bool builtinOpApproxEqual(evaluatorStack_t &s) {
  // The bound is strict: 1 and 1.0000005 count as equal, 1 and 1.000001 do not.
  return comparison(s, [](double a, double b) { return std::fabs(a - b) < approxTolerance; });
}
bool builtinOpEqual(evaluatorStack_t &s) {
  return comparison(s, [](double a, double b) { return a == b; });
}
// Not the negation of builtinOpEqual for vectors, as all components must differ: (1, 2) against
// (1, 3) gives 0 here and 0 there too.
bool builtinOpNotEqual(evaluatorStack_t &s) {
  return comparison(s, [](double a, double b) { return a != b; });
}
bool builtinOpLess(evaluatorStack_t &s) {
  return comparison(s, [](double a, double b) { return a < b; });
}
bool builtinOpLessEqual(evaluatorStack_t &s) {
  return comparison(s, [](double a, double b) { return a <= b; });
}
bool builtinOpGreater(evaluatorStack_t &s) {
  return comparison(s, [](double a, double b) { return a > b; });
}
bool builtinOpGreaterEqual(evaluatorStack_t &s) {
  return comparison(s, [](double a, double b) { return a >= b; });
}

// ---------------------------------------------------------------- functions

bool builtinFnAbs(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::fabs(x); });
}
// An argument outside -1 to 1 is not refused; the library's NaN becomes the component and true is
// returned. The other functions with a limited domain behave alike.
bool builtinFnAcos(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::acos(x); });
}
bool builtinFnAcosh(evaluatorStack_t &s) {
  // For x = 1.25 the root is sqrt(2.25 * 0.25) = 0.75 and the result ln 2. The factored product
  // loses less precision near 1 than x * x - 1 would. Below 1 the result is NaN.
  return elementwise(s, [](double x) { return std::log(x + std::sqrt((x + 1.0) * (x - 1.0))); });
}
bool builtinFnAsin(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::asin(x); });
}
bool builtinFnAsinh(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::asinh(x); });
}
bool builtinFnAtan(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::atan(x); });
}
bool builtinFnAtanh(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::atanh(x); });
}
bool builtinFnCbrt(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::cbrt(x); });
}
bool builtinFnCeil(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::ceil(x); });
}
bool builtinFnCos(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::cos(x); });
}
bool builtinFnCosh(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::cosh(x); });
}
bool builtinFnDeg(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return 180.0 * x / pi; });
}
bool builtinFnExp(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::exp(x); });
}
bool builtinFnFloor(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::floor(x); });
}
bool builtinFnLn(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::log(x); });
}
bool builtinFnLog10(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::log10(x); });
}
bool builtinFnRad(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return pi * x / 180.0; });
}
// Rounds differently from builtinOpIndex: 2.5 gives 3 here but selects component 2 there.
bool builtinFnRound(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::round(x); }); // halves away from zero
}
bool builtinFnSin(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::sin(x); });
}
bool builtinFnSinh(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::sinh(x); });
}
bool builtinFnSqrt(evaluatorStack_t &s) {
  return elementwise(s, [](double x) { return std::sqrt(x); });
}

// The product of the packed vector with itself, not of two vectors: (3, 4) gives 25.
bool builtinFnInnerproduct(evaluatorStack_t &s) {
  return reducing(s, [](const double *x, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
      sum += x[i] * x[i];
    return sum;
  });
}
// The square root of what builtinFnInnerproduct gives: (3, 4) has length 5, and a scalar yields
// its absolute value.
bool builtinFnLength(evaluatorStack_t &s) {
  return reducing(s, [](const double *x, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
      sum += x[i] * x[i];
    return std::sqrt(sum);
  });
}
bool builtinFnMax(evaluatorStack_t &s) {
  return reducing(s, [](const double *x, int n) {
    double r = x[0];
    for (int i = 1; i < n; ++i)
      r = std::fmax(r, x[i]); // a NaN component is skipped
    return r;
  });
}
// fmin, like fmax, returns the other argument when one is NaN, so the result is NaN only if all
// components are.
bool builtinFnMin(evaluatorStack_t &s) {
  return reducing(s, [](const double *x, int n) {
    double r = x[0];
    for (int i = 1; i < n; ++i)
      r = std::fmin(r, x[i]);
    return r;
  });
}

// The first argument is x and the second y, so y is on top. The result is in radians between -pi
// and pi: angle(0, 1) is pi / 2.
bool builtinFnAngle(evaluatorStack_t &s) {
  int xStart, xCount, yStart, yCount;
  if (!topOperand(s, &yStart, &yCount) || yCount != 1 ||
      !operandBelow(s, yStart, &xStart, &xCount) || xCount != 1)
    return false;
  const double r = std::atan2(s.values[std::size_t(yStart)], s.values[std::size_t(xStart)]);
  replaceFrom(s, xStart, &r, 1);
  return true;
}

// The condition lies lowest, then the value for true, then the value for false. Both values are
// already evaluated by now, and they may differ in length.
bool builtinFnIf(evaluatorStack_t &s) {
  int bStart, bCount, aStart, aCount, cStart, cCount;
  if (!topOperand(s, &bStart, &bCount) || !operandBelow(s, bStart, &aStart, &aCount) ||
      !operandBelow(s, aStart, &cStart, &cCount) || cCount != 1)
    return false;
  // A condition smaller in size than 2^-40 counts as false, which absorbs rounding residue. NaN
  // fails this comparison and so selects the first value.
  const bool chooseB = std::fabs(s.values[std::size_t(cStart)]) < zeroTolerance;
  const int from = chooseB ? bStart : aStart;
  const int count = chooseB ? bCount : aCount;
  // The copy is needed because the chosen value lies in the part of the stack that replaceFrom
  // cuts away.
  std::vector<double> chosen(s.values.begin() + from, s.values.begin() + from + count);
  replaceFrom(s, cStart, chosen.data(), count);
  return true;
}

// ---------------------------------------------------------------- end swaps

void setMloadLocalAxesQuery(localAxesQuery_t query) {
  mloadLocalAxesQuery = query;
}

bool builtinMloadSwap(evaluatorStack_t &s) {
  // The eight-number form (forces and torsions at both ends) and the
  // ten-number form (with the start and end positions of the loaded span).
  // The ten-number form is taken when it is the whole argument list, that
  // is when it reaches down to the bottom of the stack or to a mark; a load
  // formula always yields its numbers that way.
  const int top = s.size();
  const int start10 = s.findLastNumbers(top, 10);
  // The test for position 0 comes first so that isMark is not asked about position -1.
  const bool whole10 = start10 >= 0 && (start10 == 0 || s.isMark(start10 - 1));
  const int start8 = s.findLastNumbers(top, 8);
  int start;
  int n;
  // Ten numbers are also taken when they do not reach a mark or the bottom, provided no group of
  // eight was found.
  if (whole10 || (start8 < 0 && start10 >= 0)) {
    start = start10;
    n = 10;
  } else if (start8 >= 0) {
    start = start8;
    n = 8;
  } else {
    return false;
  }
  double x[10];
  for (int i = 0; i < n; ++i)
    x[i] = s.values[std::size_t(start + i)];
  // Exchanges the four numbers of one end with those of the other. Without local axes, (1, 2, 3,
  // 4, 5, 6, 7, 8) ends up as (5, 6, 7, -8, 1, 2, 3, -4).
  for (int i = 0; i < 4; ++i)
    std::swap(x[i], x[i + 4]);
  // In local axes the first and third numbers of each end change sign too, so the same example
  // ends as (-5, 6, -7, -8, -1, 2, -3, -4).
  if (mloadLocalAxesQuery && s.owner && mloadLocalAxesQuery(s.owner)) {
    x[0] = -x[0];
    x[2] = -x[2];
    x[4] = -x[4];
    x[6] = -x[6];
  }
  x[3] = -x[3];
  x[7] = -x[7];
  // x[8] and x[9] are filled only in the ten-number form.
  if (n == 10)
    std::swap(x[8], x[9]); // the span start from A becomes the end from B
  replaceFrom(s, start, x, n);
  return true;
}

// Exchanges the first two of four numbers, keeps the third and negates the fourth: (10, 20, 3, 4)
// becomes (20, 10, 3, -4). A second swap restores the original.
bool builtinThermalSwap(evaluatorStack_t &s) {
  const int start = s.findLastNumbers(s.size(), 4);
  if (start < 0)
    return false;
  double x[4];
  for (int i = 0; i < 4; ++i)
    x[i] = s.values[std::size_t(start + i)];
  std::swap(x[0], x[1]);
  x[3] = -x[3];
  replaceFrom(s, start, x, 4);
  return true;
}

// ---------------------------------------------------------------- transformations

bool builtinXrepXfrmoffset(evaluatorStack_t &s) {
  // From the bottom up the stack holds the nine numbers of the map, the vector and the copy
  // number; each search starts where the previous operand began.
  int nStart, nCount;
  if (!topOperand(s, &nStart, &nCount) || nCount != 1)
    return false;
  const int vStart = s.findLastNumbers(nStart, 3);
  if (vStart < 0)
    return false;
  const int mStart = s.findLastNumbers(vStart, 9);
  if (mStart < 0)
    return false;
  const double k = std::nearbyint(s.values[std::size_t(nStart)]); // halves to even
  // An infinite count must stop here, since halving it leaves it infinite and the loop below would
  // not end.
  if (!std::isfinite(k))
    return false;
  const map3 m = map3::fromAxes(&s.values[std::size_t(mStart)]);
  const vector3 v(s.values[std::size_t(vStart)], s.values[std::size_t(vStart + 1)],
                  s.values[std::size_t(vStart + 2)]);
  // Copy k gets the map applied k - 1 times. Repeated squaring keeps a large
  // count, which comes from a formula, to a few dozen products.
  map3 power = map3::identity();
  map3 base = m;
  // e runs through the binary digits of k - 1. For k = 6 it is 5, 2, 1: power takes m, skips m^2,
  // then takes m^4, giving m^5. For k of 1 or less the loop does not run and v is returned
  // unchanged.
  for (double e = k - 1.0; e >= 1.0; e = std::floor(e / 2.0)) {
    if (std::fmod(e, 2.0) == 1.0)
      power = power * base;
    base = base * base;
  }
  const vector3 w = power.apply(v);
  s.truncate(mStart);
  s.pushVector3(w);
  return true;
}

bool builtinXrepRotate(evaluatorStack_t &s) {
  // From the bottom up: three axes, the point, the centre and the angle in radians.
  int aStart, aCount;
  if (!topOperand(s, &aStart, &aCount) || aCount != 1)
    return false;
  const int cStart = s.findLastNumbers(aStart, 3);
  if (cStart < 0)
    return false;
  const int pStart = s.findLastNumbers(cStart, 3);
  if (pStart < 0)
    return false;
  const int fStart = s.findLastNumbers(pStart, 9);
  if (fStart < 0)
    return false;
  auto at = [&s](int p) {
    return vector3(s.values[std::size_t(p)], s.values[std::size_t(p + 1)],
                   s.values[std::size_t(p + 2)]);
  };
  const vector3 f0 = at(fStart), f1 = at(fStart + 3), f2 = at(fStart + 6);
  const vector3 p = at(pStart), c = at(cStart);
  const double angle = s.values[std::size_t(aStart)];
  double d[3];
  for (int i = 0; i < 3; ++i)
    d[i] = p[i] - c[i];
  // Splits the offset from the centre into its parts along the axes; this is exact only if the
  // axes are orthonormal, which is not checked.
  auto dot = [&d](const vector3 &f) { return d[0] * f[0] + d[1] * f[1] + d[2] * f[2]; };
  const double l0 = dot(f0), l1 = dot(f1), l2 = dot(f2);
  // Turns about the first axis, from the second towards the third: at a quarter turn l1 = 1, l2 =
  // 0 becomes r1 = 0, r2 = 1, while l0 stays as it is.
  const double r1 = l1 * std::cos(angle) - l2 * std::sin(angle);
  const double r2 = l1 * std::sin(angle) + l2 * std::cos(angle);
  vector3 r;
  for (int i = 0; i < 3; ++i)
    r[i] = c[i] + l0 * f0[i] + r1 * f1[i] + r2 * f2[i];
  s.truncate(fStart);
  s.pushVector3(r);
  return true;
}
