/*
 * Builds postfix instructions and keeps the stack's two parallel arrays, numbers and tags, in
 * step. Each factory sets the kind together with the union member that belongs to it, so readers
 * must check the kind first. The tags alone show where one value ends and the next begins.
 */
#include "expressions/evaluator.h"

#include "entities/vectors.h"

evaluatorInstruction_t evaluatorInstruction_t::literal(double x) {
  evaluatorInstruction_t i;
  i.kind = kindLiteral;
  i.number = x;
  return i;
}

evaluatorInstruction_t evaluatorInstruction_t::call(evaluatorFunctionPtr f) {
  evaluatorInstruction_t i;
  i.kind = kindCall;
  i.function = f;
  return i;
}

evaluatorInstruction_t evaluatorInstruction_t::namedExpression(const absExpression *e) {
  evaluatorInstruction_t i;
  i.kind = kindExpression;
  i.expression = e;
  return i;
}

evaluatorInstruction_t evaluatorInstruction_t::entityOf(abstractEntity *e) {
  evaluatorInstruction_t i;
  i.kind = kindEntity;
  i.entity = e;
  return i;
}

evaluatorInstruction_t evaluatorInstruction_t::attributeOf(int index) {
  evaluatorInstruction_t i;
  i.kind = kindAttribute;
  i.attribute = index;
  return i;
}

evaluatorInstruction_t evaluatorInstruction_t::markOf() {
  evaluatorInstruction_t i;
  i.number = 0.0;
  i.kind = kindMark;
  i.mark = 0;
  return i;
}

const void *evaluatorInstruction_t::pointer() const {
  if (kind == kindExpression)
    return expression;
  if (kind == kindEntity)
    return entity;
  return nullptr;
}

void evaluatorStack_t::pushVector3(const vector3 &v) {
  push(v[0], tagFirst);
  push(v[1], tagMiddle);
  push(v[2], tagLast);
}

void evaluatorStack_t::pushValue(const double *x, int n) {
  if (n == 1) {
    push(x[0], tagScalar);
    return;
  }
  // Two numbers get the tags first and last with no middle; n = 0 pushes nothing.
  for (int i = 0; i < n; ++i)
    push(x[i], i == 0 ? tagFirst : (i == n - 1 ? tagLast : tagMiddle));
}

int evaluatorStack_t::valueBelow(int p, int *valueSize) const {
  if (p <= 0) {
    *valueSize = 0;
    return 0;
  }
  int q = p - 1;
  // tagScalar contains the tagFirst bit, so scalars stop the scan as well. With tags 3, 1, 0, 2
  // and p = 4 it stops at position 1, size 3.
  while (q > 0 && (tags[std::size_t(q)] & (tagFirst | tagMark)) == 0)
    --q;
  *valueSize = p - q;
  return q;
}

int evaluatorStack_t::topValue() const {
  if (values.empty())
    return -1;
  int n;
  return valueBelow(size(), &n);
}

int evaluatorStack_t::findLastNumbers(int p, int n) const {
  int total = 0;
  // Values are never split: for n = 3 a scalar and a pair fit, but two pairs reach 4 and fail.
  while (total < n) {
    if (p <= 0)
      return -1;
    if (isMark(p - 1))
      return -1;
    int count;
    p = valueBelow(p, &count);
    total += count;
  }
  return total == n ? p : -1;
}

void evaluatorStack_t::erase(int p, int count) {
  values.erase(values.begin() + p, values.begin() + p + count);
  tags.erase(tags.begin() + p, tags.begin() + p + count);
}

// p must not exceed the size, or resize would append zeros tagged as middle numbers.
void evaluatorStack_t::truncate(int p) {
  values.resize(std::size_t(p));
  tags.resize(std::size_t(p));
}
