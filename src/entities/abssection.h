#pragma once
// Library sections (fourteen geometric properties, a material and a drawing
// shape) and section shapes (a unit outline drawn extruded along members).

#include "entities/abstractentity.h"
#include "entities/vectors.h"

#include <QMap>
#include <vector>

class absMaterial;
class absSectionShape;
class QOpenGLContext;
class worldWidget;

class absSection : public abstractEntity {
public:
  class xmlSubhandler;
  enum { valueCount = 14 };
  enum specialKind_t { kindOrdinary = 0, kindRigidLink = 1 };

  explicit absSection(const QString &name);
  ~absSection() override;

  QString typeName() const override;
  bool isCoincident(const abstractEntity *other) const override;
  bool canMergeWith(const abstractEntity *other) const override;
  bool replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) override;
  QStringList sanityMessages() const override;
  void forgetTarget(abstractEntity *gone) override;
  bool canReplaceReferenceTo(const abstractEntity *oldEntity,
                             const abstractEntity *newEntity) const override;

  // Exchange the registered reference and store; true when it changed.
  bool setMaterial(absMaterial *newMaterial);
  bool setShape(absSectionShape *newShape);
  void setSpecialKind(int kind) { specialKind = kind; }
  void initFields();

  // The values in the order Ixx, Iyy, J, area, dX, dY, Zxx, Zyy, flange, web,
  // D_t, B_t, Sxx, Syy, and their display factors.
  double value(int i) const;
  void setValue(int i, double v);
  static double displayFactor(int i);

  double Ixx = 0, Iyy = 0, J = 0, area = 0, dX = 0, dY = 0, Zxx = 0, Zyy = 0;
  double flange = 0, web = 0, D_t = 0, B_t = 0, Sxx = 0, Syy = 0;
  absMaterial *material = nullptr;
  absSectionShape *shape = nullptr;
  int specialKind = kindOrdinary;

private:
  double *valueField(int i);
};

class absSectionShape : public abstractEntity {
public:
  class xmlSubhandler;
  // A flat quadrilateral: four corners in order around the edge, then the
  // unit normal. Unit member coordinates: x across the width, y across the
  // depth, z from 0 at end A to 1 at end B.
  struct surface_t {
    vector3 corner[4];
    vector3 normal;
  };
  // A GLU cylinder about z: base radius, top radius, height.
  struct cylinder_t {
    double baseRadius = 0;
    double topRadius = 0;
    double height = 0;
  };

  explicit absSectionShape(const QString &name);
  ~absSectionShape() override;

  QString typeName() const override;
  bool isCoincident(const abstractEntity *other) const override;
  bool canMergeWith(const abstractEntity *other) const override;
  QStringList sanityMessages() const override;

  void clearOutline();
  // Calls the plain outline list built for the current context, if any (body
  // in the world view).
  void callDisplayList(worldWidget *view) const;

  // The first of the three display lists built per context by the world view.
  QMap<QOpenGLContext *, unsigned int> displayLists;
  std::vector<surface_t> surfaces;
  std::vector<cylinder_t> cylinders;
};
