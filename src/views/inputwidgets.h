#pragma once
// The small widget, delegate and validator classes that property windows use
// as their fields. Each adds one behaviour to a standard Qt class; none of
// them knows the entity models.

#include <QAbstractButton>
#include <QComboBox>
#include <QHash>
#include <QItemDelegate>
#include <QLineEdit>
#include <QListView>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeWidget>
#include <QValidator>

// A combo box that a QDataWidgetMapper drives through its text, and that
// commits a picked entry to the mapper at once.
class QStringComboBox : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(QString text READ currentText WRITE setCurrentText USER true)
public:
  explicit QStringComboBox(QWidget *parent = nullptr);
  void connectModelSignals();
  void showPopup() override;
  void hidePopup() override;
  // Tab or Shift+Tab in the open list takes the entry the typed letters
  // (or the arrows) lit, as Return does, and then moves on as Tab does.
  bool eventFilter(QObject *watched, QEvent *event) override;

  QString rememberedText;

  // Commits a field by moving the focus away and back, so that a mapper with
  // automatic submission writes it; the window base uses it for any field.
  static void submitField(QWidget *field);

private slots:
  void slot_submitToMapper();
  void slot_recordIndex();
  void slot_reapplyIndex();

public slots:
  // Exact, case-sensitive match; no match leaves no entry current.
  void setCurrentText(const QString &text);
};

// A line edit that remembers where its cursor was while it had the focus, so
// that text from a click elsewhere can be inserted there.
class cursorLineEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit cursorLineEdit(QWidget *parent = nullptr);
  void insertAtCursor(const QString &text);
  int rememberedCursor = 0;

private slots:
  void slot_cursorPositionChanged(int oldPosition, int newPosition);
};

// A spin box that reads an empty entry as 0.
class zeroSpinBox : public QSpinBox {
  Q_OBJECT
public:
  using QSpinBox::QSpinBox;
  void fixup(QString &input) const override;
};

// A table view that keeps one editor open and takes Tab from its window.
class widgetTableView : public QTableView {
  Q_OBJECT
public:
  widgetTableView(QWidget *parent, bool keepEditorOpen);
  using QTableView::edit;
  bool eventFilter(QObject *watched, QEvent *event) override;

  bool keepEditorOpen;
  QPersistentModelIndex lastEditedIndex;

  // Tab or Backtab inside the table: the next or previous cell; false past
  // its last or first cell (nothing moved), where the window's next field
  // takes over.
  bool advance(bool forward);

public slots:
  void slot_advanceFocus(QWidget *widget, bool forward);

protected:
  // Reached by Tab, the caret is on the first row; by Backtab, on the last.
  void focusInEvent(QFocusEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
};

class widgetListView : public QListView {
  Q_OBJECT
public:
  using QListView::QListView;
  QSize sizeHint() const override { return QSize(160, 80); }
};

// A spin box whose value is an index into a list of numbers.
class widgetSpinList : public QSpinBox {
  Q_OBJECT
public:
  widgetSpinList(const QList<double> &values, QWidget *parent = nullptr);
  QList<double> values;
  // The step nearest to a time (the first of equally near ones); the
  // minimum for a time before the first step.
  int valueFromText(const QString &text) const override;

protected:
  QString textFromValue(int value) const override;
};

// A tree that serves as a drop-down list of its owner, a combo box; the
// owner's window fills it. Items are found by text through an index made on
// the first lookup after a change, so a tree of many thousand names answers
// each lookup without a walk.
class widgetComboTree : public QTreeWidget {
  Q_OBJECT
public:
  widgetComboTree(QObject *owner, QAbstractItemModel *source, QWidget *parent);
  ~widgetComboTree() override;
  // The first item, in tree order, whose text in the column equals the text
  // ignoring case; null when there is none.
  QTreeWidgetItem *findItem(const QString &text, int column) const;
  QModelIndex findIndex(const QString &text, int column) const;
  // Collapses the tree and makes the first item of that text current; the
  // companion combo lists the item's siblings with the item current (no
  // current entry for a top-level item or no item). False when none matched.
  bool selectText(const QString &text, int column = 0);
  static bool selectText(widgetComboTree *tree, const QString &text, int column) {
    return tree && tree->selectText(text, column);
  }

  QObject *owner;

signals:
  void signal_activated(QString text);
  void signal_needsRebuilding();

public slots:
  void slot_modelChanged();
  void slot_itemActivated(QTreeWidgetItem *item, int column);
  void slot_itemExpanded(QTreeWidgetItem *item);

protected:
  void mouseMoveEvent(QMouseEvent *event) override;

private:
  void forgetIndex() { indexedColumns.clear(); }
  // By column: case-folded text to the first item of that text.
  mutable QHash<int, QHash<QString, QTreeWidgetItem *>> indexedColumns;
};

// Draws only the part of an item's text after its first colon.
class widgetComboTreeDelegate : public QItemDelegate {
  Q_OBJECT
public:
  using QItemDelegate::QItemDelegate;
  static QString shownText(const QString &text);

protected:
  void drawDisplay(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect,
                   const QString &text) const override;
};

// The delegate of a window's record mapper and of its factor tables: a field
// whose value the table refuses shows the stored value again, so that what
// the window shows is always what the item holds, and leaving the field once
// more does not offer the refused value (and its message) a second time.
class storedValueDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;

signals:
  // A field's value goes to the model, and, when the model refuses it, the
  // field and the text it held (its stored value is shown again after), and
  // whether the model told the person why already.
  void signal_writing() const;
  void signal_refused(QWidget *editor, const QString &text, bool told) const;

private:
  // A field that loses the focus while its value is being written is not
  // written again from inside that write.
  mutable bool writing = false;
};

// A plain line-edit delegate for factor and formula tables; it remembers the
// cursor of the editor that has the focus.
class delegateLineEdit : public QItemDelegate {
  Q_OBJECT
public:
  explicit delegateLineEdit(QObject *parent = nullptr);
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;

  int editorCursor = 0;

private slots:
  void slot_cursorPositionChanged(int oldPosition, int newPosition);
};

// Admits only names of a list, in any letter case; an accepted name takes
// the list's letter case.
class validatorStringList : public QValidator {
  Q_OBJECT
public:
  validatorStringList(const QStringList &names, QObject *parent = nullptr);
  State validate(QString &input, int &pos) const override;
  void fixup(QString &input) const override;

  QStringList names;
};

// A text pane that can be washed pale.
class logWindowWidget : public QTextEdit {
  Q_OBJECT
public:
  using QTextEdit::QTextEdit;
  bool pale = false;

public slots:
  void slot_setPale();
  void slot_clearPale();

protected:
  void paintEvent(QPaintEvent *event) override;
};

// The freeze toggle beside a field: red when frozen, pale green when free.
class stickyWidget : public QAbstractButton {
  Q_OBJECT
public:
  explicit stickyWidget(QWidget *parent = nullptr);
  QSize sizeHint() const override { return QSize(10, 14); }

protected:
  void paintEvent(QPaintEvent *event) override;
};
