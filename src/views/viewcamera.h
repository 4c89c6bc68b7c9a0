#pragma once
// The camera window: one camera at a time, its mode choosing the page of
// its fixed points, its nodes, or its groups and period. A click in the 3D
// view fills the node and group fields, or, in the name field, shows the
// camera that uses what was clicked.

#include "views/viewbaseclass.h"

class QLineEdit;
class QSortFilterProxyModel;
class QStackedWidget;
class absCamera;

class viewCamera : public viewBaseclass {
  Q_OBJECT
public:
  viewCamera(document *doc, QAbstractItemModel *cameras, QWidget *parent,
             Qt::WindowFlags flags = Qt::WindowFlags());
  ~viewCamera() override;

  QString settingsGroup() const override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;

  QComboBox *modeField() const { return modeCombo; }
  QStackedWidget *pages() const { return stack; }
  // X, Y, Z of "At" (0 to 2) and "Towards" (3 to 5).
  QLineEdit *pointField(int i) const { return pointEdits[i]; }
  // "At node", "Towards node", "Along group", "Looking at group".
  QComboBox *referenceField(int i) const { return referenceCombos[i]; }
  QLineEdit *periodField() const { return periodEdit; }

  // The first camera of the table, in table order, that refers to the
  // entity; null when none does.
  absCamera *findCameraReferencing(const abstractEntity *entity) const;

private:
  QComboBox *modeCombo = nullptr;
  QStackedWidget *stack = nullptr;
  QLineEdit *pointEdits[6] = {};
  QComboBox *referenceCombos[4] = {};
  QLineEdit *periodEdit = nullptr;
  QSortFilterProxyModel *nodeProxy = nullptr;
  QSortFilterProxyModel *groupProxy = nullptr;
};
