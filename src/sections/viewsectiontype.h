#pragma once
// The section-type window: material values or a material, geometric values
// or a library section chosen from the tree, the visual shape and its
// orientation, the basic generator tab and the advanced drawing tab (both
// generate through the property generator driver), and applying the type to
// the selected members. Everything it changes goes through the section-type
// and member tables, so the document's undo list takes it.

#include "entities/abssectype.h"
#include "views/viewbaseclass.h"

#include <QPolygonF>
#include <vector>

class QGroupBox;
class QSortFilterProxyModel;
class QTabWidget;
class advancedGeneratorWidget;
class basicGeneratorWidget;
class draggableSecTypeWidget;
class widgetComboTree;

class viewSectionType : public viewBaseclass {
  Q_OBJECT
public:
  viewSectionType(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
  ~viewSectionType() override;

  QString settingsGroup() const override;
  void selectionState(bool *anySelected, bool *allSelected) override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;

  // Asks whether a drawing not yet generated is kept (stored as the type's
  // drawing, kind Custom, its properties zeroed) when the window leaves it.
  void keepAdvancedChanges();

  absSecType *currentType() const;

  // What the tests reach.
  QLineEdit *field(int k) const { return fields[k]; }
  QLabel *massField() const { return massLabel; }
  QComboBox *materialField() const { return materialCombo; }
  QComboBox *libraryField() const { return libraryCombo; }
  QComboBox *shapeField() const { return shapeCombo; }
  QComboBox *orientationField() const { return orientCombo; }
  QComboBox *templateField() const { return templateCombo; }
  widgetComboTree *libraryTree() const { return tree; }
  QTabWidget *tabs() const { return tabWidget; }
  advancedGeneratorWidget *advancedGenerator() const { return advancedWidget; }
  basicGeneratorWidget *basicGenerator() const { return basicWidget; }
  draggableSecTypeWidget *dragIcon() const { return dragWidget; }
  QMenu *selectionSubmenu() const { return selectionMenu; }

  // The model column of each value field (index table plus one).
  static int fieldColumn(int k);

  using viewBaseclass::slot_setCurrentIndex;

public slots:
  void slot_setCurrentIndex(int row) override;
  void slot_addToSelection() override;
  void slot_removeFromSelection() override;
  void slot_applyToSelection() override;
  void slot_unapplyToSelection() override;
  void slot_currentNameChanged(const QString &text) override;
  void slot_enableMaterial(bool predefined);
  void slot_enableSection(bool sectionChosen, bool generated);
  void slot_materialSelected(int index);
  void slot_sectionSelected(const QString &name);
  void slot_rebuildTreeView();
  void slot_tabChanged(int index);
  void slot_resetGenerator();
  void slot_advgenLoad(const QString &name);
  void slot_generator(const absSecType::generator_t &given);
  void slot_generator(const QList<QPolygonF> &outlines);

private:
  absSecType *drawingOwner() const;
  bool generateInPlace(absSecType *type, const absSecType::generator_t &g);
  void takeGeneratedValues(absSecType *type, const absSecType &answered);
  void recordGeneratedValues(absSecType *type, const std::vector<double> &before,
                             const QVariant &sectionBefore);

  QLineEdit *fields[12] = {};
  QLabel *massLabel = nullptr;
  QComboBox *materialCombo = nullptr;
  QComboBox *libraryCombo = nullptr;
  QComboBox *shapeCombo = nullptr;
  QComboBox *orientCombo = nullptr;
  widgetComboTree *tree = nullptr;
  QTabWidget *tabWidget = nullptr;
  QComboBox *templateCombo = nullptr;
  advancedGeneratorWidget *advancedWidget = nullptr;
  basicGeneratorWidget *basicWidget = nullptr;
  int lastTab = 0;
  draggableSecTypeWidget *dragWidget = nullptr;
  QGroupBox *materialGroup = nullptr;
  QSortFilterProxyModel *materialProxy = nullptr;
  QSortFilterProxyModel *shapeProxy = nullptr;
  QSortFilterProxyModel *templateProxy = nullptr;
  // The section type whose drawing the Advanced tab holds (0: the "<new>"
  // row), and a guard while the keep question runs.
  abstractEntity::identity_t drawingIdentity = 0;
  bool keeping = false;
  // The drawing of the newest generation from the Advanced tab: the type
  // it was drawn on (0: "<new>"), the type generated, the drawing that type
  // held before and the drawing itself. An Undo of the generation gives the
  // drawing back to the panel, not yet generated, as it was before.
  struct generatedDrawing_t {
    abstractEntity::identity_t drawnOn = 0;
    abstractEntity::identity_t generated = 0;
    QString before;
    QString text;
  } generatedDrawing;
  void giveBackUndoneDrawing();
};
