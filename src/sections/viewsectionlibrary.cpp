/*
 * Builds a tree of the library sections, installs it as the name combo's drop-down and shows the
 * chosen section's values in fields that the mapper fills. A choice by name is turned into a row
 * of the sort proxy and given to the mapper. The mapper's signal then refreshes the current
 * section and selects it in the tree, as it also does for the previous and next buttons. A rebuild
 * replaces the items of the tree, so the current section has to be selected again afterwards.
 */
#include "sections/viewsectionlibrary.h"

#include "document/document.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/entitytype.h"
#include "entities/objmember.h"
#include "models/modelsection.h"
#include "models/sortfilterproxy.h"
#include "views/inputwidgets.h"

#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace {
// Columns 0 and 1 hold the same text and column 2 the sort key. The item has no owner until it is
// added to a parent or a tree.
QTreeWidgetItem *newItem(const QString &text, const QString &key, Qt::ItemFlags flags) {
  auto *item = new QTreeWidgetItem(QStringList{text, text, key});
  item->setFlags(flags);
  return item;
}

QTreeWidgetItem *newBranch(const QString &text) {
  // Enabled but not selectable: a branch can be opened but not chosen as a section.
  return newItem(text, text.toLower(), Qt::ItemIsEnabled);
}

// One level of branch names: the text of the part, simplified; an empty
// part is "<unnamed>".
QString branchText(const QList<QStringView> &parts, int level) {
  const QString text = level < parts.size() ? parts[level].toString().simplified() : QString();
  return text.isEmpty() ? QStringLiteral("<unnamed>") : text;
}
} // namespace

void sortTreeItemsRecursively(modelSection *model, QTreeWidgetItem *item) {
  if (!item)
    return;
  // sortChildren has no effect on an item outside a tree widget, so the items must have joined the
  // tree before this runs.
  item->sortChildren(2, Qt::AscendingOrder);
  for (int i = 0; i < item->childCount(); ++i)
    sortTreeItemsRecursively(model, item->child(i));
}

void viewSectionLibrary::fillTree(modelSection *model, widgetComboTree *tree, bool withNone,
                                  const QString &select) {
  if (!tree)
    return;
  tree->clear();
  if (model) {
    // Branches are found by their case-folded text under their parent
    // (null for the first level), not by a walk of the siblings. The items
    // are put together off the tree and joined to it at once.
    QHash<QString, QTreeWidgetItem *> firstLevel;
    // Keyed by the parent item first, so that "A-B: 1" and "C-B: 2" get separate "B" branches.
    QHash<QTreeWidgetItem *, QHash<QString, QTreeWidgetItem *>> secondLevel;
    QList<QTreeWidgetItem *> top;
    const Qt::ItemFlags leafFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    for (int row = 0; row < model->count(); ++row) {
      const abstractEntity *section = model->entityAt(row);
      if (!section)
        continue;
      const QString name = section->name();
      const int colon = name.indexOf(QLatin1Char(':'));
      // For "A-B-C: 10" the colon is at 5, the prefix is "A-B-C" and the parts are A, B and C, of
      // which only A and B make branches; the leaf still shows the whole name. A name without a
      // colon is split as a whole. The prefix and parts are views into name, which must outlive
      // them.
      const QStringView prefix = colon < 0 ? QStringView(name) : QStringView(name).left(colon);
      const QList<QStringView> parts = prefix.split(QLatin1Char('-'));

      const QString first = branchText(parts, 0);
      // The reference points into the hash: an unseen key is inserted as null, and the assignment
      // below fills that entry. Names differing only in case share a branch, labelled with the
      // spelling met first.
      QTreeWidgetItem *&branch = firstLevel[first.toCaseFolded()];
      if (!branch) {
        branch = newBranch(first);
        top.append(branch);
      }
      // A label of one part ("Special: Rigid Link", "Plain") files its
      // section right under that part: an empty "<unnamed>" level between
      // would only hide it.
      QTreeWidgetItem *parent = branch;
      const QString second = parts.size() > 1 ? parts[1].toString().simplified() : QString();
      if (!second.isEmpty()) {
        QTreeWidgetItem *&twig = secondLevel[branch][second.toCaseFolded()];
        if (!twig) {
          twig = newBranch(second);
          branch->addChild(twig);
        }
        parent = twig;
      }
      parent->addChild(newItem(name, section->nameSortKey(), leafFlags));
    }
    tree->addTopLevelItems(top);
  }
  // Added last, but its empty key sorts ahead of the others in the ascending sort below.
  if (withNone)
    tree->addTopLevelItem(
        newItem(QStringLiteral("<none>"), QString(), Qt::ItemIsSelectable | Qt::ItemIsEnabled));
  // The sort column is set before sorting is enabled, because enabling it sorts at once by
  // whatever column is then current.
  tree->sortItems(2, Qt::AscendingOrder);
  tree->setSortingEnabled(true);
  sortTreeItemsRecursively(model, tree->invisibleRootItem());
  if (!select.isEmpty())
    if (QTreeWidgetItem *item = tree->findItem(select, 0))
      tree->setCurrentItem(item);
}

viewSectionLibrary::viewSectionLibrary(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewBaseclass(doc, doc ? doc->sectionModel : nullptr, parent, flags) {
  setWindowTitle(tr("Section Library (%1) - %2")
                     .arg(doc ? doc->fileTitle : QString(), QCoreApplication::applicationName()));
  setWhatsThis(tr("The section library can be browsed in this window."));
  modelSection *sections = doc ? doc->sectionModel : nullptr;

  if (nameCombo) {
    // The combo becomes the tree's drop-down and follows this window alone.
    nameCombo->disconnect();
    if (mapper)
      disconnect(mapper, nullptr, nameCombo, nullptr);
    nameCombo->setEditable(false);
  }
  tree = new widgetComboTree(nameCombo, sections, this);
  fillTree(sections, tree, false, QString());
  tree->setUniformRowHeights(true);
  tree->header()->hide();
  tree->setColumnHidden(1, true);
  tree->setColumnHidden(2, true);
  if (nameCombo) {
    // The combo must have the tree's own model before setView, since a QTreeWidget does not accept
    // another model.
    nameCombo->setModel(tree->model());
    nameCombo->setModelColumn(0);
    nameCombo->setView(tree);
  }

  struct field_t {
    const char *label;
    const char *unit;
    const char *tip;
  };
  static const field_t table[8] = {
      {"Ixx", "cm<sup>4</sup>", "Area moment of inertia (major axis)"},
      {"Iyy", "cm<sup>4</sup>", "Area moment of inertia (minor axis)"},
      {"J", "cm<sup>4</sup>", "Torsional constant"},
      {"Area", "cm<sup>2</sup>", "Cross-sectional area"},
      {"Depth", "mm", "Cross-sectional depth (major axis)"},
      {"Width", "mm", "Cross-sectional width (minor axis)"},
      {"Zxx", "cm<sup>3</sup>", "Elastic modulus (major axis)"},
      {"Zyy", "cm<sup>3</sup>", "Elastic modulus (minor axis)"},
  };
  layout->addWidget(makeLabel(tr("Name"), Qt::AlignRight | Qt::AlignVCenter), 0, 0);
  if (headerLayout)
    layout->addLayout(headerLayout, 0, 1, 1, 4);
  for (int i = 0; i < 8; ++i) {
    QLineEdit *edit = makeReadOnlyLineEdit(-1, Qt::AlignRight | Qt::AlignVCenter);
    edit->setToolTip(tr(table[i].tip));
    if (mapper)
      mapper->addMapping(edit, i + 1);
    fields[i] = edit;
    // Two blocks of four rows, each with label, editor and unit. Width, at i = 5, is mapped to
    // model column 6 and goes to grid row 2, with its editor in grid column 4.
    const int row = 1 + i % 4;
    const int column = i < 4 ? 0 : 3;
    layout->addWidget(makeLabel(tr(table[i].label), Qt::AlignRight | Qt::AlignVCenter), row,
                      column);
    layout->addWidget(edit, row, column + 1);
    layout->addWidget(makeLabel(QString::fromLatin1(table[i].unit), Qt::AlignLeft), row,
                      column + 2);
  }

  if (nameCombo)
    connect(nameCombo, &QComboBox::textActivated, this,
            qOverload<const QString &>(&viewSectionLibrary::slot_setCurrentIndex));
  connect(tree, &widgetComboTree::signal_needsRebuilding, this,
          &viewSectionLibrary::slot_rebuildTreeView);
  // The previous and next buttons move the mapper: the current section and
  // the tree follow it.
  if (mapper)
    connect(mapper, &QDataWidgetMapper::currentIndexChanged, this, [this] {
      // The refresh comes first, because currentEntity supplies the name to select.
      refreshCurrent();
      if (currentEntity)
        tree->selectText(currentEntity->name(), 0);
    });

  // A browser offers no commands on its items.
  delete contextMenu;
  // The base class shares this pointer and must not be left with a deleted menu.
  contextMenu = nullptr;
  setContextMenuPolicy(Qt::NoContextMenu);

  finishView();
}

QString viewSectionLibrary::settingsGroup() const {
  return QStringLiteral("sectionlibrary");
}

void viewSectionLibrary::slot_setCurrentIndex(const QString &name) {
  modelSection *sections = doc ? doc->sectionModel : nullptr;
  if (sections && mapper && sortProxy) {
    const int row = sections->rowOf(sections->findByName(name));
    if (row >= 0) {
      // The mapper counts rows of the sorted proxy, not of the model, so the model row is
      // translated first. A name that is unknown or filtered out leaves the mapper where it is.
      const QModelIndex proxyIndex = sortProxy->mapFromSource(sections->index(row, 0));
      if (proxyIndex.isValid())
        mapper->setCurrentIndex(proxyIndex.row());
    }
  }
  // Done here as well as in the mapper's handler, which does not run when the mapper was not
  // moved.
  refreshCurrent();
  tree->selectText(name, 0);
}

void viewSectionLibrary::slot_setCurrentIndex(int row) {
  // With no current section the given row is ignored, and both the window and the combo are
  // cleared.
  if (!currentEntity) {
    viewBaseclass::slot_setCurrentIndex(-1);
    if (nameCombo)
      nameCombo->setCurrentIndex(-1);
    return;
  }
  viewBaseclass::slot_setCurrentIndex(row);
  if (currentEntity)
    tree->selectText(currentEntity->name(), 0);
}

void viewSectionLibrary::slot_rebuildTreeView() {
  fillTree(doc ? doc->sectionModel : nullptr, tree, false, QString());
  // The new items replace the shown one: show the current section again.
  if (currentEntity)
    tree->selectText(currentEntity->name(), 0);
}

bool viewSectionLibrary::objectClickedReference(QWidget *field, const mouseClicked_t *,
                                                const nearestObject_t *nearest, bool *advance) {
  // Cleared before the tests, so it is false for a refused click as well as for a used one.
  if (advance)
    *advance = false;
  // Accepts this window and its direct children; a widget nested deeper is refused.
  if (!field || (field != this && field->parentWidget() != this))
    return false;
  if (!nearest || !nearest->entity || nearest->entity->typeCode() != entityType::typeMember)
    return false;
  const absSecType *type = static_cast<const objMember *>(nearest->entity)->sectionType;
  if (!type || !type->section)
    return false;
  // Choosing by name takes the same path as the combo, so the mapper, the fields and the tree move
  // together.
  slot_setCurrentIndex(type->section->name());
  return true;
}

#include "moc_viewsectionlibrary.cpp"
