/*
 * Lets a document's named expressions be edited in a table and moves the typing on from one
 * variable to the next. Rows pass from the document's expression model through a sorting and
 * filtering proxy to the table, so a cell is mapped back to its source row before its entity is
 * looked up. The event filter notes keys pressed in a cell editor before the editor acts on them,
 * and the slot for the closed editor uses these notes to choose the next cell. The clock's state
 * belongs to the document, whose signals set the button's label.
 */
#include "views/viewexpression.h"

#include "document/document.h"
#include "expressions/absexpression.h"
#include "models/modelexpression.h"
#include "models/modelroles.h"
#include "models/sortfilterproxy.h"
#include "views/inputwidgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QChildEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

viewExpression::viewExpression(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewBaseclass(doc, nullptr, parent, flags) {
  wrapToNextItem = false;
  setWindowTitle(tr("Expressions (%1) - %2")
                     .arg(doc ? doc->fileTitle : QString(), QCoreApplication::applicationName()));
  setWhatsThis(tr("<p>Named expressions (variables).</p>"));
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(128, 128);

  proxy = new sortFilterProxy(this);
  if (doc && doc->expressionModel)
    proxy->setSourceModel(doc->expressionModel);
  proxy->setFilterRole(roleFlags);
  // The pattern becomes [^V], which matches a flags text holding at least one character other than
  // V: "UV" matches, "V" alone and an empty text do not.
  proxy->setFilterRegularExpression(QRegularExpression(QStringLiteral("[^%1]").arg('V')));
  proxy->setSortRole(roleSortKey);
  proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
  proxy->sort(0, Qt::AscendingOrder);
  proxy->setDynamicSortFilter(true);

  table = makeTableView(false);
  table->setSortingEnabled(false);
  table->setModel(proxy);
  table->setColumnWidth(0, 96);
  table->setColumnWidth(1, 256);
  table->setColumnWidth(2, 32);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table->horizontalHeader()->setStretchLastSection(true);
  table->verticalHeader()->hide();
  // With all triggers on, a cell opens its editor on becoming current, which slot_editorClosed
  // relies on.
  table->setEditTriggers(QAbstractItemView::AllEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setToolTip(QString());
  table->setWhatsThis(QStringLiteral("<p></p>"));
  table->setColumnHidden(modelExpression::columnEditValue, true);
  table->setContextMenuPolicy(Qt::CustomContextMenu);
  delegate = new delegateLineEdit(this);
  table->setItemDelegate(delegate);
  // After the table's own handling of a closed editor (connected first).
  connect(delegate, &QAbstractItemDelegate::closeEditor, this, &viewExpression::slot_editorClosed);
  // The cell editors are the viewport's children: their keys are watched.
  table->viewport()->installEventFilter(this);

  // The label starts from the clock's present state because the signals connected below report
  // only later changes.
  clockButton =
      new QPushButton(doc && doc->clockRunning ? tr("Stop clock") : tr("Start clock"), this);
  clockButton->setObjectName(QStringLiteral("clockButton"));
  connect(clockButton, &QPushButton::clicked, this, &viewExpression::slot_timerToggle);
  // Kept for its label, which follows the clock; it is never shown.
  clockButton->hide();
  if (doc) {
    connect(doc, &document::signal_timeStarted, this, &viewExpression::slot_timerStarted);
    connect(doc, &document::signal_timeStopped, this, &viewExpression::slot_timerStopped);
  }
  connect(table, &QWidget::customContextMenuRequested, this,
          &viewExpression::slot_customContextMenu);

  layout->addWidget(clockButton, 0, 1);
  layout->addWidget(table, 1, 0, 1, 2);

  finishView();
  setFocusProxy(table);
  table->setFocus(Qt::OtherFocusReason);
}

bool viewExpression::eventFilter(QObject *watched, QEvent *event) {
  if (!table || !proxy)
    return viewBaseclass::eventFilter(watched, event);
  if (event->type() == QEvent::ChildAdded && watched == table->viewport()) {
    // (Not made whole yet: its class is known only later.)
    static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
  } else if (auto *editor = qobject_cast<QLineEdit *>(watched);
             editor && event->type() == QEvent::KeyPress && editor->parent() == table->viewport()) {
    const auto *key = static_cast<const QKeyEvent *>(event);
    const bool onward =
        key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // An editor's geometry is in viewport coordinates, as indexAt expects, so its centre gives the
    // cell it covers.
    const QModelIndex cell = table->indexAt(editor->geometry().center());
    const QModelIndex source = proxy->mapToSource(cell);
    if (onward && !(key->modifiers() & Qt::ShiftModifier) && cell.isValid() && source.isValid()) {
      // The model's row after the last variable is "<new>": with 3 variables, rows 0 to 2 are
      // theirs and row 3 is "<new>". Tab out of a formula is not noted, so it causes no jump to
      // the next row's name.
      if (cell.column() == 0 && doc && doc->expressionModel &&
          source.row() == doc->expressionModel->count())
        nameTypedOnNew = editor->text().simplified();
      else if (cell.column() == modelExpression::columnFormula && key->key() != Qt::Key_Tab)
        returnFrom = cell;
    }
  }
  return viewBaseclass::eventFilter(watched, event);
}

void viewExpression::slot_editorClosed() {
  // Return after a formula goes on to the next row's name. A variable just
  // made in "<new>" is followed by the new "<new>", wherever its name sorts,
  // so that variables are typed one after another; on an existing one the
  // next row is the one below it.
  const QModelIndex from = returnFrom;
  // Cleared before the returns below, so that a later close for another reason does not jump. The
  // index was kept as a persistent one because a variable's row can move in the sort order.
  returnFrom = QPersistentModelIndex();
  if (!from.isValid() || !doc || !doc->expressionModel)
    return;
  modelExpression *expressions = doc->expressionModel;
  const abstractEntity *variable = expressions->rowEntity(proxy->mapToSource(from).row());
  const bool madeHere = variable && !nameTypedOnNew.isEmpty() &&
                        variable->name().compare(nameTypedOnNew, Qt::CaseInsensitive) == 0;
  // Used once: a further Return on the same variable then counts as one on an existing row.
  nameTypedOnNew.clear();
  // If "<new>" was source row 3 and a variable was made there, count() is now 4 and source row 4
  // is the new "<new>".
  const QModelIndex next = madeHere
                               ? proxy->mapFromSource(expressions->index(expressions->count(), 0))
                               : proxy->index(from.row() + 1, 0);
  if (!next.isValid())
    return;
  table->setCurrentIndex(next);
  // A current cell that did not change opens no editor by itself.
  if (!table->viewport()->isAncestorOf(QApplication::focusWidget()))
    table->edit(next);
}

QString viewExpression::settingsGroup() const {
  return QStringLiteral("expression");
}

void viewExpression::slot_timerToggle() {
  // The label is left alone here; it changes when the document reports that the clock has started
  // or stopped.
  if (doc)
    doc->slot_enableTimeExpression(!doc->clockRunning);
}

void viewExpression::slot_timerStarted() {
  clockButton->setText(tr("Stop clock"));
}

void viewExpression::slot_timerStopped() {
  clockButton->setText(tr("Start clock"));
}

void viewExpression::slot_customContextMenu(const QPoint &position) {
  const QModelIndex index = table->indexAt(position);
  if (!index.isValid())
    return;
  const QModelIndex source = proxy->mapToSource(index);
  if (!source.isValid() || !doc || !doc->expressionModel)
    return;
  modelBaseclass_statics *expressions = doc->expressionModel;
  abstractEntity *expression = expressions->rowEntity(source.row());
  if (!expression)
    return;
  QMenu menu(this);
  QAction *title = menu.addAction(expression->name());
  title->setEnabled(false);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  menu.addSeparator();
  QAction *remove = menu.addAction(tr("Delete"));
  menu.setActiveAction(title);
  // A menu closed without a choice gives null, which differs from remove, so nothing is deleted.
  if (menu.exec(table->viewport()->mapToGlobal(position)) != remove)
    return;
  deleteEntity(doc, expressions, expression);
}

// Takes a click only while the field is a line edit inside the table. The advance flag is cleared
// even when the click is refused.
bool viewExpression::objectClickedReference(QWidget *field, const mouseClicked_t *,
                                            const nearestObject_t *nearest, bool *advance) {
  if (advance)
    *advance = false;
  if (!nearest || !nearest->entity || !field || field == table || !table->isAncestorOf(field))
    return false;
  const QString text =
      nearest->text.isEmpty() ? entityReferenceText(nearest->entity) : nearest->text;
  auto *line = qobject_cast<QLineEdit *>(field);
  if (text.isEmpty() || !line)
    return false;
  // The cursor position kept by the delegate is restored first. This also drops a selection, so
  // the insertion adds to the formula instead of replacing part of it.
  line->setCursorPosition(delegate->editorCursor);
  line->insert(text);
  return true;
}

#include "moc_viewexpression.cpp"
