// Circles of the generator drawing defined by what they touch: two
// references and a radius, or three references. Undecided flags are tried in
// every combination and the solution nearest the clicked positions is kept.
#include "sections/advancedgeneratorscene.h"

#include "entities/geometry.h"
#include "sections/asggeometry.h"

#include <QGraphicsPathItem>
#include <QPainterPath>
#include <cmath>

namespace {
// The numeric order matters: callers sort references by these values before solving, and the
// three-reference solver joins them as decimal digits, so a point, a line and a circle give 123.
enum { kindPoint = 1, kindLine = 2, kindCircle = 3 };

// One reference reduced to what the tangency solvers take. A point keeps radius 0, so it can stand
// in wherever a circle is expected.
struct reference_t {
  int kind = kindPoint;
  vector2 point;     // a point, a line's point or a circle's centre
  vector2 direction; // a line's unit direction
  double radius = 0; // a circle's signed radius; 0 for a point
};

// Sum of the squared gaps between each pending step's position and the circle's outline. A
// position at (3, 4) with the centre at the origin and radius 4 lies 5 away, so it adds 1. Steps
// that are null or no longer pending add nothing, and a signed radius counts by its size.
double fitError(const advancedGeneratorScene::step_t *const steps[3], const vector2 &centre,
                double radius) {
  double e = 0;
  for (int i = 0; i < 3; ++i)
    if (steps[i] && steps[i]->pending) {
      const double d = (vector2(steps[i]->x, steps[i]->y) - centre).length() - std::fabs(radius);
      e += d * d;
    }
  return e;
}
} // namespace

// A step that is no reference counts as a point, even when it carries an intersection. A reference
// whose element is not found falls into the circle case, so that answer does not prove the element
// exists.
int advancedGeneratorScene::stepKind(const step_t &s) const {
  if (!s.isReference())
    return kindPoint;
  const element_t *e = elementAt(s.ref1);
  return e && e->type == 1 ? kindLine : kindCircle;
}

void advancedGeneratorScene::solveTouchingCircle(element_t &e) {
  for (step_t &s : e.steps) {
    // Intersections are turned into plain coordinates first, because the solvers below read only x
    // and y from a point. When the elements do not meet, the previous position stays. Clearing
    // pending keeps the point out of the fit error.
    if (s.isIntersection()) {
      vector2 q;
      if (intersectElements(s.ref1, s.ref2, s.flip, &q)) {
        s.x = q.x();
        s.y = q.y();
      }
      s.pending = false;
    }
  }
  // These values stand when there are too few or too many steps, or when no solution is found: the
  // circle then has radius 0 at the origin.
  vector2 centre(0, 0);
  double radius = 0;
  const int n = e.steps.size();
  if (n == 1)
    e.signature = QStringLiteral("R");
  else if (n == 2)
    e.signature = QStringLiteral("RR");
  else if (n > 3)
    e.signature.clear();
  else if (!e.steps[2].text.isEmpty()) {
    // Only the pointers are swapped, so the steps keep their stored order while the solver gets a
    // line ahead of a circle and writes its flags into the right step.
    step_t *a = &e.steps[0], *b = &e.steps[1];
    if (stepKind(*b) < stepKind(*a))
      std::swap(a, b);
    solveCircleTwoRefsValue(*a, *b, e.steps[2], &centre, &radius);
    e.signature = QStringLiteral("RRV");
  } else {
    // Two passes of neighbour swaps sort three pointers: kinds 3, 2, 1 become 2, 1, 3 and then 1,
    // 2, 3. Equal kinds keep their order.
    step_t *order[3] = {&e.steps[0], &e.steps[1], &e.steps[2]};
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < 2; ++i)
        if (stepKind(*order[i + 1]) < stepKind(*order[i]))
          std::swap(order[i], order[i + 1]);
    solveCircleThreeRefs(*order[0], *order[1], *order[2], &centre, &radius);
    e.signature = QStringLiteral("RRR");
    // Two references and a clicked point: the click gave the radius, which
    // from then on fixes the circle. Only lines and circles can take a
    // radius; with a point among the references the circle stays one of
    // three references.
    step_t &s0 = e.steps[0], &s1 = e.steps[1], &s2 = e.steps[2];
    if (s2.isFreePoint() && stepKind(s0) != kindPoint && stepKind(s1) != kindPoint) {
      const element_t *l0 = elementAt(s0.ref1), *l1 = elementAt(s1.ref1);
      // A circle touching two parallel lines has a radius of half their distance, so a radius
      // cannot be imposed on it. The kinds are tested first because l0 and l1 are read only when
      // both are known to be lines.
      const bool parallelLines =
          stepKind(s0) == kindLine && stepKind(s1) == kindLine &&
          geometry::isParallel2D(vector2(l0->u, l0->v), vector2(l1->u, l1->v));
      if (!parallelLines) {
        // The radius is kept to one decimal, 12.34 becoming "12.3", and the circle is solved again
        // so that it agrees with the text. With the text set, later solves take the branch for two
        // references and a radius.
        s2.text = QString::number(radius, 'f', 1);
        step_t *a = &s0, *b = &s1;
        if (stepKind(*b) < stepKind(*a))
          std::swap(a, b);
        solveCircleTwoRefsValue(*a, *b, s2, &centre, &radius);
        e.signature = QStringLiteral("RRV");
      }
    }
  }
  e.x = centre.x();
  e.y = centre.y();
  // Both fields hold the signed radius; other circles that refer to this one read it from u. Only
  // the drawn path uses its absolute value.
  e.u = e.v = radius;
  if (e.item) {
    QPainterPath path;
    const double r = std::fabs(radius);
    path.addEllipse(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r));
    e.item->setPath(path);
  }
}

// Expects a and b sorted by kind, and handles line with circle, two circles or two lines. Other
// pairs, a missing element or no solution leave a zero circle and unchanged flags.
void advancedGeneratorScene::solveCircleTwoRefsValue(step_t &a, step_t &b, step_t &v,
                                                     vector2 *centre, double *radius) const {
  *centre = vector2(0, 0);
  *radius = 0;
  const double rho = evaluate(v.text);
  const int ka = stepKind(a), kb = stepKind(b);
  const element_t *A = elementAt(a.ref1), *B = elementAt(b.ref1);
  const bool lineCircle = ka == kindLine && kb == kindCircle;
  const bool circles = ka == kindCircle && kb == kindCircle;
  const bool lines = ka == kindLine && kb == kindLine;
  if (!A || !B || !(lineCircle || circles || lines))
    return;
  const bool enumerate = (a.pending && a.isReference()) || (b.pending && b.isReference());
  // Two lines have no third flag, hence 4 candidates rather than 8. With nothing to decide, the
  // stored flags give the single candidate.
  const int count = enumerate ? (lines ? 4 : 8) : 1;
  const step_t *const fitted[3] = {&a, &b, &v};
  bool found = false;
  double bestError = 0;
  vector2 best;
  bool bestA = false, bestB = false, bestC = false;
  for (int k = 0; k < count; ++k) {
    // Bits 0, 1 and 2 of k stand for a, b and v: k = 5 sets the flags of a and v but not of b. A
    // reference that is not pending keeps its own flag, so some candidates repeat; a repeat never
    // replaces the first.
    const bool fa = enumerate ? (a.pending ? (k & 1) != 0 : a.flip) : a.flip;
    const bool fb = enumerate ? (b.pending ? (k & 2) != 0 : b.flip) : b.flip;
    const bool fc = enumerate ? (k & 4) != 0 : v.flip;
    vector2 c;
    bool ok;
    const vector2 pa(A->x, A->y), pb(B->x, B->y);
    if (lineCircle)
      ok = geometry::centreTangentToLineAndCircle2D(pa, vector2(A->u, A->v), pb, B->u, rho, fa, fb,
                                                    fc, &c);
    else if (circles)
      ok = geometry::centreTangentToTwoCircles2D(pa, A->u, pb, B->u, rho, fa, fb, fc, &c);
    else
      ok = geometry::centreTangentToTwoLines2D(pa, vector2(A->u, A->v), pb, vector2(B->u, B->v),
                                               rho, fa, fb, &c);
    if (!ok)
      continue;
    if (!enumerate) {
      found = true;
      best = c;
      break;
    }
    const double err = fitError(fitted, c, rho);
    if (!found || err < bestError) {
      found = true;
      bestError = err;
      best = c;
      bestA = fa;
      bestB = fb;
      bestC = fc;
    }
  }
  if (!found)
    return;
  // The winning flags are stored so that a solve with pending off uses the same combination.
  if (enumerate) {
    if (a.pending)
      a.flip = bestA;
    if (b.pending)
      b.flip = bestB;
    v.flip = lines ? false : bestC;
  }
  *centre = best;
  *radius = rho;
}

// The steps must arrive sorted by kind, since an unsorted combination such as 211 matches no case
// and yields a zero circle. Flags are written back through the references.
void advancedGeneratorScene::solveCircleThreeRefs(step_t &a, step_t &b, step_t &c, vector2 *centre,
                                                  double *radius) const {
  *centre = vector2(0, 0);
  *radius = 0;
  step_t *steps[3] = {&a, &b, &c};
  reference_t refs[3];
  for (int i = 0; i < 3; ++i) {
    reference_t &r = refs[i];
    r.kind = stepKind(*steps[i]);
    if (r.kind == kindPoint) {
      r.point = vector2(steps[i]->x, steps[i]->y);
    } else {
      const element_t *e = elementAt(steps[i]->ref1);
      r.point = vector2(e->x, e->y);
      if (r.kind == kindLine)
        r.direction = vector2(e->u, e->v);
      else
        r.radius = e->u;
    }
  }
  const int kinds = refs[0].kind * 100 + refs[1].kind * 10 + refs[2].kind;
  // Which bit of the candidate number each reference's flag takes (-1: none)
  // and how many candidates the kinds have.
  int bit[3] = {0, 1, 2};
  int count = 8;
  // Points have no side to choose, so one line needs 2 candidates and a line with a circle 4.
  // Other mixes with points keep 8, where some merely repeat.
  if (kinds == 112) {
    bit[0] = bit[1] = -1;
    bit[2] = 0;
    count = 2;
  } else if (kinds == 123) {
    bit[0] = -1;
    bit[1] = 0;
    bit[2] = 1;
    count = 4;
  }
  bool undecided[3];
  bool anyUndecided = false;
  for (int i = 0; i < 3; ++i) {
    // A pending point has no flag to decide, yet its position still weighs in the fit error.
    undecided[i] = steps[i]->pending && refs[i].kind != kindPoint;
    anyUndecided = anyUndecided || undecided[i];
  }
  if (!anyUndecided)
    count = 1;
  const step_t *const fitted[3] = {&a, &b, &c};
  bool found = false;
  double bestError = 0, bestRadius = 0;
  vector2 best;
  bool bestFlags[3] = {false, false, false};
  for (int k = 0; k < count; ++k) {
    bool f[3];
    for (int i = 0; i < 3; ++i)
      f[i] =
          anyUndecided && undecided[i] && bit[i] >= 0 ? ((k >> bit[i]) & 1) != 0 : steps[i]->flip;
    const reference_t &A = refs[0], &B = refs[1], &C = refs[2];
    vector2 x, d1, d2;
    double r = 0;
    bool ok = false;
    switch (kinds) {
    case 111:
    case 113:
    case 133:
    case 333:
      ok = geometry::apolloniusCircle2D(A.point, A.radius, B.point, B.radius, C.point, C.radius,
                                        f[0], f[1], f[2], &x, &r);
      break;
    case 112:
      d1 = C.direction;
      // The flags follow the argument order, not the sorted order: the line is C here, so f[2]
      // comes first. The other mixed cases permute theirs likewise.
      ok = geometry::circleTangentToLineAndTwoCircles2D(C.point, d1, A.point, 0, B.point, 0, f[2],
                                                        f[0], f[1], &x, &r);
      break;
    case 122:
      d1 = B.direction;
      d2 = C.direction;
      ok = geometry::circleTangentToTwoLinesAndCircle2D(B.point, d1, C.point, d2, A.point, 0, f[1],
                                                        f[2], f[0], &x, &r);
      break;
    case 123:
      d1 = B.direction;
      ok = geometry::circleTangentToLineAndTwoCircles2D(B.point, d1, A.point, 0, C.point, C.radius,
                                                        f[1], f[0], f[2], &x, &r);
      break;
    case 222:
      ok = geometry::circleTangentToThreeLines2D(A.point, A.direction, B.point, B.direction,
                                                 C.point, C.direction, f[0], f[1], f[2], &x, &r);
      break;
    case 223:
      d1 = A.direction;
      d2 = B.direction;
      ok = geometry::circleTangentToTwoLinesAndCircle2D(A.point, d1, B.point, d2, C.point, C.radius,
                                                        f[0], f[1], f[2], &x, &r);
      break;
    case 233:
      d1 = A.direction;
      ok = geometry::circleTangentToLineAndTwoCircles2D(A.point, d1, B.point, B.radius, C.point,
                                                        C.radius, f[0], f[1], f[2], &x, &r);
      break;
    default:
      break;
    }
    if (!ok)
      continue;
    const double err = anyUndecided ? fitError(fitted, x, r) : 0;
    // A later candidate must win by more than 2^-40, about 9e-13, so rounding noise between
    // equally good circles does not change the choice and the lowest k stays.
    if (!found || err < bestError - std::ldexp(1.0, -40)) {
      found = true;
      bestError = err;
      best = x;
      bestRadius = r;
      for (int i = 0; i < 3; ++i)
        bestFlags[i] = f[i];
    }
  }
  if (!found)
    return;
  // Decided steps keep their flags. A pending point gets back the flag it already had, since its
  // entry was copied from it.
  for (int i = 0; i < 3; ++i)
    if (steps[i]->pending)
      steps[i]->flip = bestFlags[i];
  *centre = best;
  *radius = bestRadius;
}
