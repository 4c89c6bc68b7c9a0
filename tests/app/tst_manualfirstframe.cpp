// The manual's chapters that can be followed step by step, followed to the
// letter: the first frame, the parametric node and load of the expressions
// chapter and the dimension of the CAD chapter. Their numbered steps are
// read from the Markdown and done in the real main window and its windows by
// keys and clicks, as a reader does them. Keys are the chapter's code spans;
// menus, ticks, choices and clicks are its own phrases. The saved file, read
// again, holds what the chapter promises. An instruction the test cannot
// follow fails the test, so the chapters and the program cannot drift apart.

#include "app/mainwindow.h"
#include "appsettings.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/groupcombination.h"
#include "entities/grouploadcase.h"
#include "entities/objdimension.h"
#include "entities/objdistload.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "expressions/absexpression.h"
#include "journey.h"
#include "models/modelcombination.h"
#include "models/modeldof.h"
#include "models/modeldrawing.h"
#include "models/modelexpression.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsectiontype.h"
#include "ormotest.h"
#include "scriptedpresenter.h"
#include "sections/viewsectiontype.h"
#include "sheets/viewcad.h"
#include "views/inputwidgets.h"
#include "views/viewcasewindows.h"
#include "views/viewdof.h"
#include "views/viewexpression.h"
#include "views/viewloadbase.h"
#include "views/viewnode.h"
#include "world/worldwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

namespace {
// Returns an empty string when the file cannot be opened, so a missing chapter shows up in the
// callers as no text or no steps. The directory macro has to expand to a string literal, because
// it is joined to the slash at compile time.
QString chapterText(const char *name = "02-first-frame.md") {
  QFile file(QStringLiteral(ORMO_MANUAL_DIR "/") + QLatin1String(name));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The numbered steps of the chapter, each with its continuation lines
// joined into one text.
QStringList numberedSteps(const QString &markdown) {
  // Only a number at the very start of a line opens a step; an indented number is read as
  // continuation text.
  static const QRegularExpression start(QStringLiteral("^\\d+\\. "));
  QStringList steps;
  bool inStep = false;
  for (const QString &line : markdown.split(QLatin1Char('\n'))) {
    if (start.match(line).hasMatch()) {
      // Cuts after the first space, so "12. Tick it" becomes "Tick it" whatever the number of
      // digits.
      steps << line.mid(line.indexOf(QLatin1Char(' ')) + 1).trimmed();
      inStep = true;
    } else if (inStep && line.startsWith(QLatin1String("   ")) && !line.trimmed().isEmpty()) {
      // A continuation needs at least three spaces of indentation. It is joined with a single
      // space, so a phrase that wraps over two lines still matches the patterns below.
      steps.last() += QLatin1Char(' ') + line.trimmed();
    } else {
      // A blank or less indented line closes the step, and indented text after it is ignored until
      // the next numbered line.
      inStep = false;
    }
  }
  return steps;
}

// One instruction of a step: what kind, what it names, where it stands.
struct instruction_t {
  enum kind_t {
    menu,
    keys,
    caret,
    tickAll,
    tick,
    choose,
    clickField,
    tree,
    factor,
    back,
    fileName,
    cell,
    tool,
    nodesInView,
    aboveNodes
  };
  kind_t kind;
  // The captured parts of the phrase in the order its pattern has them, which is not always the
  // order a helper takes them in. "Click about 2 m above the middle of N1 and N2" gives "2", "N1",
  // "N2".
  QStringList words;
  // Character offsets into the step text, with end one past the last character. They serve to sort
  // the instructions, to drop nested ones and to quote the phrase in failure messages.
  int start = 0, end = 0;
};

// The phrases the chapter uses for what a reader does or sees; every "tick",
// "choose", "click", "give" and "back" of a step must be one of them.
QList<instruction_t> instructions(const QString &step) {
  // Static, so the expressions are built once and reused for each step. The order of the rows does
  // not decide the order of actions, since the matches are sorted by position afterwards. A new
  // phrase needs a kind, a row here and a case in follow().
  static const struct {
    instruction_t::kind_t kind;
    QRegularExpression pattern;
  } phrases[] = {
      {instruction_t::menu, QRegularExpression(QStringLiteral(
                                "\\b(File|Edit) > ([A-Z][A-Za-z]*(?: [A-Za-z]+)*\\.\\.\\.)"))},
      {instruction_t::keys, QRegularExpression(QStringLiteral("`([^`]+)`"))},
      {instruction_t::caret, QRegularExpression(QStringLiteral("caret in its ([A-Za-z]+) field"))},
      {instruction_t::tickAll, QRegularExpression(QStringLiteral("tick all six restraints"))},
      {instruction_t::tick, QRegularExpression(QStringLiteral("[Tt]ick \"([^\"]+)\""))},
      {instruction_t::choose,
       QRegularExpression(QStringLiteral("[Cc]hoose \"([^\"]+)\" in its ([A-Za-z]+) field"))},
      {instruction_t::factor, QRegularExpression(QStringLiteral("click its Factor cell"))},
      {instruction_t::clickField,
       QRegularExpression(
           QStringLiteral("[Cc]lick the ([A-Za-z]+) field(?: under \"Force @ ([AB])\")?"))},
      {instruction_t::tree,
       QRegularExpression(QStringLiteral("click the arrow beside \"([^\"]+)\", then the one beside "
                                         "\"([^\"]+)\", and click \"([^\"]+)\""))},
      {instruction_t::back,
       QRegularExpression(QStringLiteral("[Bb]ack in the ([A-Za-z]+) window"))},
      {instruction_t::fileName, QRegularExpression(QStringLiteral("give it \"([^\"]+)\""))},
      {instruction_t::cell,
       QRegularExpression(QStringLiteral("[Cc]lick the ([A-Za-z]+) cell of \"([^\"]+)\""))},
      {instruction_t::tool, QRegularExpression(QStringLiteral("[Cc]lick its ([A-Za-z]+) tool"))},
      {instruction_t::nodesInView,
       QRegularExpression(QStringLiteral("[Cc]lick (\\w+) and (\\w+) in the 3D view"))},
      {instruction_t::aboveNodes,
       QRegularExpression(
           QStringLiteral("[Cc]lick about (\\d+) m above the middle of (\\w+) and (\\w+)"))},
  };
  QList<instruction_t> out;
  for (const auto &p : phrases)
    for (auto it = p.pattern.globalMatch(step); it.hasNext();) {
      const auto m = it.next();
      instruction_t i{p.kind, {}, int(m.capturedStart()), int(m.capturedEnd())};
      // A trailing optional group that took no part is not counted, so a field click without the
      // "under" part yields one word, and follow() reads the missing second word as empty.
      for (int k = 1; k <= m.lastCapturedIndex(); ++k)
        i.words << m.captured(k);
      out << i;
    }
  // A phrase inside a longer one is part of it.
  QList<instruction_t> kept;
  for (const instruction_t &i : out) {
    bool within = false;
    // Only a strictly longer match swallows another, so an instruction never drops itself. With
    // matches at 5 to 40 and 10 to 30, the second lies inside the first and goes.
    for (const instruction_t &o : out)
      within =
          within || (o.start <= i.start && o.end >= i.end && o.end - o.start > i.end - i.start);
    if (!within)
      kept << i;
  }
  // The matches were gathered pattern by pattern; sorting by start restores the reading order, in
  // which follow() must act.
  std::sort(kept.begin(), kept.end(),
            [](const instruction_t &a, const instruction_t &b) { return a.start < b.start; });
  return kept;
}

// The words of a step that ask the reader to act and that no phrase took.
QStringList unfollowed(const QString &step, const QList<instruction_t> &list) {
  // "Press" and "open" have no phrase of their own, so they pass only inside another one, as in a
  // menu path. "Double-click" is listed whole: a phrase starting at its "click" begins after the
  // verb does, so the verb still counts as not taken.
  static const QRegularExpression verbs(QStringLiteral(
      "\\b([Tt]ick|[Cc]hoose|[Cc]lick|double-click|[Gg]ive|[Bb]ack|[Pp]ress|[Oo]pen)\\b"));
  QStringList out;
  for (auto it = verbs.globalMatch(step); it.hasNext();) {
    const auto m = it.next();
    bool taken = false;
    // The verb must lie completely inside one instruction, not merely touch it.
    for (const instruction_t &i : list)
      taken = taken || (m.capturedStart() >= i.start && m.capturedEnd() <= i.end);
    // Forty characters from the verb on are enough to find the place in the chapter from the
    // failure message.
    if (!taken)
      out << step.mid(m.capturedStart(), 40);
  }
  return out;
}

// The field of the window that the chapter names by its label.
QWidget *fieldNamed(QWidget *window, const QString &label, const QString &end = QString()) {
  // Returns null for a window of another kind, the main window included, and for a label that is
  // not known here. The callers turn null into a failure that quotes the phrase.
  auto *view = qobject_cast<viewBaseclass *>(window);
  if (!view)
    return nullptr;
  if (label == QLatin1String("Name"))
    return view->nameField();
  if (auto *nodes = qobject_cast<viewNode *>(window)) {
    // The length check comes first because contains() would also accept an empty label or a run
    // such as "XY". The position in "XYZ" is the coordinate's index, so "Z" gives 2.
    if (label.size() == 1 && QStringLiteral("XYZ").contains(label))
      return nodes->coordinateEdit(QStringLiteral("XYZ").indexOf(label));
    if (label == QLatin1String("Support"))
      return nodes->supportField();
    if (label == QLatin1String("P"))
      return nodes->parametricField();
  }
  if (auto *loads = qobject_cast<viewLoadBase *>(window))
    if (label == QLatin1String("P"))
      return loads->parametricField();
  if (auto *loads = qobject_cast<viewDistLoad *>(window)) {
    if (label == QLatin1String("Shape"))
      return loads->shapeField();
    static const QStringList forces = {QStringLiteral("Fx"), QStringLiteral("Fy"),
                                       QStringLiteral("Fz")};
    // The six force fields are numbered with end A first: Fx, Fy and Fz are 0 to 2 there and 3 to
    // 5 at end B, so Fy at B is 1 + 3 = 4. Without a named end, the field of end A is meant.
    if (forces.contains(label))
      return loads->forceField(int(forces.indexOf(label)) + (end == QLatin1String("B") ? 3 : 0));
  }
  if (auto *types = qobject_cast<viewSectionType *>(window))
    if (label == QLatin1String("Library"))
      return types->libraryField();
  return nullptr;
}

// Searches one level only: the children of the given item, or the top level when it is null. The
// first match wins, and null means no match.
QTreeWidgetItem *shownEntry(QTreeWidget *tree, QTreeWidgetItem *under, const QString &text) {
  const int n = under ? under->childCount() : tree->topLevelItemCount();
  for (int i = 0; i < n; ++i) {
    QTreeWidgetItem *item = under ? under->child(i) : tree->topLevelItem(i);
    // Compares the text as the delegate shows it, since the chapter quotes what the reader sees
    // and the stored text may differ.
    if (widgetComboTreeDelegate::shownText(item->text(0)) == text)
      return item;
  }
  return nullptr;
}

// The row of the factor table that shows the case's name.
QModelIndex factorRow(widgetTableView *table, const QString &name) {
  // The returned index is in column 0, where the name and the tick are; the factor is reached from
  // it as the sibling in column 1. An invalid index means that no row shows the name.
  const QAbstractItemModel *m = table->model();
  for (int r = 0; r < m->rowCount(table->rootIndex()); ++r) {
    const QModelIndex cell = m->index(r, 0, table->rootIndex());
    if (cell.data().toString() == name)
      return cell;
  }
  return {};
}

const objNode *nodeNamed(const document &doc, const QString &name) {
  // The cast relies on the node model holding nodes only. Callers check the result for null before
  // using it.
  return static_cast<const objNode *>(doc.nodeModel->findByName(name));
}

// Does the chapter's numbered steps in the main window, as a reader does;
// `saved` tells whether a step saved the model (under the name of `path`).
void follow(mainWindow *main, const QStringList &steps, const QString &path, bool &saved) {
  // The window that the next phrases refer to. Menu and "back" phrases change it, and it carries
  // over from one step to the next.
  QWidget *current = main;
  // Kept outside the loop over the steps, so "its Factor cell" can refer to a tick made in an
  // earlier step.
  QString lastTicked;
  saved = false;
  for (const QString &step : steps) {
    // The whole step is parsed and checked before any of it is done. A step with no instruction,
    // or with an action word left over, stops the run at once.
    const QList<instruction_t> list = instructions(step);
    QVERIFY2(!list.isEmpty(), qPrintable(QStringLiteral("nothing to do in: ") + step));
    const QStringList left = unfollowed(step, list);
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("not understood: ") + left.join('|')));
    for (const instruction_t &i : list) {
      // The phrase as the chapter words it, used as the message of the checks below.
      const QString where = step.mid(i.start, i.end - i.start);
      switch (i.kind) {
      case instruction_t::menu: {
        // Taken before the menu is used, so that a window it opens can be told apart as the one
        // not in this list.
        const QList<QWidget *> before = journey::topLevelWindows();
        QVERIFY2(journey::chooseMenu(main, i.words[0], i.words[1]), qPrintable(where));
        journey::settle();
        if (i.words[0] == QLatin1String("File")) {
          if (i.words[1] == QLatin1String("Save As...")) {
            // The status bar says so for two seconds.
            QTRY_COMPARE(main->statusBar()->currentMessage(), QStringLiteral("File saved"));
            saved = true;
          }
          // After a File command no input window is current, so a chapter must go back to a window
          // or open one before it names a field again.
          current = main;
        } else {
          // The window the menu opened; the test display has no window
          // manager to make it the active one.
          current = nullptr;
          // Polled, because the window may appear a little later than the menu click. Only a
          // window that was not listed before counts; a chapter returns to one that is already
          // open with the "back" phrase.
          const auto opened = [&before, &current] {
            for (QWidget *w : journey::topLevelWindows())
              if (!before.contains(w) && qobject_cast<viewBaseclass *>(w))
                current = w;
            return current != nullptr;
          };
          QVERIFY2(QTest::qWaitFor(opened, 5000), qPrintable(where));
          QVERIFY2(journey::activate(current), qPrintable(where));
        }
        break;
      }
      case instruction_t::keys:
        // A code span is a list of tokens separated by spaces: "N1 Tab 0 Return" types N1, presses
        // Tab, types 0 and presses Return. Text containing a space therefore cannot be typed as
        // one token. An unlisted key name is typed out as plain text, so a new key needs its own
        // branch.
        for (const QString &token : i.words[0].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
          if (token == QLatin1String("Tab"))
            journey::tab();
          else if (token == QLatin1String("Return"))
            journey::key(Qt::Key_Return);
          else if (token == QLatin1String("Ctrl+A"))
            journey::key(Qt::Key_A, Qt::ControlModifier);
          else if (token == QLatin1String("Shift+PageDown"))
            journey::key(Qt::Key_PageDown, Qt::ShiftModifier);
          else
            journey::type(token);
        }
        journey::settle();
        break;
      // This phrase describes what the reader sees, so nothing is pressed; the case only checks
      // where the focus is.
      case instruction_t::caret: {
        QWidget *field = fieldNamed(current, i.words[0]);
        QVERIFY2(field, qPrintable(where));
        QWidget *focus = QApplication::focusWidget();
        // A compound field may hand the focus to a child, such as the line edit inside it, so a
        // focused descendant counts as well.
        QVERIFY2(focus == field || field->isAncestorOf(focus),
                 qPrintable(where + QStringLiteral(": the caret is in ") +
                            (focus ? focus->metaObject()->className() : "nothing")));
        break;
      }
      case instruction_t::tickAll: {
        auto *dofs = qobject_cast<viewDOF *>(current);
        QVERIFY2(dofs, qPrintable(where));
        // A click toggles a box, so all six have to start unticked. The point is five pixels from
        // the left edge, near the box itself, since the widget can be much wider than its box and
        // label.
        for (int k = 0; k < 6; ++k)
          journey::click(dofs->restraintBox(k), QPoint(5, dofs->restraintBox(k)->height() / 2));
        journey::settle();
        for (int k = 0; k < 6; ++k)
          QVERIFY2(dofs->restraintBox(k)->isChecked(), qPrintable(where));
        break;
      }
      case instruction_t::tick:
        // Remembered for a later Factor phrase, which does not repeat the name.
        lastTicked = i.words[0];
        if (auto *loads = qobject_cast<viewLoadBase *>(current)) {
          // Collected only for the failure message, to show which loadcases there were to choose
          // from.
          QStringList cases;
          for (int r = 0; r < main->doc->loadcaseModel->count(); ++r)
            cases << main->doc->loadcaseModel->entityAt(r)->name();
          QVERIFY2(journey::clickListTick(loads->loadcaseField(), i.words[0]),
                   qPrintable(where + QStringLiteral(": the loadcases are ") + cases.join(", ")));
          journey::settle();
          QVERIFY2(journey::listTicked(loads->loadcaseField(), i.words[0]), qPrintable(where));
        } else if (auto *combos = qobject_cast<viewCombination *>(current)) {
          widgetTableView *terms = combos->factors();
          const QModelIndex row = factorRow(terms, i.words[0]);
          QVERIFY2(row.isValid(), qPrintable(where));
          const QRect box = terms->visualRect(row);
          // The tick box is drawn at the left end of the cell, so the click goes half a row height
          // in from there: in a row 24 pixels high, 12 pixels from the left. The centre of the
          // cell would hit the text.
          journey::click(terms->viewport(),
                         QPoint(box.left() + box.height() / 2, box.center().y()));
          journey::settle();
          // Reads the state back from the model, because the click would have cleared a box that
          // was already ticked.
          QCOMPARE(row.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        } else {
          QFAIL(qPrintable(where + QStringLiteral(": no list to tick")));
        }
        break;
      case instruction_t::factor: {
        auto *combos = qobject_cast<viewCombination *>(current);
        QVERIFY2(combos, qPrintable(where));
        widgetTableView *terms = combos->factors();
        // Looks up the row of the case ticked last and clicks its second column. The value itself
        // is typed by the code span that follows in the chapter.
        const QModelIndex row = factorRow(terms, lastTicked);
        QVERIFY2(row.isValid(), qPrintable(where));
        journey::click(terms->viewport(), terms->visualRect(row.siblingAtColumn(1)).center());
        break;
      }
      case instruction_t::cell: {
        auto *expressions = qobject_cast<viewExpression *>(current);
        QVERIFY2(expressions, qPrintable(where));
        QTableView *table = expressions->tableView();
        // The first word names the kind of cell and the second is the quoted entry, in the order
        // of the phrase.
        const QModelIndex cell = journey::cellOf(table, i.words[0], i.words[1]);
        QVERIFY2(cell.isValid(), qPrintable(where));
        journey::click(table->viewport(), table->visualRect(cell).center());
        journey::settle();
        break;
      }
      case instruction_t::tool: {
        // The CAD window's tools by the words of their tips.
        auto *cad = qobject_cast<viewCAD *>(current);
        QVERIFY2(cad, qPrintable(where));
        QToolButton *button = nullptr;
        // A button counts only if its action is one of the window's tools, which keeps out other
        // buttons whose tip happens to contain the word. If several match, the last one found is
        // used, so the chapter's word should fit one tip only.
        for (QToolButton *b : cad->findChildren<QToolButton *>())
          if (b->defaultAction() &&
              std::find(cad->toolActions.begin(), cad->toolActions.end(), b->defaultAction()) !=
                  cad->toolActions.end() &&
              b->defaultAction()->toolTip().contains(i.words[0], Qt::CaseInsensitive))
            button = b;
        QVERIFY2(button, qPrintable(where));
        journey::click(button, button->rect().center());
        journey::settle();
        // The tool must be on after the click, or the clicks in the 3D view that follow would not
        // draw with it.
        QVERIFY2(button->defaultAction()->isChecked(), qPrintable(where));
        break;
      }
      case instruction_t::nodesInView:
      case instruction_t::aboveNodes: {
        worldWidget *view = main->currentWorldWidget();
        QVERIFY2(view, qPrintable(where));
        const bool above = i.kind == instruction_t::aboveNodes;
        std::vector<vector3> places;
        // For the "above" phrase, word 0 is the height, so the node names start at index 1;
        // otherwise each word is a node name.
        for (int k = above ? 1 : 0; k < i.words.size(); ++k) {
          const objNode *node = nodeNamed(*main->doc, i.words[k]);
          QVERIFY2(node, qPrintable(where));
          // The computed position is used, so a node placed by a formula is clicked where it
          // really stands.
          places.push_back(node->computedPosition());
        }
        // Replaces the two node positions by one point: their midpoint raised along Y. For nodes
        // at (0, 0, 0) and (6, 0, 0) and a height of 2, that is (3, 2, 0).
        if (above)
          places = {(places[0] + places[1]) * 0.5 + vector3(0, i.words[0].toDouble(), 0)};
        for (const vector3 &place : places) {
          // The screen point is worked out just before each click, after the view has settled from
          // the previous one, so a change in the view between clicks does not spoil it.
          journey::click(view, journey::pointOf(view, place));
          journey::settle();
        }
        break;
      }
      case instruction_t::choose: {
        // The phrase gives the entry first and the field second, hence the swapped indices. A
        // field that exists but is no combo box fails here too.
        auto *combo = qobject_cast<QComboBox *>(fieldNamed(current, i.words[1]));
        QVERIFY2(combo, qPrintable(where));
        QVERIFY2(journey::chooseInCombo(combo, i.words[0]), qPrintable(where));
        journey::settle();
        break;
      }
      case instruction_t::clickField: {
        // value(1) gives an empty string when the phrase names no end, where plain indexing would
        // run past the list.
        QWidget *field = fieldNamed(current, i.words[0], i.words.value(1));
        QVERIFY2(field, qPrintable(where));
        journey::click(field, QPoint(5, field->height() / 2));
        journey::settle();
        break;
      }
      case instruction_t::tree: {
        auto *types = qobject_cast<viewSectionType *>(current);
        QVERIFY2(types, qPrintable(where));
        QTreeWidget *tree = types->libraryTree();
        // The tree must be on screen before its rows are measured, so the test waits for it rather
        // than checking once.
        QTRY_VERIFY2(tree->isVisible(), qPrintable(where));
        QTreeWidgetItem *at = nullptr;
        // The phrase names three levels. The first two items are expanded by their arrows, and the
        // third is clicked as the choice.
        for (int k = 0; k < 3; ++k) {
          QTreeWidgetItem *item = shownEntry(tree, at, i.words[k]);
          QVERIFY2(item, qPrintable(where + QStringLiteral(": no \"%1\"").arg(i.words[k])));
          // Scrolling comes before measuring, because the row rectangle is relative to the visible
          // part of the tree.
          tree->scrollToItem(item);
          const QRect row = tree->visualItemRect(item);
          const QPoint centre = row.center();
          QTest::mouseMove(tree->viewport(), centre);
          if (k < 2) {
            // The arrow stands in the indentation left of the text.
            const QPoint arrow(row.left() - tree->indentation() / 2, centre.y());
            // With an indentation of 20 and a row starting at x = 40, the click lands at x = 30,
            // in the middle of the arrow's column.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, arrow);
            journey::settle();
            QVERIFY2(item->isExpanded(), qPrintable(where));
          } else {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
            journey::settle();
          }
          // The next name is looked up among the children of this item only, so equal names in
          // other branches do not interfere.
          at = item;
        }
        // Making the choice has to close the tree, which may take a moment.
        QTRY_VERIFY2(!tree->isVisible(), qPrintable(where));
        break;
      }
      case instruction_t::back: {
        current = nullptr;
        // The window is found by its title. The " (" after the word makes the match exact: "Load"
        // does not find a window titled "Loadcase (...".
        for (QWidget *w : journey::topLevelWindows())
          if (w->windowTitle().startsWith(i.words[0] + QLatin1String(" (")))
            current = w;
        QVERIFY2(current, qPrintable(where));
        QVERIFY(journey::activate(current));
        break;
      }
      case instruction_t::fileName:
        // Nothing is typed here. The test saves to its own path, and this check ties the name of
        // that file to the one the chapter tells the reader to give.
        QCOMPARE(i.words[0], QFileInfo(path).fileName());
        break;
      }
    }
  }
}

// A chapter's steps followed in a new main window that saves to path: they
// end saved, with no message shown.
void followChapter(const QStringList &steps, const QString &path,
                   const scriptedPresenter &presenter, std::unique_ptr<QMainWindow> &window) {
  // The window is handed to the caller, who owns it and can still use it after the steps are done.
  window = journey::startMainWindow(path);
  auto *main = static_cast<mainWindow *>(window.get());
  QVERIFY(main);
  // The first clicks have to wait until the 3D view has come to rest.
  QVERIFY(journey::waitForRest(main->currentWorldWidget()));
  bool saved = false;
  follow(main, steps, path, saved);
  // A failed check inside follow() only returns from follow(), so each caller up the chain has to
  // ask for the failure and stop as well.
  if (QTest::currentTestFailed())
    return;
  QVERIFY(saved);
  // Waits for the flag to clear, which shows that nothing was changed after the last save.
  QTRY_VERIFY(!main->doc->modified);
  QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.texts().join('\n')));
}
} // namespace

class tst_manualFirstFrame : public QObject {
  Q_OBJECT
private slots:
  // Every step of the chapter, done as written; then the saved file.
  void chapterFollowedToTheLetter() {
    const QString chapter = chapterText();
    QVERIFY(!chapter.isEmpty());
    const QStringList steps = numberedSteps(chapter);
    // A lower bound on the steps keeps the test from passing on nothing if the numbering in the
    // chapter changes form and the parser finds fewer of them.
    QVERIFY(steps.size() >= 10);

    scratchSettings scratch;
    scriptedPresenter presenter;
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("portal.ormo"));
    // Declared last, so it is destroyed first: the window goes while the temporary directory, the
    // presenter and the scratch settings still exist.
    std::unique_ptr<QMainWindow> window;
    followChapter(steps, path, presenter, window);
    if (QTest::currentTestFailed())
      return;
    auto *main = static_cast<mainWindow *>(window.get());
    // follow() waits for this message in the status bar, so the chapter has to quote it in the
    // same words.
    QVERIFY(chapter.contains(QStringLiteral("\"File saved\"")));

    // The file, read again, holds what the chapter promises.
    document doc;
    // Read into a separate document, so the checks below see what was stored and not what the
    // window still has in memory.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(doc.readModelFile(&file, false));
    // Runs the queued updates now, so that the comparisons do not depend on when the event loop
    // would get to them.
    entityUpdater().flushPendingUpdates();
    // The portal stands in the plane Z = 0, 6 wide and 4 high. Only the two feet, N1 and N4, carry
    // the support; the upper nodes must have none.
    const struct {
      const char *name;
      double x, y;
      bool fixed;
    } corners[] = {
        {"N1", 0, 0, true}, {"N2", 0, 4, false}, {"N3", 6, 4, false}, {"N4", 6, 0, true}};
    QCOMPARE(doc.nodeModel->count(), 4);
    for (const auto &c : corners) {
      const objNode *n = nodeNamed(doc, QString::fromLatin1(c.name));
      QVERIFY2(n, c.name);
      QCOMPARE(n->coordinates(), vector3(c.x, c.y, 0));
      QCOMPARE(n->dof ? n->dof->name() : QString(), c.fixed ? QStringLiteral("Fixed") : QString());
    }
    const auto *fixed =
        static_cast<const objDOF *>(doc.dofModel->findByName(QStringLiteral("Fixed")));
    QVERIFY(fixed);
    // Six restraints, one bit each: 63 is binary 111111, the result of ticking all six boxes.
    QCOMPARE(fixed->restrained, 63);

    const auto *frame =
        static_cast<const absSecType *>(doc.sectionTypeModel->findByName(QStringLiteral("Frame")));
    QVERIFY(frame);
    QVERIFY(frame->section);
    QCOMPARE(frame->section->name(), QStringLiteral("GB-UB: UB 203x133x25"));
    QVERIFY(frame->material);
    QCOMPARE(frame->material->name(), QStringLiteral("GB: S355"));

    // The order of the end nodes matters: M3 runs down from N3 to N4. The two columns and the beam
    // are expected with different axis modes.
    const struct {
      const char *name, *a, *b;
      int axis;
    } spans[] = {{"M1", "N1", "N2", memberAxis_t::modeX},
                 {"M2", "N2", "N3", memberAxis_t::modeY},
                 {"M3", "N3", "N4", memberAxis_t::modeX}};
    QCOMPARE(doc.memberModel->count(), 3);
    for (const auto &s : spans) {
      const auto *m =
          static_cast<const objMember *>(doc.memberModel->findByName(QString::fromLatin1(s.name)));
      QVERIFY2(m, s.name);
      QVERIFY(m->nodeA && m->nodeB);
      QCOMPARE(m->nodeA->name(), QString::fromLatin1(s.a));
      QCOMPARE(m->nodeB->name(), QString::fromLatin1(s.b));
      QCOMPARE(m->axis().mode, s.axis);
      // Compares pointers: the members must share the one section type found above, not merely one
      // of the same name.
      QCOMPARE(m->sectionType, frame);
      QVERIFY2(m->isValid(), s.name);
    }

    QCOMPARE(doc.loadcaseModel->count(), 2);
    // Not const, because both cases are used below as targets in the lookup of the combination's
    // terms.
    auto *dead =
        static_cast<groupLoadcase *>(doc.loadcaseModel->findByName(QStringLiteral("Dead")));
    auto *wind =
        static_cast<groupLoadcase *>(doc.loadcaseModel->findByName(QStringLiteral("Wind")));
    QVERIFY(dead && wind);

    QCOMPARE(doc.nodeLoadModel->count(), 1);
    const auto *w1 = static_cast<const objNodeLoad *>(doc.nodeLoadModel->entityAt(0));
    QCOMPARE(w1->name(), QStringLiteral("W1"));
    QVERIFY(w1->node);
    QCOMPARE(w1->node->name(), QStringLiteral("N2"));
    // Forces are stored in newtons, so this is 10 kN along X.
    QCOMPARE(w1->linear(), vector3(10000, 0, 0));
    // Size and content together prove that the load belongs to Wind and to no other case.
    QCOMPARE(w1->loadcases.size(), std::size_t(1));
    QVERIFY(w1->loadcases.contains(wind));

    QCOMPARE(doc.distLoadModel->count(), 1);
    const auto *d1 = static_cast<const objDistLoad *>(doc.distLoadModel->entityAt(0));
    QCOMPARE(d1->name(), QStringLiteral("D1"));
    QVERIFY(d1->member);
    QCOMPARE(d1->member->name(), QStringLiteral("M2"));
    QCOMPARE(d1->shape, int(modelDistLoad::shapeUDL));
    // Checks the force at end A with a message that lists both ends and the shape, so that a value
    // typed into the wrong field can be recognised from the failure.
    QVERIFY2(d1->linearA == vector3(0, -5000, 0),
             qPrintable(QStringLiteral("%1 %2 %3 / %4 %5 %6 shape %7")
                            .arg(d1->linearA.x())
                            .arg(d1->linearA.y())
                            .arg(d1->linearA.z())
                            .arg(d1->linearB.x())
                            .arg(d1->linearB.y())
                            .arg(d1->linearB.z())
                            .arg(d1->shape)));
    // A uniform load has the same force at both ends; negative Y points down.
    QCOMPARE(d1->linearB, vector3(0, -5000, 0));
    QCOMPARE(d1->loadcases.size(), std::size_t(1));
    QVERIFY(d1->loadcases.contains(dead));

    QCOMPARE(doc.combinationModel->count(), 1);
    auto *uls =
        static_cast<groupCombination *>(doc.combinationModel->findByName(QStringLiteral("ULS")));
    QVERIFY(uls);
    // Only the ticked cases are terms of the combination.
    QCOMPARE(uls->terms.size(), 3);
    // The third term is the document's own gravity along Y, which is not one of the two loadcases
    // counted above.
    const struct {
      groupResult *target;
      double factor;
    } terms[] = {{dead, 1.35}, {wind, 1.5}, {doc.gravityY(), 1.35}};
    for (const auto &t : terms) {
      const caseFactor_t *term = uls->terms.find(t.target);
      QVERIFY2(term, qPrintable(t.target->name()));
      QCOMPARE(term->factor, t.factor);
    }
    // Cleared before the window is destroyed at the end of the test, so that the model does not
    // count as changed at that point.
    main->doc->modified = false;
  }

  // The expressions chapter's steps: a variable, a node placed by a formula
  // on it and a node load whose force is one, saved; the file, read again,
  // holds the formulas, and both items follow the variable.
  void expressionStepsFollowed() {
    const QStringList steps = numberedSteps(chapterText("05-expressions.md"));
    // Also catches a chapter that could not be read, since empty text yields no steps.
    QVERIFY(steps.size() >= 5);
    scratchSettings scratch;
    scriptedPresenter presenter;
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("bay.ormo"));
    std::unique_ptr<QMainWindow> window;
    followChapter(steps, path, presenter, window);
    if (QTest::currentTestFailed())
      return;
    auto *main = static_cast<mainWindow *>(window.get());

    document doc;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(doc.readModelFile(&file, false));
    entityUpdater().flushPendingUpdates();
    // Not const, because the loop below changes its formula.
    auto *bay =
        static_cast<absExpression *>(doc.expressionModel->findByName(QStringLiteral("bay")));
    QVERIFY(bay);
    QCOMPARE(bay->values().size(), std::size_t(1));
    QCOMPARE(bay->values().front(), 6.0);
    const objNode *n2 = nodeNamed(doc, QStringLiteral("N2"));
    QVERIFY(n2);
    QCOMPARE(doc.nodeLoadModel->count(), 1);
    const auto *w1 = static_cast<const objNodeLoad *>(doc.nodeLoadModel->entityAt(0));
    QCOMPARE(w1->name(), QStringLiteral("W1"));
    QVERIFY(w1->node == n2);
    QVERIFY(w1->isValid());
    // The chapter's promise: 6 m along X, 12 kN; then 7 m and 14 kN.
    for (const double width : {6.0, 7.0}) {
      bay->setFormula(QString::number(width));
      // The node and the load are computed from the variable by queued updates, so these must run
      // before the results are read.
      entityUpdater().flushPendingUpdates();
      QCOMPARE(n2->computedPosition(), vector3(width, 0, 0));
      QCOMPARE(w1->computedLinear(), vector3(width * 2000, 0, 0));
    }
    main->doc->modified = false;
  }

  // The CAD chapter's steps: a dimension drawn between two nodes, saved;
  // the file, read again, holds it between them, and it follows a node.
  void dimensionStepsFollowed() {
    const QStringList steps = numberedSteps(chapterText("07-sheets-cad.md"));
    QVERIFY(steps.size() >= 3);
    scratchSettings scratch;
    scriptedPresenter presenter;
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("dimension.ormo"));
    std::unique_ptr<QMainWindow> window;
    followChapter(steps, path, presenter, window);
    if (QTest::currentTestFailed())
      return;
    auto *main = static_cast<mainWindow *>(window.get());
    // Checked before the file is opened again, so a dimension that was never drawn is told apart
    // from one lost in saving or loading.
    QCOMPARE(main->doc->dimensionModel->count(), 1);

    // Opened again as File > Open opens it: the dimension's working plane
    // is one of the construction planes every model has, which the file
    // does not hold.
    QVERIFY(main->loadOrMergeFile(path, false));
    entityUpdater().flushPendingUpdates();
    QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.texts().join('\n')));
    // Taken only after the load, so it refers to the document the window holds now.
    document &doc = *main->doc;
    QVERIFY(!doc.modified);
    // Still one, so opening the file replaced the model in the window instead of adding to it.
    QCOMPARE(doc.dimensionModel->count(), 1);
    const auto *d = static_cast<const objDimension *>(doc.dimensionModel->entityAt(0));
    QVERIFY2(d->isValid(), qPrintable(d->expressionText()));
    QCOMPARE(d->kind, qint32(objDimension::kindLinear));
    QCOMPARE(d->value, 6.0);
    worldWidget *view = main->currentWorldWidget();
    QVERIFY(journey::waitForRest(view));
    // Polled, because the drawing may reach the view later than the entity reaches the model.
    QTRY_VERIFY(view->renderDetail.isDrawingRendered(d));
    // The lookup returns a const pointer, and the node has to be moved here.
    auto *n2 = const_cast<objNode *>(nodeNamed(doc, QStringLiteral("N2")));
    QVERIFY(n2);
    // Moves the node from X = 6 to X = 8; the dimension must follow from 6 to 8 once the updates
    // have run.
    n2->setPosition(vector3(8, 0, 0));
    entityUpdater().flushPendingUpdates();
    QCOMPARE(d->value, 8.0);
    main->doc->modified = false;
  }
};

// The include below is needed because the class with Q_OBJECT is defined in this source file and
// not in a header.
ORMO_TEST(tst_manualFirstFrame)
#include "tst_manualfirstframe.moc"
