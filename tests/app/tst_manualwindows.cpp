// What the manual names in the windows, checked against the built windows:
// each row is a chapter's words (a context menu entry, a button, a tab, a
// field's label) and how often the window shows that text, none where the
// chapter says the window does not have it.

#include "app/mainwindow.h"
#include "appshell.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/objnode.h"
#include "journey.h"
#include "models/modeldof.h"
#include "models/modelnode.h"
#include "ormotest.h"
#include "scriptedpresenter.h"
#include "views/viewbaseclass.h"
#include "world/worldwidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

namespace {
// A file that cannot be opened gives an empty string. The callers notice it because a phrase or a
// heading they look for in the chapter is then not found.
QString chapter(const QString &name) {
  QFile file(QStringLiteral(ORMO_MANUAL_DIR "/") + name);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Lists the entries depth first: a submenu's own title, then its entries, all in one flat list, so
// a row can count an entry without saying which submenu holds it. The & that marks a shortcut
// letter is taken out so that the texts compare with what the manual prints.
QStringList menuTexts(const QMenu *menu, bool greyedOnly = false) {
  QStringList texts;
  for (const QAction *a : menu->actions()) {
    if (a->isSeparator())
      continue;
    if (!greyedOnly || !a->isEnabled())
      texts << a->text().remove(QLatin1Char('&'));
    // Outside the greyed test on purpose: an enabled submenu is left out of a greyed-only list,
    // but a disabled entry inside it still has to be found.
    if (a->menu())
      texts += menuTexts(a->menu(), greyedOnly);
  }
  return texts;
}

// The window as a reader opens it: by its menu entry ("Edit/Nodes..."), or
// the calculator on a node's X coordinate.
QWidget *openWindow(mainWindow *main, const QString &where) {
  // The calculator is opened straight through the main window's slot, for the x of node N1. The
  // caller must have created N1 before.
  if (where == QLatin1String("calculator")) {
    abstractEntity *node = main->doc->nodeModel->findByName(QStringLiteral("N1"));
    return main->slot_openCalculator(QStringLiteral("x"), main->doc->nodeModel, node, 1, 0.0);
  }
  // "Edit/Nodes..." becomes the menu "Edit" and the entry "Nodes...". Both parts are read by index
  // below, so a name without a slash cannot be used here.
  const QStringList path = where.split(QLatin1Char('/'));
  // Taken before the menu is used: the wanted window is recognised as the one missing from this
  // list. A window that is already open is therefore never returned, and a test that opens two
  // windows calls this once for each.
  const QList<QWidget *> before = journey::topLevelWindows();
  if (!journey::chooseMenu(main, path.at(0), path.at(1)))
    return nullptr;
  QWidget *opened = nullptr;
  // Waits up to five seconds, since the window need not be there as soon as the menu entry is
  // chosen. The cast passes over new top-level widgets of other kinds, so what comes back from a
  // menu path is a viewBaseclass or nullptr.
  const bool shown = QTest::qWaitFor(
      [&] {
        for (QWidget *w : journey::topLevelWindows())
          if (!before.contains(w) && qobject_cast<viewBaseclass *>(w))
            opened = w;
        return opened != nullptr;
      },
      5000);
  return shown ? opened : nullptr;
}

// Counts whole, case-sensitive matches only. "kN" does not count a "kNm" or "kN/rad" label, which
// lets the member load rows ask for three of the one and one of the other.
int timesIn(const QStringList &texts, const QString &text) {
  return int(texts.count(text));
}
} // namespace

// Nothing is kept in the class between tests. Each test function builds its own journeyStart and
// adds the nodes it needs to that document, so a row can be run alone.
class tst_manualWindows : public QObject {
  Q_OBJECT
private slots:
  // A row ties two things together: phrase must still stand in the chapter, and text must occur in
  // the window exactly shown times. Rewording the chapter fails a row just as changing the window
  // does, so the two are changed along with the row.
  void namedInTheWindows_data() {
    QTest::addColumn<QString>("chapterFile");
    QTest::addColumn<QString>("phrase"); // as the chapter writes it
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("item"); // the window's current item, or none
    QTest::addColumn<QString>("kind"); // menu, button, tab, label or name
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("shown");
    const QString nodes = QStringLiteral("Edit/Nodes..."), dofs = QStringLiteral("Edit/DOFs..."),
                  members = QStringLiteral("Edit/Members..."),
                  nodeLoads = QStringLiteral("Edit/Node loads..."),
                  memberLoads = QStringLiteral("Edit/Member loads..."),
                  types = QStringLiteral("Edit/Section types..."),
                  selection = QStringLiteral("Select/Manipulate...");
    // An empty item leaves the window as it opens. An empty text depends on the kind: for "button"
    // it stands for the target button, which has no text and is looked up by its tip, and for
    // "name" it is the blank that the field must really show.
    const struct {
      const char *row, *chapter, *phrase;
      QString window;
      const char *item, *kind, *text;
      int shown;
    } rows[] = {
        {"Where? in the DOF menu", "03-main-window.md", "\"Where?\" command of the DOF window",
         dofs, "", "menu", "Where?", 1},
        {"no Where? in the Node menu", "03-main-window.md", "\"Where?\"", nodes, "N1", "menu",
         "Where?", 0},
        {"target button of nodes", "03-main-window.md", "target button", nodes, "N1", "button", "",
         1},
        {"target button of members", "03-main-window.md", "target button", members, "", "button",
         "", 1},
        {"target button of node loads", "03-main-window.md", "target button", nodeLoads, "",
         "button", "", 1},
        {"no target button of DOFs", "04-property-windows.md", "target button", dofs, "", "button",
         "", 0},
        {"Remove parametrics with a formula", "04-property-windows.md", "\"Remove parametrics\"",
         nodes, "N2", "menu", "Remove parametrics", 1},
        {"no Remove parametrics without", "04-property-windows.md",
         "shows only when the item has a formula", nodes, "N1", "menu", "Remove parametrics", 0},
        {"blank name on opening", "02-first-frame.md", "its Name field, which is blank", nodes, "",
         "name", "", 1},
        {"selection Summary tab", "06-selection.md", "\"Summary\" tab", selection, "", "tab",
         "Summary", 1},
        {"selection Transreplication tab", "06-selection.md", "**Transreplication**", selection, "",
         "tab", "Transreplication", 1},
        {"selection Quick transform tab", "06-selection.md", "**Quick transform**", selection, "",
         "tab", "Quick transform", 1},
        {"no Split members tab", "06-selection.md", "Its other two tabs", selection, "", "tab",
         "Split members", 0},
        {"Split members submenu", "06-selection.md", "\"Split members\" submenu", selection, "",
         "menu", "Split members", 1},
        {"no delete button", "06-selection.md", "\"Delete\nselection\"", selection, "", "button",
         "Delete selection", 0},
        {"Delete selection in the menu", "06-selection.md", "right-click menu", selection, "",
         "menu", "Delete selection", 1},
        {"All (filtered)", "06-selection.md", "\"All (filtered)\"", selection, "", "button",
         "All (filtered)", 1},
        {"All (visible)", "06-selection.md", "\"All (visible)\"", selection, "", "button",
         "All (visible)", 1},
        {"Auto-select (for copying)", "06-selection.md", "\"Auto-select (for copying)\"", selection,
         "", "button", "Auto-select (for copying)", 1},
        {"Auto-select (for deletion)", "06-selection.md", "\"Auto-select (for deletion)\"",
         selection, "", "button", "Auto-select (for deletion)", 1},
        {"Clear", "06-selection.md", "\"Clear\"", selection, "", "button", "Clear", 1},
        {"Auto-add", "06-selection.md", "\"Auto-add\"", selection, "", "button", "Auto-add", 6},
        {"two Library fields", "08-sections.md", "its own\n  **Library** field", types, "", "label",
         "Library", 2},
        {"Geometrical properties tab", "08-sections.md", "The **Geometrical properties** tab",
         types, "", "tab", "Geometrical properties", 1},
        {"E and G in kN/mm2", "01-introduction.md", "E and G in kN/mm²", types, "", "label",
         "kN/mm2", 2},
        {"member load forces", "01-introduction.md", "labelled \"kN\"", memberLoads, "", "label",
         "kN", 3},
        {"member load torsion", "01-introduction.md", "labelled \"kNm\"", memberLoads, "", "label",
         "kNm", 1},
        {"rotational springs", "01-introduction.md", "labelled \"kN/rad\"", dofs, "", "label",
         "kN/rad", 3},
        {"P of nodes", "05-expressions.md", "\"P\" field of a node", nodes, "", "label", "P", 1},
        {"P of node loads", "05-expressions.md", "\"P\" field of a node or load window", nodeLoads,
         "", "label", "P", 1},
        {"P of member loads", "05-expressions.md", "\"P\" field of a node or load window",
         memberLoads, "", "label", "P", 1},
        {"calculator hands over", "05-expressions.md", "\"=>\"", QStringLiteral("calculator"), "",
         "button", "=>", 1},
        {"calculator cancels", "05-expressions.md", "\"CNCL\"", QStringLiteral("calculator"), "",
         "button", "CNCL", 1},
        {"no Select in the Node menu", "06-selection.md", "Node and Member windows have no", nodes,
         "N1", "menu", "Select", 0},
        {"no Select in the Member menu", "06-selection.md", "Node and Member windows have no",
         members, "", "menu", "Select", 0},
        {"Select in the DOF menu", "06-selection.md", "the DOF window the nodes and members", dofs,
         "", "menu", "Select", 1},
        {"Delete of the default style greyed", "04-property-windows.md",
         "their Delete entry is greyed", QStringLiteral("Edit/Styles..."), "Default", "greyed menu",
         "Delete", 1},
        {"Member intermediates greyed", "10-results.md", "the tab is greyed and cannot be opened",
         QStringLiteral("Results/Statics..."), "", "greyed tab", "Member intermediates", 1},
    };
    // The phrase alone is read as UTF-8: the ² in "kN/mm²" takes two bytes there, and fromLatin1()
    // would make two characters of them that the chapter does not contain.
    for (const auto &r : rows)
      QTest::newRow(r.row) << QString::fromLatin1(r.chapter) << QString::fromUtf8(r.phrase)
                           << r.window << QString::fromLatin1(r.item) << QString::fromLatin1(r.kind)
                           << QString::fromLatin1(r.text) << r.shown;
  }

  // The chapter is checked first, before the application is started. Then the window is opened,
  // its texts of the wanted kind are gathered in one list, and the matches in that list are
  // counted. kind and text are local copies made by QFETCH, which is why they can be rewritten on
  // the way.
  void namedInTheWindows() {
    QFETCH(QString, chapterFile);
    QFETCH(QString, phrase);
    QFETCH(QString, window);
    QFETCH(QString, item);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(int, shown);
    // The chapter's words, its line breaks read as spaces.
    const QString words = chapter(chapterFile).simplified();
    // The phrase is simplified as well, so "its own\n  **Library** field" is compared as "its own
    // **Library** field". The asterisks stay, as the chapter is searched as Markdown source. An
    // empty phrase would be found in any chapter, so a row must give one.
    QVERIFY2(words.contains(phrase.simplified()), qPrintable(phrase));

    journeyStart start(QStringLiteral("w.ormo"));
    QVERIFY(start.main);
    mainWindow *shell = start.main;
    // A plain node and one placed by a formula.
    shell->doc->nodeModel->createEntity(QStringLiteral("N1"));
    // N2 depends on N1, so N1 is created first. The formula is what sets the two apart: "Remove
    // parametrics" is expected once for N2 and not at all for N1.
    shell->doc->nodeModel->createEntity(QStringLiteral("N2"))
        ->setExpressionText(QStringLiteral("node\"N1\"+{1,0,0}"));
    // Updates still queued from creating the nodes are worked off before a window is opened on
    // them.
    entityUpdater().flushPendingUpdates();

    QWidget *w = openWindow(shell, window);
    QVERIFY2(w, qPrintable(window));
    QVERIFY(journey::activate(w));
    // May be null for the calculator, which openWindow() returns without a cast. Rows that name an
    // item or read the name field need a real view and check it below.
    auto *view = qobject_cast<viewBaseclass *>(w);
    if (!item.isEmpty()) {
      QVERIFY(view);
      view->slot_setCurrentIndex(item);
      journey::settle();
      // Without this check a name that was not taken up would leave another item current, and a
      // row expecting 0 could pass for the wrong item.
      QVERIFY(view->current() && view->current()->name() == item);
    }

    QStringList texts;
    // "greyed ..." counts only what is shown disabled.
    const bool greyed = kind.startsWith(QLatin1String("greyed "));
    // Drops the seven characters of "greyed ", so "greyed menu" goes on as "menu". Only the menu
    // and tab branches look at the flag; a greyed button or label would need the same test in its
    // branch.
    if (greyed)
      kind = kind.mid(7);
    if (kind == QLatin1String("menu")) {
      // The texts are copied while the menu is up, because activePopupWidget() knows it only then.
      // Reporting false when there is no menu keeps an empty list from being taken for a menu that
      // lacks the entry.
      QVERIFY(journey::inContextMenu(w, [&texts, greyed] {
        const auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu)
          texts = menuTexts(menu, greyed);
        return menu != nullptr;
      }));
    } else if (kind == QLatin1String("button")) {
      // A button without text is known by its tip.
      for (const QPushButton *b : w->findChildren<QPushButton *>())
        texts << (b->text().isEmpty() ? b->toolTip() : b->text().remove(QLatin1Char('&')));
      // The button was listed above by its tip, so the row's empty text is replaced by that tip.
      // Left empty, it would count the buttons that have neither text nor tip.
      if (text.isEmpty())
        text = QStringLiteral("Find this item in the structure view");
    } else if (kind == QLatin1String("tab")) {
      // The search goes through all levels of children, so the tabs of nested tab widgets are
      // counted too.
      for (const QTabWidget *tabs : w->findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
          if (!greyed || !tabs->isTabEnabled(i))
            texts << tabs->tabText(i).remove(QLatin1Char('&'));
    } else if (kind == QLatin1String("label")) {
      // Labels may hold rich text. A superscript loses its tags but keeps its digit, so such a
      // unit reads "kN/mm2", the form the row asks for, while the chapter prints "kN/mm²".
      static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
      for (const QLabel *l : w->findChildren<QLabel *>())
        texts << l->text().remove(tags).trimmed();
    } else if (kind == QLatin1String("name")) {
      // A blank field adds one empty string, which matches the row's empty text once. Had the
      // window opened on N1, the list would hold "N1" and the count would be 0.
      QVERIFY(view && view->nameField());
      texts << view->nameField()->currentText();
    }
    // A new kind needs its own branch above, as texts stays empty without one. The message lists
    // all that was gathered, so a renamed entry can be read off the failure.
    QVERIFY2(timesIn(texts, text) == shown,
             qPrintable(QStringLiteral("\"%1\" %2 times in: %3")
                            .arg(text)
                            .arg(timesIn(texts, text))
                            .arg(texts.join(QStringLiteral(" | ")))));
    // A message put up on the way fails the row even when the count is right.
    QVERIFY2(start.presenter.shown.isEmpty(), qPrintable(start.presenter.texts().join('\n')));
    shell->doc->modified = false;
  }

  // "Where?" as the main window chapter tells it: the target button brings
  // the node to the middle of the view; the DOF window's command points at
  // the DOF's users and leaves the view where it is.
  void whereMovesTheViewToTheItem() {
    QVERIFY(chapter(QStringLiteral("03-main-window.md"))
                .simplified()
                .contains(QLatin1String("the view stays where it is")));
    journeyStart start(QStringLiteral("w.ormo"));
    QVERIFY(start.main);
    mainWindow *shell = start.main;
    objNode *n1 = shell->doc->nodeModel->createEntity(QStringLiteral("N1"));
    shell->doc->nodeModel->createEntity(QStringLiteral("N2"))->setX(20);
    // Gives "Pin" a user, so that "Where?" in the DOF window has a node to point at.
    n1->setDOF(shell->doc->dofModel->createEntity(QStringLiteral("Pin")));
    entityUpdater().flushPendingUpdates();
    worldWidget *view = shell->currentWorldWidget();
    // The view must be at rest before points are projected; while it still moves, the same point
    // gives different pixels from one call to the next.
    QVERIFY(view && journey::waitForRest(view));
    const QPoint middle(view->width() / 2, view->height() / 2);
    // N2 has to start well away from the middle. Otherwise the check for at most 4 pixels after
    // the click could hold without the view having moved at all.
    QVERIFY((journey::pointOf(view, vector3(20, 0, 0)) - middle).manhattanLength() > 50);

    auto *nodes = qobject_cast<viewBaseclass *>(openWindow(shell, QStringLiteral("Edit/Nodes...")));
    QVERIFY(nodes && journey::activate(nodes));
    nodes->slot_setCurrentIndex(QStringLiteral("N2"));
    journey::settle();
    QPushButton *target = nullptr;
    // The button has no text, so it is picked by the same tip that namedInTheWindows() counts.
    for (QPushButton *b : nodes->findChildren<QPushButton *>())
      if (b->toolTip() == QStringLiteral("Find this item in the structure view"))
        target = b;
    QVERIFY(target);
    journey::click(target, target->rect().center());
    QVERIFY(QTest::qWaitFor(
        [&] { return (journey::pointOf(view, vector3(20, 0, 0)) - middle).manhattanLength() <= 4; },
        3000));
    // The wait above ends as soon as N2 is within 4 pixels, when the view may still be moving. It
    // must have stopped before the next position is recorded, or the rest of this movement would
    // look like an effect of "Where?".
    QVERIFY(journey::waitForRest(view));
    nodes->close();

    const QPoint before = journey::pointOf(view, vector3(0, 0, 0));
    QWidget *dofs = openWindow(shell, QStringLiteral("Edit/DOFs..."));
    QVERIFY(dofs && journey::activate(dofs));
    // The cast needs no check of its own: for a menu path openWindow() returns nothing but
    // viewBaseclass windows, and null was ruled out above.
    qobject_cast<viewBaseclass *>(dofs)->slot_setCurrentIndex(QStringLiteral("Pin"));
    journey::settle();
    QVERIFY(journey::chooseInContextMenu(dofs, QStringLiteral("Where?")));
    // Shows that the command did something; an unmoved view alone would also fit a command that
    // had no effect.
    QVERIFY(!shell->doc->locatedEntities.isEmpty());
    // Leaves time for a movement to show. Compared at once, the position could still be the old
    // one although the view had just set off.
    QTest::qWait(400);
    QCOMPARE(journey::pointOf(view, vector3(0, 0, 0)), before);
    QVERIFY2(start.presenter.shown.isEmpty(), qPrintable(start.presenter.texts().join('\n')));
    shell->doc->modified = false;
  }

  // The results chapter's 3D-view section against the Display settings
  // window: each case list it names restricts what the list's tip says, and
  // no sentence has loadcase results drawn.
  void resultsDrawnAsTheDisplaySettingsSay() {
    QString section = chapter(QStringLiteral("10-results.md"));
    const int from = section.indexOf(QLatin1String("## Seeing results in the 3D view"));
    QVERIFY(from >= 0);
    section = section.mid(from);
    // The section ends before the next heading of the same level, or at the end of the chapter, as
    // left() with -1 keeps the whole string. simplified() has to come last, because the search
    // needs the line breaks.
    section = section.left(section.indexOf(QLatin1String("\n## "), 4)).simplified();
    // Splits at a space that follows a full stop; the lookbehind leaves the stop with its
    // sentence.
    const QStringList sentences = section.split(QRegularExpression(QStringLiteral("(?<=\\.) ")));
    // "oadcase" covers both "Loadcase" and "loadcase". A sentence such as "Loadcase results are
    // drawn." fails, while one that says "not drawn" or "loads are drawn" passes.
    for (const QString &s : sentences)
      QVERIFY2(!s.contains(QLatin1String("oadcase")) || !s.contains(QLatin1String("drawn")) ||
                   s.contains(QLatin1String("not drawn")) ||
                   s.contains(QLatin1String("loads are drawn")),
               qPrintable(s));

    journeyStart start(QStringLiteral("d.ormo"));
    QVERIFY(start.main);
    // openWindow() accepts only viewBaseclass windows, so this one is told by being new and by the
    // start of its title.
    const QList<QWidget *> before = journey::topLevelWindows();
    QVERIFY(journey::chooseMenu(start.main, QStringLiteral("View"),
                                QStringLiteral("Display settings...")));
    QWidget *settings = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
          for (QWidget *w : journey::topLevelWindows())
            if (!before.contains(w) && w->windowTitle().startsWith(QLatin1String("Display")))
              settings = w;
          return settings != nullptr;
        },
        5000));
    // The list's title and the thing its tip says it restricts.
    const struct {
      const char *list, *restricts;
    } lists[] = {
        {"Loadcases", "loads"}, {"Combinations", "results"}, {"Natural modes", "oscillations"}};
    for (const auto &l : lists) {
      const QString title = QString::fromLatin1(l.list);
      const QString what = QString::fromLatin1(l.restricts);
      const QGroupBox *box = nullptr;
      for (const QGroupBox *g : settings->findChildren<QGroupBox *>())
        if (g->title() == title)
          box = g;
      QVERIFY2(box, qPrintable(title));
      QVERIFY2(box->toolTip().contains(QStringLiteral("drawing of %1").arg(what)),
               qPrintable(box->toolTip()));
      bool named = false;
      // One sentence must hold both the quoted title and the thing restricted. The last letter is
      // cut off so that singular and plural both match: "results" is searched as "result".
      for (const QString &s : sentences)
        named = named || (s.contains(QLatin1Char('"') + title + QLatin1Char('"')) &&
                          s.contains(what.left(what.size() - 1), Qt::CaseInsensitive));
      QVERIFY2(named, qPrintable(title));
    }
    settings->close();
  }
};

// The .moc is included below because a Q_OBJECT class declared in a source file, not in a header,
// needs its generated code in the same file.
ORMO_TEST(tst_manualWindows)
#include "tst_manualwindows.moc"
