// Solving the elements of the generator drawing from their steps, their
// intersections and the propagation of a change to what depends on it.
#include "sections/advancedgeneratorscene.h"

#include "entities/geometry.h"
#include "entities/sectiontessellator.h"
#include "sections/asggeometry.h"

#include <QGraphicsPathItem>
#include <QPainterPath>
#include <cmath>

namespace {
// Radians in one degree: multiplying by it turns degrees into radians, dividing turns radians into
// degrees.
const double degree = 3.141592653589793 / 180;

// Meaningful for a line only, where solveLine leaves a direction of length one in u and v. A
// circle keeps its radius in both.
vector2 lineDirection(const advancedGeneratorScene::element_t &e) {
  return {e.u, e.v};
}
vector2 elementPoint(const advancedGeneratorScene::element_t &e) {
  return {e.x, e.y};
}

// Set when s and r have strictly opposite signs.
bool signRule(double s, double r) {
  return (s < 0 && 0 < r) || (r < 0 && 0 < s);
}

QString oneDecimal(double v) {
  return QString::number(v, 'f', 1);
}

// The drawing's y grows downwards, so y is negated to make angles grow anticlockwise as seen on
// screen: the direction (0, -1), straight up, gives 90. The result lies between -180 and 180
// degrees.
double angleOf(const vector2 &d) {
  return std::atan2(-d.y(), d.x()) / degree;
}

// A solved radius can be negative (see the inner radius in solveCircle), so the box is built from
// its absolute value.
QPainterPath circlePath(const vector2 &c, double r) {
  QPainterPath path;
  const double a = std::fabs(r);
  path.addEllipse(QRectF(c.x() - a, c.y() - a, 2 * a, 2 * a));
  return path;
}
} // namespace

// Gives null for any index outside the list, including the -1 that marks an unused reference. The
// pointer goes straight into the list, so don't keep it across a change of the list.
const advancedGeneratorScene::element_t *advancedGeneratorScene::elementAt(int index) const {
  return index >= 0 && index < elements.size() ? &elements[index] : nullptr;
}

// False means that the two elements do not meet. For two lines, out may have been moved all the
// same, to the nearest answer that intersectElements passes on.
bool advancedGeneratorScene::stepPoint(step_t &s, vector2 *out) const {
  if (s.isIntersection())
    return intersectElements(s.ref1, s.ref2, s.flip, out);
  *out = vector2(s.x, s.y);
  return true;
}

// Solves this one element from its steps and does not touch what depends on it;
// solveWithDependants does that. The solvers write back into the steps (text, flip, pending),
// hence the reference that is not const.
void advancedGeneratorScene::updateElementGeometry(element_t &e) {
  // The solvers for lines and circles read the first step without asking whether there is one, so
  // an element with no steps must not get past here.
  if (e.steps.isEmpty()) {
    if (e.item)
      e.item->setPath(QPainterPath());
    return;
  }
  if (e.type == 1)
    solveLine(e);
  else if (e.type == 2)
    solveCircle(e);
  else if (e.type == 3)
    solveInk(e);
  else if (e.item)
    e.item->setPath(QPainterPath());
}

// Each case finds two points p1 and p2 on the line, and the end of the method turns them into a
// point and a unit direction. The signature gathers a letter for each step taken: P for a point, E
// for an element, V for a value, R for an element taken with shift. A step's pending flag means
// that its click still has to choose between solutions; the choice is kept in flip.
void advancedGeneratorScene::solveLine(element_t &e) {
  QString letters;
  vector2 p1(0, 0), p2(0, 0);
  step_t &s0 = e.steps[0];
  const element_t *first = s0.isReference() ? elementAt(s0.ref1) : nullptr;
  if (!s0.isReference()) {
    letters += QLatin1Char('P');
    stepPoint(s0, &p1);
    s0.text.clear();
    if (e.steps.size() >= 2) {
      step_t &s1 = e.steps[1];
      const element_t *ref = s1.isReference() ? elementAt(s1.ref1) : nullptr;
      if (s1.isFreePoint()) {
        letters += QLatin1Char('V');
        // A clicked point gives the angle, which is stored with one decimal
        // and governs from the first solve on: the drawing reads back as it
        // was drawn.
        if (s1.text.isEmpty())
          s1.text = oneDecimal(angleOf(vector2(s1.x, s1.y) - p1));
        // The sine is negated because y grows downwards. A click one right and one up of p1 stores
        // 45.0, and p2 becomes p1 + (0.707, -0.707), which leads back towards the click.
        const double a = evaluate(s1.text) * degree;
        p2 = p1 + vector2(std::cos(a), -std::sin(a));
        s1.pending = false;
      } else if (s1.isIntersection()) {
        letters += QLatin1Char('P');
        stepPoint(s1, &p2);
        s1.pending = false;
        s1.text.clear();
      } else if (ref && ref->type == 1) {
        const vector2 d = lineDirection(*ref);
        // With two steps the line runs from p1 square to the referenced line. Shift changes only
        // the letter here, not the place.
        if (e.steps.size() == 2) {
          letters += s1.shift ? QLatin1Char('R') : QLatin1Char('E');
          perpendicularFoot(p1, *ref, &p2);
        } else if (e.steps.size() == 3 && e.steps[2].isFreePoint()) {
          // With a third, free step the line passes through p1 at an angle measured from the
          // referenced line's direction.
          letters += s1.shift ? QLatin1Char('R') : QLatin1Char('E');
          letters += QLatin1Char('V');
          step_t &s2 = e.steps[2];
          if (s2.text.isEmpty()) {
            const vector2 w = vector2(s2.x, s2.y) - p1;
            // The click is split into its part along the reference (m1) and across it (m2). For d
            // = (1, 0) and a click straight above p1, m1 is 0 and m2 is negative, so the stored
            // angle is 90.0.
            const double m1 = d.x() * w.x() + d.y() * w.y();
            const double m2 = -d.y() * w.x() + d.x() * w.y();
            s2.text = oneDecimal(std::atan2(-m2, m1) / degree);
          }
          const double a = evaluate(s2.text) * degree;
          const double c = std::cos(a), s = std::sin(a);
          // Turns d anticlockwise on screen by a: (1, 0) at 90 degrees becomes (0, -1), which
          // matches the way the angle was read from the click.
          p2 = p1 + vector2(d.x() * c + d.y() * s, d.y() * c - d.x() * s);
          s2.pending = false;
        }
      } else if (ref && ref->type == 2) {
        letters += QLatin1Char('E');
        const vector2 c = elementPoint(*ref);
        // With shift the line goes through the circle's centre; without it, it touches the circle.
        if (s1.shift) {
          p2 = c;
        } else {
          // The side of the line from p1 to the centre on which the click lies picks the tangent.
          // This is done only while the step is pending; later solves reuse flip, so the line does
          // not jump to the other side when the circle moves.
          if (s1.pending)
            s1.flip = signRule(
                (s1.x - p1.x()) * (c.y() - p1.y()) - (s1.y - p1.y()) * (c.x() - p1.x()), ref->u);
          tangentPointOnCircle(p1, *ref, s1.flip, &p2);
        }
      }
      // These steps take their place from an element, so they hold no value of their own. An
      // intersection of two elements does not count as a reference here; it was handled above.
      if (s1.isReference()) {
        s1.pending = false;
        s1.text.clear();
      }
    }
  } else if (first && (first->type == 1 || first->type == 2)) {
    letters += QLatin1Char('E');
    s0.text.clear();
    // A line that starts from an element is settled by exactly two steps; with one step there is
    // nothing yet to fix it.
    if (e.steps.size() == 2) {
      step_t &s1 = e.steps[1];
      const element_t *ref = s1.isReference() ? elementAt(s1.ref1) : nullptr;
      const vector2 q1(s1.x, s1.y);
      // The tangent points from q to the circle, the one nearer the first
      // click first unless the first step says otherwise.
      auto tangentFrom = [&](const vector2 &q) {
        vector2 t1, t2;
        if (!geometry::tangentsFromPointToCircle2D(elementPoint(*first), first->u, q, &t1, &t2))
          return;
        // Where q has no tangent (it lies inside the circle) the lambda has already returned, and
        // p1 and p2 stay as they were.
        if (s0.pending)
          s0.flip = (t1 - vector2(s0.x, s0.y)).length() > (t2 - vector2(s0.x, s0.y)).length();
        p1 = s0.flip ? t2 : t1;
        p2 = q;
      };
      if (first->type == 2) {
        const vector2 c = elementPoint(*first);
        const double r = first->u;
        if (ref && ref->type == 1) {
          letters += QLatin1Char('E');
          // The line touches the first circle and stands square to the referenced line. For d =
          // (1, 0), a centre at the origin and radius 5, a click at x = 4 sets flip, so rr is -5
          // and p1 is (5, 0), the side that was clicked.
          const vector2 d = lineDirection(*ref);
          if (s0.pending)
            s0.flip = signRule(-((s0.x - c.x()) * d.x() + (s0.y - c.y()) * d.y()), r);
          const double rr = s0.flip ? -r : r;
          p1 = c - d * rr;
          p2 = p1 + vector2(-d.y(), d.x());
        } else if (ref && ref->type == 2) {
          letters += QLatin1Char('E');
          // Both flips are measured against the line from the first centre to the second, each
          // from its own click. Clicks on the same side of it ask for an outer tangent, clicks on
          // opposite sides for one that crosses between the circles.
          const vector2 b = elementPoint(*ref);
          if (s0.pending)
            s0.flip =
                signRule((b.x() - c.x()) * (s0.y - c.y()) - (b.y() - c.y()) * (s0.x - c.x()), r);
          if (s1.pending)
            s1.flip = signRule((b.x() - c.x()) * (s1.y - b.y()) - (b.y() - c.y()) * (s1.x - b.x()),
                               ref->u);
          commonTangentPoints(*first, *ref, s0.flip, s1.flip, &p1, &p2);
        } else if (s1.isIntersection()) {
          letters += QLatin1Char('P');
          vector2 q;
          if (stepPoint(s1, &q))
            tangentFrom(q);
          s1.text.clear();
        } else if (s1.isFreePoint()) {
          letters += QLatin1Char('V');
          // The side of the circle a tangent at angle a touches, as the
          // first step's flip holds it.
          auto side = [&](const vector2 &t, double a) {
            return signRule((t.x() - c.x()) * std::sin(a) + (t.y() - c.y()) * std::cos(a), r);
          };
          const bool clicked = s1.text.isEmpty();
          if (clicked) {
            // The click gives the angle of the tangent through it (one
            // decimal), which governs from here on like a typed one.
            vector2 t1, t2;
            // Stays 0 if the click lies inside the circle, where no tangent passes through it; the
            // line is then level.
            double a = 0;
            if (geometry::tangentsFromPointToCircle2D(c, r, q1, &t1, &t2)) {
              const vector2 at(s0.x, s0.y);
              const auto angle = [&](const vector2 &t) { return angleOf(q1 - t) * degree; };
              // While the first step is pending, the touching point nearer its click wins.
              // Otherwise the side already held in flip is kept, and the tangent that touches on
              // that side is taken.
              const bool second = s0.pending ? (t1 - at).length() > (t2 - at).length()
                                             : side(t1, angle(t1)) != s0.flip;
              const vector2 t = second ? t2 : t1;
              a = angle(t);
              s0.flip = side(t, a);
            }
            s1.text = oneDecimal(a / degree);
            // The side has just been settled from the click, so the rule for typed angles below
            // must not choose again.
            s0.pending = false;
          }
          const double a = evaluate(s1.text) * degree;
          // An angle that was typed rather than clicked still needs a side, which comes from where
          // the first click lies across the tangent's direction.
          if (s0.pending && !clicked)
            s0.flip = signRule(std::cos(a) * (s0.y - c.y()) + std::sin(a) * (s0.x - c.x()), r);
          const double rr = s0.flip ? -r : r;
          // At angle 0 with radius 5 the touching point is (cx, cy + 5), below the centre on
          // screen; with flip set it is above.
          p1 = vector2(c.x() + rr * std::sin(a), c.y() + rr * std::cos(a));
          p2 = p1 + vector2(std::cos(a), -std::sin(a));
        }
      } else {
        const vector2 a = elementPoint(*first), d = lineDirection(*first);
        // The normal to the first line. For d = (1, 0) it is (0, 1), which points down on screen.
        // The signs of the offsets below are counted along it.
        const vector2 n(-d.y(), d.x());
        if (ref && ref->type == 1) {
          letters += QLatin1Char('E');
          const vector2 f = lineDirection(*ref);
          // Two lines give their bisector, drawn through the point where they cross. For parallel
          // lines p1 takes the nearest answer, so the result of the call is not tested.
          intersectElements(s0.ref1, s1.ref1, false, &p1);
          // Each flip tells on which side of the crossing its line was clicked, and the two
          // together pick the angle to be halved.
          if (s0.pending)
            s0.flip = ((s0.x - p1.x()) * d.x() + (s0.y - p1.y()) * d.y()) < 0;
          if (s1.pending)
            s1.flip = ((s1.x - p1.x()) * f.x() + (s1.y - p1.y()) * f.y()) < 0;
          vector2 bis;
          bisectorDirection(d, f, s0.flip, s1.flip, &bis);
          p2 = p1 + bis;
        } else if (ref && ref->type == 2) {
          letters += QLatin1Char('E');
          const vector2 b = elementPoint(*ref);
          if (s1.pending)
            s1.flip = signRule((s1.y - b.y()) * d.x() - (s1.x - b.x()) * d.y(), ref->u);
          // The line is parallel to the first one and touches the circle, on the side of the
          // centre where the click was.
          const double rr = s1.flip ? -ref->u : ref->u;
          p1 = b + n * rr;
          p2 = p1 + d;
        } else if (s1.isIntersection()) {
          letters += QLatin1Char('P');
          vector2 q;
          if (stepPoint(s1, &q)) {
            p1 = q;
            p2 = q + d;
          }
          s1.text.clear();
        } else if (s1.isFreePoint()) {
          letters += QLatin1Char('V');
          double offset;
          // The click is needed for the size while there is no text, and for the side while the
          // step is pending. After that the text gives the size and flip the side.
          if (s1.text.isEmpty() || s1.pending) {
            vector2 f;
            vector2::projectOntoLine(a, d, q1, &f);
            // From the foot on the line to the click, so its length is the distance between the
            // parallels. With the line along (1, 0) through the origin and a click at (3, -2), w
            // is (0, -2) and the text becomes 2.0.
            const vector2 w = q1 - f;
            // A clicked offset is stored with one decimal and governs.
            if (s1.text.isEmpty())
              s1.text = oneDecimal(w.length());
            const double magnitude = evaluate(s1.text);
            // Zero agrees with either sign. Without that, a level or upright line, whose normal
            // has a zero component, could be put on the wrong side.
            auto agree = [](double p, double q) {
              return (p >= 0 && q >= 0) || (p <= 0 && q <= 0);
            };
            const bool left = agree(w.x(), n.x()) && agree(w.y(), n.y());
            offset = left ? magnitude : -magnitude;
            // Kept for later solves, which no longer look at the click. In the example above the
            // offset is -2, so flip is set and the next solve turns 2.0 into -2 again.
            s1.flip = offset < 0;
          } else {
            offset = evaluate(s1.text);
            if (s1.flip)
              offset = -offset;
          }
          p1 = a + n * offset;
          p2 = p1 + d;
        }
      }
      // From now on flip governs the second step and its click is not consulted again.
      s1.pending = false;
      if (s1.isReference())
        s1.text.clear();
    }
  }
  e.signature = letters;
  // The unit length matters: distanceToElement takes a cross product with this direction as a
  // distance, without dividing.
  vector2 dir = p2 - p1;
  dir.normalize();
  e.x = p1.x();
  e.y = p1.y();
  e.u = dir.x();
  e.v = dir.y();
  if (e.item) {
    QPainterPath path;
    // Only the picture ends, 5000 to each side of p1. Intersections and distances use the point
    // and direction and treat the line as endless.
    path.moveTo(p1.x() - 5000 * dir.x(), p1.y() - 5000 * dir.y());
    path.lineTo(p1.x() + 5000 * dir.x(), p1.y() + 5000 * dir.y());
    e.item->setPath(path);
  }
}

void advancedGeneratorScene::solveCircle(element_t &e) {
  step_t &s0 = e.steps[0];
  const element_t *first = s0.isReference() ? elementAt(s0.ref1) : nullptr;
  // Shift, or a first step that refers to anything but a circle, asks for a circle found by what
  // it touches. Past this point first is either null or a circle.
  if (s0.shift || (s0.isReference() && !(first && first->type == 2))) {
    solveTouchingCircle(e);
    return;
  }
  QString letters = QStringLiteral("P");
  vector2 centre(0, 0);
  double o = 0, radius = 0;
  if (first) {
    centre = elementPoint(*first);
    s0.pending = false;
    // Around another circle, the value is the gap between the two rims. With that circle's radius
    // at 10, a click 13 from the centre stores 3.0 and one at 7 stores -3.0; adding o gives the
    // radius back.
    o = std::fabs(first->u);
  } else {
    stepPoint(s0, &centre);
  }
  s0.text.clear();
  if (e.steps.size() >= 2) {
    step_t &s1 = e.steps[1];
    const element_t *ref = s1.isReference() ? elementAt(s1.ref1) : nullptr;
    const vector2 q1(s1.x, s1.y);
    if (s1.isFreePoint()) {
      letters += QLatin1Char('V');
      // A clicked radius is stored with one decimal and governs.
      if (s1.text.isEmpty())
        s1.text = oneDecimal((q1 - centre).length() - o);
      radius = evaluate(s1.text) + o;
      s1.pending = false;
    } else if (s1.isIntersection()) {
      letters += QLatin1Char('P');
      // Starts at the centre, so that an intersection which yields no place gives a radius of 0
      // instead of a stray one.
      vector2 q = centre;
      stepPoint(s1, &q);
      radius = (q - centre).length();
    } else if (ref && ref->type == 1) {
      letters += QLatin1Char('E');
      // The distance from the centre to the line is the radius of the circle that touches it.
      radius = distanceToElement(*ref, centre, 0);
    } else if (ref && ref->type == 2) {
      letters += QLatin1Char('E');
      const vector2 b = elementPoint(*ref);
      const double rb = ref->u;
      const double d = (b - centre).length();
      // The centres coincide to within about 1e-12, so no nearer or farther side exists to touch.
      // The circle then runs midway between the two rims: radii 10 and 4 give 7.
      if (d < std::ldexp(1.0, -40)) {
        s1.flip = false;
        radius = (std::fabs(rb) + o) * 0.5;
      } else {
        // A centre 10 away from a circle of radius 3 can touch its near side with radius 7 or its
        // far side with 13. If the centre lies inside that circle, inner is negative and is stored
        // so; code that needs a length must take the absolute value.
        const double inner = d - rb, outer = d + rb;
        if (s1.pending) {
          const double k = (q1 - centre).length();
          // The radius closer to the click wins, and a tie goes to the outer one. A click at 8 in
          // the example is 1 from 7 and 5 from 13, so flip is set.
          s1.flip = std::fabs(k - outer) > std::fabs(k - inner);
        }
        radius = s1.flip ? inner : outer;
      }
    }
    // The text of a free step is the radius itself and must survive; the other kinds get their
    // radius from elements.
    if (!s1.isFreePoint()) {
      s1.pending = false;
      s1.text.clear();
    }
  }
  e.signature = letters;
  e.x = centre.x();
  e.y = centre.y();
  e.u = e.v = radius;
  if (e.item)
    e.item->setPath(circlePath(centre, radius));
}

// Builds the boundary in one of two ways: a single reference to a circle inks the whole circle,
// while any other list of steps is walked as points joined by straight lines, or by an arc where a
// circle is referred to between two points.
void advancedGeneratorScene::solveInk(element_t &e) {
  if (e.steps.size() == 1 && e.steps[0].isReference()) {
    const element_t *c = elementAt(e.steps[0].ref1);
    if (c && c->type == 2) {
      e.steps[0].text.clear();
      e.signature = QStringLiteral("E");
      if (e.item)
        e.item->setPath(circlePath(elementPoint(*c), c->u));
      return;
    }
  }
  QString letters;
  QPainterPath path;
  vector2 prev(0, 0);
  // The circle named by the latest reference, waiting for the point that ends its arc.
  const element_t *arc = nullptr;
  bool arcFlip = false;
  for (int k = 0; k < e.steps.size(); ++k) {
    step_t &s = e.steps[k];
    s.text.clear();
    if (!s.isReference()) {
      letters += QLatin1Char('P');
      if (s.isIntersection()) {
        vector2 q;
        // Only a real intersection moves the step. When the elements no longer meet, the step
        // stays at its last place, and the nearest answer is not used as it is in solveLine.
        if (intersectElements(s.ref1, s.ref2, s.flip, &q)) {
          s.x = q.x();
          s.y = q.y();
        }
      }
      const vector2 q(s.x, s.y);
      if (k == 0) {
        path.moveTo(q.x(), q.y());
      } else {
        if (arc) {
          const vector2 c = elementPoint(*arc);
          // Angles in degrees, anticlockwise with y turned over, as QPainterPath::arcTo expects
          // them.
          const double start = std::atan2(-(prev.y() - c.y()), prev.x() - c.x()) / degree;
          const double end = std::atan2(-(q.y() - c.y()), q.x() - c.x()) / degree;
          // Brings the sweep above 0 and up to 360, whichever way the two angles wrap. From 170 to
          // -170 gives 20; from -170 to 170 gives 700, reduced to 340. Equal angles give a full
          // turn.
          double sweep = end - start + 360;
          if (sweep > 360)
            sweep -= 360;
          // The other way round between the same two points: 20 becomes -340.
          if (arcFlip)
            sweep -= 360;
          const double r = std::fabs(arc->u);
          // If the previous point is not on the circle, arcTo first draws a straight line to the
          // start of the arc. The lineTo below does the same from the arc's end to the new point,
          // so the boundary has no gaps.
          path.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), start, sweep);
        }
        path.lineTo(q.x(), q.y());
      }
      prev = q;
      // An arc serves one join only; the next one is straight unless another circle is named.
      arc = nullptr;
      continue;
    }
    const element_t *c = elementAt(s.ref1);
    // A reference to anything but a circle adds neither a letter nor an arc.
    if (c && c->type == 2) {
      letters += QLatin1Char('E');
      if (s.pending) {
        s.pending = false;
        // The arc sets off from the previous point towards the click. With that point right of the
        // centre and the click below it, the product is negative, flip is set and the arc runs
        // clockwise on screen.
        s.flip = (prev.y() - c->y) * (s.x - c->x) - (prev.x() - c->x) * (s.y - c->y) < 0;
      }
      arc = c;
      arcFlip = s.flip;
    }
  }
  e.signature = letters;
  if (e.item)
    e.item->setPath(path);
}

// Finds where two elements meet, in either order of line and circle. The flag second chooses
// between two solutions and has no effect for two lines. The return value says whether they really
// meet, and out may be null when only that is wanted.
bool advancedGeneratorScene::intersectElements(int a, int b, bool second, vector2 *out) const {
  const element_t *A = elementAt(a), *B = elementAt(b);
  if (!A || !B)
    return false;
  // The finders leave their nearest answer in out even when they find none
  // (the midpoint of two parallel lines): callers take that place.
  vector2 q = out ? *out : vector2(0, 0);
  bool found = false;
  if (A->type == 1 && B->type == 1)
    found = intersectLines(*A, *B, &q);
  else if (A->type == 1 && B->type == 2)
    found = intersectLineCircle(*A, *B, second, &q);
  else if (A->type == 2 && B->type == 1)
    found = intersectLineCircle(*B, *A, second, &q);
  else if (A->type == 2 && B->type == 2)
    found = intersectCircles(*A, *B, second, &q);
  // Elements that are no finite figure (a circle of a radius its formula
  // cannot give) meet nowhere: a point taken from them would be saved as a
  // place that the drawing's reader refuses.
  if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
    return false;
  if (out)
    *out = q;
  return found;
}

bool advancedGeneratorScene::intersectLines(const element_t &a, const element_t &b, vector2 *out) {
  return geometry::intersectLines2D(elementPoint(a), lineDirection(a), elementPoint(b),
                                    lineDirection(b), out);
}

// Unlike intersectLines, a miss leaves out untouched: p1 and p2 are passed on only once the finder
// has succeeded. The same holds for intersectCircles and tangentPointOnCircle.
bool advancedGeneratorScene::intersectLineCircle(const element_t &line, const element_t &circle,
                                                 bool second, vector2 *out) {
  vector2 p1, p2;
  if (!geometry::intersectLineCircle2D(elementPoint(line), lineDirection(line),
                                       elementPoint(circle), circle.u, &p1, &p2))
    return false;
  if (out)
    *out = second ? p2 : p1;
  return true;
}

bool advancedGeneratorScene::intersectCircles(const element_t &a, const element_t &b, bool second,
                                              vector2 *out) {
  vector2 p1, p2;
  if (!geometry::intersectCircles2D(elementPoint(a), a.u, elementPoint(b), b.u, &p1, &p2))
    return false;
  if (out)
    *out = second ? p2 : p1;
  return true;
}

bool advancedGeneratorScene::tangentPointOnCircle(const vector2 &p, const element_t &circle,
                                                  bool second, vector2 *out) const {
  vector2 t1, t2;
  if (!geometry::tangentsFromPointToCircle2D(elementPoint(circle), circle.u, p, &t1, &t2))
    return false;
  if (out)
    *out = second ? t2 : t1;
  return true;
}

bool advancedGeneratorScene::commonTangentPoints(const element_t &a, const element_t &b, bool sideA,
                                                 bool sideB, vector2 *onA, vector2 *onB) const {
  return geometry::tangentsOfTwoCircles2D(elementPoint(a), a.u, elementPoint(b), b.u, sideA, sideB,
                                          onA, onB);
}

void advancedGeneratorScene::bisectorDirection(vector2 a, vector2 b, bool flipA, bool flipB,
                                               vector2 *out) {
  geometry::bisector2D(a, b, flipA, flipB, out);
}

void advancedGeneratorScene::perpendicularFoot(const vector2 &p, const element_t &line,
                                               vector2 *out) {
  vector2 f;
  vector2::projectOntoLine(elementPoint(line), lineDirection(line), p, &f);
  // A point on the line is its own foot, and the two would give no direction. One unit along the
  // normal is taken instead: for a line along (1, 0) and p = (3, 0), f becomes (3, 1).
  if ((f - p).length() < 0.001)
    f = p + vector2(-line.v, line.u);
  if (out)
    *out = f;
}

// For lines and circles the distance is exact, and for a circle it is measured to the rim. For
// inked boundaries it is sampled and never more than twice the tolerance.
double advancedGeneratorScene::distanceToElement(const element_t &e, const vector2 &p,
                                                 double tolerance) const {
  // Stands for "not near" when no distance can be given. It exceeds any positive tolerance, but
  // for the tolerance 0 that solveCircle passes it is 0.
  const double far = 2 * tolerance;
  if (!e.item)
    return far;
  if (e.type == 1) {
    const vector2 w = p - elementPoint(e);
    return std::fabs(w.x() * e.v - w.y() * e.u);
  }
  if (e.type == 2)
    return std::fabs((p - elementPoint(e)).length() - std::fabs(e.u));
  if (e.type == 3) {
    const QPainterPath path = e.item->path();
    double best = far;
    // Tries 32 places spaced evenly along the length, from the start to 31/32 of it. On a boundary
    // 3200 long they lie 100 apart, so the result can be larger than the true distance.
    for (int k = 0; k < 32; ++k) {
      const QPointF q = path.pointAtPercent(k / 32.0);
      best = std::min(best, std::hypot(q.x() - p.x(), q.y() - p.y()));
    }
    return best;
  }
  return far;
}

// Elements whose type is not 1, 2 or 3 are passed over even if the item is theirs; -1 means not
// found.
int advancedGeneratorScene::indexOfItem(const QGraphicsItem *item) const {
  for (int i = 0; i < elements.size(); ++i)
    if (elements[i].item == item && elements[i].type >= 1 && elements[i].type <= 3)
      return i;
  return -1;
}

void advancedGeneratorScene::solveWithDependants(int index) {
  if (!elementAt(index))
    return;
  updateElementGeometry(elements[index]);
  // One pass in list order: an element follows all its references, so each
  // dependant is solved once, after everything it refers to.
  QVector<bool> affected(elements.size(), false);
  affected[index] = true;
  // Nothing before index can depend on it, since checkReferences allows references only to earlier
  // elements. If 4 refers to 2 and 7 refers to 4, a change of 2 marks 4 and then, through it, 7.
  for (int j = index + 1; j < elements.size(); ++j) {
    for (const step_t &s : elements[j].steps) {
      if ((s.ref1 >= 0 && s.ref1 < j && affected[s.ref1]) ||
          (s.ref2 >= 0 && s.ref2 < j && affected[s.ref2])) {
        affected[j] = true;
        updateElementGeometry(elements[j]);
        // One affected reference is enough; going on would solve the element again for each
        // further one.
        break;
      }
    }
  }
}

// List order is enough here too, for the same reason as in solveWithDependants. Elements without
// steps are left as they are.
void advancedGeneratorScene::solveAll() {
  for (element_t &e : elements)
    if (!e.steps.isEmpty())
      updateElementGeometry(e);
}

void advancedGeneratorScene::checkReferences(element_t &e, int index) const {
  // A step may only refer to elements before its own; anything else would
  // read outside the list or make solving depend on itself.
  for (step_t &s : e.steps) {
    // The order of the two checks matters: a second reference is valid only beside a first, so
    // ref1 is put right before ref2 is judged. For index 3, ref1 = 5 with ref2 = 1 ends as -1 and
    // -1.
    if (s.ref1 >= index || s.ref1 < -1)
      s.ref1 = -1;
    if (s.ref2 >= index || s.ref2 < -1 || s.ref1 < 0)
      s.ref2 = -1;
  }
}

void advancedGeneratorScene::updateReferenceHighlight() {
  if (!referenceHighlight)
    return;
  QPainterPath path;
  for (int r : {liveStep.ref1, liveStep.ref2})
    if (const element_t *e = elementAt(r))
      if (e->item)
        path.addPath(e->item->path());
  // A repaint is asked for only when the outline has really changed, since the same references
  // often give the same path.
  if (path != referenceHighlight->path()) {
    referenceHighlight->setPath(path);
    update();
  }
}

void advancedGeneratorScene::evaluateVariables() {
  const QStringList names = variableFormulas.keys();
  // Clears the old values first, so that none from before the change counts as evaluated while the
  // new ones are worked out.
  for (const QString &n : names)
    variableValues[n] = variableValue_t();
  QHash<QString, double> cache;
  // The cache is a local variable shared by the evaluations in this loop. The member must be set
  // back to null before the method returns, or it would point at a dead object.
  evaluationCache = &cache;
  for (const QString &n : names) {
    const double v = evaluate(variableFormulas.value(n));
    variableValues[n] = {v, true};
    // The table gets six significant digits; the stored value keeps full precision.
    emit signal_memoryEvaluation(n, QString::number(v, 'g', 6));
  }
  evaluationCache = nullptr;
  emitChangedInternal();
}

// Adds a variable and never overwrites one: an existing name is ignored, as are an empty name and
// text that is not acceptable.
void advancedGeneratorScene::slot_memoryCreate(QString name, QString formula) {
  if (name.isEmpty() || variableFormulas.contains(name) || !acceptableText(name) ||
      !acceptableText(formula))
    return;
  variableFormulas.insert(name, formula);
  variablesChanged();
  variableValues[name] = variableValue_t();
  emit signal_memorySet(name, formula);
  evaluateVariables();
}

void advancedGeneratorScene::slot_memorySet(QString name, QString formula) {
  // A missing name reads as an empty formula, so setting an empty formula for an unknown name also
  // ends here and creates nothing.
  if (name.isEmpty() || variableFormulas.value(name) == formula)
    return;
  if (!acceptableText(name) || !acceptableText(formula)) {
    // The table keeps showing what the drawing holds.
    if (variableFormulas.contains(name))
      emit signal_memorySet(name, variableFormulas.value(name));
    return;
  }
  // Must be asked before the insert, after which the name is present in any case.
  const bool added = !variableFormulas.contains(name);
  variableFormulas.insert(name, formula);
  if (added)
    variablesChanged();
  variableValues[name] = variableValue_t();
  evaluateVariables();
  // Steps may hold formulas that use the variables, so the elements are solved after the new
  // values are in. The highlights come last because they are drawn from the solved paths.
  solveAll();
  updateReferenceHighlight();
  updateSelectionHighlight();
}

// Returns the index of the boundary to show, or -1 if the ink can be meshed. The reason is written
// to why, which must not be null, only when an index is returned. Each boundary's reach is checked
// first, then the proportions of all of them together.
int advancedGeneratorScene::unmeshableInk(QString *why) const {
  const double reach = sectionTessellator::maxCoordinate;
  auto within = [reach](double v) { return std::isfinite(v) && std::fabs(v) <= reach; };
  QRectF all;
  int longest = -1;
  double longestAspect = 0;
  for (int i = 0; i < elements.size(); ++i) {
    const element_t &e = elements[i];
    if (e.type != 3 || !e.item)
      continue;
    bool inReach = true;
    for (const step_t &s : e.steps) {
      if (!s.isReference()) {
        inReach = inReach && within(s.x) && within(s.y);
        continue;
      }
      // An arc or a whole circle: its centre and its extent.
      const element_t *c = elementAt(s.ref1);
      // The farthest coordinate of the circle on each axis: a centre at x = -8 with radius 3
      // reaches 11 from the origin. The whole circle counts, even if only an arc of it is inked.
      if (c && c->type == 2)
        inReach = inReach && within(c->x) && within(c->y) && within(std::fabs(c->x) + std::fabs(c->u)) &&
                  within(std::fabs(c->y) + std::fabs(c->u));
    }
    if (!inReach) {
      *why = QStringLiteral("The inked boundary %1 has a point that is not a number or lies "
                            "further than %2 from the origin: the mesh cannot be made. Draw it "
                            "nearer, then generate again.")
                 .arg(elementLabel(e, i), QString::number(reach, 'g', 6));
      return i;
    }
    const QRectF box = e.item->path().boundingRect();
    // Reached only by boundaries that passed the check above, so no coordinate out of reach enters
    // the common box.
    all |= box;
    const double aspect = std::max(box.width(), box.height()) / std::min(box.width(), box.height());
    // Remembers the boundary with the greatest aspect of its own, to be named if the whole turns
    // out too long. On a tie the earlier one stays.
    if (longest < 0 || aspect > longestAspect) {
      longest = i;
      longestAspect = aspect;
    }
  }
  const double larger = std::max(all.width(), all.height()), smaller = std::min(all.width(), all.height());
  // The limit applies to the box around all the ink, not to single boundaries. Multiplying by the
  // smaller side avoids a division, and ink whose common box has no width or height is not refused
  // here.
  if (longest >= 0 && smaller > 0 && larger > sectionTessellator::maxAspect * smaller) {
    *why = QStringLiteral("The inked boundaries span %1 by %2, more than %3 times as long as "
                          "they are wide: the mesh cannot be made. The longest is %4; draw the "
                          "section shorter or wider, then generate again.")
               .arg(QString::number(all.width(), 'g', 6), QString::number(all.height(), 'g', 6),
                    QString::number(sectionTessellator::maxAspect),
                    elementLabel(elements[longest], longest));
    return longest;
  }
  return -1;
}
