#pragma once
// A material: five elastic and physical constants in SI units.

#include "entities/abstractentity.h"

class absMaterial : public abstractEntity {
public:
  // Its element reader in the model file (defined with the file's element kinds).
  class xmlSubhandler;

  explicit absMaterial(const QString &name);
  ~absMaterial() override;

  QString typeName() const override;
  bool isValid() const override;
  bool isCoincident(const abstractEntity *other) const override;
  bool canMergeWith(const abstractEntity *other) const override;
  QStringList sanityMessages() const override;

  void clearValues();
  // The constant i (0 E, 1 G, 2 density, 3 alpha, 4 Py) and its display factor.
  double value(int i) const;
  static double displayFactor(int i);

  double E = 0;       // N/m^2
  double G = 0;       // N/m^2
  double density = 0; // kg/m^3
  double alpha = 0;   // 1/K
  double Py = 0;      // N/m^2
};

// E and G of at least 1e5 N/m^2 and a Poisson's ratio E / 2G - 1 within
// [-1, 0.5]; shared by materials and section types.
bool elasticConstantsValid(double E, double G);
