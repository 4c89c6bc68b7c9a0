#pragma once
// The section library browser: the library sections as a two-level tree
// (the '-'-separated parts of the name before its first ':' are the
// branches, the rest the designation shown), with the first eight
// properties of the chosen section, read only.

#include "views/viewbaseclass.h"

class QLineEdit;
class QTreeWidgetItem;
class modelSection;
class widgetComboTree;

// Sorts the item's children by column 2, then each child's, depth first.
void sortTreeItemsRecursively(modelSection *model, QTreeWidgetItem *item);

class viewSectionLibrary : public viewBaseclass {
  Q_OBJECT
public:
  viewSectionLibrary(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());

  // Fills the tree from the library sections; "<none>" first on request;
  // the item named `select` (ignoring case) becomes current.
  static void fillTree(modelSection *model, widgetComboTree *tree, bool withNone,
                       const QString &select);

  QString settingsGroup() const override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;

  widgetComboTree *libraryTree() const { return tree; }
  QLineEdit *field(int i) const { return fields[i]; }

  using viewBaseclass::slot_setCurrentIndex;

public slots:
  void slot_setCurrentIndex(const QString &name) override;
  void slot_setCurrentIndex(int row) override;
  void slot_rebuildTreeView();

private:
  widgetComboTree *tree = nullptr;
  QLineEdit *fields[8] = {};
};
