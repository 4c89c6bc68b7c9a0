/*
 * Builds six editing windows over the document's case tables: combinations, mass-cases, swaycases,
 * natural modes, forcings and footfall cases. Each constructor passes its model to the shared
 * base, makes its fields, ties them to model columns through the mapper, lays them out, lists them
 * in editors and ends with finishView. When another case is shown, slot_setCurrentIndex refills
 * the fields and moves the factor table to the child rows of that case. Edits go back through the
 * mappers, through the table's delegate, or, for a choice in a combo box, at once through
 * setCurrentData. Column numbers are the link between a window and its model, so a field's
 * mapping, its commit and any click handler must agree on them.
 */
#include "views/viewcasewindows.h"

#include "document/document.h"
#include "entities/entitytype.h"
#include "entities/groupdynamic.h"
#include "entities/groupgroup.h"
#include "entities/groupswaycase.h"
#include "models/modelcombination.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelgroup.h"
#include "models/modelmasscase.h"
#include "models/modelnaturalmode.h"
#include "models/modelroles.h"
#include "models/modelswaycase.h"
#include "models/sortfilterproxy.h"
#include "views/colourchooser.h"
#include "views/inputwidgets.h"
#include "views/membershipops.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <algorithm>

namespace {
const Qt::Alignment rightCentred = Qt::AlignRight | Qt::AlignVCenter;
const Qt::Alignment centred = Qt::AlignCenter;

// Looks the pattern up for translation first and only then fills in the names, so one translated
// text serves every file title. Both names go into a single arg call, which replaces %1 and %2 in
// one pass: a file title that itself contains "%2" stays as it is. Without a document the title
// part is empty, as in "Combination () - " followed by the application name.
QString titleFor(const char *kind, const document *doc) {
  return QCoreApplication::translate("viewCaseWindow", kind)
      .arg(doc ? doc->fileTitle : QString(), QCoreApplication::applicationName());
}

// The row has no parent yet. It gets an owner when the caller adds it to another layout or sets it
// on a widget, so each row made here must end up in one of the two. The margins are zero so that a
// nested row lines up with the fields above and below it.
QHBoxLayout *rowLayout() {
  auto *row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  return row;
}
} // namespace

// ---------------------------------------------------------------- shared parts

viewCaseWindow::viewCaseWindow(document *doc, QAbstractItemModel *model, QWidget *parent,
                               Qt::WindowFlags flags)
    : viewBaseclass(doc, model, parent, flags) {
  // After the window has shown the Undo.
  if (doc)
    connect(doc, &document::signal_undone, this, &viewCaseWindow::caretToNameOnNew,
            Qt::QueuedConnection);
}

// The child widgets are deleted by the base destructors after this body has run, so this is the
// last point at which the table still has its model and its editor. Giving the focus to the table
// takes it from the editor. isAncestorOf is false for the table itself and when nothing has the
// focus, so nothing happens in those cases.
viewCaseWindow::~viewCaseWindow() {
  // A cell editor that has the focus ends while its table is still whole.
  if (factorTable && factorTable->isAncestorOf(QApplication::focusWidget()))
    factorTable->setFocus(Qt::OtherFocusReason);
}

// Lets the base show the row first and then makes the factor table follow. The guard matters
// because the table is made by the derived constructors, and a window without a document may have
// no proxy or mapper.
void viewCaseWindow::slot_setCurrentIndex(int row) {
  viewBaseclass::slot_setCurrentIndex(row);
  if (!factorTable || !sortProxy || !mapper)
    return;
  // The row is read back from the mapper, not taken from the argument, so the table follows the
  // row the fields really show. The factors of a case are the child rows of its column 0 index,
  // which therefore serves as the table's root.
  const QModelIndex root = sortProxy->index(mapper->currentIndex(), 0);
  // Showing the same case again leaves the table alone, so the current cell and an open editor are
  // not disturbed.
  if (root == factorTable->rootIndex())
    return;
  factorTable->setRootIndex(root);
  // A caret that came into the table before it showed this case (a case
  // named on "<new>" and left by Tab) stands on its first row.
  QWidget *focus = QApplication::focusWidget();
  // Both tests are needed: the focus may be on the table itself or on a cell editor inside it, and
  // isAncestorOf does not count the table as its own ancestor. A case without rows is left out, as
  // there would be no cell to stand on.
  if (focus && (focus == factorTable || factorTable->isAncestorOf(focus)) &&
      sortProxy->rowCount(root) > 0)
    factorTable->setCurrentIndex(sortProxy->index(0, 0, root));
}

// Makes the table of loadcases and factors over the window's own proxy; the caller still has to
// place it in the layout. Two column schemes exist. With valuesFitContents the value columns take
// the width of their contents, except the one numbered by interactive, which the user can drag.
// Without it column 1 can be dragged and interactive is ignored. An empty whatsThis sets no help
// text on the table.
void viewCaseWindow::makeFactorTable(bool valuesFitContents, int interactive,
                                     const QString &toolTip, const QString &whatsThis) {
  factorTable = makeTableView(false);
  makeTabStop(factorTable);
  // A refused factor is told as a refused field is.
  factorTable->setItemDelegate(makeStoredValueDelegate(factorTable));
  // The table shares sortProxy with the rest of the window. A sort by a click on a header would go
  // to that proxy and could reorder the cases too, not just the factors on show.
  factorTable->setSortingEnabled(false);
  if (sortProxy) {
    factorTable->setModel(sortProxy);
    // The first case is only a starting point; slot_setCurrentIndex moves the root when a row is
    // shown.
    factorTable->setRootIndex(sortProxy->index(0, 0));
  }
  factorTable->setSelectionMode(QAbstractItemView::NoSelection);
  // This set includes the trigger for a change of the current cell, so moving the caret is enough
  // to open an editor where the model lets the cell be edited. That also holds for the
  // setCurrentIndex call in slot_setCurrentIndex.
  factorTable->setEditTriggers(QAbstractItemView::AllEditTriggers);
  QHeaderView *header = factorTable->horizontalHeader();
  if (valuesFitContents) {
    // Every value column, those the table has now and any it gains.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to come after the call for all sections, which would otherwise overwrite the mode of
    // this one.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // Column 0 keeps its stretch, so 0 counts as "none" just as -1 does. viewForcing passes 2:
    // column 0 stretches, column 2 can be dragged and the others fit their contents. viewFootfall
    // passes -1, and no column can be dragged.
    if (interactive > 0)
      header->setSectionResizeMode(interactive, QHeaderView::Interactive);
  } else {
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Interactive);
  }
  factorTable->verticalHeader()->hide();
  // Tab moves between the cells: the window hands it to the table.
  factorTable->setToolTip(toolTip);
  if (!whatsThis.isEmpty())
    factorTable->setWhatsThis(whatsThis);
}

// The window becomes the owner of the proxy, so callers must not delete it. They should ask for
// the list before they make its combo box, since Qt deletes children in the order in which they
// joined their parent.
QSortFilterProxyModel *viewCaseWindow::nameList(QAbstractItemModel *source,
                                                const QString &letters) {
  QSortFilterProxyModel *list = makeNameListProxy(source, letters);
  // Made before the combo that shows it, so deleted before it too.
  list->setParent(this);
  return list;
}

QSortFilterProxyModel *viewCaseWindow::masscaseList() {
  return nameList(doc ? doc->masscaseModel : nullptr, QStringLiteral("ULV"));
}

QSortFilterProxyModel *viewCaseWindow::groupList() {
  return nameList(doc ? doc->groupModel : nullptr, QStringLiteral("UV"));
}

// Makes and maps the fields that several windows share, but leaves their place in the layout to
// the caller. A negative damping or responseGroup column means that the window has no such field,
// and its pointer is then not set here. The self-weight and mass-case fields are always made, so
// their columns must be given. Call this before the fields are used in a layout, in setFieldOrder
// or in editors.
void viewCaseWindow::makeMassFields(const massColumns_t &columns) {
  if (columns.damping >= 0)
    dampingEdit = makeNumberEdit(
        tr("The modal damping ratio must be less than 1.0. (0 = no damping; 1 = critical "
           "damping). This is assumed to be the same for all modes."));
  selfWeightEdit = makeNumberEdit(
      tr("The self-weight mass of all the structural members is multiplied by this factor."));
  // masscaseList is an argument here, so its proxy joins the window before makeComboBox starts,
  // which is the order nameList relies on.
  masscaseCombo = makeComboBox(false, columns.masscaseWidth, masscaseList(), 0);
  masscaseCombo->setToolTip(tr("The mass-case representing masses in addition to the self-weight "
                               "of the structure (leave empty to consider only self-weight)"));
  makeTabStop(masscaseCombo);
  commitOnActivated(masscaseCombo, columns.masscase);
  if (columns.responseGroup >= 0) {
    responseGroupCombo = makeComboBox(true, -1, groupList(), 0);
    makeTabStop(responseGroupCombo);
    // Wide enough to read a group's name among the row's other fields: the
    // least width the field builder gave it would let the row squeeze it.
    responseGroupCombo->setMinimumContentsLength(12);
    // The longer contents length has raised the size hint by now, so the hint must be read after
    // that call. The larger of the two values wins: a minimum width that is already greater is
    // kept.
    responseGroupCombo->setMinimumWidth(std::max(responseGroupCombo->minimumWidth(),
                                                 responseGroupCombo->minimumSizeHint().width()));
    responseGroupCombo->setToolTip(tr("The group of nodes for which results are returned."));
    // Only nodes are asked for, in step with responseGroupClick, which turns down every other kind
    // of entity.
    addSnapFilter(responseGroupCombo, entityType::typeNode);
  }
  // The fields above are made even without a mapper, because the constructors go on to place them
  // in their layouts. Only the link to the model is left out.
  if (!mapper)
    return;
  // The pointer is tested instead of the column, so a field that was not made is not mapped
  // either. The response group below is handled in the same way.
  if (dampingEdit)
    mapper->addMapping(dampingEdit, columns.damping);
  mapper->addMapping(selfWeightEdit, columns.selfWeight);
  mapper->addMapping(masscaseCombo, columns.masscase);
  if (responseGroupCombo)
    mapper->addMapping(responseGroupCombo, columns.responseGroup);
}

QLineEdit *viewCaseWindow::makeNumberEdit(const QString &toolTip) {
  QLineEdit *edit = makeLineEdit(-1, rightCentred);
  edit->setToolTip(toolTip);
  return edit;
}

// Stores a choice at once instead of waiting for the mapper. The activated signal comes only from
// a choice by the user, not from a change made by code, so filling the combo for another case
// writes nothing back. The model receives the text of the entry, not its position, so the entries
// must read as the model expects them.
void viewCaseWindow::commitOnActivated(QComboBox *combo, int column) {
  connect(combo, QOverload<int>::of(&QComboBox::activated), this,
          [this, combo, column](int) { setCurrentData(column, combo->currentText()); });
}

// Turns a click on a node into a choice of response group: the group that firstGroupOf gives for
// the node is stored by name in the column. A node without a group, or with one whose link is
// unset, stores an empty name and so clears the field. The result is false when the click is not
// for this field or not on a node; otherwise it is what setCurrentData returns.
bool viewCaseWindow::responseGroupClick(QWidget *field, const nearestObject_t *nearest,
                                        int column) {
  const abstractEntity *clicked = nearest ? nearest->entity : nullptr;
  // The test for a null field comes first for a reason: in a window without a response group the
  // combo pointer is null too, and the two would compare equal.
  if (!field || field != responseGroupCombo || !clicked ||
      clicked->typeCode() != entityType::typeNode)
    return false;
  const groupGroup *first = membershipOps::firstGroupOf(clicked);
  return setCurrentData(column, first && first->link ? first->name() : QString());
}

// ---------------------------------------------------------------- combinations

viewCombination::viewCombination(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewCaseWindow(doc, doc ? doc->combinationModel : nullptr, parent, flags) {
  // The fields use these model columns: 1 second order, 2 mode, 3 forcing frequency, 4 damping.
  setWindowTitle(titleFor("Combination (%1) - %2", doc));
  setWhatsThis(
      tr("<p>A Combination defines a set of loadcases to be considered as acting together on the "
         "structure simultaneously.</p><p>The forces and settlements created by each loadcase can "
         "be multiplied by factors, important for converting unit-loadings into actual loadings or "
         "when complying with design codes.</p><p>A <b>Second Order</b> combination uses a "
         "non-linear (P-delta) analysis to take into account additional deformation of the "
         "structure under loading.</p><p>The results of a natural mode analysis can also be taken "
         "into account to determine the relative amplification factor (dynamc magnification) due "
         "to a given forcing frequency and overall damping."));

  // Made ahead of modeCombo, to keep the order of deletion that nameList needs.
  QSortFilterProxyModel *modes =
      nameList(doc ? doc->naturalModeModel : nullptr, QStringLiteral("UV"));

  secondOrderCheck = makeCheckBox(tr("Second order"));
  secondOrderCheck->setToolTip(
      tr("Set this to perform a non-linear second-order (\"P-delta\") analysis on this "
         "combination"));
  modeCombo = makeComboBox(false, -1, modes, 0);
  modeCombo->setToolTip(tr("The natural mode for calculating relative amplification factors"));
  forcingEdit = makeNumberEdit(tr("The forcing frequency applied to the structure"));
  // Made here and not by makeMassFields, which would also add the self-weight and mass-case fields
  // that a combination does not show.
  dampingEdit = makeNumberEdit(tr("The damping coefficient as a fraction of critical damping (0 = "
                                  "no damping; 1 = critical damping)"));

  if (mapper) {
    // Stored at every click, without moving the focus or the item.
    auto *checkMapper = new QDataWidgetMapper(this);
    checkMapper->setModel(sortProxy);
    // This mapper holds a single field, so its submit writes the check box alone. A submit of the
    // main mapper would write all of its fields, including a number the user is still typing.
    checkMapper->addMapping(secondOrderCheck, 1);
    // Keeps the second mapper on the row the window shows; without this a click would be written
    // to the row it stood on before.
    connect(mapper, &QDataWidgetMapper::currentIndexChanged, checkMapper,
            &QDataWidgetMapper::setCurrentIndex);
    // The clicked signal comes from the user only. The toggled signal would also fire when the
    // mapper sets the box for another case, and showing a case would then write to the model.
    connect(secondOrderCheck, &QCheckBox::clicked, checkMapper, &QDataWidgetMapper::submit);
    mapper->addMapping(modeCombo, 2);
    mapper->addMapping(forcingEdit, 3);
    mapper->addMapping(dampingEdit, 4);
  }
  commitOnActivated(modeCombo, 2);

  makeFactorTable(
      false, -1, tr("The loadcases and their factors, summed to create a combined loading."),
      tr("<p>Tick the loadcases comprising this combination and specify a factor by which they "
         "are multiplied. The factored loads are then added together. Negative factors are "
         "allowed, causing the loads to be applied in the opposite direction to their "
         "definitions. A factor of 1.00 on an automatic gravity load is equivalent to 1G, or "
         "9.81m/s<sup>2</sup>, down the corresponding axis towards the origin.</p><p>Note that "
         "combinations rely on the superposition principle with the results being linearly "
         "proportional to the magnitude of the applied forces.</p>"));

  auto *amplification = new QGroupBox(tr("Dynamic amplification"), this);
  auto *grid = new QGridLayout(amplification);
  grid->addWidget(makeLabel(tr("Mode"), centred), 0, 0, rightCentred);
  grid->addWidget(modeCombo, 0, 1, 1, 2);
  grid->addWidget(makeLabel(tr("Forcing"), centred), 1, 0, rightCentred);
  grid->addWidget(forcingEdit, 1, 1);
  grid->addWidget(makeLabel(tr("Hz"), centred), 1, 2);
  grid->addWidget(makeLabel(tr("Damping"), centred), 2, 0, rightCentred);
  grid->addWidget(dampingEdit, 2, 1);

  auto *note = new QLabel(tr("NB: gravities act with negative forces"), this);
  note->setFocusPolicy(Qt::NoFocus);
  note->setAlignment(Qt::AlignCenter);
  note->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  note->setStyleSheet(QStringLiteral("QLabel { font-weight:bold; padding:4px 4px 4px 4px; "
                                     "background-color:white; color:#aa0000; }"));

  QHBoxLayout *nameRow = rowLayout();
  nameRow->addWidget(makeLabel(tr("Name"), centred));
  if (headerLayout)
    nameRow->addLayout(headerLayout);
  layout->addLayout(nameRow, 0, 0, 1, 2);
  layout->addWidget(secondOrderCheck, 1, 0, 1, 2, Qt::AlignLeft);
  layout->addWidget(factorTable, 2, 0, 1, 2);
  layout->addWidget(note, 3, 0, 1, 2, Qt::AlignCenter);
  layout->addWidget(amplification, 4, 0, 1, 2);
  // The factor table takes all the spare height; the rows around it keep their natural size.
  layout->setRowStretch(2, 1);

  makeTabStop(secondOrderCheck);
  makeTabStop(modeCombo);
  // The order follows the screen from top to bottom, with the table between the check box and the
  // amplification fields.
  setFieldOrder({secondOrderCheck, factorTable, modeCombo, forcingEdit, dampingEdit});
  // The group box stands for its three fields, because Qt enables and disables the children of a
  // widget along with it.
  editors << secondOrderCheck << factorTable << amplification;
  if (nameCombo)
    nameCombo->setFocus(Qt::OtherFocusReason);
  // Comes last in each of the window constructors, when the fields, the layout and the editors
  // list are complete. A field added to a window belongs above this call.
  finishView();
}

QString viewCombination::settingsGroup() const {
  return QStringLiteral("combination");
}

// ---------------------------------------------------------------- mass-cases

viewMasscase::viewMasscase(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewCaseWindow(doc, doc ? doc->masscaseModel : nullptr, parent, flags) {
  setWindowTitle(titleFor("Mass-case (%1) - %2", doc));
  setWhatsThis(tr("<p>A mass-case represents a set of masses which can be added to the structure "
                  "in a dynamic analysis.</p>"));
  // The 177kg in Note 2 comes from the resultant of three equal forces: the square root of 1 + 1 +
  // 1 is 1.732kN, and 1732N divided by 9.81 gives about 177kg. Adding the three forces directly
  // would give about 306kg, the rounded 300kg of the text.
  makeFactorTable(
      false, -1,
      tr("The loadcases and their factors, summed to create a combined loading to be interpreted "
         "as intertial mass. See \"What's This\" for more information."),
      tr("<p>Tick the loadcases comprising this mass-case and specify a factor by which they are "
         "multiplied. The factored loads are then added together. Negative factors are allowed, "
         "causing the loads to be applied in the opposite direction to their definitions.</p><p>"
         "The combined loading is then considered as being weight which is then divided by 'g' "
         "(9.81) to give the equivalent inertial mass. This mass can then be added to the "
         "self-weight of the structure when doing a natural mode analysis.</p><p><b>Note 1</b>: "
         "It is the resultant forces which are used, not the individual forces, and so positive "
         "and negative loadings may cancel each other out.</p><p><b>Note 2</b>: The forces in "
         "all three linear directions (X, Y, and Z) are added together at each node and used as "
         "the components of a <em>resultant</em> force which represents the total mass at that "
         "node. (e.g. if 1kN is applied in X, Y, and Z, then the mass is 177kg, not "
         "300kg.)</p><p><b>Note 3</b>: The masses derived from loadings are considered to be "
         "point-like and thus have no rotational inertia. Moment forces are ignored and do not "
         "contribute to mass.</p><p><b>Note 4</b>: A mass-case is <i>in addition to</i> the "
         "self-weight of the structure as modelled by members, and so normally gravity cases do "
         "not need to be included.</p>"));
  layout->addWidget(makeLabel(tr("Name"), centred), 0, 0, rightCentred);
  if (headerLayout)
    layout->addLayout(headerLayout, 0, 1);
  layout->addWidget(factorTable, 1, 0, 1, 2);
  layout->setRowStretch(0, 0);
  layout->setRowStretch(1, 1);
  // The table is the only field besides the name, so this window needs neither mappings of its own
  // nor a field order.
  editors << factorTable;
  finishView();
}

QString viewMasscase::settingsGroup() const {
  return QStringLiteral("mass-case");
}

// ---------------------------------------------------------------- swaycases

viewSwaycase::viewSwaycase(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewCaseWindow(doc, doc ? doc->swaycaseModel : nullptr, parent, flags) {
  setWindowTitle(titleFor("Swaycase (%1) - %2", doc));
  setWhatsThis(tr("<p>A swaycase is a combination of factored directional components of loads in "
                  "loadcases, the resultant components then being applied in another "
                  "direction.</p>"));
  // Made before the combo boxes but shown below them, which is why setFieldOrder is called further
  // down.
  makeFactorTable(
      false, -1,
      tr("The loadcases and their factors, summed, to be used as the basis of the sway loading"),
      QString());

  combos[0] = makeComboBox(false, -1, nullptr, 0);
  // The text of an entry is what commitOnActivated sends to the model, so the names are taken from
  // groupSwaycase and not written out here.
  combos[0]->addItems(groupSwaycase::forceModeNames());
  combos[0]->setToolTip(tr("How the loads are chosen and used for determining a sway."));
  combos[0]->setWhatsThis(
      tr("<p>This determines how the loads are filtered before being applied as a sway.</p><ul>"
         "<li><strong>All forces (signed)</strong>: -ve loads applied as a -ve sway; +ve loads "
         "applied as a +ve sway.</li><li><strong>All forces (magnitude)</strong>: all loads "
         "applied as a +ve sway regardless of their original sign.</li><li><strong>-ve forces "
         "only (signed)</strong>: -ve loads applied as a -ve sway; +ve loads ignored and not "
         "applied in sway.</li><li><strong>-ve forces only (magnitude)</strong>: -ve loads "
         "applied as a +ve sway; +ve loads ignored and not applied in sway.</li><li><strong>+ve "
         "forces only</strong>: +ve loads applied as a +ve sway; -ve loads ignored and not "
         "applied in sway.</li></ul>"));
  const char *axes[3] = {"X", "Y", "Z"};
  // Boxes 1 to 3 stand for the loads along X, Y and Z, while box 0 holds the force mode. The axis
  // letter is therefore axes[k - 1]: box 2 speaks of Y.
  for (int k = 1; k <= 3; ++k) {
    QComboBox *combo = makeComboBox(false, -1, nullptr, 0);
    for (int d = 0; d < 4; ++d)
      combo->addItem(groupSwaycase::directionName(d));
    combo->setToolTip(tr("Whether the loads are considered and which way they act in sway."));
    // The letter is filled in after the translation, so the three boxes share one text to
    // translate. A single arg call replaces every %1 in it.
    combo->setWhatsThis(
        tr("<p>This indicates whether the loads along the global %1 axis are to be used in the "
           "sway and into which global direction they are rotated and applied.</p><ul><li>"
           "<strong>Ignore</strong>: Do not use the %1 loads for sway.</li><li><strong>In X"
           "</strong>: Take the %1 loads and apply their sway component along the X axis.</li>"
           "<li><strong>In Y</strong>: Take the %1 loads and apply their sway component along "
           "the Y axis.</li><li><strong>In Z</strong>: Take the %1 loads and apply their sway "
           "component along the Z axis.</li></ul>")
            .arg(QLatin1String(axes[k - 1])));
    combos[k] = combo;
  }
  // Box k belongs to model column k + 1, and the layout below puts it in grid row k + 1 as well.
  // The box for Fy, for example, is combos[2] and uses column 3 and row 3. Mapping and commit must
  // name the same column.
  for (int k = 0; k < 4; ++k) {
    makeTabStop(combos[k]);
    if (mapper)
      mapper->addMapping(combos[k], k + 1);
    commitOnActivated(combos[k], k + 1);
  }
  // Without this Tab would follow the order of creation and reach the table before the four boxes
  // above it.
  setFieldOrder({combos[0], combos[1], combos[2], combos[3], factorTable});

  layout->addWidget(makeLabel(tr("Name"), centred), 0, 0, rightCentred);
  if (headerLayout)
    layout->addLayout(headerLayout, 0, 1);
  const char *labels[4] = {"Use loads of", "Take Fx and apply", "Take Fy and apply",
                           "Take Fz and apply"};
  for (int k = 0; k < 4; ++k) {
    layout->addWidget(makeLabel(tr(labels[k]), centred), k + 1, 0, rightCentred);
    layout->addWidget(combos[k], k + 1, 1);
  }
  layout->addWidget(makeLabel(tr("Loadcases"), centred), 5, 0, Qt::AlignRight | Qt::AlignTop);
  layout->addWidget(factorTable, 5, 1, 2, 1);
  editors << combos[0] << combos[1] << combos[2] << combos[3] << factorTable;
  finishView();
}

QString viewSwaycase::settingsGroup() const {
  return QStringLiteral("swaycase");
}

// ---------------------------------------------------------------- natural modes

viewNaturalMode::viewNaturalMode(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewCaseWindow(doc, doc ? doc->naturalModeModel : nullptr, parent, flags) {
  // The fields use these model columns: 1 colour, 2 mode number, 3 self-weight factor, 4
  // mass-case.
  setWindowTitle(titleFor("Natural mode (%1) - %2", doc));
  setWhatsThis(tr("<p>A natural mode is the shape adopted by the structure when it is vibrating "
                  "freely (without force or damping) at a natural frequency.</p><p>Mode 1 is "
                  "the lowest natural frequency.</p><p>The frequency of each mode is a function "
                  "of the member self-weights, applied mass-case, and member stiffnesses.</p><p>"
                  "Note: the natural mode does not indicate the absolute amplitude of the "
                  "structure during oscillation, it only indicates the shape.</p>"));
  modeSpin = makeZeroSpinBox();
  // Set before valueChanged is connected below, since a new range can move the value and emit that
  // signal.
  modeSpin->setRange(1, 999);
  modeSpin->setToolTip(tr("Natural mode number (1 = lowest frequency)."));
  // PageUp and PageDown page through the modes here as in every other
  // field; the spin box would step the number of the mode on show by ten.
  modeSpin->installEventFilter(this);
  // Only these two columns are set, as this window shows neither a damping nor a response group
  // field.
  massColumns_t mass;
  mass.selfWeight = 3;
  mass.masscase = 4;
  makeMassFields(mass);

  if (mapper) {
    // Every change of the number is stored at once.
    auto *spinMapper = new QDataWidgetMapper(this);
    spinMapper->setModel(sortProxy);
    spinMapper->setItemDelegate(new storedValueDelegate(spinMapper));
    // The number has a mapper to itself, so that storing each step does not also submit the
    // self-weight factor and mass-case fields.
    spinMapper->addMapping(modeSpin, 2);
    connect(mapper, &QDataWidgetMapper::currentIndexChanged, spinMapper,
            &QDataWidgetMapper::setCurrentIndex);
    // Unlike the clicked signal of a check box, valueChanged is also emitted when the mapper fills
    // the box for another mode. The mapper has already moved to the new row by then, so the submit
    // addresses the mode just shown and not the previous one.
    connect(modeSpin, QOverload<int>::of(&QSpinBox::valueChanged), spinMapper,
            &QDataWidgetMapper::submit);
  }

  // White only fills the place until slot_setCurrentIndex puts the colour of the shown mode on the
  // button.
  colourButton = new QPushButton(colourSwatch(Qt::white), tr("Colour"), this);
  colourButton->setFocusPolicy(Qt::NoFocus);
  colourButton->setEnabled(false);
  colourButton->setToolTip(tr("The rendered colour of this mode shape"));
  connect(colourButton, &QAbstractButton::clicked, this, &viewNaturalMode::slot_colourClicked);

  layout->addWidget(makeLabel(tr("Name"), centred), 0, 0, rightCentred);
  if (headerLayout)
    layout->addLayout(headerLayout, 0, 1, 1, 2);
  layout->addWidget(makeLabel(tr("Mode"), centred), 1, 0, rightCentred);
  layout->addWidget(modeSpin, 1, 1);
  layout->addWidget(colourButton, 1, 2);
  layout->addWidget(makeLabel(tr("Self-weight factor:"), centred), 2, 0, 1, 2, rightCentred);
  layout->addWidget(selfWeightEdit, 2, 2);
  layout->addWidget(makeLabel(tr("Mass-case"), centred), 3, 0, rightCentred);
  layout->addWidget(masscaseCombo, 3, 1, 1, 2);

  // The colour button is left out because it takes no keyboard focus.
  setFieldOrder({modeSpin, selfWeightEdit, masscaseCombo});
  editors << modeSpin << colourButton << selfWeightEdit << masscaseCombo;
  finishView();
}

QString viewNaturalMode::settingsGroup() const {
  return QStringLiteral("naturalmode");
}

// Keeps the button in step with the shown mode. The colour is stored in column 1 as one unsigned
// number, and fromRgba is used because it keeps the alpha part, which the QColor constructor for
// such a number ignores.
void viewNaturalMode::slot_setCurrentIndex(int row) {
  viewCaseWindow::slot_setCurrentIndex(row);
  // The base has enabled the button with the other fields when the mode may
  // be edited; without a mode there is no colour to choose.
  if (!current())
    colourButton->setEnabled(false);
  else
    colourButton->setIcon(colourSwatch(QColor::fromRgba(currentProxyIndex(1).data().toUInt())));
}

// The chooser gets the stored colour and a callback that writes column 1 of the current mode, and
// the callback passes on whether setCurrentData took the value. Without a current mode there is no
// row to read or write, so nothing is opened.
void viewNaturalMode::slot_colourClicked() {
  if (!current())
    return;
  chooseColour(colourButton, this, currentProxyIndex(1).data().toUInt(), tr("Oscillation colour"),
               [this](unsigned int rgba) { return setCurrentData(1, rgba); });
}

// ---------------------------------------------------------------- forcings

viewForcing::viewForcing(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewCaseWindow(doc, doc ? doc->forcingModel : nullptr, parent, flags) {
  setWindowTitle(titleFor("Forcing (%1) - %2", doc));
  setWhatsThis(tr(
      "<p>A Forcing defines a set of loadcases to be considered as acting on the structure over "
      "a period of time and following rising/falling/cyclical patterns.</p><p>The forces and "
      "settlements created by each loadcase can be multiplied by factors, important for "
      "converting unit-loadings into actual loadings or when complying with design codes.</p>"
      "<p>A damping coefficient can be specified (0 = no damping) which will apply equally to the "
      "whole structue in all vibration modes.</p><p>The self-weight factor can be specified (1 = "
      "1G @ 9.81m/s<sup>2</sup>) along with an additional unfactored mass-case. A mass-case "
      "should not contain the self-weight of the structure (because the self-weight is already "
      "taken into account) but it can contain any other masses fixed constantly to the structure "
      "over the full time period.</p>"));
  unitsPerSecondEdit = makeNumberEdit(
      tr("The number of time units per second. The numbers given in the table below are in time "
         "units and are multiplied by this value to obtain the equivalent seconds."));
  rmsWindowEdit =
      makeNumberEdit(tr("The width of the RMS window, measured in time-units (not seconds)."));
  recordFromEdit = makeNumberEdit(
      tr("The time-unit from which RMS/Maximum values will be recorded (not seconds)."));
  recordUntilEdit = makeNumberEdit(
      tr("The time-unit until which RMS/Maximum values will be recorded (not seconds)."));
  // The columns are set by name because their order differs between the windows: here the
  // mass-case (3) comes before the self-weight factor (4), while in viewNaturalMode the
  // self-weight factor is 3 and the mass-case 4.
  massColumns_t mass;
  mass.damping = 2;
  mass.masscase = 3;
  mass.selfWeight = 4;
  mass.masscaseWidth = 16;
  // objectClickedReference below names the same column as a plain 8, so the two must change
  // together.
  mass.responseGroup = 8;
  makeMassFields(mass);

  // Columns 2, 3, 4 and 8 were mapped by makeMassFields; these are the remaining four.
  if (mapper) {
    mapper->addMapping(unitsPerSecondEdit, 1);
    mapper->addMapping(rmsWindowEdit, 5);
    mapper->addMapping(recordFromEdit, 6);
    mapper->addMapping(recordUntilEdit, 7);
  }

  // Column 2 is the one that can be dragged, while the other value columns fit their contents.
  makeFactorTable(
      true, 2,
      tr("The loadcases, their factors, and the time-dependent pattern to create a combined "
         "loading."),
      tr("<p>Tick the loadcases comprising this combination and specify a factor by which they "
         "are multiplied. The factored loads are then applied over time according to the other "
         "parameters. Negative factors are allowed, causing the loads to be applied in the "
         "opposite direction to their definitions."));

  auto *first = new QWidget(this);
  QHBoxLayout *top = rowLayout();
  first->setLayout(top);
  top->addWidget(makeLabel(tr("Units/sec."), centred));
  top->addWidget(unitsPerSecondEdit);
  top->addSpacing(16);
  top->addWidget(makeLabel(tr("RMS Window"), centred));
  top->addWidget(rmsWindowEdit);
  top->addSpacing(16);
  top->addWidget(makeLabel(tr("Recording"), centred));
  top->addWidget(recordFromEdit);
  top->addWidget(makeLabel(tr("~"), centred));
  top->addWidget(recordUntilEdit);
  top->addSpacing(16);
  top->addWidget(makeLabel(tr("Response group"), centred));
  top->addWidget(responseGroupCombo, 1);

  // A widget and not a bare layout, so that the whole row can stand as one entry in editors.
  auto *second = new QWidget(this);
  QHBoxLayout *bottom = rowLayout();
  second->setLayout(bottom);
  bottom->addWidget(makeLabel(tr("Damping"), centred));
  bottom->addWidget(dampingEdit);
  bottom->addSpacing(16);
  bottom->addWidget(makeLabel(tr("Self-weight factor"), centred));
  bottom->addWidget(selfWeightEdit);
  bottom->addSpacing(16);
  bottom->addWidget(makeLabel(tr("Mass-case"), centred));
  bottom->addWidget(masscaseCombo, 1);

  QHBoxLayout *nameRow = rowLayout();
  nameRow->addWidget(makeLabel(tr("Name"), centred));
  if (headerLayout)
    nameRow->addLayout(headerLayout);
  layout->addLayout(nameRow, 0, 0);
  layout->addWidget(first, 1, 0);
  layout->addWidget(factorTable, 2, 0);
  layout->addWidget(second, 3, 0);
  layout->setRowStretch(2, 1);

  // makeMassFields makes the response group together with damping, self-weight and mass-case, yet
  // it sits above the table and the other three below. The order on screen therefore has to be
  // spelled out.
  setFieldOrder({unitsPerSecondEdit, rmsWindowEdit, recordFromEdit, recordUntilEdit,
                 responseGroupCombo, factorTable, dampingEdit, selfWeightEdit, masscaseCombo});
  // The fields of the upper row are listed one by one, while second covers the damping,
  // self-weight and mass-case fields inside it.
  editors << unitsPerSecondEdit << rmsWindowEdit << recordFromEdit << recordUntilEdit
          << responseGroupCombo << factorTable << second;
  if (nameCombo)
    nameCombo->setFocus(Qt::OtherFocusReason);
  finishView();
}

QString viewForcing::settingsGroup() const {
  return QStringLiteral("forcing");
}

// A fixed hint takes the place of the one the layout would work out from the long rows of fields.
QSize viewForcing::sizeHint() const {
  return QSize(640, 256);
}

// Only the field and the nearest object matter here. The click and the advance flag are not used,
// so the caller's flag keeps its value.
bool viewForcing::objectClickedReference(QWidget *field, const mouseClicked_t *,
                                         const nearestObject_t *nearest, bool *) {
  return responseGroupClick(field, nearest, 8);
}

// ---------------------------------------------------------------- footfall cases

viewFootfall::viewFootfall(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewCaseWindow(doc, doc ? doc->footfallModel : nullptr, parent, flags) {
  setWindowTitle(titleFor("Footfall (%1) - %2", doc));
  setWhatsThis(tr(
      "<p>Footfall represents the resonant (harmonic) and transient (impulse) responses due to "
      "particular impulses at individual points. Loadcases indicate the weight (in kN) of people "
      "walking on the spot on nodes, with one person per node. The results indicate the "
      "worst-case due to any one individual; i.e. they do not all walk simultaneously.</p><p>The "
      "impulse depends on whether the walking area is considered a floor or a stair.</p><p>For "
      "floors to SCI P354: I = Q * (6/70) * <i>f</i><sup>1.43</sup> / <i>f</i><sub>m</sub><sup>"
      "1.3</sup> (to match Arup&rsquo;s formula use Q = 0.63kN)</p><p>For floors to Arup&rsquo;s "
      "formula: I = 54 * <i>f</i><sup>1.43</sup> / <i>f</i><sub>m</sub><sup>1.3</sup> (i.e. the "
      "magnitude of the applied weight is ignored).</p><p>For stairs: I = 0.15 / <i>f</i><sub>m"
      "</sub> (from Arup)</p><p>Q is the weight of a person at a node, measured in kN.</p><p>For "
      "resonance responses the weight is always taken as the applied force.</p>"));
  typeCombo = makeComboBox(false, -1, nullptr, 0);
  makeTabStop(typeCombo);
  // As in viewSwaycase, the names come from the entity class because the chosen text itself is
  // sent to the model.
  typeCombo->addItems(groupFootfall::footfallTypeNames());
  typeCombo->setToolTip(tr("The type of footfall to be modelled."));
  slowestRateEdit =
      makeNumberEdit(tr("The slowest footfall rate. Typically 1.0 for both floors and stairs."));
  fastestRateEdit =
      makeNumberEdit(tr("The fastest footfall rate. Typically 2.5 for floors; 4.5 for stairs."));
  cutOffEdit =
      makeNumberEdit(tr("The highest frequency structural mode to consider. Typically 24."));
  paceCountEdit = makeNumberEdit(tr("The number of steps contributing to resonance."));
  // Columns 6 to 9 go to the shared fields and 1 to 5 to the fields mapped below. The response
  // group column, 9, is repeated in objectClickedReference and must stay equal to it.
  massColumns_t columns;
  columns.damping = 6;
  columns.masscase = 7;
  columns.selfWeight = 8;
  columns.masscaseWidth = 16;
  columns.responseGroup = 9;
  makeMassFields(columns);

  if (mapper) {
    mapper->addMapping(typeCombo, 1);
    mapper->addMapping(slowestRateEdit, 2);
    mapper->addMapping(fastestRateEdit, 3);
    mapper->addMapping(paceCountEdit, 4);
    mapper->addMapping(cutOffEdit, 5);
  }
  commitOnActivated(typeCombo, 1);

  // With -1 every value column fits its contents and none can be dragged.
  makeFactorTable(
      true, -1, tr("The loadcases and their factors."),
      tr("<p>Tick the loadcases comprising the footfall and specify a factor by which they are "
         "multiplied. The factored loads are then considered as the weights of people at each "
         "node."));

  QHBoxLayout *method = rowLayout();
  method->addWidget(makeLabel(tr("Type"), centred));
  method->addWidget(typeCombo, 1);
  method->addSpacing(16);
  method->addWidget(makeLabel(tr("Response group"), centred));
  method->addWidget(responseGroupCombo, 1);

  QHBoxLayout *rates = rowLayout();
  rates->addWidget(makeLabel(tr("Walking speeds"), centred));
  rates->addWidget(slowestRateEdit, 1);
  rates->addWidget(makeLabel(tr("~"), centred));
  rates->addWidget(fastestRateEdit, 1);
  rates->addWidget(makeLabel(tr("Hz"), centred));
  rates->addSpacing(16);
  rates->addWidget(makeLabel(tr("Cut-off"), centred));
  rates->addWidget(cutOffEdit, 1);
  rates->addWidget(makeLabel(tr("Hz"), centred));

  // Has a widget of its own so that editors can take the row as a whole; the two rows above are
  // bare layouts, and their fields are listed singly.
  auto *massRow = new QWidget(this);
  QHBoxLayout *mass = rowLayout();
  massRow->setLayout(mass);
  mass->addWidget(makeLabel(tr("Pace count"), centred));
  mass->addWidget(paceCountEdit, 1);
  mass->addSpacing(16);
  mass->addWidget(makeLabel(tr("Damping"), centred));
  mass->addWidget(dampingEdit, 1);
  mass->addSpacing(16);
  mass->addWidget(makeLabel(tr("Self-weight factor"), centred));
  mass->addWidget(selfWeightEdit, 1);
  mass->addSpacing(16);
  mass->addWidget(makeLabel(tr("Mass-case"), centred));
  mass->addWidget(masscaseCombo, 1);

  QHBoxLayout *nameRow = rowLayout();
  nameRow->addWidget(makeLabel(tr("Name"), centred));
  if (headerLayout)
    nameRow->addLayout(headerLayout);
  layout->addLayout(nameRow, 0, 0);
  layout->addLayout(method, 1, 0);
  layout->addLayout(rates, 2, 0);
  layout->addWidget(factorTable, 3, 0);
  layout->addWidget(massRow, 4, 0);
  layout->setRowStretch(3, 1);

  // Follows the screen row by row. The shared mass fields were made in one go but are spread over
  // the first and last rows, so the order of creation would not do.
  setFieldOrder({typeCombo, responseGroupCombo, slowestRateEdit, fastestRateEdit, cutOffEdit,
                 factorTable, paceCountEdit, dampingEdit, selfWeightEdit, masscaseCombo});
  editors << factorTable << typeCombo << slowestRateEdit << fastestRateEdit << cutOffEdit
          << paceCountEdit << responseGroupCombo << massRow;
  if (nameCombo)
    nameCombo->setFocus(Qt::OtherFocusReason);
  finishView();
}

QString viewFootfall::settingsGroup() const {
  return QStringLiteral("footfall");
}

QSize viewFootfall::sizeHint() const {
  return QSize(600, 256);
}

// Works as in viewForcing, but the response group of a footfall case is in column 9.
bool viewFootfall::objectClickedReference(QWidget *field, const mouseClicked_t *,
                                          const nearestObject_t *nearest, bool *) {
  return responseGroupClick(field, nearest, 9);
}

#include "moc_viewcasewindows.cpp"
