/*
 * Measures a length, radius, diameter or angle from a kind number and four vectors, and works out
 * where its line ends and label go. recompute() unpacks the definition and calls derive() when a
 * number has changed; derive() gives the four vectors a different meaning for each kind. The label
 * is refreshed after that, because its text comes from derive().
 */
#include "entities/objdimension.h"

#include "entities/entitytype.h"
#include "entities/geometry.h"
#include "expressions/evaluator.h"

#include <algorithm>
#include <cmath>

namespace {
// The midpoint of the closest points of two lines.
vector3 meeting(const vector3 &p1, const vector3 &d1, const vector3 &p2, const vector3 &d2) {
  vector3 out;
  bool parallel = false;
  geometry::intersectLines3D(p1, d1, p2, d2, &out, &parallel);
  return out;
}
} // namespace

objDimension::objDimension(const QString &name)
    : objectParametric(name, entityType::typeDimension) {}

objDimension::~objDimension() = default;

QString objDimension::typeName() const {
  return QStringLiteral("Dimension");
}

QString objDimension::constructionPrefix() const {
  return QStringLiteral("dim:");
}

bool objDimension::recompute() {
  qint32 k = 0;
  vector3 v[4];
  const double *values = definitionValues(13);
  if (values) {
    // The kind arrives as a double and is rounded to the nearest integer. The vectors follow in
    // threes: i = 2 reads values 7, 8 and 9.
    k = qint32(std::nearbyint(values[0]));
    for (int i = 0; i < 4; ++i)
      v[i] = vector3(values[std::size_t(1 + 3 * i)], values[std::size_t(2 + 3 * i)],
                     values[std::size_t(3 + 3 * i)]);
  }
  if (!(k == kind && v[0] == p1 && v[1] == p2 && v[2] == p3 && v[3] == p4)) {
    kind = k;
    p1 = v[0];
    p2 = v[1];
    p3 = v[2];
    p4 = v[3];
    derive();
  }
  refreshLabel(labelText, style);
  return finishRecompute();
}

void objDimension::derive() {
  switch (kind) {
  case kindLinear: {
    // p1 and p2 are the measured points, p3 lies on the dimension line and p4 is the direction
    // measured. Only the part along p4 counts: from (0,0,0) to (3,4,0) with p4 = (1,0,0) gives 3,
    // not 5. p4 is used as it stands, so it must have unit length for a true distance.
    value = std::fabs(p4.dot(p2 - p1));
    direction = unitOrAsIs(p2 - p1);
    const vector3 n = unitOrAsIs(vector3::cross(p3 - p1, p3 - p2));
    // m lies in the plane of the three points and square to p4, which makes it the direction of
    // both extension lines. Its length is tested below because unitOrAsIs() leaves a vector it
    // cannot normalise as it is.
    const vector3 m = unitOrAsIs(vector3::cross(p4, n));
    if (m.length() > 0.5) {
      end1 = meeting(p1, m, p3, p4);
      end2 = meeting(p2, m, p3, p4);
    } else {
      // No plane through the three points (the dimension line passes through
      // a measured point, or all lie on one line): the extension lines stand
      // square to the direction measured, so the ends are the feet of the
      // two points on the dimension line.
      const vector3 d = unitOrAsIs(p4);
      end1 = p3 + d * d.dot(p1 - p3);
      end2 = p3 + d * d.dot(p2 - p3);
    }
    labelPos = (end1 + end2) * 0.5;
    break;
  }
  case kindRadius:
  case kindDiameter: {
    // Here p1 is the centre, p2.x the radius with its sign dropped, and p3 the place picked for
    // the label. With r = 2 and p3 three away from the centre, the line runs outside the circle
    // from 2 to 3 and the label sits at p3.
    const double r = std::fabs(p2.x());
    value = kind == kindRadius ? r : 2 * r;
    direction = unitOrAsIs(p3 - p1);
    inside = (p3 - p1).length() <= r;
    if (inside) {
      end1 = kind == kindRadius ? p1 : p1 - direction * r;
      end2 = p1 + direction * r;
      labelPos = (end1 + end2) * 0.5;
    } else {
      end1 = p1 + direction * r;
      end2 = p3;
      labelPos = p3;
    }
    break;
  }
  case kindAngle: {
    // Here p4 is the vertex, p1 and p2 are the directions of the legs, and p3.x is a distance
    // along the bisector.
    vector3 d1 = p1, d2 = p2, through;
    geometry::bisector3D(p4, d1, p4, d2, 0, &through, &direction);
    angleNormal = unitOrAsIs(vector3::cross(p2, p1));
    const vector3 m = unitOrAsIs(vector3::cross(p1, angleNormal));
    // For unit legs the dot product is the sine of the angle between them, so the result lies
    // between 0 and 90 degrees: legs 120 degrees apart read 60. The clamp keeps a product just
    // past 1 from turning asin into NaN.
    value = std::fabs(std::asin(std::max(-1.0, std::min(1.0, -m.dot(p2))))) * 180.0 / M_PI;
    // A negative distance moves the label to the other side of the vertex, while the line ends
    // stay on the legs.
    const double s = p3.x();
    end1 = p4 + p1 * std::fabs(s);
    end2 = p4 + p2 * std::fabs(s);
    labelPos = p4 + direction * s;
    break;
  }
  default:
    // Nothing to measure: the derived fields stay.
    labelText = QStringLiteral("??");
    return;
  }
  const QString number = QString::number(value, 'f', 3);
  switch (kind) {
  case kindLinear:
    labelText = QStringLiteral("%1 m").arg(number);
    break;
  case kindRadius:
    labelText = QStringLiteral("R %1 m").arg(number);
    break;
  case kindDiameter:
    // QString::arg() fills the lowest-numbered marker present, so %2 takes the number although
    // there is no %1.
    labelText = QStringLiteral("D %2 m").arg(number);
    break;
  default:
    labelText = QStringLiteral("%1 %2").arg(number, QString(QChar(176)));
    break;
  }
}

int objDimension::attributeIndex(const QString &attributeName, bool *) const {
  return attributeName == QLatin1String("value") ? 0 : -1;
}

bool objDimension::pushAttribute(int index, evaluatorStack_t &stack) const {
  if (!isValid() || index != 0)
    return false;
  // The value attribute is the definition, in the order recompute() reads it, and not the measured
  // number.
  const double v[13] = {double(kind), p1.x(), p1.y(), p1.z(), p2.x(), p2.y(), p2.z(),
                        p3.x(),       p3.y(), p3.z(), p4.x(), p4.y(), p4.z()};
  stack.pushValue(v, 13);
  return true;
}

vector3 objDimension::position() const {
  return labelPos;
}
