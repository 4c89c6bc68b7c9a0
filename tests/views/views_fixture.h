#pragma once
// A small entity with two numbers and its table model, and a property window
// over it with two mapped fields (x frozen by a toggle), so that the window
// base can be driven with real key and mouse events.

#include "models/modelbaseclass.h"
#include "views/viewbaseclass.h"

#include <QLineEdit>

class viewsTestEntity : public abstractEntity {
public:
  viewsTestEntity(const QString &name, int typeCode) : abstractEntity(name, typeCode) {}
  double x = 0;
  double y = 0;
};

template <> struct modelTypeInfo<viewsTestEntity> {
  static int typeCode() { return 17; }
  static QString typeName() { return QStringLiteral("Node"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(viewsTestEntity);

class viewsTestModel : public modelBaseclass<containerPointer<viewsTestEntity>, viewsTestEntity> {
  Q_OBJECT
public:
  explicit viewsTestModel(QObject *parent = nullptr) : modelBaseclass(nullptr, parent) {}
  int topColumnCount() const override { return 3; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  QVariant cellData(const modelCell_t<viewsTestEntity> &cell) const override;
  bool setCell(cellEdit_t<viewsTestEntity> &edit, QList<cellRange_t> &refresh) override;
  void copyBlankRowValues(int row) override;

  viewsTestEntity *add(const QString &name, double x, double y);
  viewsTestEntity *named(const QString &name) const {
    return static_cast<viewsTestEntity *>(findByName(name));
  }
};

class viewsProbeWindow : public viewBaseclass {
  Q_OBJECT
public:
  explicit viewsProbeWindow(QAbstractItemModel *model, bool frozenX = false, bool wrap = true);
  QLineEdit *xEdit = nullptr;
  QLineEdit *yEdit = nullptr;
  QAbstractButton *freezeX = nullptr;
  using viewBaseclass::addSnapFilter;
  using viewBaseclass::deleteAction;
  using viewBaseclass::entryMode;
  using viewBaseclass::insertAction;
  using viewBaseclass::makeComboBox;
  using viewBaseclass::makeLineEdit;
  using viewBaseclass::makeTableView;
  using viewBaseclass::mapper;
  using viewBaseclass::renameMenu;
  using viewBaseclass::selectAction;
  using viewBaseclass::setCurrentData;
  using viewBaseclass::slot_menuAboutToBeShown;
  using viewBaseclass::whereAction;
  // What the last click offered this window, and whether it took it.
  bool takeClicks = true;
  int offeredClicks = 0;
  QWidget *clickedField = nullptr;
  bool clearAdvance = false;

protected:
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;
  bool dropOnField(QWidget *child, const QMimeData *data) override;

public:
  QWidget *droppedOn = nullptr;
};

// Shows a window and makes it the active one (there is no window manager
// under the test display to do it).
bool activate(QWidget *window);
// The name the name combo shows in its list for the current row.
QString shownName(const viewBaseclass *window);
