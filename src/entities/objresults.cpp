/*
 * Describes result rows as HTML and tells whether the node or member behind a row is among the
 * rendered ones. The numbers are read through the result pointer at the moment of the call, so
 * none are copied into the objects here. Where a row, or the node or case it needs, is null, the
 * description stops after the base part and the rendered test gives false. The helpers at the top
 * scale, round and escape what goes into the text.
 */
#include "entities/objresults.h"

#include "entities/entitytype.h"
#include "entities/groupdynamic.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/resultrows.h"

namespace {
// Fixed notation without an exponent, so 0.0000012 shows as 0.000 with three decimals.
QString num(double v, int decimals = 3) {
  return QString::number(v, 'f', decimals);
}

// Escaped because names go into HTML, where a less-than sign in a name would open a tag. A null
// entity gives an empty name.
QString nameOf(const abstractEntity *e) {
  return e ? e->name().toHtmlEscaped() : QString();
}

// The factor turns stored units into shown ones: 1000 makes an offset of 0.0125 m read 12.500 mm,
// and 0.001 makes 2500 N read 2.500 kN. The format must hold %1, %2 and %3 for x, y and z.
QString triple(const char *format, const vector3 &v, double factor) {
  return QString::fromLatin1(format).arg(num(v.x() * factor), num(v.y() * factor),
                                         num(v.z() * factor));
}

// The closing lines every node description ends with: the case's kind and
// name.
QString caseTail(const groupResult *c) {
  // Dereferences c untested, so the descriptions check resultCase before they get here.
  return QStringLiteral("</pre><hr>") + c->typeAndName().toHtmlEscaped();
}

bool nodeRendered(const objNode *node, const ptrarray<objNode> &rendered) {
  return node && rendered.contains(node);
}
} // namespace

// ---------------------------------------------------------------- displacement

objDisplacement::objDisplacement(abstractDisplacement *row)
    : object(entityType::typeDisplacementObject), result(row) {}

QString objDisplacement::typeName() const {
  return QStringLiteral("Displacement");
}

QString objDisplacement::entityInfoHtml(int pickedPart) const {
  QString text = object::entityInfoHtml(pickedPart);
  if (!result || !result->resultCase || !result->node)
    return text;
  text += QStringLiteral("<br><span style='white-space:pre'>Node %1").arg(nameOf(result->node));
  text += triple("<pre>(dx,dy,dz): ( %1, %2, %3 )mm", result->offset, 1000.0);
  text += triple("<br>(rx,ry,rz): ( %1, %2, %3 )mrad", result->rotation, 1000.0);
  return text + caseTail(result->resultCase);
}

bool objDisplacement::isNodeRendered(const ptrarray<objNode> &renderedNodes) const {
  return result && nodeRendered(result->node, renderedNodes);
}

// ---------------------------------------------------------------- reaction

objReaction::objReaction(abstractReaction *row)
    : object(entityType::typeReactionObject), result(row) {}

objReaction::~objReaction() {
  for (glImage_t &l : componentLabels)
    l.release();
}

QString objReaction::typeName() const {
  return QStringLiteral("Reaction");
}

// The row's numbers may have changed, so component images already made are invalidated along with
// the object's own label; those not valid are left alone.
bool objReaction::recompute() {
  for (glImage_t &l : componentLabels)
    if (l.valid())
      l.invalidate();
  invalidateLabel();
  return true;
}

QString objReaction::entityInfoHtml(int pickedPart) const {
  QString text = object::entityInfoHtml(pickedPart);
  if (!result || !result->resultCase || !result->node)
    return text;
  text += QStringLiteral("<br><span style='white-space:pre'>Node %1").arg(nameOf(result->node));
  text += triple("<br>Fx: %1 kN<br>Fy: %2 kN<br>Fz: %3 kN", result->force, 0.001);
  text += triple("<br>Mx: %1 kNm<br>My: %2 kNm<br>Mz: %3 kNm</span>", result->moment, 0.001);
  return text + caseTail(result->resultCase);
}

bool objReaction::isNodeRendered(const ptrarray<objNode> &renderedNodes) const {
  return result && nodeRendered(result->node, renderedNodes);
}

// ---------------------------------------------------------------- member forces

objFEM::objFEM(abstractFEM *row) : object(entityType::typeMemberForceObject), result(row) {}

QString objFEM::typeName() const {
  return QStringLiteral("Member-force");
}

int objFEM::pickedPart(int part, const vector3 &) const {
  return part;
}

// Parts 2, 3 and 4 each add the longitudinal section after their own, while part 1 stops after the
// member name.
QString objFEM::entityInfoHtml(int d) const {
  QString text = object::entityInfoHtml(d);
  if (!result)
    return text;
  text += QStringLiteral("<br>Member %1").arg(nameOf(result->member));
  // A row without stations has no end values: the sections are left out
  // rather than read from an empty list.
  const std::vector<vector6> &a = result->actions;
  if (!a.empty()) {
    // The first and last stations, printed as a pair; with a single station both are the same and
    // its value appears twice.
    const vector6 &A = a.front(), &B = a.back();
    // The component indexes the six actions: 0 axial, 1 and 2 shears, 3 torsion, 4 and 5 bending
    // moments.
    auto line = [&](const char *format, int component) {
      return QString::fromLatin1(format).arg(num(A[component] * 0.001), num(B[component] * 0.001));
    };
    if (d == 2 || d == 0)
      text += QStringLiteral("<p><b>Bending moments</b>") +
              line("<pre>  My (minor): %1 : %2 kNm", 4) +
              line("<br>  Mz (major): %1 : %2 kNm</pre></p>", 5);
    if (d == 3 || d == 0)
      text += QStringLiteral("<p><b>Shears</b>") + line("<pre>  Fy (major): %1 : %2 kN", 1) +
              line("<br>  Fz (minor): %1 : %2 kN</pre></p>", 2);
  }
  // Stress has its own list, so it is tested apart from the actions; the factor turns 235000000
  // N/m2 into 235.000 N/mm2.
  if ((d == 4 || d == 0) && !result->stress.empty())
    text += QStringLiteral("<p><b>Stress</b><pre>  Stress: %1 : %2 N/mm<sup>2</sup></pre></p>")
                .arg(num(result->stress.front() * 0.000001), num(result->stress.back() * 0.000001));
  if ((d > 1 || d == 0) && !a.empty())
    text += QStringLiteral("<p><b>Longitudinal</b><pre>   Axial: %1 : %2 kN<br> Torsion: %3 : %4 "
                           "kNm</pre></p>")
                .arg(num(a.front()[0] * 0.001), num(a.back()[0] * 0.001), num(a.front()[3] * 0.001),
                     num(a.back()[3] * 0.001));
  return text;
}

bool objFEM::isMemberRendered(const ptrarray<objMember> &renderedMembers) const {
  return result && result->member && renderedMembers.contains(result->member);
}

// ---------------------------------------------------------------- oscillation

objOscillation::objOscillation(abstractOscillation *row)
    : object(entityType::typeOscillationObject), result(row) {}

QString objOscillation::typeName() const {
  return QStringLiteral("Oscillation");
}

QString objOscillation::entityInfoHtml(int pickedPart) const {
  QString text = object::entityInfoHtml(pickedPart);
  if (!result || !result->resultCase || !result->node)
    return text;
  double frequency = 0.0;
  // The cast is unchecked, so the type code is tested first; a case of another type shows 0.00 Hz.
  if (result->resultCase->typeCode() == entityType::typeNaturalMode)
    frequency = static_cast<const groupNaturalMode *>(result->resultCase)->frequency;
  // Both arguments go in one call, so a node name that holds %2 is not itself substituted.
  text += QStringLiteral("<br><span style='white-space:pre'>Node %1 @ %2 Hz")
              .arg(nameOf(result->node), num(frequency, 2));
  // Factor 1.0 and no unit: mode shape values are shown as stored.
  text += triple("<pre>(dx,dy,dz): ( %1, %2, %3 )", result->offset, 1.0);
  text += triple("<br>(rx,ry,rz): ( %1, %2, %3 )", result->rotation, 1.0);
  return text + caseTail(result->resultCase);
}

bool objOscillation::isNodeRendered(const ptrarray<objNode> &renderedNodes) const {
  return result && nodeRendered(result->node, renderedNodes);
}

// ---------------------------------------------------------------- flexure

objFlexure::objFlexure(abstractFlexure *row) : object(entityType::typeFlexureObject), result(row) {}

QString objFlexure::typeName() const {
  return QStringLiteral("Flexure");
}

// Calls abstractEntity's version directly, passing over the one in object, and with part 0
// whatever part was asked for; no row values are added.
QString objFlexure::entityInfoHtml(int) const {
  return abstractEntity::entityInfoHtml(0);
}

void objFlexure::drawPickable(worldWidget *) {}

bool objFlexure::isMemberRendered(const ptrarray<objMember> &renderedMembers) const {
  return result && result->member && renderedMembers.contains(result->member);
}
