#pragma once
// A thermal effect on a member: temperatures at both ends and differences
// across the major and minor axes (K, kept to 0.1), optionally offset by a
// four-number formula. It swaps its ends with the member.

#include "entities/grouploadcase.h"
#include "entities/loadbase.h"

class objMember;

class objThermal : public memberLoadBase {
public:
  class xmlSubhandler;
  explicit objThermal(const QString &name);
  objThermal(const QString &name, int typeCode);
  ~objThermal() override;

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

  void setTa(double t);
  void setTb(double t);
  void setDtmajor(double t);
  void setDtminor(double t);
  void joinLoadcase(groupLoadcase *loadcase) { loadMembership::join(this, loadcase); }
  void leaveLoadcase(groupLoadcase *loadcase) { loadMembership::leave(this, loadcase); }
  void leaveAllLoadcases() { loadMembership::leaveAll(this); }
  // A copy of the other's definition, marked changed like every load kind.
  void copyValuesFrom(const objThermal *other);
  void swapEnds() override;
  bool isRendered(const std::vector<objThermal *> &rendered) const;
  void initFields();

  // Kept with the class: raw stores without reference bookkeeping or marks.
  void copyRaw(const objThermal *other);
  void setMemberRaw(objMember *m) { member = m; }
  void setTaRaw(double t);
  void setTbRaw(double t);

  double ta = 0.0;
  double tb = 0.0;
  double dtmajor = 0.0;
  double dtminor = 0.0;
  double computedTa = 0.0;
  double computedTb = 0.0;
  double computedDtmajor = 0.0;
  double computedDtminor = 0.0;
};
