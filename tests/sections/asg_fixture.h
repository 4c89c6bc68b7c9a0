#pragma once
// Writing generator drawings for the tests in the drawing text's own form.

#include <QMetaType>
#include <QPair>
#include <QList>
#include <QString>
#include <QStringList>

namespace asg {
struct step {
  double x = 0, y = 0;
  int ref1 = -1, ref2 = -1;
  QString text;
  bool pending = false, flip = false, shift = false;

  QString encode() const {
    return QStringLiteral("%1;%2;%3;%4;%5;%6;%7;%8")
        .arg(shift ? "s" : "")
        .arg(x)
        .arg(y)
        .arg(pending ? "v" : "")
        .arg(ref1)
        .arg(ref2)
        .arg(text)
        .arg(flip ? "-" : "+");
  }
};

inline step point(double x, double y, const QString &text = QString()) {
  step s;
  s.x = x;
  s.y = y;
  s.text = text;
  return s;
}
inline step ref(int r, double x = 0, double y = 0, bool pending = false) {
  step s;
  s.ref1 = r;
  s.x = x;
  s.y = y;
  s.pending = pending;
  return s;
}
inline step cross(int a, int b, bool flip = false) {
  step s;
  s.ref1 = a;
  s.ref2 = b;
  s.flip = flip;
  return s;
}

inline QString element(const QString &letter, const QList<step> &steps) {
  QStringList f{letter, QString()};
  for (const step &s : steps)
    f << "[;" + s.encode() + ";]";
  return "[;" + f.join(';') + ";]";
}

inline QString drawing(const QStringList &elements, const QString &variables = QString()) {
  QString t = variables;
  if (!elements.isEmpty())
    t += (t.isEmpty() ? "" : ";") + QStringLiteral("i;") + elements.join(';');
  return t;
}

// Line 0 along x, circle 1 of radius 10 at the origin, circle 2 of radius 5
// at (30, 0), line 3 along x = 0 pointing up the screen.
inline QStringList references() {
  return {element("L", {point(0, 0), point(0, 0, "0")}),
          element("C", {point(0, 0), point(0, 0, "10")}),
          element("C", {point(30, 0), point(0, 0, "5")}),
          element("L", {point(0, 10), point(0, 0, "90")})};
}

// Circles on the x axis, given by their centre's x and their radius, each
// inked.
inline QString inkedCircles(const QList<QPair<double, double>> &centresAndRadii) {
  QStringList elements;
  for (const auto &[x, r] : centresAndRadii)
    elements << element("C", {point(x, 0), point(0, 0, QString::number(r, 'g', 17))});
  for (int k = 0; k < centresAndRadii.size(); ++k)
    elements << element("K", {ref(k)});
  return drawing(elements);
}

// n circles about the origin, radii 10, 20, ..., each inked: each inside
// the next, so that every other ring is a hole.
inline QString nestedInkedCircles(int n) {
  QList<QPair<double, double>> circles;
  for (int k = 1; k <= n; ++k)
    circles.append({0, 10 * k});
  return inkedCircles(circles);
}

// n inked circles of radius 100 whose centres lie 0.5 apart along x: every
// one crosses every other.
inline QString crossingInkedCircles(int n) {
  QList<QPair<double, double>> circles;
  for (int k = 0; k < n; ++k)
    circles.append({0.5 * k, 100});
  return inkedCircles(circles);
}
} // namespace asg

Q_DECLARE_METATYPE(asg::step)
