#include "entities/abstractentity.h"

#include "entities/updatequeue.h"

#include <QCoreApplication>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <deque>

namespace {
QMutex serialMutex;
std::deque<int> releasedSerials;
// Which serials are waiting in releasedSerials, to catch a serial released twice.
std::vector<bool> serialReleased;
int nextSerial = 1;

// Name patterns repeat across whole families ("N1" ... "N100000" all give one
// pattern), so each entity shares one copy instead of holding its own. Texts
// that only the table still holds are dropped whenever the table has doubled.
QMutex patternMutex;
QSet<QString> patternTable;
qsizetype patternPruneAt = 1024;

QString sharedPattern(const QString &pattern) {
  QMutexLocker lock(&patternMutex);
  auto it = patternTable.constFind(pattern);
  if (it != patternTable.constEnd())
    return *it;
  if (patternTable.size() >= patternPruneAt) {
    for (auto p = patternTable.begin(); p != patternTable.end();)
      p = p->isDetached() ? patternTable.erase(p) : std::next(p);
    patternPruneAt = std::max<qsizetype>(1024, 2 * patternTable.size());
  }
  patternTable.insert(pattern);
  return pattern;
}
} // namespace

int abstractEntity::creationCounter = 0;

// ---------------------------------------------------------------- identity

int abstractEntity::allocateSerial() {
  QMutexLocker lock(&serialMutex);
  if (!releasedSerials.empty()) {
    int s = releasedSerials.back();
    releasedSerials.pop_back();
    serialReleased[std::size_t(s)] = false;
    return s;
  }
  if (nextSerial > maxSerial)
    return 0; // the 24-bit space is used up: no identity
  return nextSerial++;
}

bool abstractEntity::releaseSerial(int serial) {
  if (serial <= 0 || serial > maxSerial)
    return false;
  QMutexLocker lock(&serialMutex);
  if (std::size_t(serial) >= serialReleased.size())
    serialReleased.resize(std::size_t(serial) + 1024, false);
  if (serialReleased[std::size_t(serial)] || serial >= nextSerial) {
    Q_ASSERT_X(false, "abstractEntity::releaseSerial", "serial released twice or never handed out");
    qWarning("abstractEntity: serial %d released twice or never handed out; ignored", serial);
    return false;
  }
  serialReleased[std::size_t(serial)] = true;
  releasedSerials.push_back(serial);
  return true;
}

void abstractEntity::setNextSerial(int next) {
  QMutexLocker lock(&serialMutex);
  releasedSerials.clear();
  serialReleased.clear();
  nextSerial = next;
}

int abstractEntity::nextCreationNumber() {
  return creationCounter++;
}

abstractEntity::abstractEntity(const QString &name, int typeCode) {
  link = new entityLink_t;
  identity = (identity_t(typeCode) << 24) | identity_t(allocateSerial());
  link->creationNumber = nextCreationNumber();
  link->flags = QStringLiteral("U");
  setName(name);
}

abstractEntity::abstractEntity(int typeCode) {
  link = new entityLink_t;
  identity = (identity_t(typeCode) << 24) | identity_t(allocateSerial());
  link->creationNumber = nextCreationNumber();
  link->flags = QStringLiteral("X");
}

abstractEntity::abstractEntity() {
  identity = identity_t(allocateSerial());
}

abstractEntity::~abstractEntity() {
  clearReferences();
  if (link) {
    abstractEntity *self = this;
    link->dependants.forEach([self](abstractEntity *d) {
      if (d->link)
        d->link->references.removeAll(self);
      d->forgetTarget(self);
    });
    leaveUpdateSets();
    delete link;
    link = nullptr;
  }
  if (hasIdentity())
    releaseSerial(serial());
}

// ---------------------------------------------------------------- defaults

QString abstractEntity::typeName() const {
  return QStringLiteral("Entity");
}
bool abstractEntity::isWorldObject() const {
  return false;
}
bool abstractEntity::recompute() {
  return true;
}
void abstractEntity::compileIfNeeded() {}
void abstractEntity::renameReference(abstractEntity *, entityLink_t *) {}
void abstractEntity::writeResult(QDataStream &) const {}
bool abstractEntity::readResultField(QDataStream &, document *, quint8) {
  return false;
}
void abstractEntity::refreshReferenceNames() {}
int abstractEntity::attributeIndex(const QString &, bool *) const {
  return -1;
}
bool abstractEntity::pushAttribute(int, evaluatorStack_t &) const {
  return false;
}
bool abstractEntity::isValid() const {
  return true;
}
void abstractEntity::collectRequired(std::vector<abstractEntity *> &) const {}
bool abstractEntity::hasExpression() const {
  return false;
}
void abstractEntity::removeParametrics() {}
void abstractEntity::unlinkReferences() {
  unlinkFromTargets();
}
void abstractEntity::relinkReferences() {
  relinkToTargets();
  update();
}
bool abstractEntity::isCoincident(const abstractEntity *) const {
  return false;
}
bool abstractEntity::canMergeWith(const abstractEntity *) const {
  return false;
}
bool abstractEntity::replaceReferenceTo(abstractEntity *, abstractEntity *) {
  return false;
}
QStringList abstractEntity::sanityMessages() const {
  return {};
}

QString abstractEntity::entityInfoHtml(int) const {
  QString n = name();
  if (n.isEmpty())
    return QStringLiteral("<b><u>%1</u></b>").arg(typeName());
  return QStringLiteral("<b><u>%1 : %2</u></b>").arg(typeName(), n.toHtmlEscaped());
}

QString abstractEntity::pickLabel(int) const {
  return QStringLiteral("%1 : %2").arg(typeName(), name());
}

void abstractEntity::forgetTarget(abstractEntity *) {}
bool abstractEntity::canReplaceReferenceTo(const abstractEntity *, const abstractEntity *) const {
  return false;
}

// ---------------------------------------------------------------- names

QString abstractEntity::name() const {
  return link ? link->name : QString();
}

QString abstractEntity::sortKey(const QString &name) {
  QString key(QLatin1Char(' '));
  key.reserve(name.size() + 8);
  QChar previous(QLatin1Char(' '));
  QString run;
  bool inRun = false;
  auto closeRun = [&]() {
    if (!inRun)
      return;
    if (run.size() < 6)
      key += QString(6 - run.size(), QLatin1Char('0'));
    key += run;
    run.clear();
    inRun = false;
  };
  for (QChar c : name) {
    c = c.toLower();
    if (c.isSpace()) {
      // dropped, but it separates a sign from the digits that follow
    } else if (c.isDigit()) {
      if (!inRun) {
        if (previous != QLatin1Char('-') && previous != QLatin1Char('+'))
          key += QLatin1Char('+');
        inRun = true;
      }
      run += c;
    } else {
      closeRun();
      key += c;
    }
    previous = c;
  }
  closeRun();
  return key;
}

QString abstractEntity::namePattern(const QString &text) {
  static const QRegularExpression digits(QStringLiteral("\\d+"));
  QString p = text;
  return p.replace(digits, QStringLiteral("X"));
}

int abstractEntity::firstNumber(const QString &text) {
  static const QRegularExpression digits(QStringLiteral("(\\d+)"));
  QRegularExpressionMatch m = digits.match(text);
  if (!m.hasMatch())
    return 0;
  bool ok = false;
  int v = m.captured(1).toInt(&ok);
  return ok ? v : 0;
}

void abstractEntity::setName(const QString &newName) {
  if (!link)
    return;
  const bool same = newName == link->name;
  link->name = newName.simplified();
  link->sortKey = sortKey(newName);
  link->pattern = sharedPattern(namePattern(link->sortKey));
  link->firstNumber = firstNumber(link->name);
  if (same)
    return;
  updateQueue::instance().nameChanged();
  // Expressions rewrite their formula text; they do not change the set.
  link->dependants.forEach([this](abstractEntity *d) { d->renameReference(this, link); });
}

bool abstractEntity::isLibrary() const {
  return link && link->flags.contains(QLatin1Char('L'));
}

QString abstractEntity::typeAndText(const QString &text) const {
  return QStringLiteral("%1 %2").arg(typeName(), text);
}

QString abstractEntity::typeAndName() const {
  return typeAndText(name());
}

QByteArray abstractEntity::nameText(const abstractEntity *entity) {
  return entity ? entity->name().toLocal8Bit() : QByteArray("unknown");
}

QByteArray abstractEntity::describeText(const abstractEntity *entity) {
  return entity ? entity->typeAndName().toLocal8Bit() : QByteArray("Object unknown");
}

QString abstractEntity::nameProblem(const QString &name) {
  for (QChar c : name) {
    if (c == QLatin1Char('"'))
      return QStringLiteral("A name cannot contain a double quote (\").");
    if (c.category() == QChar::Other_Control)
      return QStringLiteral("A name cannot contain control characters (tabs, line breaks).");
  }
  return QString();
}

QString abstractEntity::sanitizedName(const QString &name) {
  QString s = name;
  for (QChar &c : s) {
    if (c == QLatin1Char('"'))
      c = QLatin1Char('\'');
    else if (c.category() == QChar::Other_Control)
      c = QLatin1Char(' ');
  }
  return s;
}

// ---------------------------------------------------------------- references

void abstractEntity::addReference(abstractEntity *target) {
  if (!target)
    return;
  if (link) {
    const bool present = link->references.contains(target);
    link->references.append(target);
    if (present)
      return;
  }
  target->addDependant(this);
}

void abstractEntity::removeReference(abstractEntity *target) {
  if (!target)
    return;
  if (link && link->references.remove(target) && link->references.contains(target))
    return; // another registration of the same target remains
  target->removeDependant(this);
}

void abstractEntity::replaceReference(abstractEntity *oldTarget, abstractEntity *newTarget) {
  if (oldTarget == newTarget)
    return;
  if (oldTarget)
    removeReference(oldTarget);
  if (newTarget)
    addReference(newTarget);
}

void abstractEntity::addDependant(abstractEntity *entity) {
  if (link && entity)
    link->dependants.append(entity);
}

bool abstractEntity::removeDependant(abstractEntity *entity) {
  return link && link->dependants.remove(entity);
}

bool abstractEntity::hasDependant(const abstractEntity *entity) const {
  return link && link->dependants.contains(entity);
}

void abstractEntity::unlinkFromTargets() {
  if (!link)
    return;
  for (abstractEntity *t : link->references)
    t->removeDependant(this);
}

void abstractEntity::clearReferences() {
  if (!link)
    return;
  unlinkFromTargets();
  link->references.clear();
}

void abstractEntity::relinkToTargets() {
  if (!link)
    return;
  for (abstractEntity *t : link->references)
    t->addDependant(this);
}

void abstractEntity::updateDependants() {
  if (link)
    link->dependants.forEach([](abstractEntity *d) { d->update(); });
}

void abstractEntity::collectDependants(const abstractEntity *entity,
                                       std::vector<abstractEntity *> &set) {
  // A hash of what the set holds and an explicit work list: dependant chains
  // of any length, and sets of any size, without recursion or rescans.
  QSet<const abstractEntity *> inSet;
  inSet.reserve(int(set.size()));
  for (abstractEntity *e : set)
    inSet.insert(e);
  std::vector<const abstractEntity *> work{entity};
  while (!work.empty()) {
    const abstractEntity *e = work.back();
    work.pop_back();
    if (!e || !e->link)
      continue;
    const std::size_t first = set.size();
    e->link->dependants.forEach([&](abstractEntity *d) {
      if (!inSet.contains(d)) {
        inSet.insert(d);
        set.push_back(d);
      }
    });
    for (std::size_t i = set.size(); i > first; --i)
      work.push_back(set[i - 1]);
  }
}

abstractEntity *firstEntityWithDependant(const std::vector<abstractEntity *> &list,
                                         const abstractEntity *entity) {
  for (abstractEntity *e : list)
    if (e && e->hasDependant(entity))
      return e;
  return nullptr;
}

// ---------------------------------------------------------------- change notification

void abstractEntity::update() {
  if (link && !link->pending)
    updateQueue::instance().enqueue(this);
}

bool abstractEntity::recomputeAndPropagate() {
  if (!link)
    return false;
  link->inCycle = false;
  updateQueue::instance().withdraw(this);
  link->pending = true;
  const bool ok = recompute();
  if (ok)
    updateDependants();
  link->pending = false;
  return ok;
}

void abstractEntity::leaveUpdateSets() {
  updateQueue::instance().leave(this);
}

void abstractEntity::reportChanged() {
  updateQueue::instance().reportChanged(this);
}

void abstractEntity::markForRetry() {
  updateQueue::instance().markForRetry(this);
}

bool abstractEntity::isInDependencyCycle() {
  if (!link)
    return false;
  updateQueue::markCycles({this});
  return link->inCycle;
}
