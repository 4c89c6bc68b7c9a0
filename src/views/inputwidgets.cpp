#include "views/inputwidgets.h"

#include "models/messagepresenter.h"
#include "models/modelvalues.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <vector>

// ------------------------------------------------------------ QStringComboBox

QStringComboBox::QStringComboBox(QWidget *parent) : QComboBox(parent) {
  connect(this, QOverload<int>::of(&QComboBox::activated), this,
          &QStringComboBox::slot_submitToMapper);
}

void QStringComboBox::submitField(QWidget *field) {
  if (!field)
    return;
  QWidget *parent = field->parentWidget();
  if (!parent)
    return;
  QWidget *focus = QApplication::focusWidget();
  QWidget *proxy = parent->focusProxy();
  parent->setFocusProxy(nullptr);
  if (focus == field) {
    parent->setFocus(Qt::OtherFocusReason);
    field->setFocus(Qt::OtherFocusReason);
  } else if (focus && focus != field && !field->isAncestorOf(focus) &&
             focus->window() == field->window()) {
    // The field does not hold the focus (an entry chosen from its open list
    // leaves the focus where the window puts it): it takes the focus for a
    // moment, and giving it back commits it.
    field->setFocus(Qt::OtherFocusReason);
    focus->setFocus(Qt::OtherFocusReason);
  }
  parent->setFocusProxy(proxy);
}

void QStringComboBox::slot_submitToMapper() {
  submitField(this);
}

void QStringComboBox::slot_recordIndex() {
  rememberedText = currentText();
}

void QStringComboBox::slot_reapplyIndex() {
  // Nothing was chosen: nothing stays chosen, without looking for an empty
  // name through every row of a large table.
  if (rememberedText.isEmpty()) {
    if (currentIndex() != -1)
      setCurrentIndex(-1);
    else if (isEditable() && !currentText().isEmpty())
      setEditText(QString());
    return;
  }
  setCurrentText(rememberedText);
}

void QStringComboBox::setCurrentText(const QString &text) {
  const int found = findData(text, Qt::DisplayRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (found != currentIndex()) {
    // setCurrentIndex notifies through currentIndexChanged, which carries
    // the text of the entry (none when not found).
    setCurrentIndex(found);
    return;
  }
  // The entry stands, but the line edit may still hold a text that the
  // table refused: it shows the entry (or nothing) again.
  if (isEditable() && (found >= 0 || text.isEmpty()) && currentText() != text)
    setEditText(text);
}

void QStringComboBox::connectModelSignals() {
  QAbstractItemModel *m = model();
  if (!m)
    return;
  connect(m, &QAbstractItemModel::layoutAboutToBeChanged, this, &QStringComboBox::slot_recordIndex);
  connect(m, &QAbstractItemModel::modelAboutToBeReset, this, &QStringComboBox::slot_recordIndex);
  connect(m, &QAbstractItemModel::layoutChanged, this, &QStringComboBox::slot_reapplyIndex);
  connect(m, &QAbstractItemModel::modelReset, this, &QStringComboBox::slot_reapplyIndex);
}

void QStringComboBox::showPopup() {
  // The list may have been replaced (a tree): watch the one that opens.
  if (QAbstractItemView *list = view())
    list->installEventFilter(this);
  QComboBox::showPopup();
}

bool QStringComboBox::eventFilter(QObject *watched, QEvent *event) {
  QAbstractItemView *list = view();
  if (watched != list || event->type() != QEvent::KeyPress || !list->isVisible())
    return QComboBox::eventFilter(watched, event);
  auto *key = static_cast<QKeyEvent *>(event);
  if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
    return QComboBox::eventFilter(watched, event);
  const QModelIndex lit = list->currentIndex();
  if (lit.isValid() && (lit.flags() & Qt::ItemIsEnabled) && (lit.flags() & Qt::ItemIsSelectable)) {
    // The list's own Return: chooses the entry and closes.
    QKeyEvent choose(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &choose);
  }
  if (list->isVisible())
    hidePopup();
  // Then the Tab of the window, from this field.
  setFocus(Qt::OtherFocusReason);
  QKeyEvent tab(QEvent::KeyPress, key->key(), key->modifiers());
  QCoreApplication::sendEvent(window(), &tab);
  return true;
}

void QStringComboBox::hidePopup() {
  QComboBox::hidePopup();
  // The window's focus handling decides where the focus goes next.
  if (parentWidget())
    parentWidget()->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------ cursorLineEdit

cursorLineEdit::cursorLineEdit(QWidget *parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::cursorPositionChanged, this,
          &cursorLineEdit::slot_cursorPositionChanged);
}

void cursorLineEdit::slot_cursorPositionChanged(int, int newPosition) {
  // A click into the 3D view moves the caret of a line edit that lost the
  // focus; only moves made while editing count.
  if (QApplication::focusWidget() == this)
    rememberedCursor = newPosition;
}

void cursorLineEdit::insertAtCursor(const QString &text) {
  setCursorPosition(rememberedCursor);
  insert(text);
}

// ------------------------------------------------------------ zeroSpinBox

void zeroSpinBox::fixup(QString &input) const {
  if (input.isEmpty())
    input = QStringLiteral("0");
  else
    QSpinBox::fixup(input);
}

// ------------------------------------------------------------ widgetTableView

widgetTableView::widgetTableView(QWidget *parent, bool keepEditorOpen)
    : QTableView(parent), keepEditorOpen(keepEditorOpen) {
  installEventFilter(this);
}

bool widgetTableView::eventFilter(QObject *watched, QEvent *event) {
  // A click that makes a cell current opens its editor at once, so the
  // second click of a double click lands in the editor: it selects the
  // whole value there, as an editor opened by F2 or a double click does,
  // not the word under the pointer.
  if (event->type() == QEvent::MouseButtonDblClick && watched != this) {
    auto *line = qobject_cast<QLineEdit *>(watched);
    if (line && !line->isModified() && viewport()->isAncestorOf(line)) {
      line->selectAll();
      return true;
    }
  }
  if (watched == this && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
      return true;
  }
  return QObject::eventFilter(watched, event);
}

void widgetTableView::mousePressEvent(QMouseEvent *event) {
  if (event->buttons() == Qt::LeftButton)
    QAbstractItemView::mousePressEvent(event);
  else
    event->ignore(); // the window shows its context menu
}

void widgetTableView::slot_advanceFocus(QWidget *, bool forward) {
  setCurrentIndex(moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier));
}

bool widgetTableView::advance(bool forward) {
  const QModelIndex from = currentIndex();
  if (!from.isValid())
    return false;
  const QModelIndex next = moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier);
  // The cursor wraps around the table's ends: there Tab leaves it.
  const bool onward =
      next.isValid() && (forward ? next.row() > from.row() ||
                                       (next.row() == from.row() && next.column() > from.column())
                                 : next.row() < from.row() ||
                                       (next.row() == from.row() && next.column() < from.column()));
  if (!onward)
    return false;
  setCurrentIndex(next);
  return true;
}

void widgetTableView::focusInEvent(QFocusEvent *event) {
  const Qt::FocusReason reason = event->reason();
  QAbstractItemModel *source = model();
  if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && source) {
    const QModelIndex root = rootIndex();
    const int rows = source->rowCount(root), columns = source->columnCount(root);
    int row = reason == Qt::TabFocusReason ? 0 : rows - 1;
    int column = reason == Qt::TabFocusReason ? 0 : columns - 1;
    const int step = reason == Qt::TabFocusReason ? 1 : -1;
    while (row >= 0 && row < rows && isRowHidden(row))
      row += step;
    while (column >= 0 && column < columns && isColumnHidden(column))
      column += step;
    if (row >= 0 && row < rows && column >= 0 && column < columns) {
      QTableView::focusInEvent(event);
      setCurrentIndex(source->index(row, column, root));
      return;
    }
  }
  QTableView::focusInEvent(event);
}

bool widgetTableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
  if (keepEditorOpen && index.isValid() && index.model()) {
    if (lastEditedIndex.isValid() && QModelIndex(lastEditedIndex) != index)
      closePersistentEditor(lastEditedIndex);
    if (index.model()->flags(index) & Qt::ItemIsEditable)
      openPersistentEditor(index);
    lastEditedIndex = index;
  }
  const bool opened = QAbstractItemView::edit(index, trigger, event);
  if (opened && index.isValid())
    if (QWidget *editor = indexWidget(index))
      editor->installEventFilter(this);
  return opened;
}

// ------------------------------------------------------------ widgetSpinList

widgetSpinList::widgetSpinList(const QList<double> &values, QWidget *parent)
    : QSpinBox(parent), values(values) {}

QString widgetSpinList::textFromValue(int value) const {
  if (value >= 0 && value < values.size())
    return QString::number(values.at(value), 'f', 3);
  return QString();
}

int widgetSpinList::valueFromText(const QString &text) const {
  if (values.isEmpty())
    return minimum();
  const double x = text.toDouble();
  int result = minimum();
  // Signed on purpose: a number below the first value keeps the minimum.
  double best = x - values.first();
  for (int i = 1; i < values.size(); ++i) {
    const double d = std::fabs(x - values.at(i));
    if (best > d) {
      result = i;
      best = d;
    }
  }
  return result;
}

// ------------------------------------------------------------ widgetComboTree

widgetComboTree::widgetComboTree(QObject *owner, QAbstractItemModel *source, QWidget *parent)
    : QTreeWidget(parent), owner(owner) {
  if (source) {
    connect(source, &QAbstractItemModel::dataChanged, this, &widgetComboTree::slot_modelChanged);
    connect(source, &QAbstractItemModel::layoutChanged, this, &widgetComboTree::slot_modelChanged);
    connect(source, &QAbstractItemModel::modelReset, this, &widgetComboTree::slot_modelChanged);
    connect(source, &QAbstractItemModel::rowsInserted, this, &widgetComboTree::slot_modelChanged);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &widgetComboTree::slot_modelChanged);
    connect(source, &QAbstractItemModel::columnsInserted, this,
            &widgetComboTree::slot_modelChanged);
    connect(source, &QAbstractItemModel::columnsRemoved, this, &widgetComboTree::slot_modelChanged);
  }
  connect(this, &QTreeWidget::itemExpanded, this, &widgetComboTree::slot_itemExpanded);
  // Any change of the items or their order makes the text index stale.
  QAbstractItemModel *own = model();
  connect(own, &QAbstractItemModel::modelAboutToBeReset, this, &widgetComboTree::forgetIndex);
  connect(own, &QAbstractItemModel::rowsAboutToBeRemoved, this, &widgetComboTree::forgetIndex);
  connect(own, &QAbstractItemModel::rowsInserted, this, &widgetComboTree::forgetIndex);
  connect(own, &QAbstractItemModel::layoutChanged, this, &widgetComboTree::forgetIndex);
  connect(own, &QAbstractItemModel::dataChanged, this, &widgetComboTree::forgetIndex);
  setMouseTracking(true);
  setMinimumHeight(256);
  setTextElideMode(Qt::ElideLeft);
  setItemDelegate(new widgetComboTreeDelegate(this));
  setStyleSheet(QStringLiteral("QTreeWidget { background-color:white; color:black; "
                               "selection-color:black; selection-background-color:#aaaaff; }"));
}

widgetComboTree::~widgetComboTree() {
  // The tree's own model clears its items after this body, when the index
  // is gone.
  disconnect(model(), nullptr, this, nullptr);
}

void widgetComboTree::slot_modelChanged() {
  emit signal_needsRebuilding();
}

void widgetComboTree::slot_itemExpanded(QTreeWidgetItem *item) {
  scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

void widgetComboTree::slot_itemActivated(QTreeWidgetItem *item, int column) {
  if (item)
    emit signal_activated(item->text(column));
}

void widgetComboTree::mouseMoveEvent(QMouseEvent *event) {
  QTreeWidgetItem *item = itemAt(event->position().toPoint());
  if (item && item->parent())
    setCurrentItem(item);
  else
    clearSelection();
  QTreeView::mouseMoveEvent(event);
}

QTreeWidgetItem *widgetComboTree::findItem(const QString &text, int column) const {
  auto found = indexedColumns.find(column);
  if (found == indexedColumns.end()) {
    // One walk in tree order files the first item of every text.
    QHash<QString, QTreeWidgetItem *> index;
    index.reserve(topLevelItemCount() * 4);
    std::vector<QTreeWidgetItem *> stack;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
      stack.push_back(topLevelItem(i));
    while (!stack.empty()) {
      QTreeWidgetItem *item = stack.back();
      stack.pop_back();
      // A branch may carry the name of a section filed under it ("Plain"
      // under "Plain"): the item that can be chosen wins.
      QTreeWidgetItem *&first = index[item->text(column).toCaseFolded()];
      if (!first ||
          (!(first->flags() & Qt::ItemIsSelectable) && (item->flags() & Qt::ItemIsSelectable)))
        first = item;
      for (int i = item->childCount() - 1; i >= 0; --i)
        stack.push_back(item->child(i));
    }
    found = indexedColumns.insert(column, index);
  }
  return found->value(text.toCaseFolded(), nullptr);
}

QModelIndex widgetComboTree::findIndex(const QString &text, int column) const {
  QTreeWidgetItem *item = findItem(text, column);
  return item ? indexFromItem(item, 0) : QModelIndex();
}

bool widgetComboTree::selectText(const QString &text, int column) {
  QTreeWidgetItem *item = findItem(text, column);
  collapseAll();
  if (auto *combo = qobject_cast<QComboBox *>(owner)) {
    int position = -1;
    if (item && item->parent()) {
      const QModelIndex index = indexFromItem(item, 0);
      combo->setRootModelIndex(index.parent());
      // The item's own row when its shown text is the name; otherwise the
      // first sibling of that text.
      position = combo->modelColumn() == 0 && item->text(0).compare(text, Qt::CaseInsensitive) == 0
                     ? index.row()
                     : combo->findText(text, Qt::MatchFixedString);
    } else {
      combo->setRootModelIndex(QModelIndex());
    }
    combo->setCurrentIndex(position);
  }
  setRootIndex(QModelIndex());
  if (item) {
    setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
  } else {
    clearSelection();
    setCurrentIndex(QModelIndex());
  }
  return item != nullptr;
}

QString widgetComboTreeDelegate::shownText(const QString &text) {
  const int colon = text.indexOf(QLatin1Char(':'));
  return (colon < 0 ? text : text.mid(colon + 1)).simplified();
}

void widgetComboTreeDelegate::drawDisplay(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QRect &rect, const QString &text) const {
  QItemDelegate::drawDisplay(painter, option, rect, shownText(text));
}

// ------------------------------------------------------------ storedValueDelegate

namespace {
// Counts the boxes shown while it is installed, passing them on to the
// presenter it stands in front of: a refusal the model has told already is
// not told a second time.
class boxCounter : public messagePresenter {
public:
  boxCounter() : outer(&instance()) { install(this); }
  ~boxCounter() override { install(outer); }
  boxCounter(const boxCounter &) = delete;
  boxCounter &operator=(const boxCounter &) = delete;

  answer_t show(kind_t kind, const QString &title, const QString &text, buttons_t buttons,
                answer_t defaultAnswer, QWidget *parent) override {
    ++count;
    return outer->show(kind, title, text, buttons, defaultAnswer, parent);
  }
  void pushWaitCursor() override { outer->pushWaitCursor(); }
  void popCursor() override { outer->popCursor(); }

  int count = 0;

private:
  messagePresenter *outer;
};
} // namespace

void storedValueDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const {
  const QByteArray name = editor->metaObject()->userProperty().name();
  if (name.isEmpty()) {
    QStyledItemDelegate::setModelData(editor, model, index);
    return;
  }
  // The write may make an item of "<new>" and take it back again: the row
  // is followed through both.
  if (writing)
    return;
  const QPersistentModelIndex cell(index);
  const QVariant value = editor->property(name.constData());
  emit signal_writing();
  writing = true;
  bool taken = false;
  bool told = false;
  {
    boxCounter boxes;
    taken = model->setData(index, value, Qt::EditRole);
    told = boxes.count > 0;
  }
  writing = false;
  if (taken)
    return;
  const bool unchanged = cell.isValid() && cellValuesEqual(cell.data(Qt::EditRole), value);
  if (cell.isValid())
    setEditorData(editor, cell);
  if (!unchanged)
    emit signal_refused(editor, value.toString(), told);
}

// ------------------------------------------------------------ delegateLineEdit

delegateLineEdit::delegateLineEdit(QObject *parent) : QItemDelegate(parent) {}

QWidget *delegateLineEdit::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &) const {
  auto *editor = new QLineEdit(parent);
  connect(editor, &QLineEdit::cursorPositionChanged, this,
          &delegateLineEdit::slot_cursorPositionChanged);
  return editor;
}

void delegateLineEdit::setEditorData(QWidget *editor, const QModelIndex &index) const {
  if (auto *line = qobject_cast<QLineEdit *>(editor))
    line->setText(index.data(Qt::EditRole).toString());
}

void delegateLineEdit::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const {
  if (auto *line = qobject_cast<QLineEdit *>(editor))
    model->setData(index, line->text(), Qt::EditRole);
}

void delegateLineEdit::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const {
  editor->setGeometry(option.rect);
}

void delegateLineEdit::slot_cursorPositionChanged(int, int newPosition) {
  if (sender() && sender() == QApplication::focusWidget())
    editorCursor = newPosition;
}

// ------------------------------------------------------------ validatorStringList

validatorStringList::validatorStringList(const QStringList &names, QObject *parent)
    : QValidator(parent), names(names) {}

QValidator::State validatorStringList::validate(QString &input, int &) const {
  if (names.isEmpty())
    return Invalid;
  for (const QString &name : names) {
    if (name.compare(input, Qt::CaseInsensitive) == 0) {
      input = name;
      return Acceptable;
    }
  }
  for (const QString &name : names)
    if (name.startsWith(input, Qt::CaseInsensitive))
      return Intermediate;
  return Invalid;
}

void validatorStringList::fixup(QString &input) const {
  for (const QString &name : names) {
    if (name.compare(input, Qt::CaseInsensitive) == 0) {
      input = name;
      return;
    }
  }
}

// ------------------------------------------------------------ logWindowWidget

void logWindowWidget::slot_setPale() {
  pale = true;
  viewport()->update();
}

void logWindowWidget::slot_clearPale() {
  pale = false;
  viewport()->update();
}

void logWindowWidget::paintEvent(QPaintEvent *event) {
  QTextEdit::paintEvent(event);
  if (pale) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), QColor(224, 224, 224, 128));
  }
  event->accept();
}

// ------------------------------------------------------------ stickyWidget

stickyWidget::stickyWidget(QWidget *parent) : QAbstractButton(parent) {
  setCheckable(true);
}

void stickyWidget::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setPen(Qt::black);
  painter.setBrush(isChecked() ? QColor(192, 0, 0, 255) : QColor(192, 255, 192, 255));
  painter.drawRect(0, 0, 9, 13);
}

#include "moc_inputwidgets.cpp"
