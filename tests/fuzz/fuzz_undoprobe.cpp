// Fuzz target for undo: random steps of every recorded kind on the model of
// every kind with a portal, holding stored results of loadcases, a
// second-order combination and a natural mode, each followed by Undo.
// Whatever a step recorded is taken back, and the model must then save to
// the same text, results included, and hold the same selection as before
// the step; a membership command that changed neither records nothing; now
// and then two steps are taken and undone in turn. After every step and
// every Undo the saved text must be what that text gives read afresh (no
// value kept that its definition does not give), and a step or an Undo
// after which the text differs must leave the model marked modified.
// Steps: a
// cell of any table, a combination's own cell (name, second order, mode,
// frequency, damping, or one made on the blank row), a tick or factor of a
// case's terms, a section type's material, a deletion (with what depends on
// it), the deletion of every case holding results, a group, loadcase or
// style applied to or taken from a selection, a quick edit of the Mobile bar,
// the response group cell of a forcing or footfall case, a selection
// change, the drawing window's steps: a new construction by any of its
// tools (finished, refused or abandoned) and an Edit... of any kind of
// drawing object (finished, with or without a style chosen, or left by
// Escape), a merge of coincident nodes under drawing objects by every
// command that merges (consolidation, Add node, Add members, the Mobile
// bar's copy, a copy that consolidates), and Generate on either generator
// tab of the section type window (made or refused). A drawing step, a
// merge or a Generate is one step at most, and a drawing step or a
// Generate none when nothing was made, the edit was left or the module
// refused.
//
// The input chooses the steps: "seed N steps M" (the replayed seeds are
// such texts), anything else is hashed into a seed for 100 steps; the empty
// input libFuzzer runs first takes none. The seed is printed first, so that
// a failure can be replayed from its line. ORMO_UNDO_PROBE_STEPS, when set,
// caps the steps of every input: the sanitized build's CTest entry and
// tools/test --sanitize set it, since a step costs there about forty times
// what it costs in a plain build; long runs leave it unset.

#include "fuzzsupport.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "document/pickrecords.h"
#include "entities/abssheet.h"
#include "entities/abstractentity.h"
#include "entities/entitytype.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objparametric.h"
#include "entities/sectiontessellator.h"
#include "expressions/absexpression.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/xmlhandler.h"
#include "model_sampler.h"
#include "models/modelbaseclass.h"
#include "models/modelcombination.h"
#include "models/modeldrawing.h"
#include "models/modelgroup.h"
#include "models/modelnode.h"
#include "models/modelsectiontype.h"
#include "models/modelsheetshells.h"
#include "sections/viewsectiontype.h"
#include "sheets/viewcad.h"
#include "views/membershipops.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPainterPath>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <unordered_set>

namespace {
document *model = nullptr;
viewCAD *drawingWindow = nullptr;
viewSectionType *sectionWindow = nullptr;
// What the drawing steps of one input did, printed at its end.
struct drawingTally_t {
  int constructions = 0, made = 0, left = 0, refusals = 0;
  int edits = 0, finished = 0, escaped = 0, styled = 0;
  int merges = 0;
} tally;
QByteArray fixtureText;
// What the checks after every step and Undo did, printed at an input's end:
// texts read afresh, texts met before (read afresh once already), and the
// steps and Undos that changed the text, each of which had to mark the
// model modified.
struct checkTally_t {
  int afresh = 0, known = 0, changed = 0;
} checks;
// The steps of the input under way, by kind (printed also when it fails).
const std::map<QString, int> *stepKinds = nullptr;
// Texts that read afresh gave back unchanged, by hash: a text comes back
// after every Undo, and reading the model again costs more than a step.
std::unordered_set<std::size_t> soundTexts;

QByteArray savedText(document &doc) {
  entityUpdater().flushPendingUpdates();
  return composeModelText(*documentElementKinds(&doc), defaultFlagsFilter(), doc.resultsExist);
}

QStringList selectionNames(const document &doc) {
  QStringList out;
  for (const abstractEntity *e : doc.selection)
    out << e->typeName() + QLatin1Char(':') + e->name();
  return out;
}

struct state_t {
  QByteArray text;
  QStringList selection;
};

state_t stateOf(document &doc) {
  return {savedText(doc), selectionNames(doc)};
}

class probe_t {
public:
  probe_t(document &d, quint64 seed) : doc(d), rng(seed) {}

  // Set by a drawing step or a merge: it must be one step at most, and
  // with `recordsNothing` none.
  bool singleStep = false;
  bool recordsNothing = false;
  // The undo list's length where the step itself began (a merge first
  // selects what it merges).
  std::size_t stepStart = 0;
  // Steps taken, by kind.
  std::map<QString, int> kinds;
  // Set by a step that must record nothing when it changes nothing (a
  // membership command on items that already stand so).
  bool noChangeNoStep = false;

  // One step of a random kind; its description.
  QString step() {
    singleStep = false;
    recordsNothing = false;
    noChangeNoStep = false;
    stepStart = doc.undoList.records.size();
    QString kind;
    const QString done = anyStep(kind);
    ++kinds[done == QLatin1String("nothing") ? kind + QStringLiteral(" (nothing)") : kind];
    return done;
  }

private:
  QString anyStep(QString &kind) {
    auto as = [&kind](const char *name, const QString &done) {
      kind = QString::fromLatin1(name);
      return done;
    };
    switch (below(22)) {
    case 21:
      return as("generation", generation());
    case 19:
    case 20:
      return as("merge", merge());
    case 16:
    case 17:
      return as("construction", construction());
    case 18:
      return as("drawing edit", drawingEdit());
    case 0:
    case 1:
    case 2:
      return as("cell", cellEdit());
    case 3:
      return as("case term", termEdit());
    case 4:
      return as("deletion", deletion());
    case 12:
      return as("combination cell", combinationCell());
    case 13:
      return as("material cell", materialCell());
    case 14:
      return as("deletion of results", deletionOfResults());
    case 15:
      return as("response group cell", responseGroupCell());
    case 5:
    case 6:
      return as("membership", membership());
    case 7:
    case 8:
      return as("Mobile bar", mobileBar());
    default:
      return as("selection", selectionChange());
    }
  }

  int below(int n) { return n <= 0 ? 0 : int(rng() % quint64(n)); }
  bool chance(int percent) { return below(100) < percent; }

  modelBaseclass_statics *anyTable(bool filled = true) {
    std::vector<modelBaseclass_statics *> tables;
    for (modelBaseclass_statics *m : doc.allModels)
      if (!filled || m->count() > 0)
        tables.push_back(m);
    return tables.empty() ? nullptr : tables[std::size_t(below(int(tables.size())))];
  }
  modelBaseclass_statics *tableOf(const char *typeName) {
    for (modelBaseclass_statics *m : doc.allModels)
      if (m->typeName() == QLatin1String(typeName))
        return m;
    return nullptr;
  }
  abstractEntity *anyOf(modelBaseclass_statics *m) {
    return m && m->count() > 0 ? m->entityAt(below(m->count())) : nullptr;
  }
  abstractEntity *anyOf(const char *typeName) { return anyOf(tableOf(typeName)); }
  static QString nameOf(const abstractEntity *e) { return e ? e->name() : QString(); }
  static QString label(const abstractEntity *e) {
    return e ? e->typeName() + QLatin1Char(' ') + e->name() : QStringLiteral("none");
  }

  // A top-level cell given another row's value of the column, a changed
  // number, an empty text or its tick turned over.
  QString cellEdit() {
    modelBaseclass_statics *m = anyTable();
    if (!m)
      return QStringLiteral("nothing");
    const int row = below(m->count());
    const int column = 1 + below(m->columnCount() - 1);
    const QModelIndex cell = m->index(row, column);
    if (!cell.isValid())
      return QStringLiteral("nothing");
    const QString where = QStringLiteral("cell %1 of %2").arg(column).arg(label(m->entityAt(row)));
    if (m->flags(cell) & Qt::ItemIsUserCheckable) {
      const int now = cell.data(Qt::CheckStateRole).toInt();
      m->setData(cell, now == Qt::Checked ? int(Qt::Unchecked) : int(Qt::Checked),
                 Qt::CheckStateRole);
      return QStringLiteral("tick of ") + where;
    }
    QVariant value = m->index(below(m->count()), column).data(Qt::EditRole);
    if (chance(25)) {
      bool number = false;
      const double v = cell.data(Qt::EditRole).toString().toDouble(&number);
      value = number ? QVariant(QString::number(v * 1.5 + 1)) : QVariant(QString());
    }
    const QString text = value.toString();
    m->setData(cell, value, Qt::EditRole);
    return QStringLiteral("%1 set to \"%2\"").arg(where, text);
  }

  // A case's tick or factor for one of the cases it may hold.
  QString termEdit() {
    static const char *const kinds[] = {"Combination", "Swaycase", "Masscase", "Footfall"};
    modelBaseclass_statics *m = tableOf(kinds[below(4)]);
    if (!m || m->count() == 0)
      return QStringLiteral("nothing");
    const int row = below(m->count());
    const QModelIndex parent = m->index(row, 0);
    const int children = m->rowCount(parent);
    if (children == 0)
      return QStringLiteral("nothing");
    const QModelIndex tick = m->index(below(children), 0, parent);
    const QString where =
        QStringLiteral("%1 in %2").arg(tick.data().toString(), label(m->entityAt(row)));
    if (chance(50)) {
      const int now = tick.data(Qt::CheckStateRole).toInt();
      m->setData(tick, now == Qt::Checked ? int(Qt::Unchecked) : int(Qt::Checked),
                 Qt::CheckStateRole);
      return QStringLiteral("tick of ") + where;
    }
    m->setData(tick.siblingAtColumn(1), QStringLiteral("2.5"), Qt::EditRole);
    return QStringLiteral("factor of ") + where;
  }

  // A combination's own cell given a new name, its second order turned
  // over, a natural mode or none, a changed frequency or damping; or a
  // combination made by naming the blank row.
  QString combinationCell() {
    modelBaseclass_statics *m = doc.combinationModel;
    const int row = below(m->count() + 1);
    const int column = row == m->count() ? 0 : below(5);
    const QModelIndex cell = m->index(row, column);
    const QString where = QStringLiteral("cell %1 of %2")
                              .arg(column)
                              .arg(row < m->count() ? label(m->entityAt(row)) : "<new>");
    QString value;
    switch (column) {
    case 0:
      value = QStringLiteral("C%1").arg(++names);
      break;
    case 1:
      value = cell.data(Qt::EditRole).toBool() ? QStringLiteral("false") : QStringLiteral("true");
      break;
    case 2:
      value = chance(30) ? QString() : nameOf(anyOf("Natural-mode"));
      break;
    default:
      value = QString::number(below(400) / 100.0);
      break;
    }
    m->setData(cell, value, Qt::EditRole);
    return QStringLiteral("%1 set to \"%2\"").arg(where, value);
  }

  // A section type's material cell given a material or none.
  QString materialCell() {
    modelBaseclass_statics *m = tableOf("SectionType");
    if (!m || m->count() == 0)
      return QStringLiteral("nothing");
    const int row = below(m->count());
    const QString value = chance(30) ? QString() : nameOf(anyOf("Material"));
    m->setData(m->index(row, modelSectionType::columnMaterial), value, Qt::EditRole);
    return QStringLiteral("material of %1 set to \"%2\"").arg(label(m->entityAt(row)), value);
  }

  // Generate in the section type window: a hollow rectangle on the
  // Generator tab or a disc on the Advanced tab, or one that the module
  // refuses, which must change nothing and record nothing.
  QString generation() {
    abstractEntity *type = anyOf("SectionType");
    if (!type)
      return QStringLiteral("nothing");
    sectionWindow->slot_setCurrentIndex(type->name());
    singleStep = true; // one step at most
    recordsNothing = chance(40);
    const double size = 0.05 + below(100) / 200.0;
    if (chance(50)) {
      absSecType::generator_t g;
      g.kind = recordsNothing ? absSecType::generator_t::kindOpen
                              : absSecType::generator_t::kindRectangular;
      g.params[recordsNothing ? 2 : 8] = size;
      g.params[9] = size * 1.5;
      g.params[10] = g.params[11] = size / 20;
      sectionWindow->slot_generator(g);
      return QStringLiteral("Generate on the Generator tab for %1%2")
          .arg(label(type), recordsNothing ? QStringLiteral(", refused") : QString());
    }
    QPainterPath disc;
    disc.addEllipse(QPointF(0, 0), size * 500, size * 500);
    sectionWindow->slot_generator(recordsNothing ? QList<QPolygonF>()
                                                 : sectionTessellator::meshOf(disc));
    return QStringLiteral("Generate on the Advanced tab for %1%2")
        .arg(label(type), recordsNothing ? QStringLiteral(", refused") : QString());
  }

  // A forcing's or footfall case's response group given a group or none.
  QString responseGroupCell() {
    const bool forcing = chance(50);
    modelBaseclass_statics *m = tableOf(forcing ? "Forcing" : "Footfall");
    if (!m || m->count() == 0)
      return QStringLiteral("nothing");
    const int row = below(m->count());
    const QString value = chance(30) ? QString() : nameOf(anyOf("Group"));
    m->setData(m->index(row, forcing ? 8 : 9), value, Qt::EditRole);
    return QStringLiteral("response group of %1 set to \"%2\"").arg(label(m->entityAt(row)), value);
  }

  // Every case that holds results deleted, with everything depending on
  // them.
  QString deletionOfResults() {
    const ptrarray<abstractEntity> cases = doc.casesHoldingResults();
    std::vector<abstractEntity *> set(cases.items.begin(), cases.items.end());
    return set.empty() ? QStringLiteral("nothing")
                       : deletionOf(set, QStringLiteral("every case holding results"));
  }

  // An entity deleted with everything that depends on it.
  QString deletion() {
    abstractEntity *e = anyOf(anyTable());
    if (!e || document::deletionProtected(e))
      return QStringLiteral("nothing");
    return deletionOf({e}, label(e));
  }

  QString deletionOf(std::vector<abstractEntity *> set, const QString &what) {
    const std::size_t first = set.size();
    std::vector<abstractEntity *> outside;
    while (!isParametricClosure(set, outside) && set.size() < 64)
      for (abstractEntity *o : outside)
        if (std::find(set.begin(), set.end(), o) == set.end())
          set.push_back(o);
    set.erase(std::remove_if(set.begin(), set.end(), document::deletionProtected), set.end());
    if (!isParametricClosure(set, outside))
      return QStringLiteral("nothing");
    ptrarray<abstractEntity> items;
    items.items = set;
    doc.deleteEntities(items);
    return QStringLiteral("deletion of %1 and %2 more").arg(what).arg(set.size() - first);
  }

  void selectSome(const std::vector<const char *> &types, int most) {
    const int n = 1 + below(most);
    for (int i = 0; i < n; ++i)
      if (abstractEntity *e = anyOf(types[std::size_t(below(int(types.size())))]))
        doc.select(e);
  }

  // A group, loadcase or style applied to, applied exclusively to or taken
  // from some selected items.
  QString membership() {
    noChangeNoStep = true;
    const auto command = membershipOps::command_t(below(3));
    static const char *const commands[] = {"apply", "apply exclusively", "unapply"};
    switch (below(3)) {
    case 0: {
      selectSome({"Node", "Member"}, 3);
      auto *g = static_cast<groupGroup *>(anyOf("Group"));
      membershipOps::applyGroup(&doc, g, command);
      return QStringLiteral("%1 %2").arg(commands[int(command)], label(g));
    }
    case 1: {
      selectSome({"Node-load", "Distributed-load", "Settlement", "Lack-of-fit", "Thermal-effect"},
                 3);
      auto *lc = static_cast<groupLoadcase *>(anyOf("Loadcase"));
      membershipOps::applyLoadcase(&doc, lc, command);
      return QStringLiteral("%1 %2").arg(commands[int(command)], label(lc));
    }
    default: {
      selectSome({"Point", "Line", "Circle", "Plane", "Text"}, 3);
      auto *style = static_cast<absStyle *>(anyOf("Style"));
      // The built-in axes and planes are not saved: a style taken from one
      // changes its cell, not the text, a step the text cannot tell from
      // none.
      for (const abstractEntity *e : doc.selection)
        if (e->isLibrary())
          noChangeNoStep = false;
      membershipOps::applyStyle(&doc, style, command);
      return QStringLiteral("%1 %2").arg(commands[int(command)], label(style));
    }
    }
  }

  // One command of the Mobile bar on some selected nodes and members.
  QString mobileBar() {
    selectSome({"Node", "Member"}, 4);
    switch (below(9)) {
    case 0: {
      static const char *const axes[] = {"Node", "X", "Y", "Z"};
      const QString axis = QString::fromLatin1(axes[below(4)]);
      doc.slot_mobile_setMemberAxes(axis);
      return QStringLiteral("member axes -> ") + axis;
    }
    case 1: {
      const QString name = nameOf(anyOf("DOF"));
      doc.slot_mobile_setSupports(name);
      return QStringLiteral("supports -> ") + name;
    }
    case 2: {
      const QString name = nameOf(anyOf("SectionType"));
      doc.slot_mobile_setSectionTypes(name);
      return QStringLiteral("section types -> ") + name;
    }
    case 3:
      doc.slot_mobile_splitMembers();
      return QStringLiteral("split members");
    case 4:
      doc.slot_mobile_addMembers();
      return QStringLiteral("add members");
    case 5:
      doc.slot_mobile_toggleMemberPins();
      return QStringLiteral("toggle member pins");
    case 6:
      doc.slot_mobile_polariseMembers();
      return QStringLiteral("polarise members");
    case 7:
      doc.slot_mobile_addNodes();
      return QStringLiteral("add node");
    default:
      doc.slot_mobile_selectionClear();
      return QStringLiteral("clear selection");
    }
  }

  // The coincident nodes that drawing objects are built on, n-3dup at
  // n-3's place (in no group until a step gives them one).
  std::vector<abstractEntity *> drawnNodes() {
    std::vector<abstractEntity *> out;
    for (const char *name : {"n-3", "n-3dup"})
      if (abstractEntity *n = tableOf("Node")->findByName(QString::fromLatin1(name)))
        out.push_back(n);
    return out;
  }

  // Coincident nodes under drawing objects merged (n-3 and n-3dup, in
  // either order, now and then with other nodes and members) by one of the
  // commands that merge. One step at most.
  QString merge() {
    std::vector<abstractEntity *> pair = drawnNodes();
    if (pair.size() != 2)
      return QStringLiteral("nothing");
    if (chance(50))
      std::swap(pair[0], pair[1]);
    for (abstractEntity *n : pair)
      doc.select(n);
    if (chance(30))
      selectSome({"Node", "Member"}, 2);
    singleStep = true;
    stepStart = doc.undoList.records.size();
    const int nodes = tableOf("Node")->count();
    QString done;
    switch (below(5)) {
    case 0:
      doc.slot_mobile_selectionClear();
      done = QStringLiteral("clear selection");
      break;
    case 1:
      doc.slot_mobile_addNodes();
      done = QStringLiteral("add node");
      break;
    case 2:
      doc.slot_mobile_addMembers();
      done = QStringLiteral("add members");
      break;
    case 3:
      doc.slot_mobile_selectionCopy();
      done = QStringLiteral("copy");
      break;
    default: {
      // A copy in place that consolidates, of the selection with the ends
      // of its members.
      ptrarray<abstractEntity> set;
      for (abstractEntity *e : doc.selection) {
        set.append(e);
        if (e->typeCode() == entityType::typeMember) {
          set.append(static_cast<objMember *>(e)->nodeA);
          set.append(static_cast<objMember *>(e)->nodeB);
        }
      }
      doc.transreplicate(1, true, false, false, false, false, vector3(), vector3(), vector3(),
                         vector3(), 0.0, vector3(1, 1, 1), vector3(), nullptr, nullptr, nullptr,
                         nullptr, set, nullptr, true);
      done = QStringLiteral("copy consolidating");
      break;
    }
    }
    const bool merged = drawnNodes().size() < 2;
    if (merged)
      ++tally.merges;
    return QStringLiteral("%1 of %2, %3 (%4 nodes before, %5 after)")
        .arg(done, label(pair[0]), label(pair[1]))
        .arg(nodes)
        .arg(tableOf("Node")->count());
  }

  // ------------------------------------------------------------ drawing window
  static constexpr const char *drawingTypes[] = {"Point",     "Line", "Circle", "Plane",
                                                 "Dimension", "Ink",  "Text"};

  // A pick where a person might click: empty space, a construction (now
  // and then two crossing ones), a node or a member, in a group or in none.
  QString pickSomething(nearestObject_t &nearest, vector3 &at) {
    static const char *const kinds[] = {"Point", "Line", "Circle"};
    at = vector3(below(17) - 8, below(17) - 8, 0);
    nearest.clear();
    if (chance(35))
      return QStringLiteral("(%1,%2)").arg(at.x()).arg(at.y());
    abstractEntity *e = chance(25) ? anyOf(chance(60) ? "Node" : "Member") : anyOf(kinds[below(3)]);
    if (!e)
      return QStringLiteral("(%1,%2)").arg(at.x()).arg(at.y());
    if (e->typeCode() == entityType::typeNode) {
      at = static_cast<objNode *>(e)->position();
    } else if (e->typeCode() == entityType::typeMember) {
      const auto *m = static_cast<objMember *>(e);
      if (m->nodeA && m->nodeB)
        at = (m->nodeA->position() + m->nodeB->position()) * 0.5;
    }
    nearest.entity = e;
    nearest.identity = e->identity;
    QString text = label(e);
    if ((e->typeCode() == entityType::typeLine || e->typeCode() == entityType::typeCircle) &&
        chance(30)) {
      nearest.second = anyOf(chance(50) ? "Line" : "Circle");
      text += QStringLiteral(" x ") + label(nearest.second);
    }
    nearest.position = at;
    return QStringLiteral("%1 at (%2,%3)").arg(text).arg(at.x()).arg(at.y());
  }

  // The pointer over something, as the sheet's view reports it.
  QString preview() {
    nearestObject_t nearest;
    vector3 at;
    const QString where = pickSomething(nearest, at);
    nearestSnap_t snap;
    snap.identity = nearest.entity ? nearest.entity->identity : 0;
    snap.secondIdentity = nearest.second ? nearest.second->identity : 0;
    snap.position = at;
    snap.mousePoint = vector3(at.x(), at.y(), 5);
    snap.mouseDirection = vector3(0, 0, -1);
    doc.slot_worldApproximateMousePos(snap.mousePoint, snap.mouseDirection);
    drawingWindow->slot_worldPicked(snap);
    return QStringLiteral("move over ") + where;
  }

  // A click, a typed value, or a preview then a click.
  QString input() {
    if (chance(15)) {
      static const char *const typed[] = {"2", "1,2,3", "Note", "0.5", "x"};
      const QString text = QString::fromLatin1(typed[below(5)]);
      drawingWindow->exprEdit->setText(text);
      emit drawingWindow->exprEdit->returnPressed();
      return QStringLiteral("type \"%1\"").arg(text);
    }
    QString done;
    if (chance(40))
      done = preview() + QStringLiteral(", ");
    nearestObject_t nearest;
    vector3 at;
    const QString where = pickSomething(nearest, at);
    mouseClicked_t click;
    click.buttons = Qt::LeftButton;
    click.modifiers = chance(15) ? int(Qt::ShiftModifier) : 0;
    click.mousePoint = vector3(at.x(), at.y(), 5);
    click.mouseDirection = vector3(0, 0, -1);
    doc.slot_worldApproximateMousePos(click.mousePoint, click.mouseDirection);
    drawingWindow->objectClickedReference(nullptr, &click, &nearest, nullptr);
    return done + (click.modifiers ? QStringLiteral("Shift+click ") : QStringLiteral("click ")) +
           where;
  }

  // Escape, or a plain right click, which does the same.
  QString leave() {
    if (chance(50)) {
      drawingWindow->slot_abandonEdit();
      return QStringLiteral("Escape");
    }
    mouseClicked_t click;
    click.buttons = Qt::RightButton;
    drawingWindow->objectClickedReference(nullptr, &click, nullptr, nullptr);
    return QStringLiteral("right click");
  }

  // A new construction by one of the seven tools: clicks until it finishes
  // or is refused past its clicks, then left when still under way.
  QString construction() {
    singleStep = true;
    const int tool = 1 + below(7);
    drawingWindow->toolActions[std::size_t(tool - 1)]->trigger();
    if (tool == 7 && chance(70))
      drawingWindow->exprEdit->setText(QStringLiteral("Label"));
    QStringList done{QStringLiteral("tool %1").arg(tool)};
    const int objectsBefore = drawingWindow->toolModel(tool)->count();
    const int most = 1 + below(4);
    for (int k = 0; k < most; ++k) {
      done << input();
      if (!drawingWindow->constructed)
        break;
    }
    ++tally.constructions;
    if (drawingWindow->constructed) {
      done << leave();
      recordsNothing = true;
      ++tally.left;
    } else if (drawingWindow->toolModel(tool)->count() > objectsBefore) {
      ++tally.made;
    }
    drawingWindow->slot_clearTool();
    return QStringLiteral("construction: ") + done.join(QStringLiteral(", "));
  }

  // Edit... of a drawing object: moves and clicks, a style chosen now and
  // then, and Escape when it is still under way.
  QString drawingEdit() {
    singleStep = true;
    std::vector<abstractEntity *> editable;
    for (const char *type : drawingTypes)
      if (modelBaseclass_statics *m = tableOf(type))
        for (int r = 0; r < m->count(); ++r) {
          abstractEntity *e = m->entityAt(r);
          if (e && e->link && !e->link->flags.contains(QLatin1Char('L')))
            editable.push_back(e);
        }
    if (editable.empty())
      return QStringLiteral("nothing");
    abstractEntity *e = editable[std::size_t(below(int(editable.size())))];
    drawingWindow->slot_startEdit(e);
    QStringList done{QStringLiteral("Edit... of ") + label(e)};
    if (!drawingWindow->constructed) {
      recordsNothing = true;
      return done.join(QStringLiteral(", "));
    }
    const int moves = below(3);
    for (int k = 0; k < moves; ++k)
      done << preview();
    if (chance(30)) {
      QComboBox *styles = drawingWindow->styleCombo;
      const int row = below(styles->count());
      styles->setCurrentIndex(row);
      emit styles->activated(row);
      done << QStringLiteral("style %1").arg(styles->itemText(row));
      ++tally.styled;
    }
    const bool leaving = chance(35);
    if (!leaving)
      for (int k = 0, most = 1 + below(3); k < most && drawingWindow->constructed; ++k)
        done << input();
    ++tally.edits;
    if (drawingWindow->constructed) {
      done << leave();
      recordsNothing = true;
      ++tally.escaped;
    } else {
      ++tally.finished;
    }
    drawingWindow->slot_clearTool();
    return done.join(QStringLiteral(", "));
  }

  QString selectionChange() {
    abstractEntity *e = anyOf(anyTable());
    if (!e)
      return QStringLiteral("nothing");
    if (doc.isSelected(e)) {
      doc.deselect(e);
      return QStringLiteral("deselect ") + label(e);
    }
    doc.select(e);
    return QStringLiteral("select ") + label(e);
  }

  document &doc;
  std::mt19937_64 rng;
  int names = 0;
};

// What the input did so far: the drawing window's steps, the checks, the
// steps by kind.
void printTally() {
  printf("drawing: %d constructions (%d made, %d left, %d refusals told), %d edits (%d finished, "
         "%d left by Escape, %d with a style chosen)\n",
         tally.constructions, tally.made, tally.left, tally.refusals, tally.edits, tally.finished,
         tally.escaped, tally.styled);
  printf("texts read afresh after steps and Undos: %d (and %d met before); %d changes, each "
         "marked modified\n",
         checks.afresh, checks.known, checks.changed);
  printf("merges under drawing objects: %d\nsteps by kind:", tally.merges);
  if (stepKinds)
    for (const auto &[kind, count] : *stepKinds)
      printf(" %s %d;", qPrintable(kind), count);
  printf("\n");
  fflush(stdout);
}

// The first line where the two texts part, with its neighbours.
QByteArray whereTheyPart(const QByteArray &a, const QByteArray &b) {
  const QList<QByteArray> x = a.split('\n'), y = b.split('\n');
  int i = 0;
  while (i < x.size() && i < y.size() && x[i] == y[i])
    ++i;
  QByteArray out;
  for (int k = std::max(0, i - 3); k < i + 3; ++k)
    out += "  before: " + x.value(k).left(300) + "\n  after:  " + y.value(k).left(300) + '\n';
  return out;
}

[[noreturn]] void fail(quint64 seed, int steps, int index, const QStringList &done,
                       const state_t &expected, const state_t &got) {
  fprintf(stderr, "undo probe failed: seed %llu steps %d, at step %d\n",
          static_cast<unsigned long long>(seed), steps, index);
  for (const QString &d : done)
    fprintf(stderr, "  step: %s\n", qPrintable(d));
  if (expected.text != got.text)
    fprintf(stderr, "the saved text differs after Undo:\n%s",
            whereTheyPart(expected.text, got.text).constData());
  if (expected.selection != got.selection)
    fprintf(stderr, "the selection differs after Undo:\n  before: %s\n  after:  %s\n",
            qPrintable(expected.selection.join(", ")), qPrintable(got.selection.join(", ")));
  printTally();
  abort();
}

// The text a new document gives that reads the text. A document of its own
// each time: one that stayed would answer the lookups of formulas that no
// document holds yet (a construction under way) beside the model's.
QByteArray readAfresh(const QByteArray &text) {
  document reader;
  ormofuzz::chooseLibraries(reader);
  QByteArray copy = text;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  if (!reader.loadFile(&buffer, true))
    return QByteArray("the text does not read");
  return savedText(reader);
}

// Where a step or an Undo was taken, for a failure's report.
struct where_t {
  quint64 seed;
  int steps;
  int index;
  const QStringList &done;
};

[[noreturn]] void failAfter(const where_t &at, const QString &when, const char *what) {
  fprintf(stderr, "undo probe failed: seed %llu steps %d, at step %d\n",
          static_cast<unsigned long long>(at.seed), at.steps, at.index);
  for (const QString &d : at.done)
    fprintf(stderr, "  step: %s\n", qPrintable(d));
  fprintf(stderr, "after %s %s", qPrintable(when), what);
  printTally();
  abort();
}

// After a step or an Undo that went from `before` to the model's text now:
// a change leaves the model marked modified, and the text is what it gives
// read afresh. The text now.
QByteArray checkAfter(document &doc, const QByteArray &before, const where_t &at,
                      const QString &when) {
  const QByteArray text = savedText(doc);
  if (text != before) {
    ++checks.changed;
    if (!doc.modified)
      failAfter(at, when,
                QByteArray("the saved text differs, but the model is not marked modified:\n" +
                           whereTheyPart(before, text))
                    .constData());
  }
  const std::size_t key = qHash(text, 0x9e3779b9u) ^ std::size_t(text.size());
  if (soundTexts.count(key) != 0) {
    ++checks.known;
    return text;
  }
  ++checks.afresh;
  const QByteArray fresh = readAfresh(text);
  // With ORMO_UNDOPROBE_TEXTS=folder both texts are kept there for a look.
  if (const QByteArray folder = qgetenv("ORMO_UNDOPROBE_TEXTS"); fresh != text && !folder.isEmpty())
    for (const auto &[name, content] : {std::pair{"saved.xml", &text}, {"afresh.xml", &fresh}}) {
      QFile file(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
      if (file.open(QIODevice::WriteOnly))
        file.write(*content);
    }
  if (fresh != text)
    failAfter(at, when,
              QByteArray("the saved text differs from that text read afresh:\n" +
                         whereTheyPart(text, fresh))
                  .constData());
  soundTexts.insert(key);
  return text;
}

// One step of the probe, then the checks above; the step's description.
QString checkedStep(probe_t &probe, document &doc, const where_t &at) {
  const QByteArray before = savedText(doc);
  doc.modified = false;
  const QString done = probe.step();
  entityUpdater().flushPendingUpdates();
  QStringList all = at.done;
  all << done;
  checkAfter(doc, before, {at.seed, at.steps, at.index, all}, QStringLiteral("the step"));
  return done;
}

// The steps recorded since the list held `records` entries: a group counts
// once.
int stepsSince(const document &doc, std::size_t records) {
  const std::size_t added =
      doc.undoList.records.size() - std::min(records, doc.undoList.records.size());
  int steps = 0, depth = 0;
  auto it = doc.undoList.records.begin();
  for (std::size_t i = 0; i < added; ++i, ++it) {
    if (it->kind == undoRecord::kindGroupEnd) {
      if (depth++ == 0)
        ++steps;
    } else if (it->kind == undoRecord::kindGroupBegin) {
      --depth;
    } else if (depth == 0) {
      ++steps;
    }
  }
  return steps;
}

[[noreturn]] void failSteps(quint64 seed, int steps, int index, const QString &done, int recorded,
                            bool none) {
  fprintf(stderr, "undo probe failed: seed %llu steps %d, at step %d\n",
          static_cast<unsigned long long>(seed), steps, index);
  fprintf(stderr, "  step: %s\n", qPrintable(done));
  fprintf(stderr, "it recorded %d steps where it should record %s\n", recorded,
          none ? "none" : "one at most");
  printTally();
  abort();
}

// Takes back what was recorded since the list held `records` entries,
// with the checks above after each Undo.
void undoTo(document &doc, std::size_t records, const where_t &at) {
  for (int guard = 0; doc.undoList.records.size() > records && guard < 10000; ++guard) {
    const QByteArray before = savedText(doc);
    doc.modified = false;
    doc.undo();
    entityUpdater().flushPendingUpdates();
    checkAfter(doc, before, at, QStringLiteral("Undo"));
  }
}

void load(document &doc) {
  ormofuzz::chooseLibraries(doc);
  QByteArray text = fixtureText;
  QBuffer buffer(&text);
  buffer.open(QIODevice::ReadOnly);
  if (!doc.loadFile(&buffer, true)) {
    fprintf(stderr, "the fixture does not load\n");
    abort();
  }
  entityUpdater().flushPendingUpdates();
  if (drawingWindow)
    drawingWindow->slot_planeChosen(static_cast<const objPlane *>(doc.planeModel->currentEntity));
}

// Drawing objects of every kind: with and without a style, some whose
// definitions take no construction parameters (typed into a table), and
// some built on nodes and a member of a group and on the node n-3, which
// stands in no group (constructions on it are refused).
void addDrawings(document &d) {
  auto *house = static_cast<absStyle *>(d.styleModel->findByName(QStringLiteral("house")));
  auto finish = [house](objectParametric *o, bool styled) {
    o->setStyle(styled ? house : nullptr);
    o->setDefinition(o->constructionPrefix());
  };
  auto typed = [](objectParametric *o, const char *definition) {
    o->setExpressionText(QString::fromLatin1(definition));
  };
  objPoint *a = d.pointModel->createEntity(QStringLiteral("pA"));
  a->appendParameter(QStringLiteral("1,2,0"), objectParametric::kindPoint);
  finish(a, true);
  objPoint *b = d.pointModel->createEntity(QStringLiteral("pB"));
  b->appendParameter(QStringLiteral("5,5,0"), objectParametric::kindPoint);
  finish(b, false);
  typed(d.pointModel->createEntity(QStringLiteral("pTyped")), "point:I(0,0,0)");
  objLine *l = d.lineModel->createEntity(QStringLiteral("lA"));
  l->appendEmptyParameter(a);
  l->appendParameter(QStringLiteral("4,1,0"), objectParametric::kindPoint);
  finish(l, false);
  objCircle *c = d.circleModel->createEntity(QStringLiteral("cA"));
  c->appendEmptyParameter(a);
  c->appendParameter(QStringLiteral("2"), objectParametric::kindTyped);
  c->planeText() = QStringLiteral("plane\"plane:XY\"");
  finish(c, false);
  typed(d.planeModel->createEntity(QStringLiteral("wTyped")), "plane:N(0,0,1,0,0,0,1,0,0)");
  objDimension *m = d.dimensionModel->createEntity(QStringLiteral("dA"));
  m->appendEmptyParameter(a);
  m->appendParameter(QStringLiteral("4,1,0"), objectParametric::kindPoint);
  m->appendParameter(QStringLiteral("3,3,0"), objectParametric::kindPoint);
  finish(m, false);
  objInk *k = d.inkModel->createEntity(QStringLiteral("iA"));
  k->appendEmptyParameter(a);
  k->appendParameter(QStringLiteral("4,1,0"), objectParametric::kindPoint);
  finish(k, true);
  objText *t = d.textModel->createEntity(QStringLiteral("tA"));
  t->appendParameter(QStringLiteral("2,5,0"), objectParametric::kindPoint);
  t->text = QStringLiteral("note");
  finish(t, false);
  objText *u = d.textModel->createEntity(QStringLiteral("tTyped"));
  u->text = QStringLiteral("typed");
  typed(u, "text:P(3,6,0)");
  // Node n-3dup at n-3's place, in no group as it is: a point on each, a
  // line from pA to n-3dup and a dimension between the two, for merges.
  auto *n3 = static_cast<objNode *>(d.nodeModel->findByName(QStringLiteral("n-3")));
  objNode *dup = d.nodeModel->createEntity(QStringLiteral("n-3dup"));
  dup->copyValuesFrom(n3);
  const QString onN3 = QStringLiteral("node\"n-3\".topoint");
  const QString onDup = QStringLiteral("node\"n-3dup\".topoint");
  objPoint *q = d.pointModel->createEntity(QStringLiteral("pN3"));
  q->appendParameter(onN3, objectParametric::kindPoint);
  finish(q, false);
  q = d.pointModel->createEntity(QStringLiteral("pN3dup"));
  q->appendParameter(onDup, objectParametric::kindPoint);
  finish(q, true);
  l = d.lineModel->createEntity(QStringLiteral("lN3dup"));
  l->appendEmptyParameter(a);
  l->appendParameter(onDup, objectParametric::kindPoint);
  finish(l, false);
  m = d.dimensionModel->createEntity(QStringLiteral("dN3"));
  m->appendParameter(onDup, objectParametric::kindPoint);
  m->appendParameter(onN3, objectParametric::kindPoint);
  m->appendParameter(QStringLiteral("6,6,0"), objectParametric::kindPoint);
  finish(m, false);
  for (const char *node : {"N2", "n-3"}) {
    objPoint *on = d.pointModel->createEntity(QStringLiteral("p") + QLatin1String(node));
    on->appendParameter(QStringLiteral("node\"%1\".topoint").arg(QLatin1String(node)),
                        objectParametric::kindPoint);
    finish(on, false);
  }
  objLine *along = d.lineModel->createEntity(QStringLiteral("lM2"));
  along->appendParameter(QStringLiteral("member\"M2\".toline"), objectParametric::kindLine);
  finish(along, false);
  objDimension *across = d.dimensionModel->createEntity(QStringLiteral("dN"));
  across->appendParameter(QStringLiteral("node\"N1\".topoint"), objectParametric::kindPoint);
  across->appendParameter(QStringLiteral("node\"N3\".topoint"), objectParametric::kindPoint);
  across->appendParameter(QStringLiteral("2,2,0"), objectParametric::kindPoint);
  finish(across, false);
  entityUpdater().flushPendingUpdates();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  ormofuzz::startApplication(argc, argv);
  document maker;
  ormofuzz::leaveOutRegionalLibraries(maker);
  maker.reset();
  fillEveryKind(maker);
  addSampleViews(maker);
  addSampleDynamics(maker);
  // The portal's members join the first group.
  if (maker.groupModel->count() == 0)
    maker.groupModel->createEntity(QStringLiteral("Structure"));
  addPortal(maker, 3);
  addSampleResults(maker);
  addSampleModeResults(maker);
  addDrawings(maker);
  fixtureText = savedText(maker);
  model = new document;
  drawingWindow = new viewCAD(model, nullptr);
  sectionWindow = new viewSectionType(model, nullptr);
  QObject::connect(drawingWindow, &viewBaseclass::signal_statusNotice,
                   [](const QString &) { ++tally.refusals; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
  quint64 seed = 1469598103934665603ull;
  int steps = 100;
  const QRegularExpressionMatch given =
      QRegularExpression(QStringLiteral("^seed (\\d+) steps (\\d+)\\s*$"))
          .match(QString::fromLatin1(bytes));
  if (given.hasMatch()) {
    seed = given.captured(1).toULongLong();
    steps = std::min(given.captured(2).toInt(), 5000);
  } else {
    for (const char c : bytes)
      seed = (seed ^ quint8(c)) * 1099511628211ull;
  }
  if (bytes.isEmpty())
    steps = 0;
  if (const int most = qEnvironmentVariableIntValue("ORMO_UNDO_PROBE_STEPS"); most > 0)
    steps = std::min(steps, most);
  printf("undo probe: seed %llu, %d steps\n", static_cast<unsigned long long>(seed), steps);
  fflush(stdout);

  document &doc = *model;
  tally = drawingTally_t();
  checks = checkTally_t();
  load(doc);
  probe_t probe(doc, seed);
  stepKinds = &probe.kinds;
  std::mt19937_64 pairs(seed ^ 0x5bd1e995u);
  const QStringList none;
  checkAfter(doc, savedText(doc), {seed, steps, -1, none}, QStringLiteral("the read"));
  for (int i = 0; i < steps; ++i) {
    // Now and then the model starts again, so that deletions do not empty it.
    if (i > 0 && i % 50 == 0)
      load(doc);
    const std::size_t records = doc.undoList.records.size();
    const state_t before = stateOf(doc);
    QStringList done{checkedStep(probe, doc, {seed, steps, i, none})};
    const where_t at{seed, steps, i, done};
    if (probe.singleStep) {
      const int recorded = stepsSince(doc, probe.stepStart);
      if (recorded > (probe.recordsNothing ? 0 : 1))
        failSteps(seed, steps, i, done.front(), recorded, probe.recordsNothing);
    }
    const std::size_t firstRecords = doc.undoList.records.size();
    entityUpdater().flushPendingUpdates();
    // A command that changed nothing leaves nothing for Undo to spend.
    if (const int recorded = stepsSince(doc, records); recorded > 0 && probe.noChangeNoStep) {
      const state_t now = stateOf(doc);
      if (now.text == before.text && now.selection == before.selection)
        failSteps(seed, steps, i, done.front(), recorded, true);
    }
    if (pairs() % 4 == 0) {
      const state_t between = stateOf(doc);
      done << checkedStep(probe, doc, at);
      undoTo(doc, firstRecords, at);
      const state_t back = stateOf(doc);
      if (back.text != between.text || back.selection != between.selection)
        fail(seed, steps, i, done, between, back);
    }
    undoTo(doc, records, at);
    const state_t after = stateOf(doc);
    if (after.text != before.text || after.selection != before.selection)
      fail(seed, steps, i, done, before, after);
    // Sometimes the step stays, so that later steps meet a changed model.
    if (pairs() % 3 == 0)
      done << checkedStep(probe, doc, at);
    ormofuzz::settleEvents();
  }
  ormofuzz::settleEvents();
  printTally();
  stepKinds = nullptr;
  return 0;
}
