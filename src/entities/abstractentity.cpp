#include "entities/abstractentity.h"
#include "entities/namecompare.h"

#include "entities/entitytype.h"
#include "entities/updatequeue.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <deque>
#include <new>
#include <limits>

namespace {
QMutex serialMutex;
std::deque<int> releasedSerials;
// Which serials are waiting in releasedSerials, to catch a serial released twice.
std::vector<bool> serialReleased;
int nextSerial = 1;

// Flags words repeat across whole tables ("U" on nearly every entity), so
// entities share counted entries of one table; an entry goes when its last holder lets it go. The
// table is never destroyed, so that entities that outlive static destruction still find it.
QMutex sharedTextMutex;
// Keyed by views of the entries' own texts, so that a text can be looked up
// without being made.
QHash<QStringView, sharedText::entry_t *> &sharedTextTable() {
  static auto *table = new QHash<QStringView, sharedText::entry_t *>;
  return *table;
}
} // namespace

struct sharedText::entry_t {
  QString text;
  int holders = 0;
};

sharedText::sharedText(const sharedText &other) : d(other.d) {
  if (d) {
    QMutexLocker lock(&sharedTextMutex);
    ++d->holders;
  }
}

sharedText &sharedText::operator=(const sharedText &other) {
  if (other.d != d) {
    sharedText copy(other);
    std::swap(d, copy.d);
  }
  return *this;
}

sharedText &sharedText::operator=(const QString &text) {
  assign(text, &text);
  return *this;
}

void sharedText::assign(QStringView text, const QString *whole) {
  if (d && QStringView(d->text) == text)
    return;
  sharedText taken;
  if (!text.isEmpty()) {
    QMutexLocker lock(&sharedTextMutex);
    auto &table = sharedTextTable();
    auto it = table.find(text);
    if (it == table.end()) {
      auto *e = new entry_t{whole ? *whole : text.toString(), 0};
      it = table.insert(QStringView(e->text), e);
    }
    ++it.value()->holders;
    taken.d = it.value();
  }
  std::swap(d, taken.d);
}

sharedText::~sharedText() {
  if (!d)
    return;
  QMutexLocker lock(&sharedTextMutex);
  if (--d->holders == 0) {
    sharedTextTable().remove(QStringView(d->text));
    delete d;
  }
}

const QString &sharedText::get() const {
  static const QString none;
  return d ? d->text : none;
}

int entityLink_t::firstNumber() const {
  return abstractEntity::firstNumber(name);
}

namespace {
using patternBuffer = QVarLengthArray<char16_t, 64>;
void keyPattern(QStringView name, patternBuffer &p);
} // namespace

QString entityLink_t::pattern() const {
  return abstractEntity::keyPatternOf(name);
}

QString abstractEntity::keyPatternOf(QStringView name) {
  patternBuffer p;
  keyPattern(name, p);
  return QString(reinterpret_cast<const QChar *>(p.constData()), p.size());
}

bool entityLink_t::hasPattern(QStringView pattern) const {
  patternBuffer p;
  keyPattern(name, p);
  return QStringView(p.constData(), p.size()) == pattern;
}

struct entityLink_t::rareFields_t {
  QStringList keywords;
  QString annotation;
};

void entityLink_t::rareDeleter::operator()(rareFields_t *block) const {
  delete block;
}

const QStringList &entityLink_t::keywords() const {
  static const QStringList none;
  return rare ? rare->keywords : none;
}

const QString &entityLink_t::annotation() const {
  static const QString none;
  return rare ? rare->annotation : none;
}

namespace {
// Sets one rare field: the block is made for a value and freed when the
// last value in it is emptied.
template <typename T, typename B, typename D>
void setRareField(std::unique_ptr<B, D> &rare, T B::*field, const T &value) {
  if (!rare && value.isEmpty())
    return;
  if (!rare)
    rare.reset(new B);
  (*rare).*field = value;
  if (rare->keywords.isEmpty() && rare->annotation.isEmpty())
    rare.reset();
}
} // namespace

void entityLink_t::setKeywords(const QStringList &keywords) {
  setRareField(rare, &rareFields_t::keywords, keywords);
}

void entityLink_t::setAnnotation(const QString &annotation) {
  setRareField(rare, &rareFields_t::annotation, annotation);
}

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

namespace {
// The flags every new entity starts with, looked up in the table once: a
// copy of 100,000 entities would otherwise hash the same word each time.
const sharedText &startingFlags(bool named) {
  static const sharedText *const flags = [] {
    auto *pair = new sharedText[2];
    pair[0] = QStringLiteral("X");
    pair[1] = QStringLiteral("U");
    return pair;
  }();
  return flags[named ? 1 : 0];
}
} // namespace

abstractEntity::abstractEntity(const QString &name, int typeCode) {
  link = new entityLink_t;
  identity = (identity_t(typeCode) << 24) | identity_t(allocateSerial());
  creationNumber = nextCreationNumber();
  link->flags = startingFlags(true);
  setName(name);
}

abstractEntity::abstractEntity(int typeCode) {
  link = new entityLink_t;
  identity = (identity_t(typeCode) << 24) | identity_t(allocateSerial());
  creationNumber = nextCreationNumber();
  link->flags = startingFlags(false);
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
void abstractEntity::setCyclePath(std::vector<abstractEntity *>) {}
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
  return link ? link->name.toString() : QString();
}

entityName &entityName::operator=(const QString &text) {
  if (text.size() <= inlineCapacity)
    return *this = QStringView(text);
  if (shortLength < 0) {
    longText = text;
  } else {
    new (&longText) QString(text);
    shortLength = -1;
  }
  return *this;
}

entityName &entityName::operator=(QStringView text) {
  if (text.size() > inlineCapacity)
    return *this = text.toString();
  // The text may be a view of this name.
  char16_t copy[inlineCapacity];
  std::copy(text.utf16(), text.utf16() + text.size(), copy);
  dropLongText();
  std::copy(copy, copy + text.size(), shortText);
  shortLength = std::int8_t(text.size());
  return *this;
}

void entityName::dropLongText() {
  if (shortLength < 0) {
    longText.~QString();
    shortLength = 0;
  }
}

namespace {
char16_t asciiLower(char16_t u) {
  return char16_t(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
}

// The natural sort key of a name, one code unit at a time, without building
// it: lower case, white space dropped, every run of digits (white space
// inside it ignored) led by "+" unless a sign stands right before it and
// padded with zeros to six digits; the whole key starts with a space.
class sortKeyCursor {
  // Names are nearly always ASCII: their lower case needs no table lookup.
  static QChar lowered(QChar c) {
    return c.unicode() < 0x80 ? QChar(asciiLower(c.unicode())) : c.toLower();
  }

public:
  explicit sortKeyCursor(QStringView name) : text(name) {}

  // The next code unit of the key, or -1 at its end.
  int next() {
    if (!started) {
      started = true;
      return ' ';
    }
    for (;;) {
      if (plus) {
        plus = false;
        return '+';
      }
      if (zeros > 0) {
        --zeros;
        return '0';
      }
      if (i >= text.size())
        return -1;
      const QChar c = lowered(text[i]);
      if (i < runEnd) {
        ++i;
        if (c.isDigit())
          return c.unicode();
        continue;
      }
      if (c.isSpace()) {
        previous = c;
        ++i;
        continue;
      }
      if (c.isDigit()) {
        qsizetype j = i;
        int digits = 0;
        for (; j < text.size(); ++j) {
          const QChar d = lowered(text[j]);
          if (d.isDigit())
            ++digits;
          else if (!d.isSpace())
            break;
        }
        plus = previous != QLatin1Char('-') && previous != QLatin1Char('+');
        zeros = digits < 6 ? 6 - digits : 0;
        runEnd = j;
        continue;
      }
      previous = c;
      ++i;
      return c.unicode();
    }
  }

private:
  QStringView text;
  qsizetype i = 0;
  qsizetype runEnd = 0;
  int zeros = 0;
  bool plus = false;
  bool started = false;
  QChar previous{QLatin1Char(' ')};
};

// The name pattern of a name's sort key, built in one pass on the stack:
// each run of ASCII digits of the key becomes one "X".
void keyPattern(QStringView name, patternBuffer &p) {
  p.clear();
  sortKeyCursor cursor(name);
  bool inDigits = false;
  for (int c = cursor.next(); c >= 0; c = cursor.next()) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit)
      p.append(char16_t(c));
    else if (!inDigits)
      p.append(u'X');
    inDigits = digit;
  }
}

// Whether simplified() would give the text back unchanged: no white space
// at the ends, none but single spaces inside.
bool isSimplified(QStringView text) {
  bool afterSpace = true;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    const bool space = u == ' ' || (u < 0x80 ? (u >= '\t' && u <= '\r') : c.isSpace());
    if (space && (afterSpace || u != ' '))
      return false;
    afterSpace = space;
  }
  return !afterSpace || text.isEmpty();
}
} // namespace

namespace {
// Built on the stack and copied once: a sort makes a key for every row.
QString sortKeyOf(QStringView name) {
  QVarLengthArray<char16_t, 64> key;
  sortKeyCursor cursor(name);
  for (int c = cursor.next(); c >= 0; c = cursor.next())
    key.append(char16_t(c));
  return QString(reinterpret_cast<const QChar *>(key.constData()), key.size());
}
} // namespace

QString abstractEntity::sortKey(const QString &name) {
  return sortKeyOf(name);
}

qsizetype packSortKeyHead(QStringView name, quint64 *words, qsizetype count) {
  std::fill_n(words, count, quint64(0));
  const qsizetype max = 4 * count;
  sortKeyCursor cursor(name);
  qsizetype n = 0;
  for (int c = cursor.next(); c >= 0; c = cursor.next()) {
    if (n == max)
      return max + 1;
    words[n / 4] |= quint64(c) << (48 - 16 * (n % 4));
    ++n;
  }
  return n;
}

int abstractEntity::compareSortKeys(QStringView a, QStringView b) {
  sortKeyCursor ka(a), kb(b);
  for (;;) {
    const int ca = ka.next();
    const int cb = kb.next();
    if (ca != cb)
      return ca < cb ? -1 : 1;
    if (ca < 0)
      return 0;
  }
}

QString abstractEntity::nameSortKey() const {
  // Read in place: the name's own text is not copied first.
  return link ? sortKeyOf(link->name.view()) : QString();
}

QString abstractEntity::namePattern(const QString &text) {
  // Each run of ASCII digits becomes one "X".
  QString p;
  p.reserve(text.size());
  bool inDigits = false;
  for (QChar c : text) {
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digit)
      p += c;
    else if (!inDigits)
      p += QLatin1Char('X');
    inDigits = digit;
  }
  return p;
}

int abstractEntity::firstNumber(QStringView text) {
  // The first run of ASCII digits; 0 when there is none or it overflows.
  qsizetype i = 0;
  while (i < text.size() && !(text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')))
    ++i;
  qint64 v = 0;
  for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
    v = v * 10 + (text[i].unicode() - '0');
    if (v > std::numeric_limits<int>::max())
      return 0;
  }
  return int(v);
}

namespace {
std::atomic<quint64> renames{0};
} // namespace

quint64 abstractEntity::renameCount() {
  return renames.load(std::memory_order_relaxed);
}

void abstractEntity::setName(const QString &newName) {
  if (!link)
    return;
  if (link->name == newName)
    return;
  // Already simple names (nearly all) share the caller's text.
  link->name = simplifiedName(newName);
  renames.fetch_add(1, std::memory_order_relaxed);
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
  for (qsizetype i = 0, n = name.size(); i < n; ++i) {
    const QChar c = name.at(i);
    if (c == QLatin1Char('"'))
      return QStringLiteral("A name cannot contain a double quote (\").");
    if (c.category() == QChar::Other_Control)
      return QStringLiteral("A name cannot contain control characters (tabs, line breaks).");
    // A model file cannot hold U+FFFE, U+FFFF or a lone surrogate (an
    // encoder would put U+FFFD in its place), and the other noncharacters
    // are not meant for text that leaves the program.
    char32_t code = c.unicode();
    if (c.isHighSurrogate() && i + 1 < n && name.at(i + 1).isLowSurrogate())
      code = QChar::surrogateToUcs4(c, name.at(++i));
    if (QChar::isSurrogate(code) || QChar::isNonCharacter(code))
      return QStringLiteral("A name cannot contain the character U+%1.")
          .arg(QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0')));
  }
  if (simplifiedName(name).isEmpty())
    return QStringLiteral("A name cannot be blank.");
  return QString();
}

QString abstractEntity::simplifiedName(const QString &name) {
  return isSimplified(name) ? name : name.simplified();
}

bool abstractEntity::namesEqualIgnoringCase(QStringView a, QStringView b) {
  return compareIgnoringCase(a, b) == 0;
}

int compareIgnoringCase(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = a[i].unicode(), y = b[i].unicode();
    // Folding beyond ASCII may map to ASCII (the Kelvin sign).
    if ((x | y) >= 0x80)
      return a.compare(b, Qt::CaseInsensitive);
    if (x != y) {
      const char16_t lx = asciiLower(x), ly = asciiLower(y);
      if (lx != ly)
        return lx < ly ? -1 : 1;
    }
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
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
  // Only a formula reads what it likes: a new reference of a formula, or a
  // new owner of one, may close a cycle.
  if (typeCode() == entityType::typeExpression)
    updateQueue::instance().referenceGained(this);
  else if (target->typeCode() == entityType::typeExpression)
    updateQueue::instance().referenceGained(target);
  if (link) {
    // A target already referenced has this entity among its dependants; one
    // referenced for the first time has not, so it is appended unlooked.
    const bool present = link->references.contains(target);
    link->references.append(target);
    if (!present)
      target->addNewDependant(this);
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

void abstractEntity::addNewDependant(abstractEntity *entity) {
  if (link && entity)
    link->dependants.appendNew(entity);
}

void abstractEntity::addMemberDependant(abstractEntity *member) {
  if (member && member->link && member->link->references.contains(this))
    addDependant(member);
  else
    addNewDependant(member);
}

bool abstractEntity::removeDependant(abstractEntity *entity) {
  if (!link || !link->dependants.remove(entity))
    return false;
  // A cycle may have opened.
  updateQueue::instance().referenceLost();
  return true;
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
  for (abstractEntity *t : link->references) {
    t->addDependant(this);
    if (typeCode() == entityType::typeExpression)
      updateQueue::instance().referenceGained(this);
    else if (t->typeCode() == entityType::typeExpression)
      updateQueue::instance().referenceGained(t);
  }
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
