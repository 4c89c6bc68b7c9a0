#include "entities/groupgroup.h"

#include "entities/absresource.h"
#include "entities/entitytype.h"

#include <cmath>

groupGroup::groupGroup(const QString &name) : abstractEntity(name, entityType::typeGroup) {
  setDefaults();
}

groupGroup::~groupGroup() {
  textureImage = QImage();
}

QString groupGroup::typeName() const {
  return QStringLiteral("Group");
}

void groupGroup::setDefaults() {
  usage = usageAnalysis;
  sortable = true;
  nodeColour.setRgb(80, 80, 80, 255);
  memberColour.setRgb(153, 170, 192, 255);
  texture = nullptr;
  textureKey = 0;
  textureImage = QImage();
  textureValid = false;
}

QStringList groupGroup::usageNames() {
  return {QStringLiteral("Analysis"), QStringLiteral("Annotation"), QStringLiteral("Camera"),
          QStringLiteral("Ignore")};
}

void groupGroup::setTexture(absResource *resource) {
  setReferenceField(texture, resource);
  textureKey = 0;
  if (!resource)
    textureValid = false;
  update();
}

void groupGroup::forgetTarget(abstractEntity *gone) {
  if (gone == texture) {
    texture = nullptr;
    textureKey = 0;
    textureValid = false;
  }
}

namespace {
// The largest power of two not above n (n >= 1).
int powerOfTwoBelow(int n) {
  int p = 1;
  while (p <= n / 2)
    p *= 2;
  return p;
}
} // namespace

bool groupGroup::recompute() {
  if (!texture)
    return true;
  const qint64 key = texture->image.cacheKey();
  // A null image has key 0, the key of a texture never made: never take it
  // for current, or a texture of an earlier resource would stay in use.
  if (key == textureKey && !texture->image.isNull())
    return true;
  textureKey = key;
  const QImage &source = texture->image;
  if (source.isNull() || source.width() < 2 || source.height() < 2)
    textureImage = QImage();
  else
    textureImage = source.scaled(powerOfTwoBelow(source.width()), powerOfTwoBelow(source.height()),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  textureValid = !textureImage.isNull() && textureImage.width() >= 2 && textureImage.height() >= 2;
  return true;
}

QStringList groupGroup::sanityMessages() const {
  return {};
}

std::vector<abstractEntity *> groupGroup::members() const {
  std::vector<abstractEntity *> result;
  if (!link)
    return result;
  link->dependants.forEach([&result](abstractEntity *d) {
    if (d->typeCode() == entityType::typeNode || d->typeCode() == entityType::typeMember)
      result.push_back(d);
  });
  return result;
}

namespace {
// A node or member is valid only while it stands in a group, and what is
// built on it reads that: when the set empties or fills, whatever depends
// on it evaluates again (a change among its groups alone changes nothing).
void validityMayHaveChanged(abstractEntity *member, bool wasEmpty, bool isEmpty) {
  if (member && wasEmpty != isEmpty)
    member->updateDependants();
}
} // namespace

void groupSet_t::join(abstractEntity *member, groupGroup *group) {
  if (!group || contains(group))
    return;
  const bool wasEmpty = isEmpty();
  insert(group);
  // One that did not hold the group is not among its dependants (unless it
  // refers to it too): no lookup in a group of many members.
  group->addMemberDependant(member);
  validityMayHaveChanged(member, wasEmpty, false);
}

void groupSet_t::leave(abstractEntity *member, groupGroup *group) {
  if (!group || !remove(group))
    return;
  group->removeDependant(member);
  validityMayHaveChanged(member, false, isEmpty());
}

void groupSet_t::leaveAll(abstractEntity *member) {
  unlink(member);
  clear();
}

void groupSet_t::unlink(abstractEntity *member) const {
  for (groupGroup *g : *this)
    g->removeDependant(member);
}

void groupSet_t::relink(abstractEntity *member) const {
  for (groupGroup *g : *this)
    g->addDependant(member);
}

void groupSet_t::copyFrom(abstractEntity *member, const groupSet_t &other) {
  const groupSet_t theirs = other;
  const bool wasEmpty = isEmpty();
  leaveAll(member);
  for (groupGroup *g : theirs) {
    insert(g);
    g->addMemberDependant(member);
  }
  validityMayHaveChanged(member, wasEmpty, isEmpty());
}

bool sameGroups(const groupSet_t &a, const groupSet_t &b) {
  if (a.size() != b.size())
    return false;
  for (groupGroup *g : a)
    if (!b.contains(g))
      return false;
  return true;
}
