/*
 * Implements a table model and a property window just large enough to show how the window base
 * treats real input. Columns 1 and 2 hold the two numbers of an entity, and the mapper ties one
 * line edit to each. The click and drop overrides only record what reached them and answer from
 * flags or from the field asked, and the tests read these records afterwards.
 */
#include "views_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QtTest>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QMimeData>

QVariant viewsTestModel::cellData(const modelCell_t<viewsTestEntity> &cell) const {
  if (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole)
    return QVariant();
  if (cell.column == 1)
    return QString::number(cell.entity->x);
  if (cell.column == 2)
    return QString::number(cell.entity->y);
  return QVariant();
}

bool viewsTestModel::setCell(cellEdit_t<viewsTestEntity> &edit, QList<cellRange_t> &) {
  // Text that is not a number is refused here, before the entity is touched, so the old value
  // stays.
  if (edit.role != Qt::EditRole || !edit.doubleValid)
    return false;
  if (edit.column == 1)
    edit.entity->x = edit.doubleValue;
  else if (edit.column == 2)
    edit.entity->y = edit.doubleValue;
  else
    return false;
  return true;
}

void viewsTestModel::copyBlankRowValues(int row) {
  emit signal_copyFrozen(row);
}

viewsTestEntity *viewsTestModel::add(const QString &name, double x, double y) {
  auto *e = createEntity(name);
  e->x = x;
  e->y = y;
  return e;
}

viewsProbeWindow::viewsProbeWindow(QAbstractItemModel *model, bool frozenX, bool wrap)
    : viewBaseclass(nullptr, model, nullptr) {
  wrapToNextItem = wrap;
  xEdit = makeLineEdit(0);
  yEdit = makeLineEdit(0);
  xEdit->setObjectName(QStringLiteral("x"));
  yEdit->setObjectName(QStringLiteral("y"));
  mapper->addMapping(xEdit, 1);
  mapper->addMapping(yEdit, 2);
  freezeX = makeFreezeButton(xEdit, mapper, frozenX, Qt::StrongFocus, Qt::ClickFocus);
  editors << xEdit << yEdit;
  layout->addLayout(headerLayout, 0, 0, 1, 3);
  layout->addWidget(xEdit, 1, 0);
  layout->addWidget(freezeX, 1, 1);
  layout->addWidget(yEdit, 2, 0);
  finishView();
}

bool viewsProbeWindow::objectClickedReference(QWidget *field, const mouseClicked_t *,
                                              const nearestObject_t *, bool *advance) {
  ++offeredClicks;
  clickedField = field;
  // Takes back the move to the next field without refusing the click; otherwise *advance keeps the
  // caller's value.
  if (clearAdvance)
    *advance = false;
  return takeClicks;
}

bool viewsProbeWindow::dropOnField(QWidget *child, const QMimeData *data) {
  if (child != xEdit || !data->hasFormat(QStringLiteral("application/x-ormo-nodeload")))
    return false;
  droppedOn = child;
  return true;
}

bool activate(QWidget *window) {
  window->show();
  // The window must be on screen before it can become active, so a failed wait ends here.
  if (!QTest::qWaitForWindowExposed(window))
    return false;
  window->activateWindow();
  QApplication::setActiveWindow(window);
  return QTest::qWaitForWindowActive(window);
}

QString shownName(const viewBaseclass *window) {
  const QComboBox *combo = window->nameField();
  // Reads the row from the list's model, since the text in an editable combo can differ from it
  // during typing.
  return combo->model()->index(combo->currentIndex(), combo->modelColumn()).data().toString();
}

ORMO_MODEL_TEMPLATE_CODE(viewsTestEntity);
