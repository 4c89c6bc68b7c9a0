/*
 * Keeps two kinds of case as weighted sums of loadcases, each delegating its work to its own term
 * list. Setting, removing and clearing pass the case itself along with the request, while
 * forgetting a deleted entity passes only that entity. The swaycase adds a sign filter and three
 * directions, stored as plain integers that the static helpers translate to and from text.
 */
#include "entities/groupswaycase.h"

#include "entities/entitytype.h"

namespace {
// A text's position is the stored direction value, so reordering changes what existing values
// mean; the bounds 4 and 3 below must follow its length.
const char *const directionTexts[] = {"Ignore", "In X", "In Y", "In Z"};
}

groupSwaycase::groupSwaycase(const QString &name) : groupResult(name, entityType::typeSwaycase) {
  clearTerms();
}

groupSwaycase::~groupSwaycase() = default;

QString groupSwaycase::typeName() const {
  return QStringLiteral("Swaycase");
}

QStringList groupSwaycase::sanityMessages() const {
  if (terms.isEmpty())
    return {QStringLiteral("ERR:No loadcases specified")};
  return {};
}

bool groupSwaycase::isAnalysable() const {
  return terms.allAnalysable();
}

void groupSwaycase::forgetTarget(abstractEntity *gone) {
  terms.forget(gone);
}

bool groupSwaycase::setFactor(groupResult *loadcase, double factor) {
  return terms.set(this, loadcase, factor);
}

bool groupSwaycase::removeCaseFactor(groupResult *loadcase) {
  return terms.remove(this, loadcase);
}

void groupSwaycase::clearTerms() {
  terms.clear(this);
  interpret = fromX = fromY = fromZ = 0;
}

QStringList groupSwaycase::forceModeNames() {
  return {QStringLiteral("All forces (signed)"), QStringLiteral("All forces (magnitude)"),
          QStringLiteral("-ve forces only (signed)"), QStringLiteral("-ve forces only (magnitude)"),
          QStringLiteral("+ve forces only")};
}

int groupSwaycase::directionIndex(const QString &text) {
  // The match is case-sensitive: "In Y" gives 2, "in y" gives -1, which directionName turns into
  // an empty string.
  for (int i = 0; i < 4; ++i)
    if (text == QLatin1String(directionTexts[i]))
      return i;
  return -1;
}

QString groupSwaycase::directionName(int index) {
  if (index < 0 || index > 3)
    return {};
  return QLatin1String(directionTexts[index]);
}

groupMasscase::groupMasscase(const QString &name)
    : abstractEntity(name, entityType::typeMasscase) {}

groupMasscase::~groupMasscase() = default;

QString groupMasscase::typeName() const {
  return QStringLiteral("Masscase");
}

QStringList groupMasscase::sanityMessages() const {
  return {};
}

void groupMasscase::forgetTarget(abstractEntity *gone) {
  terms.forget(gone);
}

bool groupMasscase::setFactor(groupResult *loadcase, double factor) {
  // Rounding comes before the list sees the factor, so 0.0004 arrives as 0; a swaycase passes it
  // unrounded.
  return terms.set(this, loadcase, roundCaseFactor(factor));
}

bool groupMasscase::removeCaseFactor(groupResult *loadcase) {
  return terms.remove(this, loadcase);
}

void groupMasscase::clearTerms() {
  terms.clear(this);
}
