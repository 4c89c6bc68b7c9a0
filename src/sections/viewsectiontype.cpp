#include "sections/viewsectiontype.h"

#include "document/document.h"
#include "document/undostep.h"
#include "entities/absmaterial.h"
#include "entities/absreport.h"
#include "entities/abssection.h"
#include "entities/entitytype.h"
#include "entities/objmember.h"
#include "fileformat/xmlhandler.h"
#include "legacy/transferformat.h"
#include "models/messagepresenter.h"
#include "models/modelasg.h"
#include "models/modelmaterial.h"
#include "models/modelmember.h"
#include "models/modelroles.h"
#include "models/modelsection.h"
#include "models/modelsectionshape.h"
#include "models/modelsectiontype.h"
#include "models/sortfilterproxy.h"
#include "sections/advancedgenerator.h"
#include "sections/basicgenerator.h"
#include "sections/viewsectionlibrary.h"
#include "views/draggablewidget.h"
#include "views/inputwidgets.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>
#include <memory>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTabWidget>

namespace {
const Qt::Alignment rightCentred = Qt::AlignRight | Qt::AlignVCenter;
// The property index of each value field.
const int propertyOf[12] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};

struct fieldText_t {
  const char *label;
  const char *unit;
  const char *tip;
};
const fieldText_t fieldTexts[12] = {
    {"E", "kN/mm<sup>2</sup>", "Young's Modulus (elasticity)"},
    {"G", "kN/mm<sup>2</sup>", "Shear Modulus (rigidity)"},
    {"Density", "kg/m<sup>3</sup>", "Density"},
    {"CTE", "x10<sup>-6</sup>/K", "Coefficient of thermal expansivity"},
    {"Ixx", "cm<sup>4</sup>", "Area moment of inertia (major axis)"},
    {"Iyy", "cm<sup>4</sup>", "Area moment of inertia (minor axis)"},
    {"J", "cm<sup>4</sup>", "Torsional constant"},
    {"Area", "cm<sup>2</sup>", "Cross-sectional area"},
    {"Depth", "mm", "Cross-sectional depth (major axis)"},
    {"Width", "mm", "Cross-sectional width (minor axis)"},
    {"Zxx", "cm<sup>3</sup>", "Elastic modulus (major axis)"},
    {"Zyy", "cm<sup>3</sup>", "Elastic modulus (minor axis)"},
};

// User and library entities and "<none>", by sort key; "<new>" is left out.
QSortFilterProxyModel *choiceProxy(QAbstractItemModel *source) {
  auto *proxy = new QSortFilterProxyModel;
  if (source)
    proxy->setSourceModel(source);
  proxy->setFilterRole(roleFlags);
  proxy->setFilterRegularExpression(
      QRegularExpression(QStringLiteral("[%1%2%3]").arg('U').arg('L').arg('V')));
  proxy->setSortRole(roleSortKey);
  proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
  proxy->sort(0, Qt::AscendingOrder);
  proxy->setDynamicSortFilter(true);
  return proxy;
}
} // namespace

int viewSectionType::fieldColumn(int k) {
  return propertyOf[k] + 1;
}

viewSectionType::viewSectionType(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewBaseclass(doc, doc ? doc->sectionTypeModel : nullptr, parent, flags) {
  setWindowTitle(tr("Section Type (%1) - %2")
                     .arg(doc ? doc->fileTitle : QString(), QCoreApplication::applicationName()));
  setWhatsThis(tr("<p>A section type defines the material and geometrical properties of a "
                  "section. It is a convenient way of using the same properties across many "
                  "members.</p>"));

  materialProxy = choiceProxy(doc ? doc->materialModel : nullptr);
  shapeProxy = choiceProxy(doc ? doc->sectionShapeModel : nullptr);
  templateProxy = choiceProxy(doc ? doc->asgModel : nullptr);

  for (int k = 0; k < 12; ++k) {
    fields[k] = makeLineEdit(-1, rightCentred);
    fields[k]->setToolTip(tr(fieldTexts[k].tip));
    if (mapper)
      mapper->addMapping(fields[k], fieldColumn(k));
  }
  massLabel = makeLabel(QString(), rightCentred);
  massLabel->setToolTip(tr("Mass per metre run"));
  massLabel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  materialCombo = makeComboBox(false, -1, materialProxy, 0);
  materialCombo->setToolTip(tr("Select a predefined material, or choose <strong>&lt;none&gt;"
                               "</strong> to enter data directly."));
  libraryCombo = makeComboBox(false, 32, nullptr, 0);
  libraryCombo->setToolTip(tr("Select a predefined section, or choose <strong>&lt;none&gt;"
                              "</strong> to enter data directly."));
  shapeCombo = makeComboBox(false, -1, shapeProxy, 0);
  // As wide as its longest name, whatever the window's width and whatever
  // shapes come later: a shape's name is never cut short.
  shapeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  shapeCombo->setMinimumWidth(0);
  shapeCombo->setToolTip(
      tr("Shape for visual rendering only. It does not affect the section properties."));
  orientCombo = makeComboBox(false, -1, nullptr, 0);
  orientCombo->addItems(absSecType::flipNames());
  orientCombo->setToolTip(tr("The visual orientation of the shape."));
  orientCombo->setWhatsThis(
      tr("<p>The rendered shape may be reflected about its major and/or minor axes to give a "
         "different visual orientation without affecting its structural properties or the "
         "directions of its local axes.</p>"));
  if (mapper) {
    mapper->addMapping(massLabel, modelSectionType::columnMass, "text");
    mapper->addMapping(materialCombo, modelSectionType::columnMaterial);
    mapper->addMapping(shapeCombo, modelSectionType::columnShape);
    mapper->addMapping(orientCombo, modelSectionType::columnFlip);
  }

  // The library combo drops the tree down; it follows this window alone.
  modelSection *sections = doc ? doc->sectionModel : nullptr;
  tree = new widgetComboTree(libraryCombo, sections, this);
  viewSectionLibrary::fillTree(sections, tree, true, QString());
  tree->setUniformRowHeights(true);
  tree->header()->hide();
  tree->setColumnHidden(1, true);
  tree->setColumnHidden(2, true);
  libraryCombo->setModel(tree->model());
  libraryCombo->setModelColumn(0);
  libraryCombo->setView(tree);

  connect(materialCombo, QOverload<int>::of(&QComboBox::activated), this,
          &viewSectionType::slot_materialSelected);
  connect(libraryCombo, &QComboBox::textActivated, this, &viewSectionType::slot_sectionSelected);
  connect(tree, &widgetComboTree::signal_needsRebuilding, this,
          &viewSectionType::slot_rebuildTreeView);

  // Material group.
  materialGroup = new QGroupBox(tr("Material properties"), this);
  auto *materialGrid = new QGridLayout(materialGroup);
  materialGrid->setSpacing(4);
  for (int k = 0; k < 4; ++k) {
    const int row = k % 2, column = k < 2 ? 0 : 3;
    materialGrid->addWidget(makeLabel(tr(fieldTexts[k].label), rightCentred), row, column);
    materialGrid->addWidget(fields[k], row, column + 1);
    materialGrid->addWidget(makeLabel(QString::fromLatin1(fieldTexts[k].unit), Qt::AlignLeft), row,
                            column + 2);
  }
  materialGrid->addWidget(makeLabel(tr("Library"), rightCentred), 2, 0);
  materialGrid->addWidget(materialCombo, 2, 1, 1, 4);

  // "Geometrical properties" tab.
  auto *geometryPage = new QWidget;
  auto *geometryGrid = new QGridLayout(geometryPage);
  geometryGrid->setSpacing(4);
  geometryGrid->addWidget(makeLabel(tr("Shape"), rightCentred), 0, 0);
  geometryGrid->addWidget(shapeCombo, 0, 1);
  geometryGrid->addWidget(makeLabel(tr("Library"), rightCentred), 0, 2);
  geometryGrid->addWidget(libraryCombo, 0, 3);
  geometryGrid->addWidget(makeLabel(tr("Orient"), rightCentred), 1, 0);
  geometryGrid->addWidget(orientCombo, 1, 1);
  for (int k = 4; k < 12; ++k) {
    const int row = k - 2;
    geometryGrid->addWidget(makeLabel(tr(fieldTexts[k].label), rightCentred), row, 0);
    geometryGrid->addWidget(fields[k], row, 1);
    geometryGrid->addWidget(makeLabel(QString::fromLatin1(fieldTexts[k].unit), Qt::AlignLeft), row,
                            2);
  }
  geometryGrid->addWidget(makeLabel(tr("Mass"), rightCentred), 10, 0);
  geometryGrid->addWidget(massLabel, 10, 1);
  geometryGrid->addWidget(makeLabel(QStringLiteral("kg/m"), Qt::AlignLeft), 10, 2);
  auto *note = new QLabel(tr("Values cannot be edited when they are set from a library or "
                             "generator. To edit them individually, choose <i>&lt;none&gt;</i> "
                             "from the library menu."),
                          geometryPage);
  note->setWordWrap(true);
  note->setEnabled(false);
  note->setAlignment(Qt::AlignCenter);
  geometryGrid->addWidget(note, 1, 3, 10, 1, Qt::AlignCenter);
  geometryGrid->setColumnStretch(0, 0);
  geometryGrid->setColumnStretch(1, 2);
  geometryGrid->setColumnStretch(2, 0);
  geometryGrid->setColumnStretch(3, 5);

  tabWidget = new QTabWidget(this);
  tabWidget->setFocusPolicy(Qt::NoFocus);
  tabWidget->addTab(geometryPage, tr("Geometrical properties"));

  // "Generator" tab.
  basicWidget = new basicGeneratorWidget;
  basicWidget->setFocusPolicy(Qt::NoFocus);
  compositeWidgets.push_back(basicWidget);
  connect(this, &viewBaseclass::signal_advanceFocus, basicWidget,
          &basicGeneratorWidget::slot_advanceFocus);
  connect(basicWidget, &basicGeneratorWidget::signal_reset, this,
          &viewSectionType::slot_resetGenerator);
  connect(basicWidget, &basicGeneratorWidget::signal_generate, this,
          qOverload<const absSecType::generator_t &>(&viewSectionType::slot_generator));
  connect(basicWidget, &basicGeneratorWidget::signal_mouseEntering, this,
          &viewSectionType::slot_disableContextMenu);
  connect(basicWidget, &basicGeneratorWidget::signal_mouseLeaving, this,
          &viewSectionType::slot_enableContextMenu);
  tabWidget->addTab(basicWidget, tr("Generator"));

  // "Advanced" tab, with the template choice as the panel's header row.
  templateCombo = makeComboBox(false, -1, templateProxy, 0);
  templateCombo->setToolTip(
      tr("If cross-section templates have been defined in the dedicated editor (main window "
         "<strong>Edit - Cross-sections...</strong> menu) then they can be copied into this "
         "section type for modification and use."));
  auto *copyRow = new QHBoxLayout;
  copyRow->addWidget(makeLabel(tr("Copy from"), rightCentred));
  copyRow->addWidget(templateCombo, 1);
  advancedWidget = new advancedGeneratorWidget(copyRow, true);
  advancedWidget->setFocusPolicy(Qt::NoFocus);
  connect(advancedWidget, &advancedGeneratorWidget::signal_reset, this,
          &viewSectionType::slot_resetGenerator);
  connect(advancedWidget, &advancedGeneratorWidget::signal_generate, this,
          qOverload<const QList<QPolygonF> &>(&viewSectionType::slot_generator));
  connect(advancedWidget, &advancedGeneratorWidget::signal_mouseEntering, this,
          &viewSectionType::slot_disableContextMenu);
  connect(advancedWidget, &advancedGeneratorWidget::signal_mouseLeaving, this,
          &viewSectionType::slot_enableContextMenu);
  connect(templateCombo, &QComboBox::textActivated, this, &viewSectionType::slot_advgenLoad);
  tabWidget->addTab(advancedWidget, tr("Advanced"));
  tabWidget->setCurrentIndex(0);
  connect(tabWidget, &QTabWidget::currentChanged, this, &viewSectionType::slot_tabChanged);

  for (QLineEdit *f : fields)
    f->setEnabled(false);
  massLabel->setEnabled(true);

  dragWidget = new draggableSecTypeWidget(QPixmap(QStringLiteral(":/drag-sectype.png")),
                                          Qt::LinkAction, Qt::LinkAction, this);
  dragWidget->setToolTip(tr("Drag and drop onto a member to give it this section type"));
  connect(dragWidget, &draggableWidget::signal_dragStarted, this,
          &viewSectionType::slot_dragStarted);
  connect(dragWidget, &draggableWidget::signal_dragFinished, this,
          &viewSectionType::slot_dragFinished);

  // A member clicked in a 3D view fills the focused field.
  QList<QWidget *> snapping{nameCombo,   materialCombo, libraryCombo, shapeCombo,
                            orientCombo, templateCombo, dragWidget};
  for (QLineEdit *f : fields)
    snapping << f;
  for (QWidget *w : std::as_const(snapping))
    if (w)
      addSnapFilter(w, entityType::typeMember);

  layout->addWidget(makeLabel(tr("Name:"), rightCentred), 0, 0);
  if (headerLayout)
    layout->addLayout(headerLayout, 0, 1);
  layout->addWidget(dragWidget, 0, 2);
  layout->addWidget(materialGroup, 1, 0, 1, 3);
  layout->addWidget(tabWidget, 2, 0, 1, 3);

  if (contextMenu) {
    selectionMenu = new QMenu(tr("Selection"), this);
    selectionMenu->addAction(selectAction);
    selectionMenu->addAction(deselectAction);
    selectionMenu->addSeparator();
    selectionMenu->addAction(applyAction);
    selectionMenu->addAction(unapplyAction);
    contextMenu->addMenu(selectionMenu);
  }

  // A library section type is shown read only.
  editors.append(materialGroup);
  editors.append(tabWidget);
  finishView();
  if (nameCombo)
    nameCombo->setFocus(Qt::OtherFocusReason);
  slot_setCurrentIndex(mapper ? mapper->currentIndex() : -1);
  // After the window has shown the Undo.
  if (doc)
    connect(doc, &document::signal_undone, this, &viewSectionType::giveBackUndoneDrawing,
            Qt::QueuedConnection);
}

viewSectionType::~viewSectionType() {
  delete materialProxy;
  delete shapeProxy;
  delete templateProxy;
}

QString viewSectionType::settingsGroup() const {
  return QStringLiteral("sectiontype");
}

absSecType *viewSectionType::currentType() const {
  return static_cast<absSecType *>(currentEntity);
}

absSecType *viewSectionType::drawingOwner() const {
  if (!drawingIdentity || !doc || !doc->sectionTypeModel)
    return nullptr;
  return doc->sectionTypeModel->container.findByIdentity(drawingIdentity);
}

// ------------------------------------------------------------ current item

void viewSectionType::slot_setCurrentIndex(int row) {
  if (advancedWidget && advancedWidget->hasUnsavedChanges())
    keepAdvancedChanges();
  viewBaseclass::slot_setCurrentIndex(row);
  absSecType *type = currentType();
  if (type && type->section) {
    widgetComboTree::selectText(tree, type->section->name(), 0);
  } else {
    libraryCombo->setCurrentIndex(-1);
    widgetComboTree::selectText(tree, QString(), 0);
  }
  slot_resetGenerator();
  slot_enableMaterial(materialCombo->currentIndex() >= 0);
  slot_enableSection(libraryCombo->currentIndex() >= 0,
                     type && type->generator.kind != absSecType::generator_t::kindNone);
}

void viewSectionType::slot_enableMaterial(bool predefined) {
  for (int k = 0; k < 4; ++k)
    fields[k]->setEnabled(!predefined);
}

void viewSectionType::slot_enableSection(bool sectionChosen, bool generated) {
  shapeCombo->setEnabled(!sectionChosen);
  for (int k = 4; k < 12; ++k)
    fields[k]->setEnabled(!sectionChosen && !generated);
  if (sectionChosen || !generated)
    tabWidget->setCurrentIndex(0);
  tabWidget->setTabEnabled(1, !sectionChosen);
  tabWidget->setTabEnabled(2, !sectionChosen);
}

void viewSectionType::slot_currentNameChanged(const QString &text) {
  // The blank row has nothing to drag.
  if (dragWidget)
    dragWidget->setItemName(text == QLatin1String("<new>") ? QString() : text);
}

void viewSectionType::slot_materialSelected(int) {
  setCurrentData(modelSectionType::columnMaterial, materialCombo->currentText());
  absSecType *type = currentType();
  slot_enableMaterial(type && type->material);
}

void viewSectionType::slot_sectionSelected(const QString &name) {
  if (name.isEmpty())
    return;
  setCurrentData(modelSectionType::columnKind, absSecType::kindNames().value(0));
  setCurrentData(modelSectionType::columnSection, name);
  slot_setCurrentIndex(mapper ? mapper->currentIndex() : -1);
}

void viewSectionType::slot_rebuildTreeView() {
  viewSectionLibrary::fillTree(doc ? doc->sectionModel : nullptr, tree, true, QString());
  // The new items replace the shown one: the list shows the type's section
  // again, or nothing.
  const absSecType *type = currentType();
  if (type && type->section)
    widgetComboTree::selectText(tree, type->section->name(), 0);
  else {
    libraryCombo->setCurrentIndex(-1);
    widgetComboTree::selectText(tree, QString(), 0);
  }
}

void viewSectionType::slot_tabChanged(int index) {
  if (advancedWidget && lastTab == tabWidget->indexOf(advancedWidget) &&
      index != tabWidget->indexOf(advancedWidget))
    keepAdvancedChanges();
  slot_resetGenerator();
  lastTab = index;
}

void viewSectionType::slot_resetGenerator() {
  absSecType *type = currentType();
  if (type) {
    basicWidget->view->setGenerator(type->generator);
    advancedWidget->loadState(type->generator.cad);
    drawingIdentity = type->identity;
  } else {
    basicWidget->view->clear();
    advancedWidget->loadState(QString());
    drawingIdentity = 0;
  }
  templateCombo->setCurrentIndex(-1);
}

// ------------------------------------------------------------ generators

namespace {
// The type's library link as Undo puts it back: section, material, shape
// and values.
QVariant libraryLinkOf(document *doc, const absSecType *type) {
  modelSectionType *types = doc->sectionTypeModel;
  const int row = types->rowOf(type);
  return row < 0 ? QVariant()
                 : types->index(row, modelSectionType::columnSection).data(roleExactValue);
}
} // namespace

void viewSectionType::keepAdvancedChanges() {
  if (!advancedWidget || !advancedWidget->hasUnsavedChanges() || keeping)
    return;
  keeping = true;
  // Taken now: creating a type from "<new>" moves the window, which reloads
  // the panel.
  const QString text = advancedWidget->stateText();
  const messagePresenter::answer_t answer = messagePresenter::instance().show(
      messagePresenter::question, tr("Advanced generator"),
      tr("The cross-section has been modified but not generated. Do you wish to keep the "
         "changes?"),
      messagePresenter::buttonsYesNo, messagePresenter::answerYes, this);
  modelSectionType *types = doc ? doc->sectionTypeModel : nullptr;
  if (answer == messagePresenter::answerYes && types) {
    // The drawing belongs to the type it was loaded from, even when the
    // window has already moved on (Previous and Next move the mapper
    // first); a drawing made on "<new>" creates a type from the blank row.
    // One step, which Undo takes back whole: the type made, the kind and
    // the drawing, the values cleared and the stored results they staled.
    absSecType *type = drawingOwner();
    doc->beginUndoGroup();
    if (!type) {
      const int before = types->count();
      types->setData(types->index(before, modelSectionType::columnKind),
                     absSecType::kindNames().value(absSecType::generator_t::kindCustom),
                     Qt::EditRole);
      if (types->count() > before)
        type = static_cast<absSecType *>(types->entityAt(types->count() - 1));
    }
    if (type) {
      const std::vector<double> valuesBefore(std::begin(type->values), std::end(type->values));
      const QVariant sectionBefore = libraryLinkOf(doc, type);
      types->setData(types->index(types->rowOf(type), modelSectionType::columnKind),
                     QVariantList{int(absSecType::generator_t::kindCustom), text}, roleExactValue);
      type->clearProperties();
      recordGeneratedValues(type, valuesBefore, sectionBefore);
      types->entityChanged(type, true);
    }
    doc->endUndoGroup();
    if (type) {
      messagePresenter::instance().show(
          messagePresenter::information, tr("Advanced generator"),
          tr("The cross-section must be regenerated before the next analysis."),
          messagePresenter::buttonsOk, messagePresenter::answerOk, this);
    }
  }
  // Asked once: the reload that follows settles the drawing either way.
  advancedWidget->markSaved();
  keeping = false;
}

void viewSectionType::slot_advgenLoad(const QString &name) {
  if (!advancedWidget || !templateCombo || !doc || !doc->asgModel)
    return;
  auto *found = static_cast<absASG *>(doc->asgModel->findByName(name));
  if (!found)
    return;
  const messagePresenter::answer_t answer = messagePresenter::instance().show(
      messagePresenter::question, tr("Copy cross-section"),
      tr("This action will replace the current cross-section geometry. Do you wish to do this?"),
      messagePresenter::buttonsYesNo, messagePresenter::answerCancel, this);
  if (answer != messagePresenter::answerYes)
    return;
  advancedWidget->replaceDrawing(found->content);
  templateCombo->setCurrentIndex(-1);
}

void viewSectionType::slot_generator(const absSecType::generator_t &given) {
  if (!doc)
    return;
  // A copy: creating a type from "<new>" moves the window, which reloads the
  // generator pages and so the record given.
  const absSecType::generator_t g = given;
  const QString kind = absSecType::kindNames().value(g.kind);
  // The kind, shape and parameters are written only once the module has
  // given the values: a failed generation leaves the type as it was. On
  // "<new>" the type is made first, from the blank row. One Undo takes the
  // whole generation back: the type made, the properties, the record and
  // the stored results that the new values cleared; the step is open before
  // the module runs, so that those results join it. A failure records
  // nothing into it, and an empty step is no step.
  const bool creating = currentType() == nullptr;
  // On "<new>" the module answers for a type of no table first: a failed
  // generation makes no type, so it clears no stored results and records no
  // step, as on an existing type.
  std::unique_ptr<absSecType> answered;
  if (creating) {
    answered = std::make_unique<absSecType>(QString());
    if (!generateInPlace(answered.get(), g))
      return;
  }
  doc->beginUndoGroup();
  if (creating) {
    setCurrentData(modelSectionType::columnKind, kind);
    refreshCurrent();
  }
  absSecType *type = currentType();
  if (!type) {
    endUndoStep(*doc);
    return;
  }
  const std::vector<double> valuesBefore(std::begin(type->values), std::end(type->values));
  const QVariant sectionBefore = libraryLinkOf(doc, type);
  if (creating) {
    takeGeneratedValues(type, *answered);
  } else if (!generateInPlace(type, g)) {
    endUndoStep(*doc);
    slot_setCurrentIndex(mapper ? mapper->currentIndex() : -1);
    return;
  }
  recordGeneratedValues(type, valuesBefore, sectionBefore);
  setCurrentData(modelSectionType::columnKind, kind);
  const abstractEntity *shape =
      doc && doc->sectionShapeModel
          ? findEntityByKeyword(doc->sectionShapeModel->container.rows(), g.shapeName)
          : nullptr;
  // A designation that no shape's keywords hold ("RSA") names its shape as
  // a transfer file's does.
  if (!shape && doc && doc->sectionShapeModel) {
    const QString named = transferShapeOf(g.shapeName);
    if (!named.isEmpty())
      shape = doc->sectionShapeModel->findByName(named);
  }
  setCurrentData(modelSectionType::columnShape, shape ? shape->name() : QString());
  // The parameters are stored as they are, in metres.
  for (int i = 0; i < absSecType::generator_t::paramCount; ++i) {
    const QModelIndex index = currentSourceIndex(modelSectionType::columnFirstParameter + i);
    if (index.isValid())
      model->setData(index, g.params[i], roleExactValue);
  }
  endUndoStep(*doc);
  refreshCurrent();
  slot_setCurrentIndex(mapper ? mapper->currentIndex() : -1);
}

// The module's values are stored past the table, so their records are made
// here. Undo applies the newest record first: the values go back while the
// type is still unlinked, then the library section it was linked to.
void viewSectionType::recordGeneratedValues(absSecType *type, const std::vector<double> &before,
                                            const QVariant &sectionBefore) {
  modelSectionType *types = doc->sectionTypeModel;
  const int row = types->rowOf(type);
  if (row < 0)
    return;
  // The link goes back whole, with the material the type held: linking the
  // section again alone would give the type the section's material.
  const QString sectionNow = type->section ? type->section->name() : QString();
  if (sectionNow != sectionBefore.toList().value(0).toString())
    doc->pushUndoValueChange(types, types->index(row, modelSectionType::columnSection),
                             sectionBefore, roleExactValue);
  for (int c = modelSectionType::columnFirstValue; c <= modelSectionType::columnLastValue; ++c)
    if (type->values[c - 1] != before[std::size_t(c - 1)])
      doc->pushUndoValueChange(types, types->index(row, c), before[std::size_t(c - 1)],
                               roleExactValue);
}

// The section values that the module gave a type of no table, taken by the
// type made from "<new>" and announced, which clears the stored results
// into the open step.
void viewSectionType::takeGeneratedValues(absSecType *type, const absSecType &answered) {
  for (int i = absSecType::materialValues;
       i < absSecType::materialValues + absSecType::sectionValues; ++i)
    type->setValue(i, answered.values[i]);
  doc->sectionTypeModel->entityChanged(type, true);
}

// The driver reads the record from the type: it is lent the new one for the
// generation. A failed generation leaves the values, and the library section
// they came from, as they were.
bool viewSectionType::generateInPlace(absSecType *type, const absSecType::generator_t &g) {
  const absSecType::generator_t before = type->generator;
  type->generator.kind = g.kind;
  std::copy(std::begin(g.params), std::end(g.params), std::begin(type->generator.params));
  const bool generated = type->generateFromParameters(doc);
  type->generator = before;
  return generated;
}

void viewSectionType::slot_generator(const QList<QPolygonF> &outlines) {
  if (!doc)
    return;
  const QString text = advancedWidget->stateText();
  const QString custom = absSecType::kindNames().value(absSecType::generator_t::kindCustom);
  // The kind becomes Custom only once the module has given the values: a
  // failed generation leaves the type's kind, and its fields, as they were.
  // On "<new>" the type is made first, from the blank row. One Undo takes
  // the whole generation back, as on the Generator tab: the type made, the
  // values, the kind, the drawing and the stored results. On "<new>" the
  // module answers for a type of no table first: a failed generation makes
  // no type, clears no stored results and records no step.
  const bool creating = currentType() == nullptr;
  std::unique_ptr<absSecType> answered;
  if (creating) {
    answered = std::make_unique<absSecType>(QString());
    answered->generator.cad = text;
    if (!answered->generateFromOutlines(doc, outlines))
      return; // the drawing stays on the panel, not yet generated
  }
  doc->beginUndoGroup();
  if (creating) {
    // The move to the type made asks nothing about the drawing in hand.
    const int tab = tabWidget->currentIndex();
    keeping = true;
    setCurrentData(modelSectionType::columnKind, custom);
    keeping = false;
    refreshCurrent();
    tabWidget->setCurrentIndex(tab);
  }
  absSecType *type = currentType();
  if (!type) {
    endUndoStep(*doc);
    return;
  }
  const std::vector<double> valuesBefore(std::begin(type->values), std::end(type->values));
  const QVariant sectionBefore = libraryLinkOf(doc, type);
  const QString drawingBefore = type->generator.cad;
  bool generated = true;
  if (creating) {
    takeGeneratedValues(type, *answered);
  } else {
    type->generator.cad = text;
    generated = type->generateFromOutlines(doc, outlines);
    type->generator.cad = drawingBefore;
  }
  if (generated) {
    recordGeneratedValues(type, valuesBefore, sectionBefore);
    // The kind and the drawing in one cell, so that Undo gives both back.
    model->setData(currentSourceIndex(modelSectionType::columnKind),
                   QVariantList{int(absSecType::generator_t::kindCustom), text}, roleExactValue);
    endUndoStep(*doc);
    generatedDrawing = {creating ? 0 : type->identity, type->identity, drawingBefore, text};
    // The drawing is stored with the type: nothing is left to keep.
    advancedWidget->markSaved();
    slot_setCurrentIndex(mapper ? mapper->currentIndex() : -1);
    return;
  }
  // The drawing stays on the panel, not yet generated: leaving it asks
  // whether to keep it.
  endUndoStep(*doc);
}

// The Undo that took back a generation from the Advanced tab leaves the
// drawing in the panel, where the person made it, not yet generated.
void viewSectionType::giveBackUndoneDrawing() {
  if (generatedDrawing.text.isEmpty() || !doc || !advancedWidget)
    return;
  const absSecType *made =
      doc->sectionTypeModel->container.findByIdentity(generatedDrawing.generated);
  if (made && made->generator.cad != generatedDrawing.before)
    return; // the generation stands
  const QString text = generatedDrawing.text;
  const abstractEntity::identity_t drawnOn = generatedDrawing.drawnOn;
  generatedDrawing = {};
  const absSecType *type = currentType();
  const int tab = tabWidget->indexOf(advancedWidget);
  if ((type ? type->identity : 0) != drawnOn || !tabWidget->isTabEnabled(tab))
    return;
  tabWidget->setCurrentIndex(tab);
  // From what the type holds now, whether or not the Undo reloaded the
  // panel, so that the drawing is a change not yet generated.
  advancedWidget->loadState(type ? type->generator.cad : QString());
  advancedWidget->replaceDrawing(text);
}

// ------------------------------------------------------------ selection

void viewSectionType::selectionState(bool *anySelected, bool *allSelected) {
  bool any = false, all = true;
  absSecType *type = currentType();
  if (doc && type && type->link) {
    // The type's own members, not the whole member table.
    for (abstractEntity *d : type->link->dependants.toVector()) {
      if (d->typeCode() != entityType::typeMember ||
          static_cast<objMember *>(d)->sectionType != type)
        continue;
      if (doc->isSelected(d))
        any = true;
      else
        all = false;
      if (any && !all)
        break;
    }
  }
  if (anySelected)
    *anySelected = any;
  if (allSelected)
    *allSelected = all;
}

namespace {
std::vector<abstractEntity *> membersOf(absSecType *type) {
  std::vector<abstractEntity *> members;
  if (!type || !type->link)
    return members;
  for (abstractEntity *d : type->link->dependants.toVector())
    if (d->typeCode() == entityType::typeMember && static_cast<objMember *>(d)->sectionType == type)
      members.push_back(d);
  return members;
}
} // namespace

void viewSectionType::slot_addToSelection() {
  if (doc && currentType())
    doc->selectList(membersOf(currentType()));
}

void viewSectionType::slot_removeFromSelection() {
  if (doc && currentType())
    doc->deselectList(membersOf(currentType()));
}

void viewSectionType::slot_applyToSelection() {
  absSecType *type = currentType();
  modelMember *members = doc ? doc->memberModel : nullptr;
  if (!type || !members)
    return;
  const QString name = type->name();
  const std::vector<abstractEntity *> selected(doc->selection.begin(), doc->selection.end());
  doc->beginUndoGroup();
  for (abstractEntity *e : selected) {
    if (e->typeCode() != entityType::typeMember)
      continue;
    const int row = members->rowOf(e);
    if (row >= 0)
      members->setData(members->index(row, modelMember::columnSectionType), name, Qt::EditRole);
  }
  doc->endUndoGroup();
}

void viewSectionType::slot_unapplyToSelection() {
  absSecType *type = currentType();
  modelMember *members = doc ? doc->memberModel : nullptr;
  if (!type || !members)
    return;
  const std::vector<abstractEntity *> selected(doc->selection.begin(), doc->selection.end());
  doc->beginUndoGroup();
  for (abstractEntity *e : selected) {
    if (e->typeCode() != entityType::typeMember || static_cast<objMember *>(e)->sectionType != type)
      continue;
    const int row = members->rowOf(e);
    if (row >= 0)
      members->setData(members->index(row, modelMember::columnSectionType), QString(),
                       Qt::EditRole);
  }
  doc->endUndoGroup();
}

// ------------------------------------------------------------ clicks in the 3D view

bool viewSectionType::objectClickedReference(QWidget *field, const mouseClicked_t *,
                                             const nearestObject_t *nearest, bool *) {
  const abstractEntity *clicked = nearest ? nearest->entity : nullptr;
  if (!field || !clicked || clicked->typeCode() != entityType::typeMember)
    return false;
  const absSecType *type = static_cast<const objMember *>(clicked)->sectionType;
  if (!type)
    return false;
  if (field == this || field == nameCombo || (nameCombo && nameCombo->isAncestorOf(field))) {
    viewBaseclass::slot_setCurrentIndex(type->name());
    return true;
  }
  auto nameOf = [](const abstractEntity *e) { return e ? e->name() : QString(); };
  if (field == materialCombo)
    return setCurrentData(modelSectionType::columnMaterial, nameOf(type->material));
  if (field == libraryCombo)
    return setCurrentData(modelSectionType::columnSection, nameOf(type->section));
  if (field == shapeCombo)
    return setCurrentData(modelSectionType::columnShape, nameOf(type->shape));
  if (field == orientCombo)
    return setCurrentData(modelSectionType::columnFlip, type->flipName());
  for (int k = 0; k < 12; ++k) {
    if (field != fields[k])
      continue;
    // The same physical value: the table takes numbers in its display units.
    const int p = propertyOf[k];
    return setCurrentData(fieldColumn(k), type->values[p] * absSecType::displayFactor(p));
  }
  return false;
}

#include "moc_viewsectiontype.cpp"
