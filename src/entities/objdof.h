#pragma once
// A shared degrees-of-freedom set: which of the six directions are restrained
// and a spring rate for each. On a node it is the support, on a member end the
// release. It carries the two icons drawn for it but is not drawn by itself.

#include "entities/object.h"

class objDOF : public object {
public:
  // Its element reader in the model file (defined with the file's element kinds).
  class xmlSubhandler;

  enum restraint_t : quint8 {
    restrainX = 0x01,
    restrainY = 0x02,
    restrainZ = 0x04,
    restrainRx = 0x08,
    restrainRy = 0x10,
    restrainRz = 0x20
  };

  explicit objDOF(const QString &name);
  ~objDOF() override;

  QString typeName() const override;
  bool isWorldObject() const override;
  bool isCoincident(const abstractEntity *other) const override;
  bool canMergeWith(const abstractEntity *other) const override;
  QString entityInfoHtml(int pickedPart) const override;
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;

  // Restraint flags 0, spring rates 0, no springs, icons loaded.
  void initialise();
  void updateHasSprings();
  bool isRestrained(int direction) const { return (restrained >> direction) & 1; }
  // The spring rate of direction 0 to 5 (X, Y, Z, Rx, Ry, Rz).
  double springRate(int direction) const;
  void setSpringRate(int direction, double rate);

  // Icons drawn centred on a supported node or a released member end.
  void drawNodeIcon(double x, double y, double z) const;
  void drawMemberIcon(double x, double y, double z) const;

  glImage_t nodeIcon;
  glImage_t memberIcon;
  quint8 restrained = 0;
  vector3 springs;
  vector3 rotationalSprings; // base units: 1000 times the kN/rad shown
  bool hasSprings = false;
};
