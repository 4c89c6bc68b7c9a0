/*
 * Lays out four value editors, lets the mapper tie them to the model, and answers clicks on
 * members. Such a click is followed from the member to its section type and the material linked
 * there, and the field that had the focus decides whether the window moves to that material or one
 * value is written to the current one.
 */
#include "sections/viewmaterial.h"

#include "document/document.h"
#include "entities/absmaterial.h"
#include "entities/abssectype.h"
#include "entities/entitytype.h"
#include "entities/objmember.h"
#include "models/modelmaterial.h"
#include "views/inputwidgets.h"

#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

viewMaterial::viewMaterial(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewBaseclass(doc, doc ? doc->materialModel : nullptr, parent, flags) {
  setWindowTitle(tr("Material (%1) - %2")
                     .arg(doc ? doc->fileTitle : QString(), QCoreApplication::applicationName()));
  setWhatsThis(tr("<p>Definining a material gives a convenient short-hand for specifying the "
                  "properties of section types.</p>"));

  // Entry i describes fields[i], and its model column is i + 1, so Density at i = 2 is column 3.
  // objectClickedReference also reads type->values by this index, so the order here must match
  // that array.
  struct field_t {
    const char *label;
    const char *unit;
    const char *tip;
  };
  // The yield stress (column 5) has no field here, as in the section-type window.
  static const field_t table[4] = {
      {"E", "kN/mm<sup>2</sup>", "Young's Modulus (elasticity)"},
      {"G", "kN/mm<sup>2</sup>", "Shear Modulus (rigidity)"},
      {"Density", "kg/m<sup>3</sup>", "Density"},
      {"CTE", "x10<sup>-6</sup>/K", "Coefficient of thermal expansivity"},
  };
  layout->addWidget(makeLabel(tr("Name"), Qt::AlignRight | Qt::AlignVCenter), 0, 0);
  if (headerLayout)
    layout->addLayout(headerLayout, 0, 1, 1, 2);
  for (int i = 0; i < 4; ++i) {
    QLineEdit *edit = makeLineEdit(-1, Qt::AlignRight | Qt::AlignVCenter);
    edit->setToolTip(tr(table[i].tip));
    if (mapper)
      mapper->addMapping(edit, i + 1);
    fields[i] = edit;
    editors.append(edit); // disabled while a library material is shown
    layout->addWidget(makeLabel(tr(table[i].label), Qt::AlignRight | Qt::AlignVCenter), i + 1, 0);
    layout->addWidget(edit, i + 1, 1);
    layout->addWidget(makeLabel(QString::fromLatin1(table[i].unit), Qt::AlignLeft), i + 1, 2);
  }
  finishView();
}

QString viewMaterial::settingsGroup() const {
  return QStringLiteral("material");
}

bool viewMaterial::objectClickedReference(QWidget *field, const mouseClicked_t *,
                                          const nearestObject_t *nearest, bool *) {
  // The type code is tested before the cast to objMember below; false reports that the click was
  // not used.
  if (!field || !nearest || !nearest->entity ||
      nearest->entity->typeCode() != entityType::typeMember)
    return false;
  const absSecType *type = static_cast<const objMember *>(nearest->entity)->sectionType;
  if (!type || !type->material)
    return false;
  // The ancestor test also accepts widgets inside the combo, such as its line edit.
  if (field == this || field == nameCombo || (nameCombo && nameCombo->isAncestorOf(field))) {
    viewBaseclass::slot_setCurrentIndex(type->material->name());
    return true;
  }
  for (int k = 0; k < 4; ++k)
    if (field == fields[k]) // the same physical value, in the model's display units
      return setCurrentData(k + 1, type->values[k] * absSecType::displayFactor(k));
  return false;
}

#include "moc_viewmaterial.cpp"
