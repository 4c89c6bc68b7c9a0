/*
 * Keeps five lists of loads, one for each kind, and makes each load a dependant of the loadcase
 * that lists it. The append and remove methods pass through two shared templates, which change the
 * list and the dependants together. The loadMembership functions at the end turn names and values
 * into text for display.
 */
#include "entities/grouploadcase.h"

#include "entities/entitytype.h"
#include "entities/markup.h"
#include "entities/objdistload.h"
#include "entities/objlof.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "entities/objthermal.h"

groupLoadcase::groupLoadcase(const QString &name) : groupLoadcase(name, entityType::typeLoadcase) {}

// Lets a kind of loadcase with another type code share the same set-up.
groupLoadcase::groupLoadcase(const QString &name, int typeCode) : groupResult(name, typeCode) {
  setDefaults();
}

groupLoadcase::~groupLoadcase() {
  nodeLoads.clear();
  distLoads.clear();
  settlements.clear();
  lackOfFits.clear();
  thermalEffects.clear();
}

QString groupLoadcase::typeName() const {
  return QStringLiteral("Loadcase");
}

// One entry in any of the five lists is enough to silence the message.
QStringList groupLoadcase::sanityMessages() const {
  if (nodeLoads.isEmpty() && distLoads.isEmpty() && settlements.isEmpty() && lackOfFits.isEmpty() &&
      thermalEffects.isEmpty())
    return {QStringLiteral("ERR:No loads or settlements specified")};
  return {};
}

// Only the usage decides; a loadcase without loads is reported by sanityMessages but still counts
// as analysable.
bool groupLoadcase::isAnalysable() const {
  return usage == usageAnalysis;
}

void groupLoadcase::setDefaults() {
  usage = usageAnalysis;
  sortable = true;
  nodeLoads.clear();
  distLoads.clear();
  settlements.clear();
  lackOfFits.clear();
  thermalEffects.clear();
  auto named = [](glColour_t &c, const char *name) {
    QColor q = QColor::fromString(QLatin1String(name));
    // A named colour comes out opaque, so the alpha is set afterwards: 128 of 255 is about half
    // transparent.
    q.setAlpha(128);
    c.setColor(q);
  };
  named(nodeLoadColour, "forestgreen");
  named(memberLoadColour, "lawngreen");
  named(settlementColour, "olivedrab");
  named(thermalColour, "blue");
  named(lofColour, "brown");
}

QStringList groupLoadcase::usageNames() {
  return {QStringLiteral("Analysis"), QStringLiteral("Annotation"), QStringLiteral("Ignore")};
}

namespace {
// With knownNew the caller vouches that the load is not yet listed, as the result of appendNew is
// not looked at. Otherwise a load the list refuses is not registered as a dependant again.
template <typename T> void appendTo(groupLoadcase *lc, loadList<T> &list, T *load, bool knownNew) {
  if (!load)
    return;
  if (knownNew)
    list.appendNew(load);
  else if (!list.append(load))
    return;
  lc->addMemberDependant(load);
}
// The dependant is dropped only when the list really held the load, so removing a load of another
// loadcase has no effect here.
template <typename T> void removeFrom(groupLoadcase *lc, loadList<T> &list, T *load) {
  if (load && list.remove(load))
    lc->removeDependant(load);
}
} // namespace

void groupLoadcase::appendNodeLoad(objNodeLoad *load, bool knownNew) {
  appendTo(this, nodeLoads, load, knownNew);
}
void groupLoadcase::appendDistLoad(objDistLoad *load, bool knownNew) {
  appendTo(this, distLoads, load, knownNew);
}
void groupLoadcase::appendSettlement(objSettlement *load, bool knownNew) {
  appendTo(this, settlements, load, knownNew);
}
void groupLoadcase::appendLOF(objLOF *load, bool knownNew) {
  appendTo(this, lackOfFits, load, knownNew);
}
void groupLoadcase::appendThermal(objThermal *load, bool knownNew) {
  appendTo(this, thermalEffects, load, knownNew);
}
void groupLoadcase::removeNodeLoad(objNodeLoad *load) {
  removeFrom(this, nodeLoads, load);
}
void groupLoadcase::removeDistLoad(objDistLoad *load) {
  removeFrom(this, distLoads, load);
}
void groupLoadcase::removeSettlement(objSettlement *load) {
  removeFrom(this, settlements, load);
}
void groupLoadcase::removeLOF(objLOF *load) {
  removeFrom(this, lackOfFits, load);
}
void groupLoadcase::removeThermal(objThermal *load) {
  removeFrom(this, thermalEffects, load);
}

// Names are escaped one by one before joining, so the line breaks stay markup while special
// characters in a name show as typed. An empty set gives an empty string.
QString loadMembership::namesHtml(const loadcaseSet_t &set) {
  QStringList names;
  for (const groupLoadcase *lc : set)
    names << lc->name().toHtmlEscaped();
  return names.join(QStringLiteral("<br>"));
}

// A null subject gives the ready-made marker unescaped, since it is markup itself.
QString loadMembership::subjectHtml(const abstractEntity *subject) {
  if (!subject)
    return undefinedMarkup;
  return subject->name().toHtmlEscaped();
}

// The factor converts to the display unit: Fx, 12500, 0.001 and kN give 12.500, padded to eight
// characters so that values line up. Longer numbers are not cut.
QString loadMembership::valueLine(const char *name, double value, double factor, const char *unit) {
  return QStringLiteral("%1: %2 %3")
      .arg(QLatin1String(name), 2)
      .arg(value * factor, 8, 'f', 3)
      .arg(QLatin1String(unit));
}
