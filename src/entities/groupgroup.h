#pragma once
// A group gathers nodes and members. Membership is kept by each node and
// member (a sorted set of its groups); the group sees them as its dependants.
// The group also carries the colours of its nodes and members and a texture
// prepared from an image resource.

#include "entities/abstractentity.h"
#include "entities/glcolour.h"

#include <QImage>
#include <QStringList>

class absResource;

class groupGroup : public abstractEntity {
public:
  // Its element reader in the model file (defined with the file's element kinds).
  class xmlSubhandler;

  enum usage_t { usageAnalysis = 1, usageAnnotation = 2, usageCamera = 3, usageIgnore = 4 };

  explicit groupGroup(const QString &name);
  ~groupGroup() override;

  QString typeName() const override;
  bool recompute() override;
  QStringList sanityMessages() const override;
  void forgetTarget(abstractEntity *gone) override;

  // Usage 1, sortable, the default colours, no texture.
  void setDefaults();
  void setTexture(absResource *resource);
  // "Analysis", "Annotation", "Camera", "Ignore": code = position + 1.
  static QStringList usageNames();

  // The nodes and members of the group, in the order they joined.
  std::vector<abstractEntity *> members() const;

  int usage = usageAnalysis;
  bool sortable = true;
  glColour_t nodeColour;
  glColour_t memberColour;
  absResource *texture = nullptr;
  qint64 textureKey = 0;
  QImage textureImage;
  bool textureValid = false;
};

// The group set of a node or member: sorted by pointer value, no duplicates.
// The member is a dependant of each of its groups, without a reference back.
class groupSet_t : public ptrarray<groupGroup> {
public:
  void join(abstractEntity *member, groupGroup *group);
  void leave(abstractEntity *member, groupGroup *group);
  void leaveAll(abstractEntity *member);
  // Leaving and coming back into the model keeps the set itself.
  void unlink(abstractEntity *member) const;
  void relink(abstractEntity *member) const;
  // Takes the other member's groups in place of its own.
  void copyFrom(abstractEntity *member, const groupSet_t &other);
};

// Equal group sets: the same size and the same groups.
bool sameGroups(const groupSet_t &a, const groupSet_t &b);
