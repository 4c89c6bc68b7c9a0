#include "views/viewexpression.h"

#include "document/document.h"
#include "expressions/absexpression.h"
#include "models/modelexpression.h"
#include "models/modelroles.h"
#include "models/sortfilterproxy.h"
#include "views/inputwidgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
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
  table->setEditTriggers(QAbstractItemView::AllEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setToolTip(QString());
  table->setWhatsThis(QStringLiteral("<p></p>"));
  table->setColumnHidden(modelExpression::columnEditValue, true);
  table->setContextMenuPolicy(Qt::CustomContextMenu);
  delegate = new delegateLineEdit(this);
  table->setItemDelegate(delegate);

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

QString viewExpression::settingsGroup() const {
  return QStringLiteral("expression");
}

void viewExpression::slot_timerToggle() {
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
  if (menu.exec(table->viewport()->mapToGlobal(position)) != remove)
    return;
  deleteEntity(doc, expressions, expression);
}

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
  line->setCursorPosition(delegate->editorCursor);
  line->insert(text);
  return true;
}
