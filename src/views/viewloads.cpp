// The five load windows: what each says of itself, and the member load
// window's own fields.
#include "views/viewloadbase.h"

#include "document/document.h"
#include "document/pickrecords.h"
#include "entities/entitytype.h"
#include "entities/objdistload.h"
#include "models/modelloads.h"
#include "views/draggablewidget.h"
#include "views/inputwidgets.h"

#include <QAbstractButton>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QLabel>
#include <QListView>

namespace {
const Qt::Alignment rightCentred = Qt::AlignRight | Qt::AlignVCenter;

// Plain text here, because these constants are set up before main, when no translator is installed
// yet; viewLoadBase passes them through tr() when it builds a window.
const char *const loadcaseTip = "The loadcases to which this load belongs";
const char *const sixVectorTip = "An optional parametric expression giving a 6-element vector";
const char *const sortLoadsTip = "Sorts all the loads in alphanumerical order.";
const char *const renumberLoadsTip =
    "Renumbers all loads whose names contain only a single number.";

// The entries are matched to loadWindowDesc_t by position alone. Value k goes to columnForceX + k,
// so Fx is +0 and Mx is +3. The toggles of the three moments start on, those of the forces off.
// The 9 is the first loadcase column.
const loadWindowDesc_t nodeLoadDesc{
    entityType::typeNodeLoad,
    "Node Load (%1) - %2",
    "<p>Node loads represent loads concentrated at points on the structure. They are defined as "
    "the components along and around the global axes.</p>",
    "nodeload",
    "Node",
    "The node to which the load is applied",
    loadcaseTip,
    sixVectorTip,
    "Drag and drop onto a node to copy this load",
    sortLoadsTip,
    renumberLoadsTip,
    "Copy onto selected nodes",
    modelNodeLoad::columnExpression,
    9,
    modelNodeLoad::columnForceX,
    {{"Fx", "Linear force along X axis", "kN", false, 1.0},
     {"Fy", "Linear force along Y axis", "kN", false, 1.0},
     {"Fz", "Linear force along Z axis", "kN", false, 1.0},
     {"Mx", "Moment around X axis (+ve anticlockwise)", "kNm", true, 1.0},
     {"My", "Moment around Y axis (+ve anticlockwise)", "kNm", true, 1.0},
     {"Mz", "Moment around Z axis (+ve anticlockwise)", "kNm", true, 1.0}}};

// The unit texts are labels only: with a factor of 1, a clicked settlement's stored 0.002 is
// handed over as 0.002, although the label reads mm. Unlike the moments of a node load, the
// rotations start with their toggles off.
const loadWindowDesc_t settlementDesc{
    entityType::typeSettlement,
    "Settlement (%1) - %2",
    "<p>A settlement is a prescribed movement of a restrained node.</p><p>Note that a settlement "
    "can only occur in a direction in which the node is restrained, since otherwise there would "
    "be nothing preventing the node from returning to its original position.</p>",
    "settlement",
    "Node",
    "The node to which the settlement is applied",
    loadcaseTip,
    sixVectorTip,
    "Drag and drop onto a node to copy this settlement",
    sortLoadsTip,
    renumberLoadsTip,
    "Copy onto selected nodes",
    modelSettlement::columnExpression,
    9,
    modelSettlement::columnOffsetX,
    {{"Dx", "Offset along X axis", "mm", false, 1.0},
     {"Dy", "Offset along Y axis", "mm", false, 1.0},
     {"Dz", "Offset along Z axis", "mm", false, 1.0},
     {"Rx", "Rotation around X axis (+ve anticlockwise)", "mrad", false, 1.0},
     {"Ry", "Rotation around Y axis (+ve anticlockwise)", "mrad", false, 1.0},
     {"Rz", "Rotation around Z axis (+ve anticlockwise)", "mrad", false, 1.0}}};

const loadWindowDesc_t thermalDesc{
    entityType::typeThermalEffect,
    "Thermal effect (%1) - %2",
    "<p>A thermal effect indicates the temperature of the member relative to the ambient "
    "temperature.</p><p>+T is the mean temperature above ambient at each end and will cause "
    "linear expansion (the overall mean temperature of the member is the average of +T@A and "
    "+T@B). dT(maj) and dT(min) are the differences in temperature (across the mean) between "
    "top/bottom or back/front faces and will cause bending.</p><p>Simple environmental "
    "temperature changes to the structure are typically modelled with dT=0 and +T@A = "
    "+T@B.</p>",
    "thermal",
    "Member",
    "The member to which the thermal effect is applied",
    "The loadcases to which this thermal effect belongs",
    sixVectorTip,
    "Drag and drop onto a member to copy this thermal effect",
    "Sorts all the thermal effects in alphanumerical order.",
    "Renumbers all thermal effects whose names contain only a single number.",
    "Copy onto selected members",
    modelThermal::columnExpression,
    7,
    modelThermal::columnTa,
    {{"+T @ A", "Axial demperature at node A", "&deg;C", false, 1.0},
     {"+T @ B", "Axial temperature at node B", "&deg;C", false, 1.0},
     {"dT(maj)", "Major axis temperature difference (+ve means top is hotter than bottom)",
      "&deg;C", false, 1.0},
     {"dT(min)", "Minor axis temperature difference (+ve means back is hotter than front)",
      "&deg;C", false, 1.0}}};

// The lack-of-fit table takes every number in its shown units.
const loadWindowDesc_t lofDesc{
    entityType::typeLackOfFit,
    "Lack of Fit (%1) - %2",
    "<p>Lack of Fit represents a fabrication error or tolerance, to model the forces caused by a "
    "member being longer or shorter than the distance between the nodes at each end.</p>",
    "lof",
    "Member",
    "The member to which the lack of fit is applied",
    "The loadcases to which this lack-of-fit belongs",
    sixVectorTip,
    "Drag and drop onto a member to copy this lack of fit",
    "Sorts all the lack of fits in alphanumerical order.",
    "Renumbers all lack of fits whose names contain only a single number.",
    "Copy onto selected members",
    modelLOF::columnExpression,
    5,
    modelLOF::columnDelta,
    {{"dL", "Lack of fit in millimetres", "mm", false, 1000.0},
     {"Error", "Lack of fit as a percentage of member length", "%", false, 100.0}}};

// The values stay empty because this window does not call layOutValueRows; its constructor counts
// up from columnLoadA itself. The 15 hides rows 0 to 14 of the loadcase list.
const loadWindowDesc_t distLoadDesc{
    entityType::typeDistLoad,
    "Member Load (%1) - %2",
    "<p>Member loads span from end-to-end of a member and can be applied in either the global X, "
    "Y, and Z axes, or in the local axes of axial (X), major-axis shear (Y), and minor-axis shear "
    "(Z). In addition, a torsion can be applied.</p>",
    "distload",
    "Member",
    "The member to which the load is applied",
    loadcaseTip,
    "An optional parametric expression giving an 8-element vector",
    "Drag and drop onto a member to copy this load",
    sortLoadsTip,
    renumberLoadsTip,
    "Copy onto selected members",
    modelDistLoad::columnExpression,
    15,
    modelDistLoad::columnLoadA,
    {}};
} // namespace

// ---------------------------------------------------------------- the four twins

viewNodeLoad::viewNodeLoad(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewLoadBase(doc, doc ? doc->nodeLoadModel : nullptr, nodeLoadDesc, parent, flags) {
  // The value fields must exist first, since finishLoadView copies valueEdits into the editor
  // list. Without a document the base gets a null model.
  layOutValueRows();
  finishLoadView();
}

viewSettlement::viewSettlement(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewLoadBase(doc, doc ? doc->settlementModel : nullptr, settlementDesc, parent, flags) {
  layOutValueRows();
  finishLoadView();
}

// Four values take grid rows 2 to 5, so "P" stands in row 6 and the loadcase list spans rows 1 to
// 6.
viewThermal::viewThermal(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewLoadBase(doc, doc ? doc->thermalModel : nullptr, thermalDesc, parent, flags) {
  layOutValueRows();
  finishLoadView();
}

// Alone among the four in having factors other than 1: a clicked lack of fit stored as 0.005 fills
// dL with 5, and one stored as 0.01 fills Error with 1.
viewLOF::viewLOF(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewLoadBase(doc, doc ? doc->lofModel : nullptr, lofDesc, parent, flags) {
  layOutValueRows();
  finishLoadView();
}

// ---------------------------------------------------------------- member loads

viewDistLoad::viewDistLoad(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewLoadBase(doc, doc ? doc->distLoadModel : nullptr, distLoadDesc, parent, flags) {
  axesCombo = makeComboBox(false, -1, nullptr, 0);
  axesCombo->addItems({tr("Global"), tr("Local")});
  axesCombo->setToolTip(tr("Use global or member-local axes for linear loads."));
  axesCombo->setWhatsThis(
      tr("<p>Linear loads (F) applied in the <strong>Global</strong> axes are independent of the "
         "member orientation. When calculating the total applied load the full length of the "
         "member is used, NOT the projected span.</p><p>Linear loads (F) applied in the "
         "<strong>Local</strong> axes are rotated according to the orientation of the member "
         "&mdash; X is axial, Y is along the major axis, and Z is along the minor axis. The full "
         "length of the member is used for calculating the total applied load.</p><p>Torsions "
         "(Mx) are always applied in the local axis.</p>"));
  shapeCombo = makeComboBox(false, -1, nullptr, 0);
  // The position in this list serves as the shape's number: slot_enableShapes compares the combo's
  // index with the model's shape constants, and a clicked load's shape is looked up here by
  // number. The names must therefore stay in the order of those constants.
  shapeCombo->addItems(objDistLoad::shapeNames());
  shapeCombo->setToolTip(tr("The shape of the load."));
  shapeCombo->setWhatsThis(
      tr("<p>For convenience, loads with implicit relationships at each end of the member can be "
         "created more easily by specifying their shape.</p><ul><li><strong>Trapezoidal</strong>: "
         "Each end is of an independent magnitude to the other.</li><li><strong>UDL</strong>: End "
         "B has the same magnitudes as end A, so only end A need be specified.</li><li><strong>"
         "Triangle (A to 0)</strong>: End B has zero load, so only end A need be specified.</li>"
         "<li><strong>Triangle (0 to B)</strong>: End A has zero load, so only end B need be "
         "specified.</li></ul><p>Note that the shape is for the convenience of subsequent data "
         "entry, and so any loading defined prior to a change of shape is preserved.</p>"));
  // Connected after the items are added, because filling an empty combo changes its current index
  // and the slot works on value fields that do not exist yet.
  connect(shapeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &viewDistLoad::slot_enableShapes);
  if (mapper) {
    mapper->addMapping(axesCombo, modelDistLoad::columnAxes);
    mapper->addMapping(shapeCombo, modelDistLoad::columnShape);
  }

  static const char *const forceTips[6] = {"Linear force along X axis at node A of member",
                                           "Linear force along Y axis at node A of member",
                                           "Linear force along Z axis at node A of member",
                                           "Linear force along X axis at node B of member",
                                           "Linear force along Y axis at node B of member",
                                           "Linear force along Z axis at node B of member"};
  // Fills valueEdits 0 to 2 with the forces at end A and 3 to 5 with those at end B. Fy at B, for
  // example, is k = 4, in column columnLoadA + 4.
  for (int k = 0; k < 6; ++k)
    addSnapFilter(addValueField(modelDistLoad::columnLoadA + k, forceTips[k], 1.0),
                  entityType::typeDistLoad);
  // The torsions must be added after the six forces: torsionField and slot_enableShapes expect end
  // A at index 6 and end B at 7.
  const char *torsionTip = "Local torsion (+ve anticlockwise looking from A to B)";
  // The end-B torsion takes clicks on member loads as the end-A one does.
  for (int end = 0; end < 2; ++end)
    addSnapFilter(addValueField(modelDistLoad::columnTorsionA + end, torsionTip, 1.0),
                  entityType::typeDistLoad);
  // Member loads are what objectClickedReference below accepts for these two fields.
  addSnapFilter(axesCombo, entityType::typeDistLoad);
  addSnapFilter(shapeCombo, entityType::typeDistLoad);

  // The toggle gets column 1 to itself, in line with the toggles of the rows below, and the name
  // row spans columns 2 to 7.
  layOutNameRow(2, 6, true);
  const struct {
    const char *label;
    QWidget *field;
    bool frozen;
  } rows[3] = {
      {"Member", referenceCombo, false}, {"Axes", axesCombo, true}, {"Shape", shapeCombo, true}};
  for (int r = 0; r < 3; ++r) {
    layout->addWidget(makeLabel(tr(rows[r].label), Qt::AlignCenter), r + 1, 0, rightCentred);
    layout->addWidget(
        makeFreezeButton(rows[r].field, mapper, rows[r].frozen, Qt::StrongFocus, Qt::ClickFocus),
        r + 1, 1);
    layout->addWidget(rows[r].field, r + 1, 2, 1, 5);
  }
  layout->addWidget(loadcaseList, 1, 7, 5, 1);

  // A nested grid lets the two force columns find their widths apart from the wide fields above.
  // It sits in outer row 5, where the loadcase list in column 7 also ends.
  auto *inner = new QGridLayout;
  inner->addWidget(makeLabel(tr("Force @ A"), Qt::AlignCenter), 0, 2, Qt::AlignCenter);
  inner->addWidget(makeLabel(tr("Force @ B"), Qt::AlignCenter), 0, 3, Qt::AlignCenter);
  static const char *const components[4] = {"Fx", "Fy", "Fz", "Torsion"};
  for (int c = 0; c < 4; ++c) {
    // Pairs the two ends of one component: c = 1 gives Fy from indices 1 and 4, while c = 3 gives
    // the torsions from 6 and 7.
    QLineEdit *atA = c < 3 ? valueEdits[std::size_t(c)] : valueEdits[6];
    QLineEdit *atB = c < 3 ? valueEdits[std::size_t(c + 3)] : valueEdits[7];
    QAbstractButton *toggle =
        makeFreezeButton(atA, mapper, c == 3, Qt::StrongFocus, Qt::ClickFocus);
    // One toggle serves both ends, so a component is not frozen at A and left free at B. Only the
    // torsion's toggle starts on.
    addFrozenField(toggle, atB, mapper, Qt::StrongFocus, Qt::ClickFocus);
    inner->addWidget(makeLabel(tr(components[c]), Qt::AlignCenter), c + 1, 0, rightCentred);
    inner->addWidget(toggle, c + 1, 1);
    inner->addWidget(atA, c + 1, 2);
    inner->addWidget(atB, c + 1, 3);
    inner->addWidget(
        makeLabel(c < 3 ? QStringLiteral("kN") : QStringLiteral("kNm"), Qt::AlignCenter), c + 1, 4,
        Qt::AlignLeft);
  }
  inner->addWidget(makeLabel(tr("P"), Qt::AlignCenter), 5, 0, rightCentred);
  inner->addWidget(parametricEdit, 5, 2, 1, 3);
  layout->addLayout(inner, 5, 0, 1, 7);

  // Set before finishLoadView, which places these two between the member field and the value
  // fields in the editor order.
  extraEditors = {axesCombo, shapeCombo};
  // Its call of slot_setCurrentIndex reaches the override below, so the end fields already match
  // the shape when the window opens.
  finishLoadView();
}

// Every field is enabled first, so that going from one shape to another leaves no end disabled
// from before. The fields keep their contents; only their enabled state changes.
void viewDistLoad::slot_enableShapes(int shape) {
  for (QLineEdit *edit : valueEdits)
    edit->setEnabled(true);
  int disabledEnd = -1; // 0 end A, 1 end B
  if (shape == modelDistLoad::shapeUDL || shape == modelDistLoad::shapeTriangleA)
    disabledEnd = 1;
  else if (shape == modelDistLoad::shapeTriangleB)
    disabledEnd = 0;
  // A shape that ties neither end, or an index of -1 when no shape is current, leaves both ends
  // open.
  if (disabledEnd < 0)
    return;
  // End B gives 1 * 3 + c, so indices 3 to 5, and the torsion at 7; end A gives 0 to 2 and 6.
  for (int c = 0; c < 3; ++c)
    valueEdits[std::size_t(disabledEnd * 3 + c)]->setEnabled(false);
  valueEdits[std::size_t(6 + disabledEnd)]->setEnabled(false);
}

void viewDistLoad::slot_setCurrentIndex(int row) {
  viewLoadBase::slot_setCurrentIndex(row);
  // Called directly because the combo signals only a change of index: stepping from one load to
  // another of the same shape would not run the slot. It follows the base call, so the combo is
  // read after the move.
  if (shapeCombo)
    slot_enableShapes(shapeCombo->currentIndex());
}

// The shape is applied after the base's check so that it has the last word on which fields are
// enabled. The base's result is passed on unchanged.
abstractEntity *viewDistLoad::slot_checkCurrentIndex() {
  abstractEntity *e = viewLoadBase::slot_checkCurrentIndex();
  if (shapeCombo)
    slot_enableShapes(shapeCombo->currentIndex());
  return e;
}

void viewDistLoad::slot_menuAboutToBeShown() {
  // The base must come first here as well, or its refresh would undo what the shape disables.
  viewLoadBase::slot_menuAboutToBeShown();
  if (shapeCombo)
    slot_enableShapes(shapeCombo->currentIndex());
}

// Handles only a member load clicked for the axes or shape field, which the base class does not
// know. Other clicks, such as a member for the reference field or a load for a force, go on to the
// base.
bool viewDistLoad::objectClickedReference(QWidget *field, const mouseClicked_t *click,
                                          const nearestObject_t *nearest, bool *advance) {
  const abstractEntity *clicked = nearest ? nearest->entity : nullptr;
  if (clicked && clicked->typeCode() == entityType::typeDistLoad &&
      (field == axesCombo || field == shapeCombo)) {
    const auto *load = static_cast<const objDistLoad *>(clicked);
    if (field == axesCombo)
      return setCurrentData(modelDistLoad::columnAxes, load->localAxes);
    // The shape is handed over by name, while the axes go over as the load's stored value. A shape
    // number outside the list gives an empty name, since value() does not fail on a bad index.
    return setCurrentData(modelDistLoad::columnShape, objDistLoad::shapeNames().value(load->shape));
  }
  return viewLoadBase::objectClickedReference(field, click, nearest, advance);
}
