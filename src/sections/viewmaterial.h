#pragma once
// The material window: E, G, density and CTE of one material in display
// units. A member clicked in the 3D view shows its section type's material,
// or copies one of the section type's values into the material.

#include "views/viewbaseclass.h"

class QLineEdit;

class viewMaterial : public viewBaseclass {
  Q_OBJECT
public:
  viewMaterial(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());

  QString settingsGroup() const override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;

  QLineEdit *field(int i) const { return fields[i]; }

private:
  QLineEdit *fields[4] = {};
};
