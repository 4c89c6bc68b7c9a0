// The construction engine of the CAD window: one call per pick. It creates
// the object on the first commit, works out the values every tool rule
// reads (signatures, argument list, pick texts, working plane, candidate
// point), runs the rule of the current tool and ends the step: a tentative
// point parameter that the pointer moves, the definition rebuilt, the status
// told, and on a finished edit one undo record.

#include "sheets/cadrules.h"

#include "document/document.h"
#include "entities/entitytype.h"
#include "entities/geometry.h"
#include "entities/numeric.h"
#include "entities/updatequeue.h"
#include "expressions/absexpression.h"
#include "models/modeldrawing.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "views/notvalid.h"

#include <QLineEdit>

// The rules of the seven tools, in tool order.
std::array<viewCAD::toolRule_t, 7> viewCAD::toolRules = {
    cadPointRule,     cadLineRule, cadCircleRule, cadPlaneRule,
    cadDimensionRule, cadInkRule,  cadTextRule};

namespace {
QString nameOf(const abstractEntity *e) {
  return e && e->link ? e->name() : QString();
}

QString triple(const vector3 &v) {
  return QStringLiteral("%1,%2,%3")
      .arg(cadRules::number(v.x()), cadRules::number(v.y()), cadRules::number(v.z()));
}

bool isType(const abstractEntity *e, int type) {
  return e && e->typeCode() == type;
}

bool isPointParameter(const objectParametric::parameter_t &p) {
  if (p.entity)
    return isType(p.entity, entityType::typePoint) && !p.secondEntity;
  return p.kind == objectParametric::kindPoint;
}

bool isLineParameter(const objectParametric::parameter_t &p) {
  if (p.entity)
    return isType(p.entity, entityType::typeLine) && !p.secondEntity;
  return p.kind == objectParametric::kindLine;
}

// A parameter as the rules read it (entities, kind, choice, shift), without
// its formula: a copy of that would be compiled again at every pointer move.
objectParametric::parameter_t pickOfParameter(const objectParametric &o, int index) {
  const int n = int(o.parameters().size());
  const int at = index < 0 ? n + index : index;
  objectParametric::parameter_t pick;
  if (at < 0 || at >= n)
    return pick;
  const objectParametric::parameter_t &p = o.parameters()[std::size_t(at)];
  pick.snapText = p.snapText;
  pick.entity = p.entity;
  pick.secondEntity = p.secondEntity;
  pick.kind = p.kind;
  pick.choice = p.choice;
  pick.shift = p.shift;
  return pick;
}

objectParametric *createDrawingObject(document *doc, int tool) {
  if (!doc)
    return nullptr;
  switch (tool) {
  case 1:
    return doc->pointModel->createEntity(QString());
  case 2:
    return doc->lineModel->createEntity(QString());
  case 3:
    return doc->circleModel->createEntity(QString());
  case 4:
    return doc->planeModel->createEntity(QString());
  case 5:
    return doc->dimensionModel->createEntity(QString());
  case 6:
    return doc->inkModel->createEntity(QString());
  case 7:
    return doc->textModel->createEntity(QString());
  default:
    return nullptr;
  }
}
} // namespace

// ---------------------------------------------------------------- shared by the rules

namespace cadRules {
QString number(double x) {
  return shortestNumberText(x);
}

vector3 cross(const vector3 &a, const vector3 &b) {
  return vector3::cross(b, a);
}

vector3 rayMeetsPlane(const cadPick_t &pick, const vector3 &normal, const vector3 &origin) {
  vector3 at;
  geometry::intersectLinePlane(pick.mousePoint, pick.rayDirection, normal, origin, &at);
  return at;
}

double signedDistanceAlong(const vector3 &from, const vector3 &linePoint,
                           const vector3 &lineDirection, const cadPick_t &pick) {
  vector3 q, onRay;
  geometry::closestPointsOfLines(linePoint, lineDirection, pick.mousePoint, pick.rayDirection, &q,
                                 &onRay);
  const vector3 d = q - from;
  const double t = d.length();
  return d.dot(lineDirection) < 0 ? -t : t;
}

bool takeCandidate(viewCAD &cad, viewCAD::step_t &step) {
  if (!step.hasC)
    return false;
  // prepareStep compiled the candidate in this same step, and the rules
  // make, rename and delete nothing: its names still find what they found.
  cad.constructed->replaceLastParameterCopy(step.C, true);
  return true;
}
} // namespace cadRules

// ---------------------------------------------------------------- kinds of pick

bool viewCAD::step_t::typed() const {
  return !pick.userText.isEmpty() && !pick.node && !pick.member && !pick.point && !pick.line &&
         !pick.circle;
}

bool viewCAD::step_t::empty() const {
  return pick.userText.isEmpty() && !pick.node && !pick.member && !pick.point && !pick.line &&
         !pick.circle;
}

bool viewCAD::step_t::intersection() const {
  return (pick.line && (pick.secondLine || pick.secondCircle)) ||
         (pick.circle && pick.secondCircle);
}

// ---------------------------------------------------------------- the engine

void viewCAD::construct(const cadPick_t &pick, bool commit, bool moveLastFlag) {
  if (tool < 1 || tool > 7)
    return;
  // The geometry the step reads must be current.
  updateQueue::instance().flush();
  if (!constructed) {
    if (!commit || moveLastFlag)
      return;
    markedBeforeNew = doc && doc->modified;
    objectParametric *object = createDrawingObject(doc, tool);
    if (!object)
      return;
    marksAfterNew = doc->markCount();
    constructed = object;
    isNewObject = true;
    picks.clear();
    absStyle *given = style ? const_cast<absStyle *>(style) : defaultStyle();
    object->setStyle(given);
    emit signal_currentEntity(object, true);
    emit signal_ignoreEntity(object, true);
    ignoredEntities.clear();
  }

  // A finishing click that leaves the object without a value is refused:
  // the state before it comes back.
  std::vector<objectParametric::parameter_t> before;
  QString planeBefore;
  std::vector<cadPick_t> picksBefore;
  if (commit && !moveLastFlag) {
    before = constructed->parameters();
    planeBefore = constructed->planeText();
    picksBefore = picks;
  }

  step_t s;
  s.pick = pick;
  s.commit = commit;
  // A working plane or argument that does not evaluate refuses the step:
  // nothing is computed from unset coordinates.
  const bool ready = prepareStep(s);
  if (moveLastFlag) {
    if (ready)
      moveLast(s);
    return;
  }
  if (ready && toolRules[std::size_t(tool - 1)])
    toolRules[std::size_t(tool - 1)](*this, s);
  endStep(s);
  if (s.refused && constructed) {
    constructed->restoreDefinition(before, planeBefore);
    picks = picksBefore;
  }
}

bool viewCAD::prepareStep(step_t &s) {
  objectParametric *o = constructed;
  const cadPick_t &p = s.pick;
  s.Sf = o->clickSignature();
  s.S = s.Sf.isEmpty() ? QString() : s.Sf.left(s.Sf.size() - 1);
  s.R = o->referenceList();
  if (!picks.empty()) {
    s.last = picks.back();
    s.first = picks.front();
  }
  if (picks.size() >= 2)
    s.secondLast = picks[picks.size() - 2];
  s.firstParameter = pickOfParameter(*o, 0);
  s.lastParameter = pickOfParameter(*o, -1);

  // Texts of the pick.
  if (p.node)
    s.nodeText = QStringLiteral("node\"%1\".topoint").arg(nameOf(p.node));
  if (p.member)
    s.memberText = QStringLiteral("member\"%1\"").arg(nameOf(p.member));
  auto nearerIndex = [&p](const vector3 &a, const vector3 &b) {
    return geometry::distancePointLine(p.mousePoint, p.rayDirection, b) <
                   geometry::distancePointLine(p.mousePoint, p.rayDirection, a)
               ? 1
               : 0;
  };
  if (p.line && p.secondLine) {
    s.intersectionText = QStringLiteral("point:ixLL(line\"%1\",line\"%2\")")
                             .arg(nameOf(p.line), nameOf(p.secondLine));
  } else if (p.line && p.secondCircle) {
    vector3 a, b;
    const objCircle *c = p.secondCircle;
    if (geometry::intersectLineCircle3D(p.line->point, p.line->direction, c->centre, c->normal,
                                        c->radius, &a, &b, nullptr))
      s.intersectionText = QStringLiteral("point:ixLC(line\"%1\",circle\"%2\",%3)")
                               .arg(nameOf(p.line), nameOf(c))
                               .arg(nearerIndex(a, b));
  } else if (p.circle && p.secondCircle) {
    vector3 a, b;
    const objCircle *c1 = p.circle, *c2 = p.secondCircle;
    if (geometry::intersectCircles3D(c1->centre, c1->normal, c1->radius, c2->centre, c2->normal,
                                     c2->radius, &a, &b, nullptr))
      s.intersectionText = QStringLiteral("point:ixCC(circle\"%1\",circle\"%2\",%3)")
                               .arg(nameOf(c1), nameOf(c2))
                               .arg(nearerIndex(a, b));
  }
  s.mouseText = triple(p.mousePoint);
  s.rayText = triple(p.rayDirection);

  // The working plane.
  if (workingPlane) {
    s.W = QStringLiteral("plane\"%1\"").arg(nameOf(workingPlane));
    s.oriented = workingPlane->axisGiven;
  } else if (workingLine) {
    vector3 onLine, onRay;
    geometry::closestPointsOfLines(workingLine->point, workingLine->direction, p.mousePoint,
                                   p.rayDirection, &onLine, &onRay);
    s.W = QStringLiteral("plane:l(line\"%1\",%2)").arg(nameOf(workingLine), triple(onLine));
  } else if (workingCircle) {
    s.W = QStringLiteral("plane:c(circle\"%1\")").arg(nameOf(workingCircle));
  }
  const QString chosenPlane = s.W;
  if (!s.W.isEmpty() && o->parameters().size() > 1) {
    // The construction lies in the parallel plane through its first point,
    // or else through its last line. The last parameter is the one this
    // pick becomes: a plane through it would put each new position inside
    // the text of the one before.
    const auto committedEnd = o->parameters().end() - 1;
    const objectParametric::parameter_t *through = nullptr;
    bool isPoint = false;
    for (auto it = o->parameters().begin(); it != committedEnd; ++it)
      if (isPointParameter(*it)) {
        through = &*it;
        isPoint = true;
        break;
      }
    if (!through)
      for (auto it = std::make_reverse_iterator(committedEnd); it != o->parameters().rend(); ++it)
        if (isLineParameter(*it)) {
          through = &*it;
          break;
        }
    if (through)
      s.W =
          QStringLiteral("%1(%2,%3)")
              .arg(QLatin1String(isPoint ? "plane:NP" : "plane:NL"), s.W, through->referenceText());
  }
  s.Q = p.mousePoint;
  if (!s.W.isEmpty()) {
    // A parallel plane that does not evaluate (its point or line does not,
    // yet) gives way to the working plane itself; when that fails too,
    // nothing is computed from it.
    if (!evaluateTempPlane(s.W, s.plane)) {
      if (s.W == chosenPlane || !evaluateTempPlane(chosenPlane, s.plane))
        return false;
      s.W = chosenPlane;
    }
    geometry::intersectLinePlane(p.mousePoint, p.rayDirection, s.plane.normal, s.plane.origin,
                                 &s.Q);
  }
  s.P = s.W.isEmpty() ? s.mouseText
                      : QStringLiteral("point:ixLN(%1,%2,%3)").arg(s.mouseText, s.rayText, s.W);

  // The candidate point parameter.
  s.hasC = true;
  if (s.typed() || s.empty())
    s.C.setFormula(s.P, objectParametric::kindPoint);
  else if (s.intersection() && !s.intersectionText.isEmpty())
    s.C.setFormula(s.intersectionText, objectParametric::kindPoint);
  else if (p.node && !s.intersection())
    s.C.setFormula(s.nodeText, objectParametric::kindPoint);
  else if (p.point)
    s.C.entity = p.point;
  else
    s.hasC = false;
  return true;
}

void viewCAD::moveLast(step_t &s) {
  objectParametric *o = constructed;
  if (tool == 7) {
    o->parameters().clear();
    o->planeText().clear();
    picks.clear();
    o->appendParameter(s.P, objectParametric::kindPoint);
  } else {
    const bool hadPlane = !o->planeText().isEmpty();
    o->removeLastParameter();
    if (!picks.empty())
      picks.pop_back();
    o->removeLastParameter();
    o->appendParameter(s.P, objectParametric::kindPoint);
    if (hadPlane && !s.W.isEmpty())
      o->planeText() = s.W;
  }
  absStyle *given = styleGiven();
  if (o->style != given)
    o->setStyle(given);
  o->setDefinition(o->constructionPrefix());
}

void viewCAD::endStep(step_t &s) {
  objectParametric *o = constructed;
  if (s.commit && s.moreClicks && !s.finished) {
    o->setParameterShift(-1, s.pick.shift);
    picks.push_back(s.pick);
    o->appendParameter(s.P, objectParametric::kindPoint);
    if (s.planeOnCommit && !s.W.isEmpty())
      o->planeText() = s.W;
  }
  absStyle *given = styleGiven();
  if (o->style != given)
    o->setStyle(given);
  o->setDefinition(o->constructionPrefix());
  if (!s.commit)
    return;
  if (!s.finished) {
    if (s.refused)
      emit signal_statusNotice(s.refusal);
    else
      emit signal_statusMessage(!s.refusal.isEmpty() ? s.refusal
                                : s.moreClicks       ? tr("More clicks necessary")
                                                     : tr("User data necessary"));
    return;
  }
  const QString why = whyNotMade(o);
  if (!why.isEmpty()) {
    s.refused = true;
    emit signal_statusNotice(why);
    return;
  }
  finishConstruction();
}

QString viewCAD::notMadeReading(const objectParametric *object, const abstractEntity *item) {
  return tr("%1 not made: %2 is not valid (%3)")
      .arg(object->typeAndName(), item->typeAndName(),
           notValidReasons(item).join(QStringLiteral(", ")));
}

QString viewCAD::whyNotMade(const objectParametric *o) const {
  updateQueue::instance().flush();
  const absExpression *e = o->expression();
  if (o->isValid() && e)
    return QString();
  const QString made = o->typeAndName();
  // An item the definition reads that is not valid comes first: a person
  // mends that, not the construction.
  if (e)
    for (const absExpression::formulaSegment_t &segment : e->formulaSegments()) {
      const abstractEntity *item = segment.entity;
      if (item && !item->isValid())
        return notMadeReading(o, item);
    }
  const QString error = e ? e->errorText() : QString();
  if (!error.isEmpty())
    return tr("%1 not made: %2").arg(made, error);
  if (o->typeCode() == entityType::typeCircle && o->signatureLetters() == QLatin1String("PPP"))
    return tr("%1 not made: no circle passes through three points on one line").arg(made);
  return tr("%1 not made: the construction has no solution for these picks").arg(made);
}
