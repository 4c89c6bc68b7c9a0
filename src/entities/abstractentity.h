#pragma once
// The root of every model entity: identity, link record, references,
// dependants and change notification.

#include "entities/dependantset.h"
#include "entities/entitypool.h"
#include "entities/entitytype.h"
#include "entities/ptrarray.h"

#include <QByteArray>
#include <QEvent>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class QDataStream;
class abstractEntity;
class document;
class evaluatorStack_t;

// A text that many entities hold alike (a flags word): one
// pointer to a counted entry of a table of the distinct texts, never a string
// per entity. Reads give the text; an empty text holds no entry.
class sharedText {
public:
  sharedText() = default;
  sharedText(const sharedText &other);
  sharedText &operator=(const sharedText &other);
  sharedText &operator=(const QString &text);
  // Takes the text's entry; a text is made only for a text new to the table
  // (the given whole text when there is one).
  void assign(QStringView text, const QString *whole = nullptr);
  ~sharedText();

  const QString &get() const;
  operator const QString &() const { return get(); }
  bool isEmpty() const { return !d; }
  template <typename T> bool contains(const T &t) const { return get().contains(t); }
  template <typename T> qsizetype indexOf(const T &t) const { return get().indexOf(t); }

  // Equal texts share one entry.
  friend bool operator==(const sharedText &a, const sharedText &b) { return a.d == b.d; }
  friend bool operator!=(const sharedText &a, const sharedText &b) { return a.d != b.d; }
  friend bool operator==(const sharedText &a, const QString &b) { return a.get() == b; }
  friend bool operator==(const QString &a, const sharedText &b) { return a == b.get(); }
  friend bool operator!=(const sharedText &a, const QString &b) { return a.get() != b; }
  friend bool operator!=(const QString &a, const sharedText &b) { return a != b.get(); }

  struct entry_t;

private:
  entry_t *d = nullptr;
};

// A name held without a heap block when it is short, as nearly every name
// is ("N12", "M1045", and the "___N12" an entity bears while its file is
// read): up to eleven UTF-16 units inline, a QString beyond. A view stays
// valid until the name changes.
class entityName {
public:
  entityName() : shortLength(0) {}
  entityName(const entityName &other) : shortLength(0) { *this = other.view(); }
  entityName &operator=(const entityName &other) { return *this = other.view(); }
  ~entityName() { dropLongText(); }
  // A long name shares the given text.
  entityName &operator=(const QString &text);
  entityName &operator=(QStringView text);

  QStringView view() const {
    return shortLength < 0 ? QStringView(longText) : QStringView(shortText, shortLength);
  }
  operator QStringView() const { return view(); }
  // A text of the name: the held one when long, a new one when short.
  QString toString() const { return shortLength < 0 ? longText : view().toString(); }
  bool isEmpty() const { return view().isEmpty(); }
  qsizetype size() const { return view().size(); }
  friend bool operator==(const entityName &a, QStringView b) { return a.view() == b; }
  friend bool operator!=(const entityName &a, QStringView b) { return a.view() != b; }

private:
  static constexpr int inlineCapacity = 11;
  void dropLongText();

  union {
    QString longText;
    char16_t shortText[inlineCapacity];
  };
  std::int8_t shortLength; // -1: longText holds the name
};

// The link record of an entity: its name and what derives from it, flags,
// bookkeeping of the update machinery and the two pointer sets. One is made
// for every named entity, so what few entities use costs a pointer only.
struct entityLink_t {
  entityLink_t()
      : nameKey(0), parametricOwned(false), inCycle(false), pending(false), retry(false) {}
  ORMO_POOLED_ALLOCATION

  // What every update and model report reads comes first, in the line a
  // walk asks for ahead (the record spans two or three).

  // Positions in the update queue's pending and changed sets, so that
  // leaving them never searches them: -1 when not in the set; for the
  // changed set a tag below -1 when the entity stands in it more than once.
  // Only the queue uses them.
  int pendingSlot = -1;
  int changedSlot = -1;

  // Packed into one word: the key the table holding the entity files its
  // name under (0: not filed by name; kept here, so that an entity renamed
  // behind the table's back is unfiled from where it sits), then the flags.
  std::uint32_t nameKey : 28;
  bool parametricOwned : 1;
  bool inCycle : 1;
  bool pending : 1;
  bool retry : 1;

  entityName name;
  sharedText flags;

private:
  struct rareFields_t;
  struct rareDeleter {
    void operator()(rareFields_t *block) const;
  };
  std::unique_ptr<rareFields_t, rareDeleter> rare;

public:
  ptrarray<abstractEntity> references; // a multiset, in registration order
  dependantSet dependants;             // each entity once, in registration order

  // The first number in the name (0 when none) and the name's pattern (its
  // sort key with each run of digits as one "X"): derived, not stored.
  int firstNumber() const;
  QString pattern() const;
  bool hasPattern(QStringView pattern) const;

  // Keywords and annotation: few entities set either, so both live in one
  // block made when the first is set and freed when both are empty again.
  // Reads give an empty value without the block.
  const QStringList &keywords() const;
  const QString &annotation() const;
  void setKeywords(const QStringList &keywords);
  void setAnnotation(const QString &annotation);
  // Whether the block is held (for tests of its release).
  bool holdsRareFields() const { return bool(rare); }
};

class abstractEntity {
public:
  using identity_t = quint32;

  // Posted (once per burst of changes) to the update object.
  class event_update : public QEvent {
  public:
    enum { eventType = 1001 };
    event_update() : QEvent(QEvent::Type(eventType)) {}
  };

  abstractEntity(const QString &name, int typeCode);
  explicit abstractEntity(int typeCode);
  abstractEntity();
  ORMO_POOLED_ALLOCATION

  // Virtual operations, in their fixed order.
  virtual QString typeName() const;
  virtual bool isWorldObject() const;
  virtual bool recompute();
  virtual void compileIfNeeded();
  virtual void renameReference(abstractEntity *renamed, entityLink_t *renamedLink);
  virtual void writeResult(QDataStream &stream) const;
  virtual bool readResultField(QDataStream &stream, document *doc, quint8 fieldCode);
  virtual void refreshReferenceNames();
  virtual int attributeIndex(const QString &attributeName, bool *packArguments) const;
  virtual bool pushAttribute(int index, evaluatorStack_t &stack) const;
  virtual ~abstractEntity();
  virtual bool isValid() const;
  virtual void collectRequired(std::vector<abstractEntity *> &required) const;
  virtual bool hasExpression() const;
  virtual void removeParametrics();
  virtual void unlinkReferences();
  virtual void relinkReferences();
  virtual bool isCoincident(const abstractEntity *other) const;
  virtual bool canMergeWith(const abstractEntity *other) const;
  virtual bool replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity);
  virtual QStringList sanityMessages() const;
  virtual QString entityInfoHtml(int pickedPart) const;
  virtual QString pickLabel(int pickedPart) const;
  // Called on each dependant while an entity it references is destroyed,
  // after that entity left the dependant's references: the dependant clears
  // its own pointers to it (support, nodes, groups ...), so none is left
  // dangling. It must not change any reference or dependant set.
  virtual void forgetTarget(abstractEntity *gone);
  // Whether replaceReferenceTo(oldEntity, newEntity) would re-point a
  // reference; asked of every dependant before any is re-pointed, so that a
  // consolidation never stops half-way.
  virtual bool canReplaceReferenceTo(const abstractEntity *oldEntity,
                                     const abstractEntity *newEntity) const;
  // Told to formulas by the update machinery (updateQueue::settleCycles):
  // the way the formula reaches its own item, in the order of reading (it
  // reads the first entity, which reads the next ... which reads it; a
  // null stands for a stretch left out), or empty when it reaches it no
  // more. Other entities take no part.
  virtual void setCyclePath(std::vector<abstractEntity *> way);

  abstractEntity(const abstractEntity &) = delete;
  abstractEntity &operator=(const abstractEntity &) = delete;

  // Identity
  identity_t identity = 0;
  // Orders entities by when they were made (0 without a link record); it
  // fills the word beside the identity.
  int creationNumber = 0;
  entityLink_t *link = nullptr;

  int typeCode() const { return int(identity >> 24); }
  int serial() const { return int(identity & 0xFFFFFF); }
  // False when the serial space was used up and the entity got no identity;
  // whoever creates entities deletes such an entity and reports the failure.
  bool hasIdentity() const { return serial() != 0; }
  // Result rows and a few classes fix their type byte after construction.
  void setTypeCode(int code) { identity = (identity & 0xFFFFFF) | (identity_t(code) << 24); }

  static int allocateSerial();
  static bool releaseSerial(int serial);
  static int nextCreationNumber();
  static constexpr int maxSerial = 0xFFFFFF;
  // For tests: where the never-used serials continue.
  static void setNextSerial(int next);

  // Names
  QString name() const;
  // The name without a copy (empty without a link record); valid until the
  // name changes.
  QStringView nameView() const { return link ? link->name.view() : QStringView(); }
  void setName(const QString &name);
  // How many renames of any entity there have been: what is made from
  // names (a ranking of them) stays current while it does not change.
  static quint64 renameCount();
  // The natural sort key of a name: numbers compare by value ("N2" before
  // "N10"), case and white space ignored.
  static QString sortKey(const QString &name);
  // The order of two names' sort keys (negative, zero, positive) without
  // building either key.
  static int compareSortKeys(QStringView a, QStringView b);
  QString nameSortKey() const;
  static QString namePattern(const QString &text);
  // namePattern(sortKey(name)) in one pass, without the key.
  static QString keyPatternOf(QStringView name);
  static int firstNumber(QStringView text);
  bool isLibrary() const;
  QString typeAndText(const QString &text) const;
  QString typeAndName() const;
  static QByteArray nameText(const abstractEntity *entity);
  static QByteArray describeText(const abstractEntity *entity);
  // Why a name typed by the user cannot be taken (a double quote would end
  // the name inside a formula reference; control characters, noncharacters
  // and lone surrogates cannot be saved; a blank name does not read back),
  // or an empty text when it is acceptable.
  static QString nameProblem(const QString &name);
  // A name read from a file made acceptable: double quotes become single
  // quotes, control characters become spaces. Unchanged when acceptable.
  static QString sanitizedName(const QString &name);
  // The name as QString::simplified() gives it, sharing the text when it is
  // simple already (nearly always).
  static QString simplifiedName(const QString &name);
  // Whether two names are equal ignoring case, as
  // QString::compare(a, b, Qt::CaseInsensitive) == 0 tells, with ASCII names
  // (nearly all) compared without folding tables.
  static bool namesEqualIgnoringCase(QStringView a, QStringView b);

  // References and dependants
  void addReference(abstractEntity *target);
  void removeReference(abstractEntity *target);
  void replaceReference(abstractEntity *oldTarget, abstractEntity *newTarget);
  void addDependant(abstractEntity *entity);
  // For a caller that knows the entity is not a dependant yet (its own
  // records say so): no lookup, so a large set is filled without an index.
  void addNewDependant(abstractEntity *entity);
  // A member joining this entity's own list (a group's nodes, a loadcase's
  // loads), not in it before: new to the dependants unless it also
  // references this entity.
  void addMemberDependant(abstractEntity *member);
  bool removeDependant(abstractEntity *entity);
  void unlinkFromTargets();
  // Drops every registered reference and, in derived entities, every pointer
  // and set that stands for one (groups, loadcases, nodes ...), so that the
  // entity can be deleted after its targets.
  virtual void clearReferences();
  void relinkToTargets();
  void updateDependants();
  bool hasDependant(const abstractEntity *entity) const;
  // Appends to the set every entity that depends on the entity, directly or
  // through further dependants, each once; cycles end.
  static void collectDependants(const abstractEntity *entity, std::vector<abstractEntity *> &set);

  // Change notification
  void update();
  bool recomputeAndPropagate();
  void leaveUpdateSets();
  // Appends the entity to the changed set (repeats allowed) and posts the
  // update event once: used when a formula text was rewritten.
  void reportChanged();
  // Puts the entity into the retry set of unresolved names.
  void markForRetry();
  bool isInDependencyCycle();

  // Templated typed setter: exchange the registered reference, then store.
  template <typename T> void setReferenceField(T *&field, T *value) {
    replaceReference(field, value);
    field = value;
  }

private:
  static int creationCounter;
};

// The first entity of the list whose dependants contain the given entity.
abstractEntity *firstEntityWithDependant(const std::vector<abstractEntity *> &list,
                                         const abstractEntity *entity);
