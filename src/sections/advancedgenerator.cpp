#include "sections/advancedgenerator.h"

#include "models/messagepresenter.h"
#include "sections/advancedgeneratorscene.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

namespace {
const int fieldWidth = 64;

bool validName(const QString &name) {
  static const QRegularExpression bad(QStringLiteral("[^0-9a-zA-Z_]"));
  return !name.isEmpty() && name.at(0).isLetter() && !bad.match(name).hasMatch();
}
} // namespace

// ------------------------------------------------------------ advancedGeneratorView

advancedGeneratorView::advancedGeneratorView(QWidget *parent) : QGraphicsView(parent) {
  scene = new advancedGeneratorScene(this, this);
  setScene(scene);
  scene->setSceneRect(-10000, -10000, 20000, 20000);
  scene->setItemIndexMethod(QGraphicsScene::NoIndex);
  // The scene shows its own menu.
  setContextMenuPolicy(Qt::NoContextMenu);
  setInteractive(true);
  setDragMode(QGraphicsView::NoDrag);
  setMouseTracking(true); // snapping follows the pointer without a button held
  viewport()->setMouseTracking(true);
  setAlignment(Qt::AlignCenter);
  setResizeAnchor(QGraphicsView::AnchorViewCenter);
  setCacheMode(QGraphicsView::CacheNone);
  setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                 QPainter::SmoothPixmapTransform);
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  zoom = 1;
  setTransform(QTransform());
  scene->setPenScale(1);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  setWindowTitle(tr("Section Generator"));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(scene, &advancedGeneratorScene::signal_tooltip, this,
          &advancedGeneratorView::slot_tooltip);
}

advancedGeneratorView::~advancedGeneratorView() = default;

void advancedGeneratorView::slot_tooltip(QString text) {
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(QCursor::pos(), text);
}

void advancedGeneratorView::scrollBy(const QPoint &offset) {
  if (offset.x() != 0)
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + offset.x());
  if (offset.y() != 0)
    verticalScrollBar()->setValue(verticalScrollBar()->value() + offset.y());
}

void advancedGeneratorView::wheelEvent(QWheelEvent *event) {
  event->accept();
  // Fine wheels report parts of a notch: they add up to one before the view
  // zooms, so that half a notch in never zooms out. A turn the other way
  // starts afresh.
  const int delta = event->angleDelta().y();
  if ((delta > 0 && pendingDelta < 0) || (delta < 0 && pendingDelta > 0))
    pendingDelta = 0;
  pendingDelta += delta;
  const int steps = pendingDelta / 120;
  if (steps == 0)
    return;
  pendingDelta -= steps * 120;

  double factor, shift;
  if (steps > 0) {
    if (zoom >= 50)
      return;
    factor = 1.25;
    shift = 0.25;
  } else {
    if (zoom <= 0.01)
      return;
    factor = 0.8;
    shift = 0.8 - 1;
  }
  zoom *= factor;
  scale(factor, factor);
  const QPointF p = event->position();
  const int cx = (width() - 1) / 2, cy = (height() - 1) / 2;
  scrollBy(QPoint(int(std::floor(shift * (p.x() - cx) + 0.5)),
                  int(std::floor(shift * (p.y() - cy) + 0.5))));
  scene->setPenScale(1 / zoom);
}

// ------------------------------------------------------------ advancedGeneratorWidget

advancedGeneratorWidget::advancedGeneratorWidget(QLayout *headerRow, bool withGenerateButtons,
                                                 QWidget *parent)
    : QWidget(parent) {
  // Ctrl+Z here is not the model's Undo: the drawing's steps have their own.
  setProperty("ownUndo", true);
  formulaEdit = new QLineEdit(this);
  formulaEdit->setAlignment(Qt::AlignRight);
  formulaEdit->setToolTip(tr("A suitable formula can be entered here to set a parameter while "
                             "creating or editing a line, circle, or ink."));

  undoButton = new QPushButton(QIcon(QStringLiteral(":/action-undo.png")), QString(), this);
  undoButton->setToolTip(tr("Undo last change"));
  undoButton->setFixedWidth(32);
  undoButton->setEnabled(false);
  // Like every button beside the fields, clicked it leaves the caret where
  // it was, and Tab passes it (Ctrl+Z is the drawing's Undo).
  undoButton->setFocusPolicy(Qt::NoFocus);

  view = new advancedGeneratorView(this);
  advancedGeneratorScene *s = view->scene;

  struct tool_t {
    int id;
    const char *icon;
    const char *tip;
  };
  static const tool_t tools[3] = {{1, ":/tool-line.png", "Draw construction lines"},
                                  {2, ":/tool-circle.png", "Draw construction circles"},
                                  {3, ":/tool-ink.png", "Draw inked boundary"}};
  auto *toolBox = new QHBoxLayout;
  auto *toolGroup = new QButtonGroup(this);
  toolGroup->setExclusive(true);
  for (const tool_t &t : tools) {
    auto *b = new QPushButton(QIcon(QString::fromLatin1(t.icon)), QString(), this);
    b->setToolTip(tr(t.tip));
    b->setCheckable(true);
    b->setChecked(false);
    b->setFocusPolicy(Qt::NoFocus);
    toolGroup->addButton(b, t.id);
    toolBox->addWidget(b);
  }

  variablesBox = nullptr;
  auto *formulaRow = new QHBoxLayout;
  formulaRow->addWidget(undoButton, 0, Qt::AlignLeft);
  formulaRow->addSpacing(8);
  auto *formulaLabel = new QLabel(tr("Formula"), this);
  formulaLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  formulaRow->addWidget(formulaLabel);
  formulaRow->addWidget(formulaEdit, 1);

  grid = new QGridLayout;
  grid->addLayout(toolBox, 0, 0, Qt::AlignTop);
  if (withGenerateButtons) {
    generateButton = new QPushButton(tr("Generate"), this);
    generateButton->setFocusPolicy(Qt::NoFocus);
    generateButton->setToolTip(tr("Generate the section"));
    connect(generateButton, &QPushButton::clicked, s,
            &advancedGeneratorScene::slot_prepareForGenerator);
    resetButton = new QPushButton(tr("Reset"), this);
    resetButton->setFocusPolicy(Qt::NoFocus);
    resetButton->setToolTip(tr("Discard the current values and reset to their previous values"));
    connect(resetButton, &QPushButton::clicked, this, &advancedGeneratorWidget::slot_reset);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(generateButton);
    buttons->addWidget(resetButton);
    grid->addLayout(buttons, 2, 0, 1, 2, Qt::AlignLeft);
    grid->addLayout(formulaRow, 2, 2);
  } else {
    grid->addLayout(formulaRow, 2, 0, 1, 3);
  }
  if (headerRow) {
    grid->addLayout(headerRow, 0, 1, 1, 2);
    grid->addWidget(view, 1, 1, 1, 2);
  } else {
    grid->addWidget(view, 0, 1, 2, 2);
  }
  grid->setRowStretch(0, 0);
  grid->setRowStretch(1, 1);
  grid->setRowStretch(2, 0);
  grid->setColumnStretch(0, 0);
  grid->setColumnStretch(1, 0);
  grid->setColumnStretch(2, 1);
  setLayout(grid);

  connect(toolGroup, &QButtonGroup::idClicked, s, &advancedGeneratorScene::slot_setTool);
  connect(formulaEdit, &QLineEdit::returnPressed, this,
          &advancedGeneratorWidget::slot_submitUserValue);
  formulaEdit->installEventFilter(this);
  connect(s, &advancedGeneratorScene::signal_setUserValue, formulaEdit, &QLineEdit::setText);
  connect(s, &advancedGeneratorScene::signal_generate, this,
          &advancedGeneratorWidget::slot_generate);
  connect(s, &advancedGeneratorScene::signal_memoryClear, this,
          &advancedGeneratorWidget::slot_memoryClear);
  connect(s, &advancedGeneratorScene::signal_memorySet, this,
          &advancedGeneratorWidget::slot_memorySet);
  connect(s, &advancedGeneratorScene::signal_memoryEvaluation, this,
          &advancedGeneratorWidget::slot_memoryEvaluation);
  connect(s, &advancedGeneratorScene::signal_changed, this,
          &advancedGeneratorWidget::signal_changed);
  connect(undoButton, &QPushButton::clicked, s, &advancedGeneratorScene::slot_popUndo);
  connect(s, &advancedGeneratorScene::signal_canUndo, undoButton, &QPushButton::setEnabled);
  connect(this, &advancedGeneratorWidget::signal_memoryCreate, s,
          &advancedGeneratorScene::slot_memoryCreate);
  connect(this, &advancedGeneratorWidget::signal_memorySet, s,
          &advancedGeneratorScene::slot_memorySet);
  connect(this, &advancedGeneratorWidget::signal_memoryRenamed, s,
          &advancedGeneratorScene::slot_memoryRenamed);
  connect(this, &advancedGeneratorWidget::signal_focusWidget, this,
          &advancedGeneratorWidget::slot_focusWidget, Qt::QueuedConnection);

  view->setFocusProxy(formulaEdit);
  // Keys given to the drawing go to the Formula field through the view
  // alone: the viewport, first in the chain, would take Tab there before
  // the variables. A click on the drawing still gives the field the caret.
  view->viewport()->setFocusProxy(nullptr);
  view->viewport()->setFocusPolicy(Qt::NoFocus);
  s->clearScene();
  s->resetHistory();
}

advancedGeneratorWidget::~advancedGeneratorWidget() {
  // The fields die after this body: a focused one ending its editing on the
  // way out must not reach the members already gone.
  for (QObject *child : findChildren<QObject *>())
    disconnect(child, nullptr, this, nullptr);
  variableRows.clear();
  tabChain.clear();
}

advancedGeneratorScene *advancedGeneratorWidget::scene() const {
  return view->scene;
}

QString advancedGeneratorWidget::stateText() const {
  return view->scene->stateText();
}

void advancedGeneratorWidget::loadState(const QString &text) {
  view->scene->loadState(text);
}

void advancedGeneratorWidget::replaceDrawing(const QString &text) {
  view->scene->replaceDrawing(text);
}

bool advancedGeneratorWidget::hasUnsavedChanges() const {
  return !view->scene->undoList().isEmpty() || view->scene->historyTruncated();
}

void advancedGeneratorWidget::markSaved() {
  view->scene->resetHistory();
}

void advancedGeneratorWidget::slot_reset() {
  emit signal_reset();
}

void advancedGeneratorWidget::slot_generate(QList<QPolygonF> outlines) {
  emit signal_generate(outlines);
}

void advancedGeneratorWidget::slot_submitUserValue() {
  view->scene->slot_userValueEntered(formulaEdit->text());
}

bool advancedGeneratorWidget::eventFilter(QObject *watched, QEvent *event) {
  // Return in the Formula field is the drawing's: the value is taken and
  // the caret stays for the next one, where a window's Return would move
  // on as Tab does (past the last field, to another item).
  if (watched == formulaEdit && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      event->accept();
      slot_submitUserValue();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void advancedGeneratorWidget::enterEvent(QEnterEvent *event) {
  emit signal_mouseEntering();
  QWidget::enterEvent(event);
}

void advancedGeneratorWidget::leaveEvent(QEvent *event) {
  emit signal_mouseLeaving();
  QWidget::leaveEvent(event);
}

// ------------------------------------------------------------ variables table

QLineEdit *advancedGeneratorWidget::makeTableField() {
  auto *edit = new QLineEdit(variablesBox);
  edit->setAlignment(Qt::AlignRight);
  edit->setMaximumWidth(fieldWidth);
  return edit;
}

void advancedGeneratorWidget::slot_memoryClear() {
  // The table is made anew at each load, perhaps while the caret is on its
  // way into one of its fields (Tab from a name that moves the window to
  // another item): the old one goes once the caret has arrived, and the
  // caret then takes the same place in the new one.
  QWidget *focus = QApplication::focusWidget();
  if (variablesBox && focus && variablesBox->isAncestorOf(focus)) {
    const int place = focus == newNameEdit ? -1 : int(tabChain.indexOf(focus));
    QTimer::singleShot(0, this, [this, place] {
      QWidget *field = place >= 0 && place < tabChain.size() ? tabChain[place] : newNameEdit;
      if (field && field->isVisible())
        field->setFocus(Qt::TabFocusReason);
    });
  }
  if (variablesBox) {
    // A field of the old table ending its editing as it goes writes nothing.
    for (QObject *child : variablesBox->findChildren<QObject *>())
      disconnect(child, nullptr, this, nullptr);
    grid->removeWidget(variablesBox);
    variablesBox->hide();
    variablesBox->deleteLater();
  }
  variablesBox = new QGroupBox(tr("Variables"), this);
  variablesBox->setFlat(true);
  auto *form = new QFormLayout(variablesBox);
  form->setContentsMargins(0, 4, 0, 4);
  grid->addWidget(variablesBox, 1, 0, Qt::AlignLeft);
  // Shown at once, not when the events next run: Tab from a name that has
  // just moved the window here goes on into the table.
  variablesBox->show();

  newNameEdit = makeTableField();
  newNameEdit->setToolTip(tr("Enter a new name here to create a new variable."));
  auto *blank = new QLabel(variablesBox);
  blank->setEnabled(false);
  blank->setMaximumWidth(fieldWidth);
  form->addRow(newNameEdit, blank);

  variableRows.clear();
  tabChain.clear();
  updateTabOrder();
  connect(newNameEdit, &QLineEdit::editingFinished, this,
          &advancedGeneratorWidget::slot_memoryCreated);
}

void advancedGeneratorWidget::slot_memorySet(QString name, QString formula) {
  auto *form = variablesBox ? qobject_cast<QFormLayout *>(variablesBox->layout()) : nullptr;
  if (!form)
    return;
  auto it = variableRows.find(name);
  if (it == variableRows.end()) {
    variableRow_t row;
    row.nameEdit = makeTableField();
    row.valueEdit = makeTableField();
    int position = form->rowCount();
    QFormLayout::ItemRole role;
    form->getWidgetPosition(newNameEdit, &position, &role);
    form->insertRow(position, row.nameEdit, row.valueEdit);
    row.nameEdit->show();
    row.valueEdit->show();
    it = variableRows.insert(name, row);
    tabChain << row.nameEdit << row.valueEdit;
    updateTabOrder();
    connect(row.nameEdit, &QLineEdit::editingFinished, this,
            &advancedGeneratorWidget::slot_memoryNameEdited);
    connect(row.valueEdit, &QLineEdit::editingFinished, this,
            &advancedGeneratorWidget::slot_memoryValueEdited);
  }
  it->nameEdit->setText(name);
  it->valueEdit->setText(formula);
}

void advancedGeneratorWidget::slot_memoryEvaluation(QString name, QString text) {
  const auto it = variableRows.constFind(name);
  if (it != variableRows.constEnd())
    it->valueEdit->setToolTip(text);
}

bool advancedGeneratorWidget::nameTaken(const QString &name, const QString &except) const {
  for (auto it = variableRows.cbegin(); it != variableRows.cend(); ++it)
    if (it.key() != except && it.key().compare(name, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

void advancedGeneratorWidget::slot_memoryCreated() {
  if (!newNameEdit)
    return;
  const QString name = newNameEdit->text();
  // Emptied first: a box taking the focus ends the editing once more.
  newNameEdit->clear();
  if (name.isEmpty())
    return;
  messagePresenter &presenter = messagePresenter::instance();
  if (!validName(name)) {
    presenter.show(messagePresenter::information, tr("Cannot create"),
                   tr("The variable could not be created because the name was invalid. Names "
                      "can only contain letters, numbers, and underscores, and must begin with "
                      "a letter. "),
                   messagePresenter::buttonsOk, messagePresenter::answerOk, this);
  } else if (nameTaken(name, QString())) {
    presenter.show(messagePresenter::information, tr("Cannot create"),
                   tr("The variable could not be created because another variable already has "
                      "that name"),
                   messagePresenter::buttonsOk, messagePresenter::answerOk, this);
  } else {
    emit signal_memoryCreate(name, QStringLiteral("0"));
    // Only the variable the person made takes the caret, in its formula: a
    // drawing loaded with its variables leaves the caret where it was.
    const auto it = variableRows.constFind(name);
    if (it != variableRows.constEnd())
      emit signal_focusWidget(it->valueEdit);
  }
}

void advancedGeneratorWidget::slot_memoryNameEdited() {
  auto *edit = qobject_cast<QLineEdit *>(sender());
  QString oldName;
  bool found = false;
  for (auto it = variableRows.cbegin(); it != variableRows.cend(); ++it)
    if (it->nameEdit == edit) {
      oldName = it.key();
      found = true;
      break;
    }
  if (!found)
    return;
  const QString newName = edit->text();
  messagePresenter &presenter = messagePresenter::instance();
  if (!validName(newName)) {
    edit->setText(oldName);
    presenter.show(messagePresenter::information, tr("Cannot rename"),
                   tr("The variable could not be renamed because the new name was invalid. "
                      "Names can only contain letters, numbers, and underscores, and must begin "
                      "with a letter. "),
                   messagePresenter::buttonsOk, messagePresenter::answerOk, this);
    return;
  }
  if (newName.compare(oldName, Qt::CaseInsensitive) == 0)
    return;
  if (nameTaken(newName, oldName)) {
    edit->setText(oldName);
    presenter.show(messagePresenter::information, tr("Cannot rename"),
                   tr("The variable could not be renamed because another variable already has "
                      "that name"),
                   messagePresenter::buttonsOk, messagePresenter::answerOk, this);
    return;
  }
  variableRows.insert(newName, variableRows.take(oldName));
  emit signal_memoryRenamed(oldName, newName);
}

void advancedGeneratorWidget::slot_memoryValueEdited() {
  auto *edit = qobject_cast<QLineEdit *>(sender());
  for (auto it = variableRows.cbegin(); it != variableRows.cend(); ++it)
    if (it->valueEdit == edit) {
      emit signal_memorySet(it.key(), edit->text());
      return;
    }
}

void advancedGeneratorWidget::slot_memoryRenamed(QString oldName, QString newName) {
  auto it = variableRows.find(oldName);
  if (it == variableRows.end())
    return;
  const variableRow_t row = *it;
  variableRows.erase(it);
  row.nameEdit->setText(newName);
  variableRows.insert(newName, row);
}

void advancedGeneratorWidget::updateTabOrder() {
  QWidget *previous = nullptr;
  QList<QWidget *> seen;
  for (QWidget *w : std::as_const(tabChain)) {
    if (!w || seen.contains(w))
      continue;
    seen << w;
    if (previous)
      setTabOrder(previous, w);
    previous = w;
  }
  if (previous && newNameEdit)
    setTabOrder(previous, newNameEdit);
  // The table's fields are made anew at each load, at the end of the
  // window's chain: the drawing (whose keys are the Formula field's) and
  // the Formula field follow them there, so that Tab goes down the table
  // and then to the Formula.
  if (newNameEdit) {
    setTabOrder(newNameEdit, view);
    setTabOrder(view, formulaEdit);
  }
}

void advancedGeneratorWidget::slot_focusWidget(QWidget *widget) {
  for (int i = tabChain.size() - 1; i >= 0; --i)
    if (tabChain[i] == widget) {
      if (widget->isVisible())
        widget->setFocus(Qt::OtherFocusReason);
      return;
    }
}

void advancedGeneratorWidget::slot_focusNext() {
  focusNextChild();
}

#include "moc_advancedgenerator.cpp"
