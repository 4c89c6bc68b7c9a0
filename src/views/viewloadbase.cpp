/*
 * Builds and runs what the load windows share, steered by a description that each window passes
 * in. The fields and the loadcase list show one load, so the mapper and the list's model column
 * must point at the same one. A window's constructor first adds its value fields, which fills
 * three parallel vectors of edits, columns and factors, and then calls finishLoadView to register
 * the editors and show the current load. A click in the 3D view works by the field it is meant
 * for: it selects a load, inserts text into the formula or writes one column of the current load.
 */
#include "views/viewloadbase.h"

#include "document/document.h"
#include "document/pickrecords.h"
#include "entities/entitytype.h"
#include "entities/object.h"
#include "expressions/absexpression.h"
#include "models/modelbaseclass.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelroles.h"
#include "models/proxytranspose.h"
#include "models/sortfilterproxy.h"
#include "views/draggablewidget.h"
#include "views/inputwidgets.h"
#include "views/loadwindowops.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPixmap>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

namespace {
const Qt::Alignment rightCentred = Qt::AlignRight | Qt::AlignVCenter;
// Column 1 of every load table: the node or member, by name.
constexpr int referenceColumn = 1;

bool isLoadKind(int type, int loadType) {
  return type == loadType;
}

// Node loads and settlements act on nodes; any other kind falls through to members. This choice
// decides both the table offered in the reference field and the type of object it takes from a
// click.
int targetKind(const loadWindowDesc_t &desc) {
  return desc.loadType == entityType::typeNodeLoad || desc.loadType == entityType::typeSettlement
             ? entityType::typeNode
             : entityType::typeMember;
}

modelBaseclass_statics *targetTable(document *doc, const loadWindowDesc_t &desc) {
  if (!doc)
    return nullptr;
  if (targetKind(desc) == entityType::typeNode)
    return doc->nodeModel;
  return doc->memberModel;
}

draggableWidget *makeDragIcon(int loadType, QWidget *parent) {
  const Qt::DropActions copy = Qt::CopyAction;
  switch (loadType) {
  case entityType::typeNodeLoad:
    return new draggableNodeLoadWidget(QPixmap(QStringLiteral(":/drag-nodeload.png")), copy,
                                       Qt::CopyAction, parent);
  case entityType::typeSettlement:
    return new draggableSettlementWidget(QPixmap(QStringLiteral(":/drag-settlement.png")), copy,
                                         Qt::CopyAction, parent);
  case entityType::typeDistLoad:
    return new draggableMemberLoadWidget(QPixmap(QStringLiteral(":/drag-memberload.png")), copy,
                                         Qt::CopyAction, parent);
  case entityType::typeThermalEffect:
    return new draggableThermalWidget(QPixmap(QStringLiteral(":/drag-thermal.png")), copy,
                                      Qt::CopyAction, parent);
  // Lack of fit has no case of its own, so a new kind would get its icon too unless added above.
  default:
    return new draggableLOFWidget(QPixmap(QStringLiteral(":/drag-lof.png")), copy, Qt::CopyAction,
                                  parent);
  }
}
} // namespace

// The description is kept as a reference, so it must outlive the window. The value fields are not
// made here: the derived constructor adds them and then calls finishLoadView.
viewLoadBase::viewLoadBase(document *doc, QAbstractItemModel *model, const loadWindowDesc_t &desc,
                           QWidget *parent, Qt::WindowFlags flags)
    : viewBaseclass(doc, model, parent, flags), desc(desc) {
  setWindowTitle(
      tr(desc.title).arg(doc ? doc->fileTitle : QString(), QCoreApplication::applicationName()));
  setWhatsThis(tr(desc.whatsThis));
  const int target = targetKind(desc);

  // The user's nodes or members and "<none>".
  referenceProxy = new QSortFilterProxyModel;
  if (modelBaseclass_statics *targets = targetTable(doc, desc))
    referenceProxy->setSourceModel(targets);
  referenceProxy->setDynamicSortFilter(true);
  referenceProxy->setFilterRole(roleFlags);
  // The pattern becomes [UV] and is not anchored, so one U or V anywhere in the flags text lets a
  // row through.
  referenceProxy->setFilterRegularExpression(
      QRegularExpression(QStringLiteral("[%1%2]").arg('U').arg('V')));
  referenceProxy->setSortRole(roleSortKey);
  referenceProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
  referenceProxy->sort(0, Qt::AscendingOrder);
  referenceCombo = makeComboBox(true, -1, referenceProxy, 0);
  referenceCombo->setToolTip(tr(desc.referenceTip));

  loadcaseList = makeListView(-1, transposeProxy, 0);
  loadcaseList->setFocusPolicy(Qt::NoFocus);
  loadcaseList->setToolTip(tr(desc.loadcaseTip));
  settleLoadcaseList();

  parametricEdit = static_cast<cursorLineEdit *>(makeCursorLineEdit(-1, rightCentred));
  parametricEdit->setFocusPolicy(Qt::ClickFocus);
  parametricEdit->setToolTip(tr(desc.parametricTip));
  // A load takes no part of a formula that fails or gives a count it does
  // not take, while its name stays valid: the field itself says so.
  formulaMark = addFormulaMark(parametricEdit);
  // The formula's state can change with the model's data while the same load stays shown, so the
  // mark is also set anew on these signals.
  if (model) {
    connect(model, &QAbstractItemModel::dataChanged, this, &viewLoadBase::slot_markFormula);
    connect(model, &QAbstractItemModel::modelReset, this, &viewLoadBase::slot_markFormula);
  }

  dragIcon = makeDragIcon(desc.loadType, this);
  dragIcon->setToolTip(tr(desc.dragTip));
  connect(dragIcon, &draggableWidget::signal_dragStarted, this, &viewLoadBase::slot_dragStarted);
  connect(dragIcon, &draggableWidget::signal_dragFinished, this, &viewLoadBase::slot_dragFinished);

  if (mapper) {
    mapper->addMapping(referenceCombo, referenceColumn);
    mapper->addMapping(parametricEdit, desc.expressionColumn);
  }
  addSnapFilter(nameCombo, desc.loadType);
  addSnapFilter(referenceCombo, target);
  addSnapFilter(dragIcon, target);
}

viewLoadBase::~viewLoadBase() {
  // Created without a parent, so no QObject parent deletes it.
  delete referenceProxy;
}

QString viewLoadBase::settingsGroup() const {
  return QString::fromLatin1(desc.settingsGroup);
}

QLineEdit *viewLoadBase::parametricField() const {
  return parametricEdit;
}

QLineEdit *viewLoadBase::valueField(int k) const {
  return k >= 0 && k < int(valueEdits.size()) ? valueEdits[std::size_t(k)] : nullptr;
}

// With a first loadcase column of 9, list rows 0 to 8 are hidden and row 9 is the first shown.
void viewLoadBase::settleLoadcaseList() {
  // Every column of the load is a row of the list: only the memberships
  // are shown.
  for (int r = 0; r < desc.firstLoadcaseColumn; ++r)
    loadcaseList->setRowHidden(r, true);
}

void viewLoadBase::layOutNameRow(int firstColumn, int span, bool separateToggle) {
  QAbstractButton *toggle =
      makeFreezeButton(nameCombo, mapper, true, Qt::StrongFocus, Qt::ClickFocus);
  auto *row = new QHBoxLayout;
  // Column 0 holds the label, so a separate toggle needs firstColumn to be at least 2: with 2 it
  // takes column 1 and the name row starts at column 2.
  if (separateToggle)
    layout->addWidget(toggle, 0, firstColumn - 1);
  else
    row->addWidget(toggle);
  if (headerLayout)
    row->addLayout(headerLayout);
  row->addWidget(makeGotoButton());
  row->addSpacing(8);
  row->addWidget(dragIcon);
  layout->addWidget(makeLabel(tr("Name"), Qt::AlignCenter), 0, 0, rightCentred);
  layout->addLayout(row, 0, firstColumn, 1, span);
}

// Appends to the three vectors together, so one index k finds a field's edit, its model column and
// its factor. The order of calls therefore fixes the numbers that valueField takes.
QLineEdit *viewLoadBase::addValueField(int column, const char *toolTip, double handover) {
  QLineEdit *edit = makeLineEdit(-1, rightCentred);
  edit->setToolTip(tr(toolTip));
  if (mapper)
    mapper->addMapping(edit, column);
  valueEdits.push_back(edit);
  valueColumns.push_back(column);
  valueHandovers.push_back(handover);
  return edit;
}

// Six values take grid rows 2 to 7, the "P" row is 8 and the loadcase list spans rows 1 to 8.
// Value k is mapped to firstValueColumn + k, so a description must list its values in the order of
// the model's columns.
void viewLoadBase::layOutValueRows() {
  layOutNameRow(1, 4, false);
  layout->addWidget(makeLabel(tr(desc.referenceLabel), Qt::AlignCenter), 1, 0, rightCentred);
  layout->addWidget(
      makeFreezeButton(referenceCombo, mapper, false, Qt::StrongFocus, Qt::ClickFocus), 1, 1);
  layout->addWidget(referenceCombo, 1, 2, 1, 2);
  const int rows = int(desc.values.size());
  for (int k = 0; k < rows; ++k) {
    const loadValueField_t &v = desc.values[std::size_t(k)];
    QLineEdit *edit = addValueField(desc.firstValueColumn + k, v.toolTip, v.handover);
    addSnapFilter(edit, desc.loadType);
    layout->addWidget(makeLabel(tr(v.label), Qt::AlignCenter), k + 2, 0, rightCentred);
    layout->addWidget(makeFreezeButton(edit, mapper, v.frozen, Qt::StrongFocus, Qt::ClickFocus),
                      k + 2, 1);
    layout->addWidget(edit, k + 2, 2);
    layout->addWidget(makeLabel(QString::fromUtf8(v.unit), Qt::AlignCenter), k + 2, 3,
                      Qt::AlignLeft);
  }
  layout->addWidget(makeLabel(tr("P"), Qt::AlignCenter), rows + 2, 0, rightCentred);
  layout->addWidget(parametricEdit, rows + 2, 2, 1, 2);
  layout->addWidget(loadcaseList, 1, 4, rows + 2, 1);
}

// Must come last in the derived constructor: it reads the value and extra editors made there, and
// its virtual call of slot_setCurrentIndex then reaches that class's override.
void viewLoadBase::finishLoadView() {
  // The memberships of the last load always carry into a new one.
  makeListFreezeButton(loadcaseList, true, desc.firstLoadcaseColumn, -1, Qt::NoFocus, Qt::NoFocus)
      ->hide();
  editors.append(referenceCombo);
  for (QWidget *w : extraEditors)
    editors.append(w);
  for (QLineEdit *edit : valueEdits)
    editors.append(edit);
  editors.append(loadcaseList);

  if (contextMenu) {
    connect(loadWindowOps::addSortAction(contextMenu, this, tr(desc.sortTip)), &QAction::triggered,
            this, &viewLoadBase::slot_sort);
    connect(loadWindowOps::addRenumberAction(contextMenu, this, tr(desc.renumberTip)),
            &QAction::triggered, this, &viewLoadBase::slot_renumber);
    applyAction->setText(tr(desc.applyText));
    selectionMenu = new QMenu(tr("Selection"), this);
    selectionMenu->addAction(selectAction);
    selectionMenu->addAction(deselectAction);
    selectionMenu->addSeparator();
    selectionMenu->addAction(applyAction);
    contextMenu->addMenu(selectionMenu);
  }
  finishView();
  slot_setCurrentIndex(mapper ? mapper->currentIndex() : -1);
  slot_currentNameChanged(QString());
}

void viewLoadBase::slot_setCurrentIndex(int row) {
  viewBaseclass::slot_setCurrentIndex(row);
  // The list looks at a transposed model, where a load is a column. The mapper's index is read
  // after the base call instead of using row, so the list follows the load that the mapped fields
  // show.
  if (loadcaseList && mapper)
    loadcaseList->setModelColumn(mapper->currentIndex());
  slot_currentNameChanged(QString());
  slot_markFormula();
}

void viewLoadBase::slot_markFormula() {
  markFormulaField(formulaMark, parametricEdit, tr(desc.parametricTip));
}

// The field decides what a click means: on the name it selects a load, in "P" it inserts a
// reference, elsewhere it copies a name or a value. The advance flag is cleared only for "P"; the
// other branches leave it as the caller set it.
bool viewLoadBase::objectClickedReference(QWidget *field, const mouseClicked_t *,
                                          const nearestObject_t *nearest, bool *advance) {
  const abstractEntity *clicked = nearest ? nearest->entity : nullptr;
  if (!field || !clicked)
    return false;
  const int type = clicked->typeCode();
  if (field == this || field == nameCombo || (nameCombo && nameCombo->isAncestorOf(field))) {
    if (!isLoadKind(type, desc.loadType))
      return false;
    viewBaseclass::slot_setCurrentIndex(clicked->name());
    return true;
  }
  if (field == parametricEdit) {
    QString text = nearest->text;
    if (text.isEmpty())
      text = entityReferenceText(clicked);
    if (text.isEmpty())
      return false;
    parametricEdit->insertAtCursor(text);
    if (advance)
      *advance = false;
    return true;
  }
  // The line edit of the editable node or member field stands for it.
  if (referenceCombo && referenceCombo->isAncestorOf(field))
    field = referenceCombo;
  if (field->parentWidget() != this)
    return false;
  // A node or member fills the reference field alone; while a value field is active it is refused.
  if (type == targetKind(desc)) {
    if (field != referenceCombo)
      return false;
    return setCurrentData(referenceColumn, clicked->name());
  }
  if (!isLoadKind(type, desc.loadType))
    return false;
  auto *table = qobject_cast<modelBaseclass_statics *>(model);
  const int row = table ? table->rowOf(clicked) : -1;
  if (row < 0)
    return false;
  for (std::size_t k = 0; k < valueEdits.size(); ++k) {
    if (valueEdits[k] != field)
      continue;
    // The stored value, handed over as the number the model stores as it is.
    const QVariant stored = table->index(row, valueColumns[k]).data(roleExactValue);
    if (!stored.isValid())
      return false;
    // A lack of fit stored as 0.005 with factor 1000 is handed over as 5.
    return setCurrentData(valueColumns[k], stored.toDouble() * valueHandovers[k]);
  }
  return false;
}

void viewLoadBase::slot_applyToSelection() {
  if (!doc || !current())
    return;
  loadWindowOps::copyOntoSelection(doc, qobject_cast<modelBaseclass_statics *>(model), current());
}

// The text passed in is not used: the mapper's row decides, and with no load there the icon gets
// an empty name.
void viewLoadBase::slot_currentNameChanged(const QString &) {
  if (!dragIcon || !nameCombo)
    return;
  // The "<new>" row's label names no load.
  const bool onLoad = mapper && entityAtProxyRow(mapper->currentIndex());
  dragIcon->setItemName(onLoad ? nameCombo->currentText() : QString());
}

void viewLoadBase::slot_sort() {
  // Sorting changes row numbers, so the shown load is remembered as an entity and made current
  // again afterwards. This needs the sort to reorder the entities without recreating them.
  abstractEntity *shown = current();
  loadWindowOps::sortAll(qobject_cast<modelBaseclass_statics *>(model), sortProxy);
  if (shown)
    viewBaseclass::slot_setCurrentIndex(static_cast<const abstractEntity *>(shown));
}

void viewLoadBase::slot_renumber() {
  loadWindowOps::renumberAll(qobject_cast<modelBaseclass_statics *>(model));
}

#include "moc_viewloadbase.cpp"
