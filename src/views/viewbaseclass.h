#pragma once
// The base of every property window: a top-level window that shows and edits
// one entity of an entity table model at a time, through a sort/filter
// proxy and a QDataWidgetMapper. It owns the name combo with the "<new>" row,
// the item context menu, keyboard navigation across fields and items, frozen
// fields carried over to the next new item, filling fields from clicks in
// the 3D view, drops from other windows, and the field builders that give
// every window the same widget settings.

#include "entities/abstractentity.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QMutex>
#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QAbstractItemDelegate;
class QAction;
class QCheckBox;
class QComboBox;
class QDataWidgetMapper;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QMimeData;
class QPushButton;
class QSignalMapper;
class QSortFilterProxyModel;
class QWidgetAction;
class document;
class draggableWidget;
class proxyTranspose;
class sortFilterProxy;
class widgetTableView;
class zeroSpinBox;
class QStringComboBox;
struct mouseClicked_t;
struct nearestObject_t;

// A field and the entity types a click in the 3D view may pick for it.
struct snapFilter_t {
  QWidget *field = nullptr;
  std::vector<int> types;
};

// One frozen field (or membership list) and how it is frozen.
struct freezeEntry_t {
  QWidget *field = nullptr;
  QAbstractButton *button = nullptr;
  Qt::FocusPolicy freePolicy = Qt::StrongFocus;
  Qt::FocusPolicy frozenPolicy = Qt::ClickFocus;
  QDataWidgetMapper *mapper = nullptr;
  sortFilterProxy *proxy = nullptr;
  int column = 0;
  int kind = 1; // 1 a mapped field; -1 a list (this column and all after it)
};

// The reference text of an entity inside a formula: its kind word and its
// name in double quotes; empty for kinds a formula cannot name.
QString entityReferenceText(const abstractEntity *entity);

class viewBaseclass : public QWidget {
  Q_OBJECT
public:
  viewBaseclass(document *doc, QAbstractItemModel *model, QWidget *parent,
                Qt::WindowFlags flags = Qt::WindowFlags());
  ~viewBaseclass() override;

  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

  virtual QString settingsGroup() const;
  virtual void selectionState(bool *anySelected, bool *allSelected);
  virtual int editedType() const;
  virtual bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                                      const nearestObject_t *nearest, bool *advance);
  virtual bool dropOnField(QWidget *child, const QMimeData *data);
  // Takes a drop for a field when the field is this window or lies inside it.
  bool dropOnChildField(QWidget *child, const QMimeData *data);

  abstractEntity *current() const { return currentEntity; }
  int currentModelRow() const { return currentRow; }
  bool inEntryMode() const { return entryMode; }
  QComboBox *nameField() const;
  QDataWidgetMapper *itemMapper() const { return mapper; }
  sortFilterProxy *proxy() const { return sortProxy; }
  QMenu *itemMenu() const { return contextMenu; }
  QWidget *lastField() const { return focusProxy(); }
  // Derives the current entity from the mapper's row and announces it.
  void refreshCurrent();

  bool wrapToNextItem = true;
  bool offersEmptyClicks = false;
  // A plain right click in a 3D view opens the context menu of what is
  // drawn there; only a window that uses it (the drawing window) takes it.
  bool offersPlainRightClicks = false;

signals:
  void signal_currentEntity(const abstractEntity *entity, bool active);
  void signal_objectPicked(abstractEntity::identity_t identity);
  void signal_locateCurrentEntity(const abstractEntity *entity);
  void signal_worldClearSnapFilter(const QWidget *window);
  void signal_worldSetSnapFilter(const QWidget *window, std::vector<int> types);
  void signal_advanceFocus(QWidget *field, bool forward);
  void signal_statusMessage(QString text);
  // A message that stays until the next click or key: a refusal the person
  // must have time to read.
  void signal_statusNotice(QString text);
  void signal_badClick();

private slots:
  void slot_listViewAboutToChange(QWidget *list);
  void slot_listViewChanged(QWidget *list);
  void slot_getFrozenName(QString &name);
  void slot_followCreated(int row);
  void slot_writeRefused(QWidget *field, const QString &text, bool told);
  void slot_toPrevious();
  void slot_toNext();
  void slot_advanceFocus(bool forward, bool changeItem);
  void slot_submitCurrentField();
  void slot_focusChanged(QWidget *old, QWidget *now);
  void slot_checkLast(int row);
  void slot_freezeToggled();
  void slot_checkFreeze(int row);
  void slot_proxyRefreeze();
  void slot_nameChanged(const QString &text);
  void slot_nameEdited();
  void slot_userCurrentIndex(int row);
  void slot_whereItem();
  void slot_takeMeThere();
  void slot_snapshot();
  void slot_showUndone();

protected slots:
  void slot_modelAboutToBeReset();
  void slot_modelReset();
  void slot_dragStarted(const draggableWidget *icon);
  void slot_dragFinished(Qt::DropAction action);

public slots:
  virtual void slot_setCurrentIndex(const QString &name);
  virtual void slot_setCurrentIndex(int row);
  virtual abstractEntity *slot_checkCurrentIndex();
  virtual void slot_deleteSelectedItem();
  virtual void slot_insertBeforeSelectedItem();
  virtual void slot_addToSelection();
  virtual void slot_removeFromSelection();
  virtual void slot_applyToSelection();
  virtual void slot_applyExclusivelyToSelection();
  virtual void slot_unapplyToSelection();
  virtual void slot_menuAboutToBeShown();
  virtual void slot_currentNameChanged(const QString &text);

protected slots:
  void slot_enableContextMenu();
  void slot_disableContextMenu();

public slots:
  void slot_setCurrentIndex(const abstractEntity *entity);
  void slot_restoreFocus();
  void slot_objectClickedReference(const mouseClicked_t *click, const nearestObject_t *nearest,
                                   bool *handled);

protected:
  void closeEvent(QCloseEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void changeEvent(QEvent *event) override;

  // ---------------------------------------------------------- field builders
  QLineEdit *makeLineEdit(int widthChars, Qt::Alignment alignment = Qt::AlignLeft);
  QLineEdit *makeCursorLineEdit(int widthChars, Qt::Alignment alignment = Qt::AlignLeft);
  QLineEdit *makeReadOnlyLineEdit(int widthChars, Qt::Alignment alignment = Qt::AlignLeft);
  QLabel *makeLabel(const QString &text, Qt::Alignment alignment = Qt::AlignLeft);
  QCheckBox *makeCheckBox(const QString &text);
  zeroSpinBox *makeZeroSpinBox();
  QComboBox *makeComboBox(bool editable, int widthChars, QAbstractItemModel *model, int column);
  widgetTableView *makeTableView(bool keepEditorOpen);
  // The delegate through which the window's fields (and its factor tables)
  // write: a value the model refuses goes back and is told.
  QAbstractItemDelegate *makeStoredValueDelegate(QObject *parent);
  QListView *makeListView(int widthChars, QAbstractItemModel *model, int column,
                          const QModelIndex &root = QModelIndex());
  QAbstractButton *makeFreezeButton(QWidget *field, QDataWidgetMapper *fieldMapper, bool checked,
                                    Qt::FocusPolicy freePolicy, Qt::FocusPolicy frozenPolicy);
  QAbstractButton *makeListFreezeButton(QListView *list, bool checked, int column, int kind,
                                        Qt::FocusPolicy freePolicy, Qt::FocusPolicy frozenPolicy);
  void addFrozenField(QAbstractButton *button, QWidget *field, QDataWidgetMapper *fieldMapper,
                      Qt::FocusPolicy freePolicy, Qt::FocusPolicy frozenPolicy);
  void addSnapFilter(QWidget *field, int type);
  void addSnapFilter(QWidget *field, int type1, int type2);
  void addSnapFilter(QWidget *field, int type1, int type2, int type3);
  QPushButton *makeGotoButton();
  // The red cross at the end of a formula ("P") field, hidden until
  // markFormulaField shows it.
  QAction *addFormulaMark(QLineEdit *field);
  // Shows the mark while the current item's formula fails, why as its tip
  // and the field's; otherwise hides it and gives the field its own tip.
  void markFormulaField(QAction *mark, QLineEdit *field, const QString &ownTip);
  bool setCurrentData(int column, const QVariant &value);
  void finishView();
  // A field that Tab reaches and a click gives the caret (the builders make
  // combos, tick boxes and tables that Tab passes over).
  void makeTabStop(QWidget *field);
  // The order in which Tab goes through the fields after the name, as the
  // window lays them out.
  void setFieldOrder(std::initializer_list<QWidget *> fields);

  QModelIndex currentProxyIndex(int column) const;
  QModelIndex currentSourceIndex(int column) const;
  void insertWhereAction();
  void emitCurrentEntity(bool active);
  void freezeRow(int row);
  void clearAllFrozen();

  // A name list for a reference combo: the source's rows whose flags hold
  // one of the letters ("UV": user entities and "<none>"), in natural name
  // order, following the source. No Qt parent: the window deletes it.
  static QSortFilterProxyModel *makeNameListProxy(QAbstractItemModel *source,
                                                  const QString &letters);

  // Deletes one entity of a table as one undo step; refused with a message
  // while other entities depend on it. False when refused.
  static bool deleteEntity(document *doc, class modelBaseclass_statics *table,
                           abstractEntity *entity);

  // The entity at a mapper row; null for "<new>" and rows beyond.
  abstractEntity *entityAtProxyRow(int row) const;
  int modelCount() const;

  sortFilterProxy *sortProxy = nullptr;
  proxyTranspose *transposeProxy = nullptr;
  bool entryMode = false;
  int currentRow = -1;
  QString pendingName;
  QString rememberedName;
  // Across a reset of the table: whether the window was on "<new>", and
  // where its frozen values came from.
  bool rememberedOnNew = false;
  abstractEntity *rememberedSource = nullptr;
  // The row of the item this window is deleting, while it goes; across the
  // reset that the deletion makes, the row to come back to (the item that
  // moved into it, or "<new>").
  int deletedRow = -1;
  int rememberedRow = -1;
  // The item that the write under way made of "<new>", and the item whose
  // values "<new>" showed frozen before it.
  abstractEntity *createdByWrite = nullptr;
  abstractEntity *sourceBeforeCreation = nullptr;
  bool withdrawing = false;
  // The field whose value the model refused last.
  QPointer<QWidget> refusedField;
  QMutex nameMutex;
  QList<freezeEntry_t> freezeList;
  QList<snapFilter_t> snapFilters;
  QList<QWidget *> editors;
  std::vector<QWidget *> displayWidgets;
  std::vector<QWidget *> compositeWidgets;
  QLineEdit *renameEdit = nullptr;
  int lastRow = -1;
  abstractEntity *lastEntity = nullptr;
  abstractEntity *frozenSource = nullptr;
  document *doc = nullptr;
  QAbstractItemModel *model = nullptr;
  QDataWidgetMapper *mapper = nullptr;
  abstractEntity *currentEntity = nullptr;
  const abstractEntity *announcedEntity = nullptr;
  QMap<QListView *, QList<int>> hiddenListRows;
  QSignalMapper *listAboutToChangeMapper = nullptr;
  QSignalMapper *listChangedMapper = nullptr;
  QStringComboBox *nameCombo = nullptr;
  QGridLayout *headerLayout = nullptr;
  QGridLayout *layout = nullptr;
  QWidgetAction *renameAction = nullptr;
  QAction *whereAction = nullptr;
  QAction *deleteAction = nullptr;
  QAction *insertAction = nullptr;
  QAction *selectAction = nullptr;
  QAction *deselectAction = nullptr;
  QAction *applyAction = nullptr;
  QAction *applyExclusivelyAction = nullptr;
  QAction *unapplyAction = nullptr;
  QAction *removeParametricsAction = nullptr;
  QMenu *contextMenu = nullptr;
  QMenu *renameMenu = nullptr;
  QMenu *selectionMenu = nullptr;

  // After an Undo that left the window on "<new>" (connected by the case
  // windows): a caret in any field but the name goes to the name, its text
  // selected.
  void caretToNameOnNew();

private:
  // Tab or Backtab from the focused field, as the window's own keys move it.
  void advanceFrom(QWidget *focus, bool forward);
  // Closes the open name list of an editable combo, its highlighted name
  // taken: Tab then commits the typed name and moves on.
  void closeNameList();
  // The editable combo whose name list is the object (the one whose list is
  // open when null), or null.
  QComboBox *nameListOwner(const QObject *list) const;
  void applyWidgetWidth(QWidget *widget, int widthChars);
  void fixHeight(QWidget *widget);
  int nameRowInCombo(const QString &name, bool caseSensitive) const;
  // Selects the text of a line edit or of an editable combo.
  static void selectFieldText(QWidget *field);
  // A refused field keeps the caret, its text selected for mending.
  void keepCaretIn(QWidget *field);
  // Takes back the item that a refused write made of "<new>", and returns
  // to "<new>" with its frozen values; false when it cannot be taken back.
  bool withdrawCreated(abstractEntity *made);
};
