/*
 * Turns the flat number list of the definition into path elements and back. recompute() has
 * inkElements() cut the list into elements and replaces the stored ones only when they differ;
 * pushAttribute() writes them out again in the same layout for other formulas. hasVertexAt()
 * searches the stored elements without evaluating the definition.
 */
#include "entities/objink.h"

#include "entities/entitytype.h"
#include "expressions/evaluator.h"

#include <cmath>

bool objInk::element_t::operator==(const element_t &o) const {
  if (kind != o.kind || !(a == o.a))
    return false;
  return kind != 2 || (b == o.b && w == o.w);
}

std::vector<objInk::element_t> inkElements(const std::vector<double> &v) {
  std::vector<objInk::element_t> out;
  const std::size_t n = v.size();
  std::size_t i = 0;
  while (i < n) {
    objInk::element_t e;
    // Reading ends at the first unusable kind, NaN included, because the negated test below is
    // true for NaN.
    const double k = std::nearbyint(v[i]);
    // A kind no int holds is not an element of any path.
    if (!(std::fabs(k) < 2147483648.0))
      break;
    e.kind = qint32(k);
    // The numbers 1,0,0,0, 2,5,0,0 give one point: the circle finds 4 numbers where it needs 8 and
    // is dropped.
    const std::size_t size = e.kind == 2 ? 8 : 4;
    if (n - i < size)
      break;
    e.a = vector3(v[i + 1], v[i + 2], v[i + 3]);
    if (e.kind == 2) {
      e.b = vector3(v[i + 4], v[i + 5], v[i + 6]);
      e.w = v[i + 7];
    }
    out.push_back(e);
    i += size;
  }
  return out;
}

objInk::objInk(const QString &name) : objectParametric(name, entityType::typeInk) {}

objInk::~objInk() = default;

QString objInk::typeName() const {
  return QStringLiteral("Ink");
}

QString objInk::constructionPrefix() const {
  return QStringLiteral("ink:");
}

bool objInk::recompute() {
  std::vector<element_t> fresh;
  if (expression())
    fresh = inkElements(expressionValues());
  if (!(fresh == elements))
    elements = std::move(fresh);
  return finishRecompute();
}

bool objInk::hasVertexAt(const vector3 &v, bool countLast) const {
  const double tolerance = std::ldexp(1.0, -40);
  std::size_t end = elements.size();
  // Trailing circles go first, then the last point: for point, point, circle the end drops from 3
  // to 2 to 1.
  if (!countLast)
    while (end > 0 && elements[end - 1].kind == 2)
      --end;
  if (!countLast && end > 0)
    --end;
  for (std::size_t i = 0; i < end; ++i) {
    const element_t &e = elements[i];
    if (e.kind != 2 && std::fabs(e.a.x() - v.x()) < tolerance &&
        std::fabs(e.a.y() - v.y()) < tolerance && std::fabs(e.a.z() - v.z()) < tolerance)
      return true;
  }
  return false;
}

int objInk::attributeIndex(const QString &attributeName, bool *) const {
  return attributeName == QLatin1String("value") ? 0 : -1;
}

bool objInk::pushAttribute(int index, evaluatorStack_t &stack) const {
  if (!isValid() || index != 0)
    return false;
  std::vector<double> v;
  v.reserve(elements.size() * 8);
  for (const element_t &e : elements) {
    v.push_back(e.kind);
    v.insert(v.end(), {e.a.x(), e.a.y(), e.a.z()});
    if (e.kind == 2)
      v.insert(v.end(), {e.b.x(), e.b.y(), e.b.z(), e.w});
  }
  // An empty path puts nothing on the stack and still counts as success.
  if (!v.empty())
    stack.pushValue(v);
  return true;
}

vector3 objInk::position() const {
  return vector3();
}
