#pragma once
// A distributed member load: a force per length at each end (global or the
// member's local axes, whole N/m), a torsion per length at each end, and an
// optionally shortened loaded span. A formula may add eight or ten numbers.
// When the member's ends are swapped the load swaps its own ends.

#include "entities/grouploadcase.h"
#include "entities/loadbase.h"

#include <array>

class objMember;

class objDistLoad : public memberLoadBase {
public:
  class xmlSubhandler;
  explicit objDistLoad(const QString &name);
  objDistLoad(const QString &name, int typeCode);
  ~objDistLoad() override;

  QString typeName() const override;
  bool recompute() override;
  int attributeIndex(const QString &attributeName, bool *packArguments) const override;
  bool pushAttribute(int index, evaluatorStack_t &stack) const override;
  bool isValid() const override;
  void removeParametrics() override;
  QString entityInfoHtml(int pickedPart) const override;
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
  // The scene form under its loadcase (or none); body in the world view.
  void drawScene(worldWidget *view, const groupLoadcase *loadcase);
  // Renders the value label of a slot (value in kN or kN m).
  void makeLabelImage(worldWidget *view, int slot, double value);
  void drawLabels(worldWidget *view) override;

  void setLinearA(const vector3 &v);
  void setLinearB(const vector3 &v);
  void setTorsionA(double t);
  void setTorsionB(double t);
  void joinLoadcase(groupLoadcase *loadcase) { loadMembership::join(this, loadcase); }
  void leaveLoadcase(groupLoadcase *loadcase) { loadMembership::leave(this, loadcase); }
  void leaveAllLoadcases() { loadMembership::leaveAll(this); }
  void copyValuesFrom(const objDistLoad *other);
  // Exchanges the two ends (member end swap, reversed replacement member).
  void swapEnds() override;
  bool isRendered(const std::vector<objDistLoad *> &rendered) const;
  void initFields();
  // The member length passes through unchanged when members are split.
  static double transformValue(double x) { return x; }
  // A distance turned into the stored form: relative (minus the fraction,
  // clamped to -1) when asked or without member, else absolute (clamped).
  double storedPosition(double p, double length, bool relative) const;
  // The member's length, 0 without member.
  double memberLength() const;
  // "Trapezoial", "UDL", "Triangle (A to 0)", "Triangle (0 to B)".
  static QStringList shapeNames();
  // Whether the owner of an evaluated formula is a load in local axes.
  static bool ownerUsesLocalAxes(const abstractEntity *owner);

  std::array<glImage_t, 8> valueLabels;
  bool localAxes = false;
  int shape = 0;
  vector3 linearA;
  vector3 linearB;
  double torsionA = 0.0;
  double torsionB = 0.0;
  double from = 0.0;
  double to = 0.0;
  vector3 computedLinearA;
  vector3 computedLinearB;
  double computedTorsionA = 0.0;
  double computedTorsionB = 0.0;
  double computedFrom = 0.0;
  double computedTo = 0.0;
};
