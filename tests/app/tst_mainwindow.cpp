// The main window: its title and geometry, the file commands with their
// questions and failures, dropped files, the sheet tabs and thumbnails, the
// about box and the manual.

#include "app/appglobals.h"
#include "app/heapsettle.h"
#include "app/mainwindow.h"
#include "appsettings.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssheet.h"
#include "entities/groupdynamic.h"
#include "entities/resultrows.h"
#include "entities/viewpoint.h"
#include "models/displaysettings.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsheetshells.h"
#include "reports/widgetreport.h"
#include "journey.h"
#include "ormotest.h"
#include "scriptedpresenter.h"
#include "world/worldwidget.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <cstring>
#include <memory>
// The address checker brings an allocator of its own.
#if defined(__SANITIZE_ADDRESS__)
#define ORMO_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORMO_OWN_ALLOCATOR 1
#endif
#endif

namespace {
using answer = messagePresenter::answer_t;
const QString saveQuestion =
    QStringLiteral("The document has been modified.\nDo you want to save your changes?");

// A started window with a new model, whose file dialog answers from a list.
struct shell_t {
  std::unique_ptr<mainWindow> window;
  QStringList chosen; // names the dialogs give, in order
  QStringList captions;
  shell_t() {
    window = std::make_unique<mainWindow>();
    window->chooseFileName = [this](mainWindow::fileDialog_t, const QString &caption,
                                    const QString &, const QString &) {
      captions << caption;
      return chosen.isEmpty() ? QString() : chosen.takeFirst();
    };
    window->slot_fileNew();
  }
  document *doc() const { return window->doc; }
  void addNode(const QString &name, double x = 0) {
    modelNode *nodes = doc()->nodeModel;
    const int row = nodes->count();
    QVERIFY(nodes->setData(nodes->index(row, 0), name, Qt::EditRole));
    if (x != 0)
      QVERIFY(nodes->setData(nodes->index(row, modelNode::columnX), x, Qt::EditRole));
  }
  QString status() const { return window->statusBar()->currentMessage(); }
};

QString title(const QString &file) {
  return QStringLiteral("%1 [*] - ORMO").arg(file);
}

void dropOn(mainWindow *window, const QList<QUrl> &urls) {
  QMimeData data;
  data.setUrls(urls);
  QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  window->slot_importDrop(&event);
}
} // namespace

class tst_mainwindow : public QObject {
  Q_OBJECT
  std::unique_ptr<scratchSettings> scratch;
  QTemporaryDir files;

  // A model file of one node, written by the program itself.
  QString savedModel(const QString &file, const QString &node, double x = 2.5) {
    scriptedPresenter presenter;
    shell_t s;
    s.addNode(node, x);
    QString name = files.filePath(file);
    if (!s.window->saveFile(name))
      return QString();
    return name;
  }

private slots:
  void init() { scratch = std::make_unique<scratchSettings>(); }
  void cleanup() { scratch.reset(); }

  void freshStart() {
    scriptedPresenter presenter;
    shell_t s;
    QCOMPARE(s.window->windowTitle(), title("untitled.ormo"));
    QVERIFY(!s.window->isWindowModified());
    QCOMPARE(s.window->sizeHint(), QSize(720, 480));
    QVERIFY(!s.window->actionUndo->isEnabled());
    s.addNode("N1");
    QVERIFY(s.window->isWindowModified());
    QVERIFY(s.window->actionUndo->isEnabled());
    s.window->slot_undo();
    QVERIFY(!s.window->actionUndo->isEnabled());
    QCOMPARE(s.doc()->nodeModel->count(), 0);
  }

  void geometryComesBack() {
    scriptedPresenter presenter;
    const QRect placed(40, 60, 500, 400);
    {
      shell_t s;
      s.window->setGeometry(placed);
      QVERIFY(s.window->close());
    }
    QVERIFY(QSettings().contains("mainwindow/geometry"));
    shell_t again;
    QCOMPARE(again.window->geometry().size(), placed.size());
  }

  void saveAsAddsEnding_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no ending") << "model"
                               << "model.ormo";
    QTest::newRow("capitals kept") << "MODEL.ORMO"
                                   << "MODEL.ORMO";
  }
  void saveAsAddsEnding() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    scriptedPresenter presenter;
    shell_t s;
    s.addNode("N1");
    s.chosen << files.filePath(typed);
    QVERIFY(s.window->slot_fileSaveAs());
    QCOMPARE(s.captions, QStringList{"Save file"});
    QVERIFY(QFile::exists(files.filePath(written)));
    QCOMPARE(s.window->currentFile, files.filePath(written));
    QCOMPARE(s.window->windowTitle(), title(written));
    QVERIFY(!s.window->isWindowModified());
    QCOMPARE(s.status(), QString("File saved"));
    QVERIFY(presenter.shown.isEmpty()); // no results, no question
  }

  void resultsQuestion() {
    scriptedPresenter presenter;
    shell_t s;
    s.doc()->resultsExist = true;
    presenter.answers << messagePresenter::answerNo;
    QString name = files.filePath("results.ormo");
    QVERIFY(s.window->saveFile(name));
    QCOMPARE(presenter.texts(),
             QStringList{"The model contains analysis results. Do you wish for the results to be "
                         "included in the file?"});
  }

  // Results the file cannot keep (a forcing's, a footfall case's) are told
  // at the save, naming the cases; where they are the only results the save
  // asks whether to go on without them; the rest of the model is saved.
  void resultsNotKeptAreTold_data() {
    QTest::addColumn<bool>("staticResults");
    QTest::addColumn<QString>("holding"); // "f" the forcing, "w" the footfall case
    QTest::addColumn<int>("reply");
    QTest::addColumn<QString>("told");
    const QString question = "The model contains analysis results. Do you wish for the results "
                             "to be included in the file?";
    const QString only = "The model contains analysis results that the file cannot keep. Do you "
                         "wish to save the file without them?";
    const QString lost = "The file format keeps no results of forcings and footfall cases: the "
                         "results of %1 will not be in the file.";
    QTest::newRow("forcing only") << false << "f" << int(messagePresenter::answerOk)
                                  << only + "\n\n" + lost.arg("forcing \"walk\"");
    QTest::newRow("forcing only, cancelled") << false << "f" << int(messagePresenter::answerCancel)
                                             << only + "\n\n" + lost.arg("forcing \"walk\"");
    QTest::newRow("both dynamic") << false << "fw" << int(messagePresenter::answerOk)
                                  << only + "\n\n" +
                                         lost.arg("forcing \"walk\", footfall case \"stairs\"");
    QTest::newRow("with static results") << true << "f" << int(messagePresenter::answerYes)
                                         << question + "\n\n" + lost.arg("forcing \"walk\"");
  }
  void resultsNotKeptAreTold() {
    QFETCH(bool, staticResults);
    QFETCH(QString, holding);
    QFETCH(int, reply);
    QFETCH(QString, told);
    scriptedPresenter presenter;
    shell_t s;
    s.addNode("N5");
    auto *node = static_cast<objNode *>(s.doc()->nodeModel->findByName("N5"));
    groupForcing *walk = s.doc()->forcingModel->createEntity("walk");
    groupFootfall *stairs = s.doc()->footfallModel->createEntity("stairs");
    entityUpdater().flushPendingUpdates();
    const QString plain = files.filePath("plain.ormo");
    const QString name = files.filePath("dynamic.ormo");
    QFile::remove(name);
    s.doc()->resultsExist = staticResults;
    QString first = plain;
    QVERIFY(s.window->saveFile(first)); // the same model without dynamic results
    if (holding.contains('f')) {
      auto *row = new abstractResponse;
      row->node = node;
      row->time = 1.25;
      row->displacement[0] = 0.0012;
      walk->appendMaximumResponses({row});
      walk->indexMaximumResponses();
    }
    if (holding.contains('w')) {
      auto *row = new abstractFootfallResponse;
      row->node = node;
      row->peak = 0.5;
      stairs->appendTransientFootfall({row});
      stairs->indexTransientFootfall();
    }
    presenter.shown.clear();
    presenter.answers << answer(reply);
    QString second = name;
    const bool saved = reply != int(messagePresenter::answerCancel);
    QCOMPARE(s.window->saveFile(second), saved);
    QCOMPARE(presenter.texts(), QStringList{told});
    QCOMPARE(QFile::exists(name), saved);
    if (!saved)
      return;
    QCOMPARE(s.status(), QString("File saved"));
    shell_t reader;
    QVERIFY(reader.window->loadOrMergeFile(name, false));
    QVERIFY(reader.doc()->nodeModel->findByName("N5"));
    QVERIFY(reader.doc()->casesHoldingResults().items.empty());
  }

  // Two windows on one file: what the second wrote there is not overwritten
  // by the first's Save without a question; Yes overwrites it with the
  // first's model, No saves under another name, Cancel leaves the file and the
  // modified mark. The second, whose file is as it wrote it, is asked nothing.
  void fileChangedOnDiskAsks_data() {
    QTest::addColumn<int>("reply");
    QTest::newRow("overwrite") << int(messagePresenter::answerYes);
    QTest::newRow("save as") << int(messagePresenter::answerNo);
    QTest::newRow("cancel") << int(messagePresenter::answerCancel);
  }
  void fileChangedOnDiskAsks() {
    QFETCH(int, reply);
    const QString name = savedModel("shared.ormo", "N1");
    QVERIFY(!name.isEmpty());
    scriptedPresenter presenter;
    shell_t first, second;
    QVERIFY(first.window->loadOrMergeFile(name, false));
    first.addNode("N2");
    QVERIFY(second.window->loadOrMergeFile(name, false));
    second.addNode("Z1");
    QVERIFY(second.window->slot_fileSave());
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(second.status(), QString("File saved"));

    const QString other = files.filePath("other.ormo");
    QFile::remove(other);
    first.chosen << other;
    first.window->statusBar()->clearMessage();
    presenter.answers << answer(reply);
    const bool saved = reply != int(messagePresenter::answerCancel);
    QCOMPARE(first.window->slot_fileSave(), saved);
    QCOMPARE(presenter.texts(),
             QStringList{QStringLiteral("The file %1 has been changed on disk since it was opened "
                                        "or last saved here.\nDo you want to overwrite it with "
                                        "this model? (Yes overwrites those changes; No saves the "
                                        "model under another name.)")
                             .arg(QDir::toNativeSeparators(name))});
    QCOMPARE(first.captions,
             reply == int(messagePresenter::answerNo) ? QStringList{"Save file"} : QStringList());
    QCOMPARE(first.doc()->modified, !saved);
    QCOMPARE(first.window->currentFile, reply == int(messagePresenter::answerNo) ? other : name);

    shell_t reader;
    QVERIFY(reader.window->loadOrMergeFile(name, false));
    const bool overwritten = reply == int(messagePresenter::answerYes);
    QCOMPARE(reader.doc()->nodeModel->findByName("Z1") == nullptr, overwritten);
    QCOMPARE(reader.doc()->nodeModel->findByName("N2") != nullptr, overwritten);
    if (reply == int(messagePresenter::answerNo)) {
      QVERIFY(reader.window->loadOrMergeFile(other, false));
      QVERIFY(reader.doc()->nodeModel->findByName("N2"));
    }
  }

  // Saves over a file that nobody else wrote ask nothing: again after an
  // open and after a save, after Save As to a new name, over a file whose
  // time alone changed, and over a file removed meanwhile (written again).
  void saveWithoutChangeOnDiskAsksNothing() {
    const QString name = savedModel("mine.ormo", "N1");
    QVERIFY(!name.isEmpty());
    scriptedPresenter presenter;
    shell_t s;
    QVERIFY(s.window->loadOrMergeFile(name, false));
    s.addNode("N2");
    QVERIFY(s.window->slot_fileSave());
    s.addNode("N3");
    QVERIFY(s.window->slot_fileSave());
    {
      QFile f(name);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                            QFileDevice::FileModificationTime));
    }
    s.addNode("N4");
    QVERIFY(s.window->slot_fileSave());
    const QString renamed = files.filePath("renamed.ormo");
    s.chosen << renamed;
    s.addNode("N5");
    QVERIFY(s.window->slot_fileSaveAs());
    s.addNode("N6");
    QVERIFY(s.window->slot_fileSave());
    QVERIFY(QFile::remove(renamed));
    s.addNode("N7");
    QVERIFY(s.window->slot_fileSave());
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(s.status(), QString("File saved"));
    shell_t reader;
    QVERIFY(reader.window->loadOrMergeFile(renamed, false));
    QVERIFY(reader.doc()->nodeModel->findByName("N7"));
  }

  // A save that fails says so through the writer, and nothing else changes:
  // no "File saved", the old name and title, the modified mark, and the
  // close that asked for the save stays refused.
  void failedSaveChangesNothing() {
    scriptedPresenter presenter;
    shell_t s;
    QString good = files.filePath("kept.ormo");
    QVERIFY(s.window->saveFile(good));
    s.addNode("N1");
    s.window->statusBar()->clearMessage();
    s.window->currentFile = files.filePath("no/such/folder/x.ormo");
    presenter.shown.clear();
    presenter.answers << messagePresenter::answerYes; // Save in the question
    s.window->show();
    QVERIFY(!s.window->close());
    QVERIFY(s.window->isVisible());
    QVERIFY(!presenter.texts().isEmpty());
    QCOMPARE(presenter.texts().first(), saveQuestion);
    QVERIFY(presenter.shown.size() >= 2); // the writer's own message
    QVERIFY(s.status().isEmpty());
    QVERIFY(s.window->isWindowModified());
    QVERIFY(s.doc()->modified);
    QCOMPARE(s.window->windowTitle(), title("kept.ormo"));
  }

  void questionBeforeNew_data() {
    QTest::addColumn<int>("reply");
    QTest::addColumn<int>("nodesAfter");
    QTest::newRow("cancel") << int(messagePresenter::answerCancel) << 1;
    QTest::newRow("discard") << int(messagePresenter::answerNo) << 0;
  }
  void questionBeforeNew() {
    QFETCH(int, reply);
    QFETCH(int, nodesAfter);
    scriptedPresenter presenter;
    shell_t s;
    s.addNode("N1");
    presenter.answers << answer(reply);
    s.window->slot_fileNew();
    QCOMPARE(presenter.texts(), QStringList{saveQuestion});
    QCOMPARE(s.doc()->nodeModel->count(), nodesAfter);
    QCOMPARE(s.window->isWindowModified(), nodesAfter == 1);
    QCOMPARE(s.window->windowTitle(), title("untitled.ormo"));
  }

  void openLoadsFile() {
    const QString name = savedModel("open.ormo", "Nopen");
    QVERIFY(!name.isEmpty());
    scriptedPresenter presenter;
    shell_t s;
    s.chosen << name;
    s.window->slot_fileOpen();
    QCOMPARE(s.captions, QStringList{"Open file"});
    QVERIFY(s.doc()->nodeModel->findByName("Nopen"));
    QCOMPARE(s.window->windowTitle(), title("open.ormo"));
    QCOMPARE(s.window->currentFile, name);
    QCOMPARE(s.status(), QString("File loaded"));
    QVERIFY(!s.window->isWindowModified());
    QCOMPARE(s.window->sheetTabs->count(), 1);
  }

  // A file that fails to load leaves a new model without a name, so Save
  // asks for one instead of overwriting the file that failed.
  void failedLoadLeavesUntitled() {
    scriptedPresenter presenter;
    shell_t s;
    QString kept = files.filePath("before.ormo");
    QVERIFY(s.window->saveFile(kept));
    const QString broken = files.filePath("broken.ormo");
    {
      QFile f(broken);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("not a model at all");
    }
    QVERIFY(s.window->loadOrMergeFile(broken, false));
    QVERIFY(!presenter.shown.isEmpty());
    QCOMPARE(s.window->windowTitle(), title("untitled.ormo"));
    QVERIFY(s.window->currentFile.isEmpty());
    QVERIFY(s.doc()->fileName().isEmpty());
    s.chosen.clear();
    QVERIFY(!s.window->slot_fileSave()); // asks for a name; none given
    QCOMPARE(s.captions, QStringList{"Save file"});
    QFile f(broken);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("not a model at all"));
  }

  void refusedFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing.ormo" << false << "Cannot read file";
    QTest::newRow("missing merge") << "missing.ormo" << true << "Cannot read file";
    QTest::newRow("merge transfer") << "x.ormox" << true << "Cannot merge non-native files";
    QTest::newRow("merge legacy") << "old,b87" << true << "Cannot merge non-native files";
  }
  void refusedFiles() {
    QFETCH(QString, file);
    QFETCH(bool, merge);
    QFETCH(QString, message);
    if (!file.startsWith("missing")) {
      QFile f(files.filePath(file));
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    scriptedPresenter presenter;
    shell_t s;
    s.addNode("N1");
    QVERIFY(!s.window->loadOrMergeFile(files.filePath(file), merge));
    QCOMPARE(presenter.texts(), QStringList{message});
    QCOMPARE(s.doc()->nodeModel->count(), 1);
    QCOMPARE(s.window->sheetTabs->count(), 1);
  }

  // Save As a transfer file exports it, leaving the name, title and
  // modified mark alone; "File exported" only when it was written. The
  // file opens again through the transfer import; a foreign file that is
  // refused leaves a new model without a name.
  void transferFiles() {
    scriptedPresenter presenter;
    const QString exported = files.filePath("model.ormox");
    {
      shell_t s;
      s.addNode("N1", 2.5);
      s.chosen << exported;
      QVERIFY(s.window->slot_fileSaveAs());
      QCOMPARE(s.status(), QString("File exported"));
      QCOMPARE(s.window->windowTitle(), title("untitled.ormo"));
      QVERIFY(s.window->isWindowModified());
      QVERIFY(s.doc()->modified);
      s.window->statusBar()->clearMessage();
      QString unwritable = files.filePath("no/such/x.ormox");
      QVERIFY(!s.window->saveFile(unwritable));
      QVERIFY(s.status().isEmpty());
      QCOMPARE(presenter.texts().last(), QString("The file could not be correctly exported"));
      presenter.answers << messagePresenter::answerNo; // discard at the close
    }
    QVERIFY(QFile::exists(exported));
    shell_t s;
    s.chosen << exported;
    s.window->slot_fileOpen();
    QCOMPARE(s.status(), QString("File loaded"));
    QCOMPARE(s.doc()->nodeModel->count(), 1);
    QCOMPARE(s.window->windowTitle(), title("model.ormox"));
    QVERIFY(!s.window->isWindowModified());
    QVERIFY(!s.window->actionUndo->isEnabled());

    const QString refused = files.filePath("old.b87");
    {
      QFile f(refused);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray("\x00\x03XYZ", 5));
    }
    presenter.shown.clear();
    s.window->statusBar()->clearMessage();
    QVERIFY(s.window->loadOrMergeFile(refused, false));
    QCOMPARE(presenter.texts(), QStringList{"The file cannot be correctly imported"});
    QVERIFY(s.status().isEmpty());
    QCOMPARE(s.window->windowTitle(), title("untitled.ormo"));
    QVERIFY(s.window->currentFile.isEmpty());
    QCOMPARE(s.doc()->nodeModel->count(), 0);
  }

  // A file that holds a viewpoint opens on it as it was saved; a file
  // without one, an import and a new sheet open fitted to the structure (a
  // frame away from the origin: centred on it, three of its radii away).
  void viewOnOpening_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("saved viewpoint") << "saved";
    QTest::newRow("no viewpoint") << "none";
    QTest::newRow("transfer file") << "transfer";
    QTest::newRow("new sheet") << "sheet";
  }
  void viewOnOpening() {
    QFETCH(QString, kind);
    scriptedPresenter presenter;
    const vector3 low(100, 50, 0), high(112, 58, 0);
    const auto frame = [&](document *d) {
      for (const vector3 &at :
           {low, vector3(high.x(), low.y(), 0), high, vector3(low.x(), high.y(), 0)})
        d->nodeModel->createEntity(QStringLiteral("N"))->setPosition(at);
      entityUpdater().flushPendingUpdates();
    };
    const QString name =
        files.filePath(kind == QLatin1String("transfer") ? "view.ormox" : "view.ormo");
    viewpoint_t saved;
    if (kind == QLatin1String("none")) {
      document d;
      frame(&d);
      d.sheetModel->createUntyped(QStringLiteral("Sheet"));
      QFile file(name);
      QVERIFY(d.writeModelFile(&file, false, QRegularExpression(QStringLiteral("[UH]"))));
    } else {
      shell_t s;
      frame(s.doc());
      worldWidget *view = s.window->currentWorldWidget();
      QVERIFY(view && journey::waitForRest(view));
      view->setView(vector3(130, 70, -40), vector3(101, 52, 1));
      saved = *view->viewpoint();
      QString written = name;
      QVERIFY(s.window->saveFile(written));
      s.doc()->modified = false;
    }
    shell_t s;
    QVERIFY(s.window->loadOrMergeFile(name, false));
    if (kind == QLatin1String("sheet")) {
      s.doc()->sheetModel->createUntyped(QStringLiteral("Second"));
      journey::settle();
      QCOMPARE(s.doc()->sheetModel->count(), 2);
      s.window->slot_setSheet(1);
    }
    worldWidget *view = s.window->currentWorldWidget();
    QVERIFY(view);
    journey::activate(s.window.get());
    QVERIFY(journey::waitForRest(view));
    const viewpoint_t &seen = *view->viewpoint();
    const auto near = [](const vector3 &a, const vector3 &b) { return (a - b).length() < 1e-3; };
    if (kind == QLatin1String("saved")) {
      QVERIFY(near(seen.centre, saved.centre));
      QCOMPARE(seen.distance, saved.distance);
      QVERIFY(near(seen.eyePosition(), saved.eyePosition()));
    } else {
      const vector3 centre = (low + high) * 0.5;
      const double radius = (high - low).length() * 0.5;
      QVERIFY2(near(seen.centre, centre), qPrintable(QStringLiteral("%1 %2 %3")
                                                         .arg(seen.centre.x())
                                                         .arg(seen.centre.y())
                                                         .arg(seen.centre.z())));
      QVERIFY2(std::abs((seen.eyePosition() - centre).length() - 3 * radius) < 1e-2,
               qPrintable(QString::number((seen.eyePosition() - centre).length())));
    }
    s.doc()->modified = false;
  }

  void mergeAddsAndMarks() {
    const QString name = savedModel("merged.ormo", "Nmerged");
    scriptedPresenter presenter;
    shell_t s;
    s.chosen << name;
    s.window->slot_fileMerge();
    QCOMPARE(s.captions, QStringList{"Merge file"});
    QVERIFY(s.doc()->nodeModel->count() == 1);
    QCOMPARE(s.window->windowTitle(), title("untitled.ormo"));
    QVERIFY(s.window->isWindowModified());
    QCOMPARE(s.status(), QString("File merged"));
  }

  // What a dropped file does depends on the model it lands on.
  void droppedFile_data() {
    QTest::addColumn<QString>("state"); // "default", "modified", "loaded"
    QTest::addColumn<int>("reply");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<bool>("titled");
    QTest::newRow("on the default model") << "default" << 0 << false << 1 << true;
    QTest::newRow("on unsaved changes") << "modified" << 0 << false << 2 << false;
    QTest::newRow("on a loaded file, merge")
        << "loaded" << int(messagePresenter::answerYes) << true << 2 << false;
    QTest::newRow("on a loaded file, overwrite")
        << "loaded" << int(messagePresenter::answerNo) << true << 1 << true;
    QTest::newRow("on a loaded file, cancel")
        << "loaded" << int(messagePresenter::answerCancel) << true << 1 << false;
  }
  void droppedFile() {
    QFETCH(QString, state);
    QFETCH(int, reply);
    QFETCH(bool, asked);
    QFETCH(int, nodes);
    QFETCH(bool, titled);
    const QString dropped = savedModel("dropped.ormo", "Ndropped");
    const QString first = savedModel("first.ormo", "Nfirst", 7.5);
    scriptedPresenter presenter;
    shell_t s;
    if (state == "modified")
      s.addNode("Nhere");
    if (state == "loaded")
      QVERIFY(s.window->loadOrMergeFile(first, false));
    presenter.shown.clear();
    presenter.answers << answer(reply);
    dropOn(s.window.get(), {QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(first)});
    QCOMPARE(!presenter.shown.isEmpty() && presenter.shown.first().title == "Load or merge file",
             asked);
    QCOMPARE(s.doc()->nodeModel->count(), nodes);
    QCOMPARE(s.window->windowTitle().startsWith("dropped.ormo"), titled);
  }

  // A report tells of the model it was made for: whichever way another model
  // replaces it, the report closes.
  void reportGoesWithItsModel_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("File > Open") << "open";
    QTest::newRow("a dropped file") << "drop";
    QTest::newRow("a file named at start") << "start";
  }
  void reportGoesWithItsModel() {
    QFETCH(QString, way);
    const QString next = savedModel("next.ormo", "Nnext");
    scriptedPresenter presenter;
    shell_t s;
    QPointer<widgetReport> report = s.doc()->reportWidget(QStringLiteral("Import report"));
    QVERIFY(report && report->isVisible());
    if (way == "open") {
      s.chosen << next;
      s.window->slot_fileOpen();
    } else if (way == "drop") {
      dropOn(s.window.get(), {QUrl::fromLocalFile(next)});
    } else {
      QCoreApplication::postEvent(s.window.get(), new mainWindow::event_forceLoadFile(next));
      QCoreApplication::sendPostedEvents(s.window.get());
    }
    QCOMPARE(s.window->currentFile, next);
    QTRY_VERIFY(!report || !report->isVisible());
    QCOMPARE(presenter.texts(), QStringList());
  }

  // The view fills the window, so a file is dropped on it: the window loads it.
  void fileDroppedOnTheView() {
    const QString dropped = savedModel("onview.ormo", "Nview");
    scriptedPresenter presenter;
    shell_t s;
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    worldWidget *view = s.window->currentWorldWidget();
    QVERIFY(view);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(view, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
    QCOMPARE(s.doc()->nodeModel->count(), 1);
    QCOMPARE(s.doc()->nodeModel->container.rows().front()->name(), QString("Nview"));
    QVERIFY(s.window->windowTitle().startsWith("onview.ormo"));
  }

  // A file loaded while the view still moves: the old sheet's view retires
  // with its sheet, so its pending steps touch nothing freed (the sanitizer
  // build caught the steps writing into the deleted sheet's viewpoint).
  void loadWhileTheViewMoves() {
    const QString saved = savedModel("moving.ormo", "Nmoving");
    scriptedPresenter presenter;
    shell_t s;
    s.addNode("N1", 0);
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    QPointer<worldWidget> old = s.window->currentWorldWidget();
    QVERIFY(old);
    old->slot_viewSetPlane(1);
    QVERIFY(s.window->loadOrMergeFile(saved, false));
    QTRY_VERIFY(old.isNull());
    QTest::qWait(200);
    QCOMPARE(s.doc()->nodeModel->count(), 1);
    QVERIFY(s.window->currentWorldWidget());
  }

  void tabsFollowPositions() {
    scriptedPresenter presenter;
    shell_t s;
    modelSheet *sheets = s.doc()->sheetModel;
    for (int p : {0, 1, -1})
      sheets->createUntyped(QStringLiteral("S%1").arg(p));
    s.window->clearSheetTabs();
    QVERIFY(!s.window->currentWorldWidget());
    QVERIFY(!s.window->currentDisplaySettings());
    const int positions0[] = {2, 0, 1, -1};
    for (int i = 0; i < 4; ++i)
      sheets->container.rows()[size_t(i)]->position = positions0[i];
    s.doc()->modified = false;
    s.window->setWindowModified(false);
    s.window->slot_sheetsChanged();
    QStringList order;
    for (int i = 0; i < s.window->sheetTabs->count(); ++i)
      order << s.window->sheetTabs->tabToolTip(i);
    QCOMPARE(order, (QStringList{"S0", "S1", "Untitled", "S-1"}));
    for (int i = 0; i < 4; ++i)
      QCOMPARE(s.window->sheetEntries[size_t(i)].sheet->position, i);

    // Dragging the third tab to the front renumbers without a change.
    s.window->slot_setSheet(2);
    worldWidget *current = s.window->currentWorldWidget();
    s.window->sheetTabs->tabBar()->moveTab(2, 0);
    QStringList positions;
    for (const sheetTab_t &e : s.window->sheetEntries)
      positions << QStringLiteral("%1:%2").arg(e.sheet->name()).arg(e.sheet->position);
    QCOMPARE(positions, (QStringList{"Untitled:0", "S0:1", "S1:2", "S-1:3"}));
    QCOMPARE(s.window->currentWorldWidget(), current);
    QVERIFY(current->active);
    QVERIFY(!s.doc()->modified);
    QVERIFY(!s.window->isWindowModified());
  }

  // The size printed sheets without paper take their aspect from: the
  // current view's, or none.
  void currentWorldSize() {
    scriptedPresenter presenter;
    shell_t s;
    s.window->resize(900, 600);
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    const worldWidget *view = s.window->currentWorldWidget();
    QVERIFY(view);
    QVERIFY(view->width() > 0 && view->height() > 0);
    QCOMPARE(s.window->currentWorldSize(), view->size());
    s.window->clearSheetTabs();
    QCOMPARE(s.window->currentWorldSize(), QSize(-1, -1));
  }

  // Every tab follows the sheet table: sheets made, renamed, deleted and
  // brought back by undo; no view is left on a sheet that has gone.
  void tabsFollowTheSheetTable() {
    scriptedPresenter presenter;
    shell_t s;
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    modelSheet *sheets = s.doc()->sheetModel;
    auto tips = [&s] {
      QStringList names;
      for (int i = 0; i < s.window->sheetTabs->count(); ++i)
        names << s.window->sheetTabs->tabToolTip(i);
      return names;
    };
    for (const QString &name : {QStringLiteral("Plan"), QStringLiteral("Side")})
      QVERIFY(sheets->setData(sheets->index(sheets->count(), 0), name, Qt::EditRole));
    QCOMPARE(tips(), (QStringList{"Untitled", "Plan", "Side"}));
    QVERIFY(sheets->setData(sheets->index(0, 0), QStringLiteral("Front"), Qt::EditRole));
    QCOMPARE(tips(), (QStringList{"Front", "Plan", "Side"}));

    // The current sheet is deleted: another tab and its settings take over.
    s.window->slot_setSheet(1);
    QPointer<worldWidget> gone = s.window->currentWorldWidget();
    QVERIFY(sheets->removeRows(1, 1));
    QCOMPARE(tips(), (QStringList{"Front", "Side"}));
    QVERIFY(s.window->currentWorldWidget() != gone);
    const std::vector<absSheet *> &rows = sheets->container.rows();
    for (const sheetTab_t &e : s.window->sheetEntries)
      QVERIFY(std::find(rows.begin(), rows.end(), e.sheet) != rows.end());
    QVERIFY(
        static_cast<QObject *>(s.window->currentDisplaySettings()) ==
        s.window->sheetEntries[size_t(s.window->sheetTabs->currentIndex())].sheet->settings.get());
    QTRY_VERIFY(gone.isNull());

    s.window->slot_undo();
    QCOMPARE(tips().size(), 3);
    QVERIFY(tips().contains("Plan"));
    QVERIFY(sheets->removeRows(sheets->rowOf(sheets->findByName("Plan")), 1));
    // The deleted sheet is freed; the next thumbnails read live sheets only.
    s.doc()->clearUndo();
    QCOMPARE(tips(), (QStringList{"Front", "Side"}));
    worldWidget *view = s.window->currentWorldWidget();
    QSignalSpy made(view, &worldWidget::signal_newThumbnail);
    view->slot_forceRegenerate();
    QVERIFY(made.wait(10000));
    QVERIFY(!s.window->sheetTabs->tabIcon(s.window->sheetTabs->currentIndex()).isNull());
  }

  // The thumbnail is made off screen from the view's settings and viewpoint
  // once a regeneration has settled, and lands on the tab as its icon.
  void thumbnailAfterRegeneration() {
    scriptedPresenter presenter;
    shell_t s;
    s.addNode("N1", 0);
    s.addNode("N2", 4);
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    worldWidget *view = s.window->currentWorldWidget();
    QVERIFY(view && view->active);
    const QImage white = s.window->sheetEntries.front().thumbnail.toImage();
    QSignalSpy made(view, &worldWidget::signal_newThumbnail);
    view->slot_viewReset(true);
    view->slot_forceRegenerate();
    QVERIFY(made.wait(10000));
    // A thumbnail scheduled before the reset may land first; the one after
    // the regeneration shows the model.
    QTRY_VERIFY_WITH_TIMEOUT(
        s.window->sheetEntries.front().thumbnail.toImage() != white.scaled(44, 44), 10000);
    const QImage thumb = s.window->sheetEntries.front().thumbnail.toImage();
    QCOMPARE(thumb.size(), QSize(44, 44));
    QVERIFY(!s.window->sheetTabs->tabIcon(0).isNull());
  }

  // Opening a model compiles the view's lists once, in its first paint; the
  // thumbnails of the open draw from those lists. The hidden view compiles
  // once for the sheet that is not shown. An edit compiles once more.
  void openCompilesOnce() {
    scriptedPresenter presenter;
    QString saved;
    {
      shell_t maker;
      maker.addNode("A", -3);
      maker.addNode("B", 3);
      objMember *m = maker.doc()->memberModel->createEntity(QStringLiteral("M"));
      m->setNodeA(static_cast<objNode *>(maker.doc()->nodeModel->findByName("A")));
      m->setNodeB(static_cast<objNode *>(maker.doc()->nodeModel->findByName("B")));
      maker.doc()->sheetModel->createUntyped(QStringLiteral("Plan"));
      // Each sheet's view placed on the frame before the save: it opens as
      // saved, with no move.
      journey::settle();
      for (const sheetTab_t &entry : maker.window->sheetEntries)
        QTRY_COMPARE(entry.world->movesLeft(), 0);
      saved = files.filePath("frame.ormo");
      QVERIFY(maker.window->saveFile(saved));
    }
    shell_t s;
    s.window->resize(600, 400);
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    QTRY_COMPARE(s.window->currentWorldWidget()->movesLeft(), 0);
    const unsigned int hidden = s.window->offscreenWorld->listsGeneration();
    QVERIFY(s.window->loadOrMergeFile(saved, false));
    worldWidget *view = s.window->currentWorldWidget();
    QCOMPARE(s.window->sheetEntries.size(), size_t(2));
    // The thumbnails show the model.
    auto drawn = [&s](size_t tab) {
      const QImage thumb = s.window->sheetEntries[tab].thumbnail.toImage();
      int pixels = 0;
      for (int y = 0; y < thumb.height(); ++y)
        for (int x = 0; x < thumb.width(); ++x)
          pixels += qGray(thumb.pixel(x, y)) < 200;
      return pixels;
    };
    QSignalSpy made(view, &worldWidget::signal_newThumbnail);
    QTRY_VERIFY_WITH_TIMEOUT(view->movesLeft() == 0 && !made.isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(drawn(0) > 0 && drawn(1) > 0, 10000);
    QCOMPARE(view->listsGeneration(), 1u);
    QCOMPARE(s.window->offscreenWorld->listsGeneration(), hidden + 1);
    QCOMPARE(s.window->sheetEntries[1].world->listsGeneration(), 0u);

    made.clear();
    modelNode *nodes = s.doc()->nodeModel;
    QVERIFY(nodes->setData(nodes->index(0, modelNode::columnX), -4.0, Qt::EditRole));
    QVERIFY(made.wait(10000));
    QTRY_COMPARE(view->listsGeneration(), 2u);
    QVERIFY(drawn(0) > 0);
  }

  // A sheet shown again paints the lists it compiled before: the picture a
  // fresh compile gives, nothing compiled. A change while its tab is away
  // is compiled once, in the view's own context for the tab's thumbnail
  // (the hidden view compiles nothing), and showing the sheet then compiles
  // nothing more.
  void sheetShownAgainKeepsItsLists() {
    scriptedPresenter presenter;
    shell_t s;
    s.addNode("A", -3);
    s.addNode("B", 3);
    objMember *m = s.doc()->memberModel->createEntity(QStringLiteral("M"));
    m->setNodeA(static_cast<objNode *>(s.doc()->nodeModel->findByName("A")));
    m->setNodeB(static_cast<objNode *>(s.doc()->nodeModel->findByName("B")));
    s.doc()->sheetModel->createUntyped(QStringLiteral("Plan"));
    s.window->resize(600, 400);
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    QCOMPARE(s.window->sheetEntries.size(), size_t(2));
    worldWidget *first = s.window->sheetEntries[0].world;
    worldWidget *second = s.window->sheetEntries[1].world;
    for (int tab : {1, 0}) {
      s.window->slot_setSheet(tab);
      worldWidget *view = s.window->currentWorldWidget();
      QVERIFY(journey::waitForRest(view));
      QTRY_VERIFY(view->hasCurrentLists() && !view->thumbnailIsPending());
    }
    const QImage shown = journey::grabView(first);
    QVERIFY(journey::countPixels(shown, [](QRgb c) { return qGray(c) < 200; }) > 0);
    const unsigned int compiled = first->listsGeneration();
    s.window->slot_setSheet(1);
    s.window->slot_setSheet(0);
    QCOMPARE(journey::grabView(first), shown);
    QCOMPARE(first->listsGeneration(), compiled);
    first->slot_forceRegenerate();
    QCOMPARE(journey::grabView(first), shown);
    QCOMPARE(first->listsGeneration(), compiled + 1);

    const unsigned int hidden = s.window->offscreenWorld->listsGeneration();
    const unsigned int away = second->listsGeneration();
    QSignalSpy made(second, &worldWidget::signal_newThumbnail);
    modelNode *nodes = s.doc()->nodeModel;
    QVERIFY(nodes->setData(nodes->index(0, modelNode::columnZ), 2.0, Qt::EditRole));
    QVERIFY(made.wait(10000));
    QCOMPARE(second->listsGeneration(), away + 1);
    QCOMPARE(s.window->offscreenWorld->listsGeneration(), hidden);
    s.window->slot_setSheet(1);
    const QImage moved = journey::grabView(second);
    QCOMPARE(second->listsGeneration(), away + 1);
    second->slot_forceRegenerate();
    QCOMPARE(journey::grabView(second), moved);
  }

  // Work that leaves much freed memory behind gives it back once the program
  // has settled: one trim for a whole open (the read, the compile, the move
  // and the thumbnail), none for an edit of a small model, one after an edit
  // of a large one.
  void heapSettlesAfterLargeWork() {
    scriptedPresenter presenter;
    const QString saved = savedModel("settle.ormo", "A");
    QVERIFY(!saved.isEmpty());
    struct restore_t {
      int ms = heapSettle::settleMs;
      std::size_t large = heapSettle::largeModelBytes;
      ~restore_t() {
        heapSettle::settleMs = ms;
        heapSettle::largeModelBytes = large;
      }
    } restore;
    // The wait is set past the test's end: the test settles the heap itself.
    heapSettle::settleMs = 3600 * 1000;
    shell_t s;
    s.window->resize(600, 400);
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    QTRY_COMPARE(s.window->currentWorldWidget()->movesLeft(), 0);
    heapSettle::settleNow();
    const unsigned int trims = heapSettle::trims();
    QVERIFY(!heapSettle::pending());

    QVERIFY(s.window->loadOrMergeFile(saved, false));
    worldWidget *view = s.window->currentWorldWidget();
    QSignalSpy made(view, &worldWidget::signal_newThumbnail);
    QTRY_VERIFY_WITH_TIMEOUT(view->movesLeft() == 0 && !made.isEmpty(), 10000);
    QVERIFY(heapSettle::pending());
    heapSettle::settleNow();
    QCOMPARE(heapSettle::trims(), trims + 1);
    QVERIFY(!heapSettle::pending());
    heapSettle::settleNow();
    QCOMPARE(heapSettle::trims(), trims + 1);

    modelNode *nodes = s.doc()->nodeModel;
    for (const bool large : {false, true}) {
      heapSettle::largeModelBytes = large ? 0 : restore.large;
      made.clear();
      const unsigned int compiled = view->listsGeneration();
      QVERIFY(
          nodes->setData(nodes->index(0, modelNode::columnX), large ? -5.0 : -4.0, Qt::EditRole));
      QVERIFY(made.wait(10000));
      QCOMPARE(view->listsGeneration(), compiled + 1);
      QCOMPARE(heapSettle::pending(), large);
    }
    // A paint of a large model leaves the driver's frame memory in the heap
    // until the settle.
    heapSettle::settleNow();
    QVERIFY(!heapSettle::pending());
    view->update();
    QTRY_VERIFY(heapSettle::pending());
    heapSettle::largeModelBytes = restore.large;
    // Left to itself, the wait ends in the trim once the loop is quiet.
    // (A wait that ends late starts again: long enough here that a loaded
    // machine's late timers still end one in time.)
    heapSettle::settleMs = 1000;
    heapSettle::request();
    QTRY_COMPARE_WITH_TIMEOUT(heapSettle::trims(), trims + 3, 60000);
    QVERIFY(!heapSettle::pending());
  }

  // Freed memory stays in the heap for the next frame and goes back to the
  // system at the settle.
  void freedMemoryWaitsForTheSettle() {
    // Work asked for before a trim runs with it while its owner lives.
    int ran = 0;
    auto owner = std::make_unique<QObject>();
    heapSettle::beforeTrim(owner.get(), [&ran] { ++ran; });
    heapSettle::request();
    heapSettle::settleNow();
    owner.reset();
    heapSettle::request();
    heapSettle::settleNow();
    QCOMPARE(ran, 1);
#if defined(__GLIBC__) && !defined(ORMO_OWN_ALLOCATOR)
    heapSettle::keepFreedMemory();
    std::vector<void *> blocks;
    for (int i = 0; i < 48; ++i) {
      blocks.push_back(std::malloc(std::size_t(1) << 20));
      std::memset(blocks.back(), i, std::size_t(1) << 20);
    }
    auto resident = [] {
      QFile statm(QStringLiteral("/proc/self/statm"));
      statm.open(QIODevice::ReadOnly);
      return statm.readAll().split(' ').value(1).toLongLong() * 4096;
    };
    const qint64 grown = resident();
    for (void *b : blocks)
      std::free(b);
    QVERIFY(resident() > grown - (qint64(8) << 20));
    heapSettle::request();
    heapSettle::settleNow();
    QVERIFY(resident() < grown - (qint64(40) << 20));
#else
    QSKIP("The heap's limits are glibc's allocator's");
#endif
  }

  void aboutBox() {
    scriptedPresenter presenter;
    shell_t s;
    openGLVersionText = QStringLiteral("Unsupported mode (1.0)");
    s.window->slot_appAbout();
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown.first().title, QString("About ORMO"));
    QVERIFY(presenter.shown.first().text.contains(
        "<hr><p>Detected OpenGL version: Unsupported mode (1.0)</p>"));
    QVERIFY(presenter.shown.first().text.contains("<p>v.1.152 "));
  }

  // The manual beside the program goes to the desktop's viewer; one that
  // is missing is reported without asking the desktop, whose opener may
  // fail only after it said yes.
  void manual_data() {
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("opened");
    QTest::newRow("viewer found") << true << true;
    QTest::newRow("no viewer") << true << false;
    QTest::newRow("no manual") << false << true;
  }
  void manual() {
    QFETCH(bool, installed);
    QFETCH(bool, opened);
    scriptedPresenter presenter;
    shell_t s;
    const QString path = QCoreApplication::applicationDirPath() + "/docs/manual.pdf";
    QCOMPARE(mainWindow::manualPath(), path);
    // A manual that stood there before comes back when the test ends.
    struct manual_t {
      QString path;
      QByteArray bytes;
      bool existed = false;
      explicit manual_t(const QString &p) : path(p) {
        QFile before(path);
        existed = before.open(QIODevice::ReadOnly);
        bytes = before.readAll();
      }
      ~manual_t() {
        QFile::remove(path);
        QFile after(path);
        if (existed && after.open(QIODevice::WriteOnly))
          after.write(bytes);
      }
    } manual(path);
    QFile::remove(path);
    if (installed) {
      QVERIFY(QDir().mkpath(QFileInfo(path).path()));
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("%PDF-1.4\n");
    }
    QList<QUrl> asked;
    s.window->openUrl = [&](const QUrl &url) {
      asked << url;
      return opened;
    };
    s.window->slot_appHelp();
    QCOMPARE(asked, installed ? QList<QUrl>{QUrl::fromLocalFile(path)} : QList<QUrl>{});
    QCOMPARE(presenter.texts(),
             !installed ? QStringList{QStringLiteral("The manual cannot be found: %1 is missing.")
                                          .arg(QDir::toNativeSeparators(path))}
             : opened   ? QStringList{}
                        : QStringList{"A PDF reader, such as Adobe Acrobat Reader, is required "
                                      "for the manual."});
  }
};

ORMO_TEST(tst_mainwindow)
#include "tst_mainwindow.moc"
