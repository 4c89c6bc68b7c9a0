// Every file dialog of the program, opened by a person who has no
// Documents folder: each opens in a folder that exists, its name box empty
// or holding a file's name, never the name of a missing folder.

#include "app/appglobals.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "appshell.h"
#include "model_sampler.h"
#include "ormotest.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {
// What a file dialog showed when it opened.
struct dialogSeen_t {
  bool opened = false;
  QString nameBox;
  QString folder;
};

// Runs the work that opens a file dialog, reads the dialog and cancels it.
dialogSeen_t seeDialog(const std::function<void()> &open) {
  dialogSeen_t seen;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    poll.stop();
    seen.opened = true;
    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
      seen.nameBox = edit->text();
    seen.folder = dialog->directory().absolutePath();
    dialog->reject();
  });
  poll.start();
  open();
  poll.stop();
  journey::settle();
  return seen;
}

// The home folder of a person without a Documents folder, for one test.
struct homeWithoutDocuments_t {
  QTemporaryDir home;
  QByteArray oldHome = qgetenv("HOME");
  QString oldModel = modelDirectory, oldExport = exportDirectory, oldFilm = filmDirectory;
  homeWithoutDocuments_t() {
    qputenv("HOME", QFile::encodeName(home.path()));
    setStartDirectories();
  }
  ~homeWithoutDocuments_t() {
    qputenv("HOME", oldHome);
    modelDirectory = oldModel;
    exportDirectory = oldExport;
    filmDirectory = oldFilm;
  }
};
} // namespace

class tst_fileDialogs : public QObject {
  Q_OBJECT
private slots:
  void noFolderAsFileName_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("then");
    QTest::newRow("Open") << "File"
                          << "Open..." << "";
    QTest::newRow("Merge") << "File"
                           << "Merge..." << "";
    QTest::newRow("Save As") << "File"
                             << "Save As..." << "";
    QTest::newRow("Export PDF") << "File"
                                << "Export PDF..." << "";
    QTest::newRow("Record camera") << "File"
                                   << "Record camera..." << "";
    QTest::newRow("Results Viewer Export") << "Results"
                                           << "Statics..."
                                           << "Export...";
    QTest::newRow("Report Manager Export") << "Reports"
                                           << "Report manager..."
                                           << "Export...";
    QTest::newRow("Images Load image") << "Edit"
                                       << "Images..."
                                       << "Load image...";
  }
  void noFolderAsFileName() {
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QString, then);
    homeWithoutDocuments_t person;
    QVERIFY(
        !QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    appShell s;
    QTemporaryDir files;
    if (menu == QLatin1String("Results")) {
      // Results to export: the sample model with stored results, opened.
      const QString path = files.filePath(QStringLiteral("results.ormo"));
      {
        document d;
        fillEveryKind(d);
        addSampleResults(d);
        entityUpdater().flushPendingUpdates();
        QFile file(path);
        QVERIFY(d.writeModelFile(&file, true, QRegularExpression(QStringLiteral("[UH]"))));
      }
      QVERIFY(s.window->loadOrMergeFile(path, false));
      journey::settle();
    }
    dialogSeen_t seen;
    if (then.isEmpty()) {
      seen = seeDialog([&] { (void)journey::chooseMenu(s.window.get(), menu, entry); });
    } else {
      const QList<QWidget *> before = journey::topLevelWindows();
      QVERIFY(journey::chooseMenu(s.window.get(), menu, entry));
      journey::settle(50);
      QWidget *window = nullptr;
      for (QWidget *t : journey::topLevelWindows())
        if (!before.contains(t) && !t->testAttribute(Qt::WA_DontShowOnScreen) &&
            t != s.doc()->logWindow)
          window = t;
      QVERIFY(window && journey::activate(window));
      QPushButton *button = nullptr;
      for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->text() == then && b->isVisible())
          button = b;
      QVERIFY(button);
      seen = seeDialog([&] {
        if (button->isEnabled())
          journey::click(button, button->rect().center());
        else // "Load image..." waits for an image to be chosen or made
          QMetaObject::invokeMethod(window, "slot_loadImageClicked");
      });
    }
    QVERIFY2(seen.opened, "no file dialog opened");
    QVERIFY2(QDir(seen.folder).exists(), qPrintable(seen.folder));
    // An empty name box, or a file's name: never a folder's.
    const bool folderName =
        !seen.nameBox.isEmpty() && (QFileInfo(QDir(seen.folder).filePath(seen.nameBox)).isDir() ||
                                    seen.nameBox.contains(QLatin1String("Documents")));
    QVERIFY2(!folderName,
             qPrintable(QStringLiteral("\"%1\" in %2").arg(seen.nameBox, seen.folder)));
  }

  // With a model file open, the dialogs that read a file start in its
  // folder with nothing chosen (one Return must not merge the model into
  // itself); Save As offers the file's own name.
  void startBesideTheOpenFile_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("named");
    QTest::newRow("Open") << "Open..." << false;
    QTest::newRow("Merge") << "Merge..." << false;
    QTest::newRow("Save As") << "Save As..." << true;
  }
  void startBesideTheOpenFile() {
    QFETCH(QString, entry);
    QFETCH(bool, named);
    appShell s;
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("frame.ormo"));
    {
      document d;
      fillEveryKind(d);
      entityUpdater().flushPendingUpdates();
      QFile file(path);
      QVERIFY(d.writeModelFile(&file, false, QRegularExpression(QStringLiteral("[UH]"))));
    }
    QVERIFY(s.window->loadOrMergeFile(path, false));
    journey::settle();
    const dialogSeen_t seen = seeDialog(
        [&] { (void)journey::chooseMenu(s.window.get(), QStringLiteral("File"), entry); });
    QVERIFY2(seen.opened, "no file dialog opened");
    QCOMPARE(QDir(seen.folder).canonicalPath(), QDir(files.path()).canonicalPath());
    QCOMPARE(seen.nameBox, named ? QStringLiteral("frame.ormo") : QString());
  }
};

ORMO_TEST(tst_fileDialogs)
#include "tst_filedialogs.moc"
