#pragma once
// The expression window: the named expressions of the model in one table of
// names, formulas and values, edited in place. Clicking an object in the 3D
// view while a formula is being edited inserts the object's reference at
// the editor's cursor.

#include "views/viewbaseclass.h"

class QPushButton;
class delegateLineEdit;
class sortFilterProxy;
class widgetTableView;

class viewExpression : public viewBaseclass {
  Q_OBJECT
public:
  viewExpression(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());

  QString settingsGroup() const override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;
  QSize sizeHint() const override { return QSize(512, 320); }
  bool eventFilter(QObject *watched, QEvent *event) override;

  widgetTableView *tableView() const { return table; }
  sortFilterProxy *expressionProxy() const { return proxy; }

public slots:
  void slot_timerToggle();
  void slot_timerStarted();
  void slot_timerStopped();
  void slot_customContextMenu(const QPoint &position);

private:
  void slot_editorClosed();

  delegateLineEdit *delegate = nullptr;
  sortFilterProxy *proxy = nullptr;
  widgetTableView *table = nullptr;
  QPushButton *clockButton = nullptr;
  // The name last typed into "<new>", and the formula cell that Return
  // left: after the editor has written the formula, the next name follows.
  QString nameTypedOnNew;
  QPersistentModelIndex returnFrom;
};
