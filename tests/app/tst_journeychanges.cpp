// Changing a saved frame in the real main window, as a person does: the
// members and their nodes selected in the view, a rotated copy made by the
// selection window, a member carrying a member load split by the member
// window, a node moved by the node window; then everything undone by the
// Edit menu, and the model is the saved file again. And a model with items
// outside any group, opened: the grouping notice, read and dismissed. And
// the saved frame merged into itself while a property window is open: the
// Import report goes with the main window, a box over the property window
// takes the keys, and opening another model closes the report. And a
// forcing's response group set and undone, then saved and opened.

#include "app/mainwindow.h"
#include "appshell.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "editing/viewselection.h"
#include "entities/abssectype.h"
#include "entities/groupdynamic.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "fileformat/modelfile.h"
#include "journey.h"
#include "model_sampler.h"
#include "models/modeldof.h"
#include "models/modelforcing.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/messagepresenter.h"
#include "models/modelsectiontype.h"
#include "ormotest.h"
#include "scriptedpresenter.h"
#include "sections/viewsectiontype.h"
#include "views/inputwidgets.h"
#include "views/viewcasewindows.h"
#include "views/viewmember.h"
#include "views/viewnode.h"
#include "views/widgetmembersplit.h"
#include "world/worldwidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <memory>

namespace {
// The portal: four nodes, three members of one section type, fixed feet, a
// member load on the beam in the loadcase "Live".
void buildPortal(document *doc) {
  addPortal(*doc, 3);
  objDOF *fixed = doc->dofModel->createEntity(QStringLiteral("Fixed"));
  fixed->restrained = 63;
  for (const char *foot : {"N1", "N4"})
    static_cast<objNode *>(doc->nodeModel->findByName(QString::fromLatin1(foot)))->setDOF(fixed);
  groupLoadcase *live = doc->loadcaseModel->createEntity(QStringLiteral("Live"));
  objDistLoad *w = doc->distLoadModel->createEntity(QStringLiteral("W1"));
  w->setMember(static_cast<objMember *>(doc->memberModel->findByName(QStringLiteral("M2"))));
  w->setLinearA(vector3(0, -5000, 0));
  w->setLinearB(vector3(0, -5000, 0));
  w->joinLoadcase(live);
  entityUpdater().flushPendingUpdates();
}
} // namespace

class tst_journeyChanges : public QObject {
  Q_OBJECT
private slots:
  void changingTheFrame() {
    journeyStart start(QStringLiteral("frame.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    buildPortal(main->doc);
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Open...")));
    journey::settle();
    const QStringList saved = journey::tableRows(main->doc);
    QCOMPARE(main->doc->memberModel->count(), 3);
    QVERIFY(!main->doc->canUndo());

    // The three members picked in the view, their nodes added by the menu.
    worldWidget *view = main->currentWorldWidget();
    QVERIFY(view);
    QVERIFY(journey::waitForRest(view));
    const QImage opened = journey::grabView(view);
    for (const vector3 &mid : {vector3(0, 2, 0), vector3(3, 4, 0), vector3(6, 2, 0)})
      journey::click(view, journey::pointOf(view, mid), Qt::LeftButton, Qt::ControlModifier);
    journey::settle();
    QCOMPARE(main->doc->selection.items.size(), 3);
    QVERIFY(journey::chooseMenu(main, QStringLiteral("Select"),
                                QStringLiteral("Auto-select for copying")));
    QCOMPARE(main->doc->selection.items.size(), 7);

    auto *selection = journey::openByMenu<viewSelection>(main, QStringLiteral("Select"),
                                                         QStringLiteral("Manipulate..."));
    QVERIFY(selection);
    QTabBar *pages = selection->tabs->tabBar();
    journey::click(pages, pages->tabRect(1).center());
    QCOMPARE(selection->tabs->currentIndex(), 1);
    QVERIFY(journey::chooseInCombo(selection->rotateMethod, QStringLiteral("Global +Y axis")));
    // A typo in the angle first: one box that names it, and nothing done.
    journey::focusField(selection->axisAngle[1]);
    journey::fill(QStringLiteral("9o"));
    journey::focusField(selection->axisPivot[1]->lineEdit());
    journey::fill(QStringLiteral("N4"));
    journey::focusField(selection->copiesSpin);
    journey::key(Qt::Key_A, Qt::ControlModifier);
    journey::type(QStringLiteral("1"));
    journey::tab();
    QPushButton *go = nullptr;
    for (QPushButton *b : selection->findChildren<QPushButton *>())
      if (b->text() == QLatin1String("Transreplicate"))
        go = b;
    QVERIFY(go);
    journey::click(go, go->rect().center());
    journey::settle();
    QCOMPARE(start.presenter.texts(),
             QStringList{QStringLiteral("Invalid value in rotation angle")});
    QCOMPARE(main->doc->nodeModel->count(), 4);
    start.presenter.shown.clear();
    journey::focusField(selection->axisAngle[1]);
    journey::fill(QStringLiteral("90"));
    start.presenter.answers << messagePresenter::answerYes;
    journey::click(go, go->rect().center());
    journey::settle();
    // The feet and the column at N4 turned a quarter about the global Y axis
    // through N4: two new nodes and two new members (the column at N4 falls
    // on itself).
    QCOMPARE(start.presenter.texts(),
             QStringList({QStringLiteral("You are copying nodes or members upon which "
                                         "there are unselected loads. Do you wish to "
                                         "proceed without copying those loads?"),
                          QStringLiteral("Transreplication finished")}));
    QCOMPARE(main->doc->nodeModel->count(), 6);
    QCOMPARE(main->doc->memberModel->count(), 5);
    QVERIFY(journey::tableRows(main->doc).contains(
        QStringLiteral("Node: N5 | 6.0000 | 0.0000 | 6.0000 |  | Fixed | 6.0000 | 0.0000 | 6.0000 "
                       "| Structure[2] |  | ")));

    // The beam that carries the member load, right-clicked in the view: its
    // menu opens its member window, whose menu splits it in two.
    QVERIFY(journey::inMenu(
        [view] { journey::click(view, journey::pointOf(view, vector3(3, 4, 0)), Qt::RightButton); },
        [] { return journey::chooseInOpenMenu(QStringLiteral("Edit...")); }));
    auto *members = journey::shownWindow<viewMember>();
    QVERIFY(members);
    QVERIFY(journey::activate(members));
    QVERIFY(members->current());
    QCOMPARE(members->current()->name(), QStringLiteral("M2"));
    QVERIFY(journey::inContextMenu(members, [members] {
      if (!journey::chooseInOpenMenu(QStringLiteral("Split")))
        return false;
      widgetMemberSplit *panel = members->splitPanel();
      if (!panel->isVisible() || !panel->isEnabled())
        return false;
      QPushButton *split = panel->widget(0)->findChild<QPushButton *>();
      QTest::mouseClick(split, Qt::LeftButton, Qt::NoModifier, split->rect().center());
      return true;
    }));
    journey::settle();
    // A new node halfway, the beam's second half, and the load on both.
    QCOMPARE(main->doc->memberModel->count(), 6);
    QCOMPARE(main->doc->distLoadModel->count(), 2);
    QVERIFY(journey::tableRows(main->doc).contains(
        QStringLiteral("Node: 1 | 3.0000 | 4.0000 | 0.0000 |  |  | 3.0000 | 4.0000 | 0.0000 | "
                       "Structure[2] |  | ")));
    for (const QString &load :
         journey::tableRows(main->doc).filter(QStringLiteral("Distributed-load")))
      QVERIFY2(load.contains(QLatin1String("| 0.000 | -5.000 | 0.000 | 0.000 | -5.000 |")) &&
                   load.contains(QLatin1String("Live[2]")),
               qPrintable(load));

    // A node moved by the node window.
    auto *nodes =
        journey::openByMenu<viewNode>(main, QStringLiteral("Edit"), QStringLiteral("Nodes..."));
    QVERIFY(nodes);
    journey::type(QStringLiteral("N3"));
    journey::key(Qt::Key_Return);
    journey::settle();
    // A unit typed after the number: refused with a message, the caret kept.
    journey::focusField(nodes->coordinateEdit(0));
    journey::fill(QStringLiteral("7m"));
    journey::settle(20);
    QCOMPARE(start.presenter.texts().last(), QStringLiteral("\"7m\" is not a number."));
    QCOMPARE(QApplication::focusWidget(), nodes->coordinateEdit(0));
    journey::fill(QStringLiteral("7"));
    journey::settle();
    QVERIFY(journey::tableRows(main->doc).contains(
        QStringLiteral("Node: N3 | 7.0000 | 4.0000 | 0.0000 |  |  | 7.0000 | 4.0000 | 0.0000 | "
                       "Structure[2] |  | ")));

    // Everything undone by the Edit menu.
    int undone = 0;
    while (main->actionUndo->isEnabled() && undone < 10) {
      QVERIFY(journey::chooseMenu(main, QStringLiteral("Edit"), QStringLiteral("Undo")));
      ++undone;
    }
    journey::settle();
    QVERIFY(!main->doc->canUndo());
    QCOMPARE(journey::tableRows(main->doc), saved);
    QVERIFY(main->doc->selection.isEmpty());
    // And the view shows the frame as it was opened, without the copy.
    QVERIFY(journey::waitForRest(view));
    // (The node window's node is marked as its current one.)
    const QImage after = journey::grabView(view);
    const QPoint n3 = journey::pointOf(view, vector3(6, 4, 0));
    const QRect mark(n3 - QPoint(12, 12), n3 + QPoint(12, 12));
    QVERIFY(journey::differingPixels(opened, after) -
                journey::differingPixels(opened, after, mark) <
            20);
    main->doc->modified = false;
  }

  // A model with a node and a member in no group, opened by File > Open:
  // the grouping notice comes up saying so, with its button; keys dismiss
  // it, and a model that needs no notice, opened next, brings it not back.
  void groupingNoticeOnOpening() {
    scratchSettings scratch;
    scriptedPresenter presenter;
    QTemporaryDir files;
    const QString portal = files.filePath(QStringLiteral("frame.ormo"));
    const QString everyKind = files.filePath(QStringLiteral("every.ormo"));
    {
      document d;
      fillEveryKind(d);
      entityUpdater().flushPendingUpdates();
      QFile file(everyKind);
      QVERIFY(d.writeModelFile(&file, true, QRegularExpression(QStringLiteral("[UH]"))));
    }
    std::unique_ptr<QMainWindow> window = journey::startMainWindow(portal);
    auto *main = static_cast<mainWindow *>(window.get());
    QVERIFY(main);
    buildPortal(main->doc);
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QTextBrowser *notice = main->doc->logWindow;
    QVERIFY(notice);
    journey::settle(600);
    QVERIFY(!notice->isVisible());

    QString next = everyKind;
    main->chooseFileName = [&next](mainWindow::fileDialog_t, const QString &, const QString &,
                                   const QString &) { return next; };
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Open...")));
    QVERIFY(QTest::qWaitFor([notice] { return notice->isVisible(); }, 5000));
    QVERIFY(QTest::qWaitForWindowExposed(notice));
    journey::settle(50);
    QVERIFY(notice->toPlainText().contains(QLatin1String("GROUPING NOTICE")));
    // Its text and its button are drawn.
    auto *close = notice->findChild<QPushButton *>();
    QVERIFY(close && close->isVisible());
    QCOMPARE(close->text(), QStringLiteral("Close"));
    const QImage shown = notice->grab().toImage();
    const QRect textArea(notice->viewport()->mapTo(notice, QPoint(0, 0)),
                         notice->viewport()->size());
    QVERIFY(!textArea.intersects(close->geometry()));
    const auto dark = [](QRgb c) { return qGray(c) < 96; };
    QVERIFY(journey::countPixels(shown, dark, textArea) > 200);
    QVERIFY(journey::countPixels(shown, dark, close->geometry()) > 20);

    // A person turns to the notice and dismisses it by a key.
    QVERIFY(journey::activate(notice));
    journey::key(Qt::Key_Escape);
    journey::settle();
    QVERIFY(!notice->isVisible());
    QVERIFY(journey::activate(main));

    // The portal has every node and member in its one group.
    next = portal;
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Open...")));
    journey::settle(1000);
    QCOMPARE(main->doc->memberModel->count(), 3);
    QVERIFY(!notice->isVisible());
    QCOMPARE(presenter.texts(), QStringList());
    main->doc->modified = false;
  }

  // The saved portal merged into itself by File > Merge with the Node
  // window open: the dialog starts with no file chosen, the Import report
  // comes up and is minimised with the main window, and a box raised while
  // the Node window is in use opens over it and is dismissed by a key.
  void mergingWithAWindowOpen() {
    journeyStart start(QStringLiteral("frame.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    buildPortal(main->doc);
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    auto *nodes =
        journey::openByMenu<viewNode>(main, QStringLiteral("Edit"), QStringLiteral("Nodes..."));
    QVERIFY(nodes);

    QString offered;
    main->chooseFileName = [&](mainWindow::fileDialog_t, const QString &, const QString &from,
                               const QString &) {
      offered = from;
      return start.path;
    };
    QVERIFY(journey::activate(main));
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Merge...")));
    journey::settle(200);
    QCOMPARE(QFileInfo(offered).canonicalFilePath(),
             QFileInfo(start.files.path()).canonicalFilePath());
    QWidget *report = nullptr;
    for (QWidget *w : journey::topLevelWindows())
      if (w->isVisible() && w->windowTitle() == QLatin1String("Import report"))
        report = w;
    QVERIFY(report);
    QCOMPARE(report->parentWidget() ? report->parentWidget()->window() : nullptr,
             static_cast<QWidget *>(main));
    main->showMinimized();
    journey::settle(50);
    QVERIFY(report->isMinimized());
    main->showNormal();
    journey::settle(50);
    QVERIFY(!report->isMinimized());

    // The program's own box, raised while the Node window is in use.
    QVERIFY(journey::activate(nodes));
    messagePresenter::install(nullptr);
    QWindow *owner = nullptr;
    bool dismissed = false;
    QTimer::singleShot(0, [&] {
      QWidget *box = nullptr;
      (void)QTest::qWaitFor([&] { return (box = QApplication::activeModalWidget()) != nullptr; },
                            5000);
      if (!box)
        return;
      (void)QTest::qWaitForWindowExposed(box);
      owner = box->windowHandle()->transientParent();
      // Which window the keys reach is the window manager's to decide
      // (checked under one in the window-manager test); here the box's own
      // Escape closes it.
      QTest::keyClick(box, Qt::Key_Escape);
      dismissed = QTest::qWaitFor([box] { return !box->isVisible(); }, 2000);
      if (!dismissed)
        box->close();
    });
    messagePresenter::warn(QStringLiteral("There is no node named \"M2\"."));
    messagePresenter::install(&start.presenter);
    QCOMPARE(owner, nodes->windowHandle());
    QVERIFY(dismissed);

    // The report tells of the merged model: opening another closes it.
    QPointer<QWidget> told(report);
    main->doc->modified = false;
    QVERIFY(journey::activate(main));
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Open...")));
    QTRY_VERIFY_WITH_TIMEOUT(!told || !told->isVisible(), 5000);
    main->doc->modified = false;
  }

  // Three property windows open, an edit in each, then three Undos by the
  // Edit menu: after each Undo every window shows the model as it is then,
  // and the file saved at the end is the one saved before the edits.
  void undoingUnderThreeWindows() {
    journeyStart start(QStringLiteral("frame.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    buildPortal(main->doc);
    // The file holds the view's viewpoint: saved once the view is at rest.
    QVERIFY(journey::waitForRest(main->currentWorldWidget()));
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    auto readSaved = [&start] {
      QFile file(start.path);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray saved = readSaved();
    QVERIFY(!saved.isEmpty());
    document *doc = main->doc;

    auto *nodes =
        journey::openByMenu<viewNode>(main, QStringLiteral("Edit"), QStringLiteral("Nodes..."));
    QVERIFY(nodes);
    journey::type(QStringLiteral("N3"));
    journey::key(Qt::Key_Return);
    journey::settle();
    auto *members =
        journey::openByMenu<viewMember>(main, QStringLiteral("Edit"), QStringLiteral("Members..."));
    QVERIFY(members);
    journey::type(QStringLiteral("M2"));
    journey::key(Qt::Key_Return);
    journey::settle();
    auto *types = journey::openByMenu<viewSectionType>(main, QStringLiteral("Edit"),
                                                       QStringLiteral("Section types..."));
    QVERIFY(types);
    journey::type(doc->sectionTypeModel->entityAt(0)->name());
    journey::key(Qt::Key_Return);
    journey::settle();
    QVERIFY(types->current());
    QCOMPARE(nodes->current()->name(), QStringLiteral("N3"));
    QCOMPARE(members->current()->name(), QStringLiteral("M2"));

    // What each window shows, and what its model holds, of the edited fields.
    auto shown = [&] {
      return QStringList{nodes->coordinateEdit(0)->text(), members->releaseAField()->currentText(),
                         types->orientationField()->currentText()};
    };
    auto held = [&] {
      auto cell = [](const QAbstractItemModel *m, const abstractEntity *e, int column) {
        const auto *table = static_cast<const modelBaseclass_statics *>(m);
        return m->index(table->rowOf(e), column).data(Qt::EditRole).toString();
      };
      return QStringList{
          cell(doc->nodeModel, nodes->current(), modelNode::columnX),
          cell(doc->memberModel, members->current(), modelMember::columnDofA),
          cell(doc->sectionTypeModel, types->current(), modelSectionType::columnFlip)};
    };
    const QStringList before = held();
    QCOMPARE(shown(), before);

    // X of N3 by Return, the release at M2's end A and the type's
    // orientation by their lists.
    QVERIFY(journey::activate(nodes));
    journey::focusField(nodes->coordinateEdit(0));
    journey::key(Qt::Key_A, Qt::ControlModifier);
    journey::type(QStringLiteral("0.1"));
    journey::key(Qt::Key_Return);
    journey::settle();
    QVERIFY(journey::activate(members));
    QVERIFY(journey::chooseInCombo(members->releaseAField(), QStringLiteral("Fixed")));
    journey::settle();
    QVERIFY(journey::activate(types));
    QVERIFY(journey::chooseInCombo(types->orientationField(), QStringLiteral("Flip-XY")));
    journey::settle();
    QStringList edited = held();
    QCOMPARE(shown(), edited);
    QVERIFY(edited[0] != before[0] && edited[1] != before[1] && edited[2] != before[2]);

    const std::size_t records = doc->undoList.records.size();
    // Each Undo takes back one field, newest first, and every window shows it.
    for (int k = 2; k >= 0; --k) {
      QVERIFY(journey::chooseMenu(main, QStringLiteral("Edit"), QStringLiteral("Undo")));
      journey::settle();
      edited[k] = before[k];
      QCOMPARE(held(), edited);
      QCOMPARE(shown(), edited);
    }
    QCOMPARE(doc->undoList.records.size(), records - 3);
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QCOMPARE(readSaved(), saved);
    doc->modified = false;
  }

  // A forcing named in its window and given a response group by keys, the
  // group taken back by Edit > Undo: no box, no group, the forcing kept, one
  // step. Saved, opened and saved again, the file is the same.
  void forcingGroupUndone() {
    journeyStart start(QStringLiteral("frame.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    buildPortal(main->doc);
    main->doc->groupModel->createEntity(QStringLiteral("Structure"));
    auto *forcing = journey::openByMenu<viewForcing>(main, QStringLiteral("Edit"),
                                                     QStringLiteral("Forced dynamics..."));
    QVERIFY(forcing);
    journey::type(QStringLiteral("FD2"));
    for (int k = 0; k < 5; ++k)
      journey::tab();
    journey::type(QStringLiteral("Structure"));
    journey::tab();
    journey::settle();
    document *doc = main->doc;
    auto *fd2 = static_cast<groupForcing *>(doc->forcingModel->findByName(QStringLiteral("FD2")));
    QVERIFY(fd2 && fd2->nodesGroup);
    QCOMPARE(fd2->nodesGroup->name(), QStringLiteral("Structure"));
    const std::size_t records = doc->undoList.records.size();

    QVERIFY(journey::chooseMenu(main, QStringLiteral("Edit"), QStringLiteral("Undo")));
    journey::settle();
    QCOMPARE(start.presenter.texts(), QStringList());
    QCOMPARE(doc->forcingModel->findByName(QStringLiteral("FD2")), fd2);
    QVERIFY(!fd2->nodesGroup);
    QCOMPARE(forcing->responseField()->currentText(), QString());
    QCOMPARE(doc->undoList.records.size(), records - 1);

    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    auto readSaved = [&start] {
      QFile file(start.path);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray saved = readSaved();
    // The file is packed: its XML text is read through the decoder.
    const modelText_t text = decodeModelBytes(saved);
    QVERIFY(text.ok);
    QVERIFY(text.xml.contains("name=\"FD2\""));
    QVERIFY(!text.xml.contains("nodes-group"));
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Open...")));
    journey::settle();
    QVERIFY(main->doc->forcingModel->findByName(QStringLiteral("FD2")));
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QCOMPARE(readSaved(), saved);
    QCOMPARE(start.presenter.texts(), QStringList());
    main->doc->modified = false;
  }
};

ORMO_TEST(tst_journeyChanges)
#include "tst_journeychanges.moc"
