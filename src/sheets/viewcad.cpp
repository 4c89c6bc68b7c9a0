// The CAD window itself: its tools, working plane and style, starting and
// ending a construction, and letting go of entities that leave their tables.

#include "sheets/viewcad.h"

#include "document/document.h"
#include "entities/abssheet.h"
#include "entities/entitytype.h"
#include "models/modeldrawing.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelroles.h"
#include "models/modelsheetshells.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QToolButton>

namespace {
// One row per tool, where row i belongs to tool i + 1. The type code finds the tool for an entity
// that is to be edited, and the prefix is handed out by toolPrefix. The order of the rows must
// agree with the cases in toolModel and with toolActions.
struct toolEntry_t {
  const char *icon;
  const char *tip;
  int typeCode;
  const char *prefix;
};
// In tool order 1 to 7.
const toolEntry_t toolTable[7] = {
    {":/tool-point.png", "Create construction points", entityType::typePoint, "point:"},
    {":/tool-line.png", "Create construction lines", entityType::typeLine, "line:"},
    {":/tool-circle.png", "Create construction circles", entityType::typeCircle, "circle:"},
    {":/tool-plane.png", "Create construction planes", entityType::typePlane, "plane:"},
    {":/tool-dimension.png", "Add dimension", entityType::typeDimension, "dim:"},
    {":/tool-ink.png", "Draw in ink", entityType::typeInk, "ink:"},
    {":/tool-text.png", "Add text", entityType::typeText, "text:"}};

// Empties the expression field as the window's own doing: no typing is left
// there to take back, so that Ctrl+Z in the field next is the Edit menu's
// Undo of the step just made (clear() would leave the text to undo).
void emptyField(QLineEdit *field) {
  field->setText(QString());
}

// Builds the list behind a combo box: it lets through rows whose flags text contains a letter of
// the pattern, sorts them without regard to case and keeps following the table as it changes. The
// owner deletes it. Without a source the list stays empty.
QSortFilterProxyModel *flagProxy(QObject *owner, QAbstractItemModel *source,
                                 const QString &pattern) {
  auto *proxy = new QSortFilterProxyModel(owner);
  proxy->setDynamicSortFilter(true);
  if (source)
    proxy->setSourceModel(source);
  proxy->setFilterRole(roleFlags);
  proxy->setFilterRegularExpression(QRegularExpression(pattern));
  proxy->setSortRole(roleSortKey);
  proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
  proxy->sort(0, Qt::AscendingOrder);
  return proxy;
}

// The table entity behind a proxy row; null for blank rows and bad rows.
abstractEntity *proxyRowEntity(const QSortFilterProxyModel *proxy, modelBaseclass_statics *table,
                               int row) {
  if (!proxy || !table || row < 0)
    return nullptr;
  // A combo row counts filtered and sorted entries, so it must be mapped back before the table can
  // be asked. The third entry shown may well be row 10 of the table.
  const QModelIndex source = proxy->mapToSource(proxy->index(row, 0));
  if (!source.isValid() || source.row() >= table->count())
    return nullptr;
  return table->rowEntity(source.row());
}
} // namespace

void viewCAD::deleteDrawingObject(objectParametric *object) {
  if (!doc || !object)
    return;
  // The rest of the document lets go of the object first, while it still exists; only then does
  // the table for its type delete it.
  doc->forgetEntities({object});
  switch (object->typeCode()) {
  case entityType::typePoint:
    doc->pointModel->deleteEntity(static_cast<objPoint *>(object));
    break;
  case entityType::typeLine:
    doc->lineModel->deleteEntity(static_cast<objLine *>(object));
    break;
  case entityType::typeCircle:
    doc->circleModel->deleteEntity(static_cast<objCircle *>(object));
    break;
  case entityType::typePlane:
    doc->planeModel->deleteEntity(static_cast<objPlane *>(object));
    break;
  case entityType::typeDimension:
    doc->dimensionModel->deleteEntity(static_cast<objDimension *>(object));
    break;
  case entityType::typeInk:
    doc->inkModel->deleteEntity(static_cast<objInk *>(object));
    break;
  case entityType::typeText:
    doc->textModel->deleteEntity(static_cast<objText *>(object));
    break;
  default:
    break;
  }
}

// ---------------------------------------------------------------- building

viewCAD::viewCAD(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewBaseclass(doc, nullptr, parent, flags) {
  offersEmptyClicks = true;
  offersPlainRightClicks = true;
  setWindowTitle(tr("CAD (%1) - %2")
                     .arg(doc ? doc->fileTitle : QString(), QCoreApplication::applicationName()));

  // The proxies belong to the window.
  planeProxy = flagProxy(this, doc ? doc->planeModel : nullptr,
                         QStringLiteral("[%1%2%3]").arg('U').arg('L').arg('V'));
  // A style row needs U or L among its flags, while the plane list above accepts V as well.
  styleProxy =
      flagProxy(this, doc ? doc->styleModel : nullptr, QStringLiteral("[%1%2]").arg('U').arg('L'));

  planeCombo = makeComboBox(false, -1, planeProxy, 0);
  planeCombo->setToolTip(tr("The current plane in which 2D constructions will lie"));
  planeLabel = makeLabel(QString(), Qt::AlignCenter);
  styleCombo = makeComboBox(false, -1, styleProxy, 0);
  styleCombo->setToolTip(tr("The current style in which CAD items will be created"));

  toolGroup = new QActionGroup(this);
  toolGroup->setExclusive(true);
  auto *toolRow = new QHBoxLayout;
  for (int i = 0; i < 7; ++i) {
    auto *action = new QAction(QIcon(QString::fromLatin1(toolTable[i].icon)), QString(), this);
    action->setCheckable(true);
    action->setChecked(false);
    action->setToolTip(tr(toolTable[i].tip));
    toolGroup->addAction(action);
    // The position in this array is the tool number less one; slot_toolChosen and slot_startEdit
    // both count on it.
    toolActions[std::size_t(i)] = action;
    auto *button = new QToolButton(this);
    button->setDefaultAction(action);
    // The buttons, like the two combo boxes below, refuse the focus, so choosing a tool does not
    // take the keyboard from the Expr field.
    button->setFocusPolicy(Qt::NoFocus);
    toolRow->addWidget(button);
  }

  planeCombo->setFocusPolicy(Qt::NoFocus);
  styleCombo->setFocusPolicy(Qt::NoFocus);
  exprEdit = new QLineEdit(this);
  exprEdit->setToolTip(tr("User-editable parameters can be entered or edited here."));
  exprEdit->setFocusPolicy(Qt::StrongFocus);

  layout->addLayout(toolRow, 0, 0, 1, 3);
  layout->addWidget(makeLabel(tr("Plane"), Qt::AlignCenter), 1, 0, Qt::AlignRight);
  layout->addWidget(planeCombo, 1, 1);
  layout->addWidget(planeLabel, 1, 2);
  layout->addWidget(makeLabel(tr("Style"), Qt::AlignCenter), 2, 0, Qt::AlignRight);
  layout->addWidget(styleCombo, 2, 1, 1, 2);
  layout->addWidget(makeLabel(tr("Expr"), Qt::AlignCenter), 3, 0, Qt::AlignRight);
  layout->addWidget(exprEdit, 3, 1, 1, 2);

  // The cast on the null branch is needed because slot_planeChosen is overloaded for a row, a
  // plane, a line and a circle, and a bare nullptr would not say which is meant.
  slot_planeChosen(doc && doc->planeModel
                       ? static_cast<const objPlane *>(doc->planeModel->currentEntity)
                       : static_cast<const objPlane *>(nullptr));
  slot_styleChosen(defaultStyle());
  // Runs slot_abandonEdit, which empties the Expr field and restores the style, so it has to come
  // after the widgets and the tool actions have been made.
  slot_clearTool();

  connect(toolGroup, &QActionGroup::triggered, this, &viewCAD::slot_toolChosen);
  // The activated signal is sent for the user's choices only. Code that sets the index, such as
  // selectByName, therefore does not run these slots again.
  connect(planeCombo, qOverload<int>(&QComboBox::activated), this,
          qOverload<int>(&viewCAD::slot_planeChosen));
  connect(styleCombo, qOverload<int>(&QComboBox::activated), this,
          qOverload<int>(&viewCAD::slot_styleChosen));
  connect(exprEdit, &QLineEdit::returnPressed, this, &viewCAD::slot_userValueEntered);

  // Whatever the window points at is let go when it leaves its table.
  if (doc) {
    watchTable(doc->styleModel);
    watchTable(doc->pointModel);
    watchTable(doc->lineModel);
    watchTable(doc->circleModel);
    watchTable(doc->planeModel);
    watchTable(doc->dimensionModel);
    watchTable(doc->inkModel);
    watchTable(doc->textModel);
    // Nodes and members are not built here, but the picks of a construction may point at them, so
    // their tables are watched too.
    watchTable(doc->nodeModel);
    watchTable(doc->memberModel);
  }

  finishView();
  // Focus given to the window as a whole goes to the Expr field, ready for typing.
  setFocusProxy(exprEdit);
  exprEdit->setFocus(Qt::OtherFocusReason);
}

viewCAD::~viewCAD() = default;

QString viewCAD::settingsGroup() const {
  return QStringLiteral("cad");
}

int viewCAD::editedType() const {
  return 48;
}

absStyle *viewCAD::defaultStyle() const {
  return doc && doc->styleModel ? doc->styleModel->currentEntity : nullptr;
}

absStyle *viewCAD::styleGiven() const {
  // A new object without a style takes the default one. An edited object that has none keeps none,
  // and null is returned for it.
  if (!style && isNewObject)
    return defaultStyle();
  return const_cast<absStyle *>(style);
}

modelBaseclass_statics *viewCAD::toolModel(int toolNumber) const {
  if (!doc)
    return nullptr;
  switch (toolNumber) {
  case 1:
    return doc->pointModel;
  case 2:
    return doc->lineModel;
  case 3:
    return doc->circleModel;
  case 4:
    return doc->planeModel;
  case 5:
    return doc->dimensionModel;
  case 6:
    return doc->inkModel;
  case 7:
    return doc->textModel;
  default:
    return nullptr;
  }
}

QString viewCAD::toolPrefix(int toolNumber) {
  if (toolNumber < 1 || toolNumber > 7)
    return QString();
  // Tool 1 reads row 0 and gives "point:". The check above turns 0, which means no tool, and
  // numbers past 7 into an empty string.
  return QString::fromLatin1(toolTable[toolNumber - 1].prefix);
}

// ---------------------------------------------------------------- tools

void viewCAD::slot_toolChosen(QAction *action) {
  int chosen = 0;
  for (int i = 0; i < 7; ++i)
    if (toolActions[std::size_t(i)] == action)
      chosen = i + 1;
  // Choosing the armed tool again keeps the construction under way; only a change of tool abandons
  // it. An action that is not one of the seven counts as tool 0.
  if (chosen != tool)
    slot_abandonEdit();
  tool = chosen;
  exprEdit->setFocus(Qt::OtherFocusReason);
}

void viewCAD::slot_clearTool() {
  // An exclusive group keeps one action checked: it lets go only while
  // not exclusive.
  toolGroup->setExclusive(false);
  for (QAction *a : toolActions)
    a->setChecked(false);
  toolGroup->setExclusive(true);
  tool = 0;
  slot_abandonEdit();
}

// ---------------------------------------------------------------- working plane

void viewCAD::selectByName(QComboBox *combo, const QString &name) {
  int found = -1;
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i) == name) {
      found = i;
      break;
    }
  // A name that is not in the list leaves -1, so the combo box shows nothing instead of a wrong
  // entry. The first exact match wins.
  combo->setCurrentIndex(found);
}

void viewCAD::slot_planeChosen(int row) {
  // At most one of the three is set at a time; together they stand for the one working plane. Each
  // overload clears the other two, since the position readout takes the first that is set.
  workingPlane = nullptr;
  workingLine = nullptr;
  workingCircle = nullptr;
  if (row >= 0)
    workingPlane = static_cast<const objPlane *>(
        proxyRowEntity(planeProxy, doc ? doc->planeModel : nullptr, row));
  planeLabel->clear();
  exprEdit->setFocus(Qt::OtherFocusReason);
}

void viewCAD::slot_planeChosen(const objPlane *plane) {
  workingPlane = plane;
  workingLine = nullptr;
  workingCircle = nullptr;
  selectByName(planeCombo, plane ? plane->name() : QStringLiteral("<none>"));
  planeLabel->clear();
}

void viewCAD::slot_planeChosen(const objLine *line) {
  workingPlane = nullptr;
  workingLine = line;
  workingCircle = nullptr;
  selectByName(planeCombo, QStringLiteral("<none>"));
  // A line has no entry in the plane list, so the combo box falls back to its blank entry and the
  // label next to it names the line.
  planeLabel->setText(line ? QStringLiteral("%1 %2").arg(line->typeName(), line->name())
                           : QString());
}

void viewCAD::slot_planeChosen(const objCircle *circle) {
  workingPlane = nullptr;
  workingLine = nullptr;
  workingCircle = circle;
  selectByName(planeCombo, QStringLiteral("<none>"));
  planeLabel->setText(circle ? QStringLiteral("%1 %2").arg(circle->typeName(), circle->name())
                             : QString());
}

// ---------------------------------------------------------------- styles

void viewCAD::slot_styleChosen(const absStyle *s) {
  style = s;
  if (!s) {
    style = defaultStyle();
    if (style)
      selectByName(styleCombo, style->name());
    else
      styleCombo->setCurrentIndex(styleCombo->count() > 0 ? 0 : -1);
  } else {
    selectByName(styleCombo, s->name());
  }
  // An object being built or edited takes the new style at once. If no style is found, the object
  // keeps the one it has.
  if (constructed && style)
    constructed->setStyle(const_cast<absStyle *>(style));
  // This keeps null when the default was taken, unlike the overload for a row. The next
  // restoreChosenStyle then differs from the style in use, looks up the default again and settles
  // on it.
  chosenStyle = s;
}

void viewCAD::slot_styleChosen(int row) {
  auto *chosen = static_cast<const absStyle *>(
      proxyRowEntity(styleProxy, doc ? doc->styleModel : nullptr, row));
  style = chosen ? chosen : defaultStyle();
  if (constructed && style)
    constructed->setStyle(const_cast<absStyle *>(style));
  chosenStyle = style;
}

void viewCAD::restoreChosenStyle() {
  // During an edit, style shows the edited object's style and chosenStyle remembers the user's.
  // Callers must clear constructed first, or the restored style would be set on the object whose
  // edit has just ended.
  if (chosenStyle != style)
    slot_styleChosen(chosenStyle);
  chosenStyle = style;
}

// ---------------------------------------------------------------- editing and ending

void viewCAD::slot_startEdit(abstractEntity *entity) {
  // Whatever was under way ends first. A null entity asks for no more than that, and so in effect
  // does an entity whose type has no tool.
  slot_abandonEdit();
  if (!entity)
    return;
  int chosen = 0;
  for (int i = 0; i < 7; ++i)
    if (toolTable[i].typeCode == entity->typeCode())
      chosen = i + 1;
  if (chosen == 0)
    return;
  QAction *action = toolActions[std::size_t(chosen - 1)];
  action->setChecked(true);
  // Checking an action from code does not send triggered, so the slot is called directly to set
  // the tool number.
  slot_toolChosen(action);
  auto *object = static_cast<objectParametric *>(entity);
  constructed = object;
  isNewObject = false;

  // The window shows the object's style; the object keeps it (none
  // included) unless a style is chosen while it is edited.
  savedStyle = object->style;
  savedDefinition = object->expressionText();
  const absStyle *remembered = style;
  style = object->style;
  if (style)
    selectByName(styleCombo, style->name());
  else
    styleCombo->setCurrentIndex(-1);
  // Set after the combo box shows the object's style, so that the end of the edit can bring the
  // user's own choice back. Choosing a style during the edit overwrites it, and that choice then
  // stays.
  chosenStyle = remembered;

  if (tool == 7) {
    // For a text the field holds the string itself, while for the other tools it holds the formula
    // of the last parameter.
    savedString = static_cast<objText *>(object)->text;
    exprEdit->setText(savedString);
  } else {
    exprEdit->setText(object->parameters().empty() ? QString()
                                                   : object->parameters().back().formulaText());
  }

  // The object carries its own copy of the definition. slot_abandonEdit restores from it, and
  // finishConstruction hands it to the undo record.
  object->savedParameters() = object->parameters();
  object->savedPlaneText() = object->planeText();
  // The picks that made the object are not known any more, so empty ones take their places. For
  // three parameters two remain after the last is removed, and the next click supplies the third.
  picks.assign(object->parameters().size(), cadPick_t());
  if (tool != 7) {
    if (!picks.empty())
      picks.pop_back();
    // The last defining pick is taken back: the pointer previews it again.
    const QString plane = object->planeText();
    object->replaceLastParameter(QStringLiteral("0,0,0"), objectParametric::kindPoint);
    // Put back after the replacement, so that only the last parameter changes and the object stays
    // in its plane.
    object->planeText() = plane;
  }

  emit signal_currentEntity(object, true);
  emit signal_ignoreEntity(object, true);
  std::vector<abstractEntity *> dependants;
  // Objects that depend on the edited one must not be picked for it, or each would be defined by
  // the other. The views are told to pass over them until the edit ends.
  abstractEntity::collectDependants(object, dependants);
  ignoredEntities.clear();
  for (abstractEntity *e : dependants)
    if (e && e != object && e->isWorldObject())
      ignoredEntities.append(e);
  emit signal_ignoreEntity(ignoredEntities, true);
}

void viewCAD::slot_abandonEdit() {
  if (objectParametric *object = constructed) {
    // Cleared before anything else, so that neither the deletion of a new object nor the restoring
    // of the style below finds a construction still under way.
    constructed = nullptr;
    emit signal_currentEntity(object, false);
    emit signal_ignoreEntity(object, false);
    emit signal_ignoreEntity(ignoredEntities, false);
    ignoredEntities.clear();
    if (isNewObject) {
      // The object goes as if it had never been made: its creation record
      // leaves the undo list with it, so that Undo never reaches it, and
      // the mark its creation set goes too, unless something else (a
      // table edit, a run, a save) marked or cleared it meanwhile.
      const bool unmark =
          doc && !markedBeforeNew && doc->modified && doc->markCount() == marksAfterNew;
      // Whether to take back the modified mark was settled just above, before the deletion could
      // have any influence on the mark or its count.
      deleteDrawingObject(object);
      if (unmark)
        doc->clearModified();
    } else {
      // The object as it was when its edit began, to the letter.
      object->restoreDefinition(object->savedParameters(), object->savedPlaneText(),
                                savedDefinition);
      // The style is put back even when it was null, since an object may have had none before its
      // edit.
      object->setStyle(savedStyle);
      if (object->typeCode() == entityType::typeText) {
        auto *text = static_cast<objText *>(object);
        // The string is compared first, so an unchanged text is not updated for nothing.
        if (text->text != savedString) {
          text->text = savedString;
          text->update();
        }
      }
    }
  }
  // From here on the steps also run when nothing was under construction, so Escape or a change of
  // tool still empties the field and drops the picks.
  savedStyle = nullptr;
  savedDefinition.clear();
  restoreChosenStyle();
  emptyField(exprEdit);
  picks.clear();
  isNewObject = false;
}

void viewCAD::finishConstruction() {
  objectParametric *object = constructed;
  // The views get the object back for picking while the pointer and the list of ignored entities
  // are still set; both are cleared further down.
  emit signal_currentEntity(object, false);
  emit signal_ignoreEntity(object, false);
  emit signal_ignoreEntity(ignoredEntities, false);
  // Only an edit is recorded here, from the state saved by slot_startEdit, and it must happen
  // before the saved style and definition are cleared. A new object already has its creation
  // record.
  if (!isNewObject && doc)
    doc->pushUndoParametric(object, object->savedParameters(), object->savedPlaneText(),
                            savedDefinition, savedStyle,
                            object->typeCode() == entityType::typeText ? &savedString : nullptr);
  // A finished construction is a change of the model, as a table edit is:
  // its row is announced and the document marked modified. The picks of an
  // edit mark nothing, so that Escape leaves the mark as it was.
  if (modelBaseclass_statics *table = doc && object ? doc->modelOf(object) : nullptr)
    table->entityChanged(object, true);
  savedStyle = nullptr;
  savedDefinition.clear();
  ignoredEntities.clear();
  // The tool number is left alone, so the next click starts another object of the same kind.
  constructed = nullptr;
  emptyField(exprEdit);
  isNewObject = false;
  picks.clear();
  // The style the user chose before an edit comes back with its end.
  restoreChosenStyle();
  emit signal_statusMessage(tr("Construction finished"));
}

// ---------------------------------------------------------------- keys and closing

bool viewCAD::eventFilter(QObject *watched, QEvent *e) {
  if (watched == this && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
    // Escape drops the construction but leaves the tool armed. Returning true ends the key's
    // journey here, so the base class does not act on it.
    slot_abandonEdit();
    return true;
  }
  return viewBaseclass::eventFilter(watched, e);
}

bool viewCAD::event(QEvent *e) {
  // Return in the Expr field commits its text; the focus stays there.
  if (e->type() == QEvent::KeyPress && focusWidget() == exprEdit) {
    const int key = static_cast<QKeyEvent *>(e)->key();
    // The line edit has already sent returnPressed, which runs slot_userValueEntered, and then
    // passes the key on to the window. Accepting it here keeps the base class from acting on it a
    // second time.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      e->accept();
      return true;
    }
  }
  return viewBaseclass::event(e);
}

void viewCAD::closeEvent(QCloseEvent *e) {
  // Comes before the base class closes the window, so a half-built object is deleted, an edited
  // one restored and the views stop passing over them.
  slot_abandonEdit();
  viewBaseclass::closeEvent(e);
}

// ---------------------------------------------------------------- entities leaving

void viewCAD::watchTable(modelBaseclass_statics *table) {
  if (!table)
    return;
  // The signal sent before the removal is used because the table can still hand out the entities
  // of those rows. Rows below a parent are no entities of the table and are skipped.
  connect(table, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this, table](const QModelIndex &parent, int first, int last) {
            if (parent.isValid())
              return;
            std::vector<const abstractEntity *> gone;
            // The range may reach past the last entity: with 5 entities and rows 3 to 7 announced,
            // only rows 3 and 4 are collected.
            for (int r = first; r <= last && r < table->count(); ++r)
              gone.push_back(table->rowEntity(r));
            entitiesLeaving(gone);
          });
  // A reset names no rows, so the whole table counts as leaving, including entities that may be
  // there again afterwards.
  connect(table, &QAbstractItemModel::modelAboutToBeReset, this, [this, table]() {
    std::vector<const abstractEntity *> gone;
    for (int r = 0; r < table->count(); ++r)
      gone.push_back(table->rowEntity(r));
    entitiesLeaving(gone);
  });
  // A reset announced only afterwards (a bulk update): whatever the table
  // no longer holds is dropped without being read.
  connect(table, &QAbstractItemModel::modelReset, this, [this, table]() {
    const int type = table->typeCode();
    auto held = [table](const void *p) {
      return table->rowOf(static_cast<const abstractEntity *>(p)) >= 0;
    };
    // The type is compared first, because a table can only answer for its own kind: a reset of the
    // lines must not drop a working plane that the line table does not hold.
    if (type == entityType::typePlane && workingPlane && !held(workingPlane))
      workingPlane = nullptr;
    if (type == entityType::typeLine && workingLine && !held(workingLine)) {
      workingLine = nullptr;
      planeLabel->clear();
    }
    if (type == entityType::typeCircle && workingCircle && !held(workingCircle)) {
      workingCircle = nullptr;
      planeLabel->clear();
    }
    if (type == entityType::typeStyle) {
      if (style && !held(style))
        style = nullptr;
      if (chosenStyle && !held(chosenStyle))
        chosenStyle = nullptr;
      if (savedStyle && !held(savedStyle))
        savedStyle = nullptr;
    }
    if (constructed && type == constructed->typeCode() && !held(constructed)) {
      constructed = nullptr;
      ignoredEntities.clear();
      picks.clear();
      isNewObject = false;
    }
  });
}

void viewCAD::entitiesLeaving(const std::vector<const abstractEntity *> &gone) {
  // The tests below are independent and not a chain, since one entity can be the working plane and
  // also sit in several picks.
  for (const abstractEntity *e : gone) {
    if (!e)
      continue;
    if (e == workingPlane)
      slot_planeChosen(static_cast<const objPlane *>(nullptr));
    if (e == workingLine || e == workingCircle) {
      workingLine = nullptr;
      workingCircle = nullptr;
      planeLabel->clear();
    }
    // The three style pointers are cleared separately, as they can differ during an edit. Without
    // a style, styleGiven falls back on the default for a new object.
    if (e == style)
      style = nullptr;
    if (e == chosenStyle)
      chosenStyle = nullptr;
    if (e == savedStyle)
      savedStyle = nullptr;
    if (e == constructed) {
      // Its table takes it: the construction ends without touching it.
      emit signal_currentEntity(constructed, false);
      // The signals go out while the entity still exists and before its pointer is cleared, so the
      // views do not keep passing over an object that is gone.
      emit signal_ignoreEntity(constructed, false);
      emit signal_ignoreEntity(ignoredEntities, false);
      constructed = nullptr;
      ignoredEntities.clear();
      picks.clear();
      isNewObject = false;
      emptyField(exprEdit);
    }
    // An ignored dependant can leave while the edited object stays. The views are told about this
    // one entity and the rest remain ignored.
    if (ignoredEntities.contains(e)) {
      emit signal_ignoreEntity(e, false);
      ignoredEntities.remove(e);
    }
    for (cadPick_t &p : picks) {
      const void *v = e;
      // The fields have different pointer types, so they are compared as plain addresses, which
      // lets one lambda serve them all. A pick that loses its entity keeps its positions and its
      // place in the list, so the picks still line up with the parameters.
      auto drop = [v](auto *&field) {
        if (static_cast<const void *>(field) == v)
          field = nullptr;
      };
      drop(p.node);
      drop(p.member);
      drop(p.point);
      drop(p.line);
      drop(p.circle);
      drop(p.plane);
      drop(p.dimension);
      drop(p.ink);
      drop(p.text);
      drop(p.secondLine);
      drop(p.secondCircle);
    }
  }
}

#include "moc_viewcad.cpp"
