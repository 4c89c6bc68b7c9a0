// The selection window's commands: Transreplicate (fields read and checked,
// two confirmations, then the engine), the quick flips about a node, and the
// member splits of its context menu.

#include "editing/viewselection.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "document/lookup.h"
#include "entities/entitytype.h"
#include "entities/numeric.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "expressions/absexpression.h"
#include "models/messagepresenter.h"
#include "models/modelexpression.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "views/inputwidgets.h"
#include "views/widgetmembersplit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <algorithm>

// Reads the selection window's fields and has the document move, copy, mirror or split what is
// selected. slot_transreplicate checks translation, rotation and scaling in turn and returns at
// the first fault, so the document is changed only once all fields are good and the questions are
// answered. slot_selectionQuickRep sends a mirror through the same engine as a scaling by -1. The
// split slots hand their own step to splitSelected, which owns the undo group and the split list.
// Blank number fields count as 0 throughout, not as errors.
double textToNumber(const QString &text, bool *ok) {
  if (text.trimmed().isEmpty()) {
    if (ok)
      *ok = true;
    return 0.0;
  }
  return text.toDouble(ok);
}

namespace {
// What one part of the transform (translation, rotation, scaling) amounts
// to: whether it is on and whether its fields were all good.
struct part_t {
  bool on = false;
  bool valid = true;
};

bool negligible(double x) {
  return isNegligible(x, -40);
}

void warnNoParent(const QString &text) {
  messagePresenter::warn(text);
}

// A number field, rounded to 0.0001; false when it holds no number.
bool readNumber(const QLineEdit *field, double *value) {
  bool ok = false;
  const double x = textToNumber(field->text(), &ok);
  if (!ok || !std::isfinite(x))
    return false;
  *value = roundToPowerOfTen(x, -4);
  return true;
}

// Looks the name up afresh at each use, so a field still showing an entity that is gone yields
// null. Callers treat null as a bad field.
template <typename T, typename M> T *findNamed(M *model, const QComboBox *field) {
  return model ? model->container.findByName(field->currentText()) : nullptr;
}

// Why nothing was moved or copied although the command was complete.
QString nothingToTransform(bool copying) {
  return copying ? QStringLiteral("No action has been taken because no nodes, members or loads "
                                  "are selected.")
                 : QStringLiteral("No action has been taken because no nodes are selected.");
}

// A unit vector at right angles to the given one.
vector3 perpendicularTo(const vector3 &v) {
  // Crossing with a nearly parallel axis would give almost nothing to normalize. For a unit vector
  // with |x| below 0.9 the product with the x axis is longer than 0.43; otherwise y is small and
  // the y axis is used. Example: (1, 0, 0) takes the y axis and gives (0, 0, 1). The input must
  // already be of unit length.
  const vector3 trial = std::fabs(v.x()) < 0.9 ? vector3(1, 0, 0) : vector3(0, 1, 0);
  vector3 p = vector3::cross(v, trial);
  p.normalize();
  return p;
}
} // namespace

void viewSelection::slot_transreplicate() {
  if (!doc)
    return;
  // The page shown in each stack is the choice itself: 0 means the part is off, and the other
  // numbers select the cases below.
  const int translatePage = translateStack->currentIndex();
  const int rotatePage = rotateStack->currentIndex();
  const int scalePage = scaleStack->currentIndex();
  const int copies = copiesSpin->value();

  // Each page fills only what it needs; the rest reaches the engine with these starting values.
  vector3 translation;
  absExpression *translationVariable = nullptr;
  vector3 axis(1, 0, 0), reference(0, 1, 0), centre;
  double angle = 0;
  absExpression *rotationVariable = nullptr;
  objNode *rotationNode = nullptr;
  objMember *rotationMember = nullptr;
  vector3 scaleFactors(1, 1, 1), scaleOrigin;

  auto node = [this](const QComboBox *field) { return findNamed<objNode>(doc->nodeModel, field); };
  auto member = [this](const QComboBox *field) {
    return findNamed<objMember>(doc->memberModel, field);
  };
  auto variable = [this](const QComboBox *field) {
    return findNamed<absExpression>(doc->expressionModel, field);
  };
  // Positions as computed: edits still pending count.
  entityUpdater().flushPendingUpdates();

  // ---------------------------------------------------------------- translation
  part_t translate;
  // Only marks the fault and does not leave the function; the test after the switch does that, so
  // a case must not go on to use bad values.
  auto failTranslate = [&](const char *text) {
    warnNoParent(QString::fromLatin1(text));
    translate.valid = false;
  };
  switch (translatePage) {
  case 0:
    break;
  case 1: {
    translate.on = true;
    double d[3];
    // The tests stop at the first bad field, so the size test sees three numbers that were really
    // read. One nonzero offset is enough.
    if (!readNumber(offsetX, &d[0]) || !readNumber(offsetY, &d[1]) || !readNumber(offsetZ, &d[2]))
      failTranslate("Invalid value in translation offset");
    else if (negligible(d[0]) && negligible(d[1]) && negligible(d[2]))
      failTranslate("Translation offset is too small");
    else
      translation = vector3(d[0], d[1], d[2]);
    break;
  }
  case 2: {
    translate.on = true;
    objNode *from = node(nodeToNodeFrom);
    objNode *to = node(nodeToNodeTo);
    // A node paired with itself would give no offset at all.
    if (!from || !to || from == to)
      failTranslate("Invalid node for translation");
    else
      translation = to->computedPosition() - from->computedPosition();
    break;
  }
  case 3: {
    translate.on = true;
    double distance = 0;
    if (!readNumber(slideDistance, &distance) || negligible(distance)) {
      failTranslate("Invalid value in translation distance");
      break;
    }
    objNode *move = node(slideNode);
    objNode *from = node(slideFromNode);
    if (!move || !from || move == from) {
      failTranslate("Invalid node for translation");
      break;
    }
    // Puts the moved node at the given distance from the other one, on the line through both. With
    // from at (0, 0, 0), move at (4, 0, 0) and distance 6, the translation is (-4, 0, 0) + (6, 0,
    // 0) = (2, 0, 0), which brings the node to x = 6. A negative distance puts it on the far side
    // of from.
    vector3 along = move->computedPosition() - from->computedPosition();
    along.normalize();
    translation = (from->computedPosition() - move->computedPosition()) + along * distance;
    break;
  }
  case 4:
    translate.on = true;
    // No vector is computed here: the expression itself goes to the engine. Zero copies means
    // moving, which this choice does not allow.
    translationVariable = variable(translateVariable);
    if (!translationVariable)
      failTranslate("Invalid variable for translation");
    else if (copies == 0)
      failTranslate("Parametric transreplication only possible when copying, not moving");
    break;
  default:
    failTranslate("Invalid translation choice");
    break;
  }
  // One fault, one box: the first that names it, and nothing else happens.
  if (!translate.valid)
    return;

  // ---------------------------------------------------------------- rotation
  part_t rotate;
  auto failRotate = [&](const char *text) {
    warnNoParent(QString::fromLatin1(text));
    rotate.valid = false;
  };
  // Each row is a rotation axis and a reference direction at right angles to it. Rows are x, y, z,
  // and both the fixed angle pages and the variable pages index them.
  static const vector3 globalAxes[3][2] = {{vector3(1, 0, 0), vector3(0, 1, 0)},
                                           {vector3(0, 1, 0), vector3(-1, 0, 0)},
                                           {vector3(0, 0, 1), vector3(0, 1, 0)}};
  switch (rotatePage) {
  case 0:
    break;
  case 1:
  case 2:
  case 3: {
    rotate.on = true;
    // Pages 1 to 3 map to rows 0 to 2, which also pick the matching angle and pivot fields.
    const int i = rotatePage - 1;
    objNode *pivot = nullptr;
    if (!readNumber(axisAngle[i], &angle))
      failRotate("Invalid value in rotation angle");
    else if (!(pivot = node(axisPivot[i])))
      failRotate("Invalid node to rotate around");
    else {
      centre = pivot->computedPosition();
      axis = globalAxes[i][0];
      reference = globalAxes[i][1];
    }
    break;
  }
  case 4: {
    rotate.on = true;
    objNode *pivot = nullptr;
    objMember *m = nullptr;
    if (!readNumber(memberAxisAngle, &angle))
      failRotate("Invalid value in rotation angle");
    else if (!(pivot = node(memberAxisPivot)))
      failRotate("Invalid node to rotate around");
    else if (!(m = member(memberAxisMember)))
      failRotate("Invalid member to rotate around");
    else {
      centre = pivot->computedPosition();
      axis = m->direction;
      // A member without valid local axes still turns about its own line.
      reference = m->axesValid ? m->major() : perpendicularTo(m->direction);
    }
    break;
  }
  case 5:
  case 6:
  case 7: {
    rotate.on = true;
    // Pages 5 to 7 map to rows 0 to 2 again. Here the pivot is kept in rotationNode, because the
    // engine is given the node as well as its position.
    const int i = rotatePage - 5;
    angle = 0;
    if (!(rotationVariable = variable(axisVariable[i])))
      failRotate("Invalid value in rotation angle");
    else if (!(rotationNode = node(axisVariablePivot[i])))
      failRotate("Invalid node to rotate around");
    else {
      centre = rotationNode->computedPosition();
      axis = globalAxes[i][0];
      reference = globalAxes[i][1];
    }
    break;
  }
  case 8:
    rotate.on = true;
    angle = 0;
    // Centre, axis and reference keep their starting values on this page; the engine receives the
    // node and the member themselves.
    if (!(rotationVariable = variable(memberAxisVariable)))
      failRotate("Invalid value in rotation angle");
    else if (!(rotationNode = node(memberAxisVariablePivot)))
      failRotate("Invalid node to rotate around");
    else if (!(rotationMember = member(memberAxisVariableMember)))
      failRotate("Invalid member to rotate around");
    break;
  default:
    failRotate("Invalid rotation choice");
    break;
  }
  if (!rotate.valid)
    return;

  // ---------------------------------------------------------------- scaling
  part_t scale;
  switch (scalePage) {
  case 0:
    break;
  case 1: {
    scale.on = true;
    double f[3];
    objNode *pivot = nullptr;
    // Refused only when all three factors are negligible. Since a blank field reads as 0 and not
    // 1, an axis that is to stay as it is needs an explicit 1.
    if (!readNumber(scaleFactorX, &f[0]) || !readNumber(scaleFactorY, &f[1]) ||
        !readNumber(scaleFactorZ, &f[2]) ||
        (negligible(f[0]) && negligible(f[1]) && negligible(f[2]))) {
      warnNoParent(QStringLiteral("Invalid value in scaling factors"));
      scale.valid = false;
    } else if (!(pivot = node(scalePivot))) {
      warnNoParent(QStringLiteral("Invalid node for scale origin"));
      scale.valid = false;
    } else {
      scaleFactors = vector3(f[0], f[1], f[2]);
      scaleOrigin = pivot->computedPosition();
    }
    break;
  }
  default:
    warnNoParent(QStringLiteral("Invalid scaling choice"));
    scale.valid = false;
    break;
  }
  if (!scale.valid)
    return;

  messagePresenter &presenter = messagePresenter::instance();
  // Tested after the parts, when each is known to be either off or valid.
  if (translatePage == 0 && rotatePage == 0 && scalePage == 0) {
    presenter.show(messagePresenter::warning, QString(),
                   QStringLiteral("No transreplication specified"), messagePresenter::buttonsOk,
                   messagePresenter::answerOk, this);
    return;
  }

  // ---------------------------------------------------------------- confirmations
  if (!copiesChanged) {
    const messagePresenter::answer_t answer = presenter.show(
        messagePresenter::question, QString(),
        QStringLiteral("The number of copies has not been changed (it is %1)<br>Do you wish to "
                       "proceed with this number?")
            .arg(copies),
        messagePresenter::buttonsYesAbort, messagePresenter::answerCancel, this);
    if (answer != messagePresenter::answerYes)
      return;
  }
  copiesChanged = false;
  if (copies >= 1) {
    std::vector<abstractEntity *> dependants;
    // A move takes no copies, so this question arises only for one copy or more. The dependants of
    // the selection are searched for loads that are not selected themselves; a yes goes on without
    // adding them.
    expandParametricDependants(doc->selection.items.toVector(), dependants);
    const bool unselectedLoads =
        std::any_of(dependants.begin(), dependants.end(), [this](const abstractEntity *e) {
          switch (e->typeCode()) {
          case entityType::typeNodeLoad:
          case entityType::typeSettlement:
          case entityType::typeDistLoad:
          case entityType::typeLackOfFit:
          case entityType::typeThermalEffect:
            return !doc->isSelected(e);
          default:
            return false;
          }
        });
    if (unselectedLoads &&
        presenter.show(messagePresenter::question, QString(),
                       QStringLiteral("You are copying nodes or members upon which there are "
                                      "unselected loads. Do you wish to proceed without copying "
                                      "those loads?"),
                       messagePresenter::buttonsYesAbort, messagePresenter::answerCancel,
                       this) != messagePresenter::answerYes)
      return;
  }

  // ---------------------------------------------------------------- the engine
  if (!selectionTakesPart(copies >= 1)) {
    presenter.show(messagePresenter::information, QStringLiteral("Transreplication"),
                   nothingToTransform(copies >= 1), messagePresenter::buttonsOk,
                   messagePresenter::answerOk, this);
    return;
  }
  bool done = false;
  {
    waitCursorScope wait;
    // At most one of before and after is true, and both are false when translation is off. The
    // engine has a separate argument for each place in the order.
    const bool before = translate.on && translateBeforeRotate->isChecked();
    const bool after = translate.on && !translateBeforeRotate->isChecked();
    done = doc->transreplicate(copies, before, scale.on, rotate.on, after,
                               rotate.on && rotateTranslationVector->isChecked(), translation,
                               centre, axis, reference, angle, scaleFactors, scaleOrigin,
                               translationVariable, rotationVariable, rotationNode, rotationMember,
                               doc->selection, nullptr, true);
  }
  // Success is told only when the engine did something: its refusals have
  // spoken already.
  if (done)
    presenter.show(messagePresenter::information, QString(),
                   QStringLiteral("Transreplication finished"), messagePresenter::buttonsOk,
                   messagePresenter::answerOk, this);
}

void viewSelection::slot_selectionQuickRep(int index) {
  // The index picks both a pivot field and a vector component, so it must be 0, 1 or 2 for x, y or
  // z.
  if (!doc || index < 0 || index > 2)
    return;
  entityUpdater().flushPendingUpdates();
  objNode *pivot = findNamed<objNode>(doc->nodeModel, flipPivot[index]);
  if (!pivot) {
    warnNoParent(QStringLiteral("Invalid node for mirror"));
    return;
  }
  // A mirror moves and does not copy, so a selection holding only members or loads is refused.
  if (!selectionTakesPart(false)) {
    messagePresenter::instance().show(
        messagePresenter::information, QStringLiteral("Transformation"), nothingToTransform(false),
        messagePresenter::buttonsOk, messagePresenter::answerOk, this);
    return;
  }
  vector3 factors(1, 1, 1);
  // Scaling by -1 about the pivot mirrors along one axis. With index 1 and a pivot at y = 2, a
  // node at y = 5 goes to 2 - 3 = -1.
  factors[index] = -1;
  bool done = false;
  {
    waitCursorScope wait;
    done = doc->transreplicate(0, false, true, false, false, false, vector3(), vector3(), vector3(),
                               vector3(), 0.0, factors, pivot->computedPosition(), nullptr, nullptr,
                               nullptr, nullptr, doc->selection, nullptr, true);
  }
  if (done)
    messagePresenter::instance().show(
        messagePresenter::information, QString(), QStringLiteral("Transformation finished"),
        messagePresenter::buttonsOk, messagePresenter::answerOk, this);
}

bool viewSelection::selectionTakesPart(bool copying) const {
  // A move changes nodes; a copy any node, member or load.
  return std::any_of(
      doc->selection.items.begin(), doc->selection.items.end(), [copying](const abstractEntity *e) {
        // A null entry is read as type 0 and not dereferenced.
        const int type = e ? e->typeCode() : 0;
        if (type == entityType::typeNode)
          return true;
        return copying &&
               (type == entityType::typeMember || type == entityType::typeNodeLoad ||
                type == entityType::typeSettlement || type == entityType::typeDistLoad ||
                type == entityType::typeLackOfFit || type == entityType::typeThermalEffect);
      });
}

// ---------------------------------------------------------------- member splits

void viewSelection::splitSelected(
    const std::function<void(objMember *, ptrarray<abstractEntity> *)> &split) {
  // Without a document nothing is split, but the menu below is still closed.
  if (doc) {
    waitCursorScope wait;
    doc->beginUndoGroup();
    // A copy of the selection, so the loop runs over a fixed list whatever the splits do to the
    // selection or to created.
    std::vector<abstractEntity *> work = doc->selection.items.toVector();
    // Sorting makes the order of the splits follow the names and not the order of clicking;
    // entities with equal names keep their selection order.
    std::stable_sort(work.begin(), work.end(), lessByName);
    // Starts with all that was selected, so the final selection holds the former entities together
    // with the new pieces.
    ptrarray<abstractEntity> created(work);
    doc->beginSplitList(&created);
    for (abstractEntity *e : work)
      if (e && e->typeCode() == entityType::typeMember)
        split(static_cast<objMember *>(e), &created);
    // Closed before the selection is replaced and before created, whose address was handed over,
    // goes out of scope.
    doc->endSplitList();
    doc->selectList(created.items.toVector());
    doc->endUndoGroup();
  }
  if (contextMenu)
    contextMenu->close();
}

void viewSelection::slot_splitFraction(double fraction, bool fromA) {
  splitSelected([this, fraction, fromA](objMember *m, ptrarray<abstractEntity> *created) {
    // The new piece is appended here from the return value; a split that yields none adds nothing.
    if (objMember *made = doc->splitMember(m, fraction, fromA, false, created, false))
      created->append(made);
  });
}

void viewSelection::slot_splitFragments(int fragments) {
  // Unlike the fraction split, no piece comes back here: the list is handed on for
  // splitMemberEqually to fill.
  splitSelected([this, fragments](objMember *m, ptrarray<abstractEntity> *created) {
    doc->splitMemberEqually(m, fragments, false, created, false);
  });
}
