#pragma once
// A lack of fit of a member's length: an absolute amount (m, kept to 0.1 mm)
// plus a fraction of the length (kept to 0.1 %), optionally offset by a
// two-number formula.

#include "entities/grouploadcase.h"
#include "entities/loadbase.h"

class objMember;

class objLOF : public memberLoadBase {
public:
  class xmlSubhandler;
  explicit objLOF(const QString &name);
  objLOF(const QString &name, int typeCode);
  ~objLOF() override;

  QString typeName() const override;
  bool recompute() override;
  int attributeIndex(const QString &attributeName, bool *packArguments) const override;
  bool pushAttribute(int index, evaluatorStack_t &stack) const override;
  void removeParametrics() override;
  QString entityInfoHtml(int pickedPart) const override;
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
  // The scene form under its loadcase (or none); body in the world view.
  void drawScene(worldWidget *view, const groupLoadcase *loadcase);
  void drawLabels(worldWidget *view) override;

  void setDelta(double d);
  void setFraction(double f);
  void joinLoadcase(groupLoadcase *loadcase) { loadMembership::join(this, loadcase); }
  void leaveLoadcase(groupLoadcase *loadcase) { loadMembership::leave(this, loadcase); }
  void leaveAllLoadcases() { loadMembership::leaveAll(this); }
  // A copy of the other's definition, marked changed like every load kind.
  void copyValuesFrom(const objLOF *other);
  bool isRendered(const std::vector<objLOF *> &rendered) const;
  void initFields();
  // Computed delta plus computed fraction times the member length.
  double total() const;

  // Kept with the class: raw stores without reference bookkeeping or marks.
  void copyRaw(const objLOF *other);
  void setMemberRaw(objMember *m) { member = m; }
  void setDeltaRaw(double d);

  double delta = 0.0;
  double fraction = 0.0;
  double computedDelta = 0.0;
  double computedFraction = 0.0;
};
