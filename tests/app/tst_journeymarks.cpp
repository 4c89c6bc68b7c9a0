// Steps outside the tables that change what a save writes, taken as a person
// takes them in the real main window: each marks the model modified, so that
// New, Open and Exit ask before discarding it; a step that changes nothing
// the file keeps leaves the mark alone. And a model opened from a transfer
// file, changed and saved under New's, Open's or Exit's question: the
// transfer file cannot keep the work, so the command does not go on.

#include "app/mainwindow.h"
#include "appshell.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abscamera.h"
#include "entities/viewpoint.h"
#include "journey.h"
#include "models/displaysettings.h"
#include "models/modelmiscshells.h"
#include "models/modelnode.h"
#include "ormotest.h"
#include "scriptedpresenter.h"
#include "views/viewdisplaysettings.h"
#include "world/worldwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

namespace {
using answer = messagePresenter::answer_t;
const QString saveQuestion =
    QStringLiteral("The document has been modified.\nDo you want to save your changes?");

QCheckBox *flagBox(viewDisplaySettings *settings, const QString &label) {
  for (int row = 0; row < displaySettings::flagCount; ++row)
    if (displaySettings::flagLabel(row) == label)
      return settings->checkBox(row);
  return nullptr;
}
} // namespace

class tst_journeyMarks : public QObject {
  Q_OBJECT
  QTemporaryDir files;

  // The shell's model saved, so that it starts unmarked.
  bool savedUnmarked(appShell &shell, const QString &file) {
    QString name = files.filePath(file);
    return shell.window->saveFile(name) && !shell.doc()->modified &&
           !shell.window->isWindowModified();
  }

private slots:
  void displaySettingMarks_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("marks");
    QTest::newRow("node labels ticked") << "Node labels" << true;
    QTest::newRow("section scale") << "section scale" << true;
    QTest::newRow("loadcase ticked") << "Live" << true;
    // Neither is in the file.
    QTest::newRow("render quality") << "render quality" << false;
    QTest::newRow("animation speed") << "animation speed" << false;
  }
  void displaySettingMarks() {
    QFETCH(QString, step);
    QFETCH(bool, marks);
    appShell shell;
    shell.loadcase(QStringLiteral("Live"));
    QVERIFY(savedUnmarked(shell, QStringLiteral("settings.ormo")));
    displaySettings *shown = shell.window->currentDisplaySettings();
    QVERIFY(shown);
    const QString storedBefore = shown->toSettingsText();

    auto *settings = journey::openByMenu<viewDisplaySettings>(
        shell.window.get(), QStringLiteral("View"), QStringLiteral("Display settings..."));
    QVERIFY(settings);
    auto slide = [](QSlider *slider) {
      const int before = slider->value();
      QTest::keyClick(slider, before == slider->maximum() ? Qt::Key_PageDown : Qt::Key_PageUp);
      return slider->value() != before;
    };
    if (step == QLatin1String("Node labels")) {
      QCheckBox *box = flagBox(settings, step);
      QVERIFY(box && !box->isChecked());
      QTest::keyClick(box, Qt::Key_Space);
      QVERIFY(box->isChecked());
    } else if (step == QLatin1String("Live")) {
      journey::click(settings->pageButton(1), settings->pageButton(1)->rect().center());
      journey::settle();
      QListView *cases = settings->listView(displaySettings::listLoadcases);
      const bool was = journey::listTicked(cases, step);
      QVERIFY(journey::clickListTick(cases, step));
      QVERIFY(journey::listTicked(cases, step) != was);
    } else {
      const int which = step == QLatin1String("section scale") ? viewDisplaySettings::sliderSections
                        : step == QLatin1String("render quality")
                            ? viewDisplaySettings::sliderQuality
                            : viewDisplaySettings::sliderTime;
      QVERIFY(slide(settings->slider(which)));
    }
    journey::settle();
    // The step was taken: the file's text changed exactly where it marks.
    QCOMPARE(shown->toSettingsText() != storedBefore, marks);
    QCOMPARE(shell.doc()->modified, marks);
    QCOMPARE(shell.window->isWindowModified(), marks);
  }

  // The sheet's saved viewpoint names the camera it looks through: choosing
  // another in the tool bar marks the model; choosing the one it has does not.
  void cameraChoiceMarks() {
    appShell shell;
    absCamera *front = shell.doc()->cameraModel->createEntity(QStringLiteral("Front"));
    QVERIFY(front);
    front->setPosition(vector3(0, 0, 20));
    entityUpdater().flushPendingUpdates();
    journey::settle();
    QVERIFY(savedUnmarked(shell, QStringLiteral("camera.ormo")));
    worldWidget *view = shell.window->currentWorldWidget();
    QVERIFY(view && view->viewpoint());
    QVERIFY(journey::chooseInCombo(shell.window->cameraCombo, QStringLiteral("Front")));
    QCOMPARE(view->viewpoint()->camera(), front);
    QVERIFY(shell.doc()->modified);
    QVERIFY(shell.window->isWindowModified());

    QTRY_COMPARE(view->movesLeft(), 0);
    QVERIFY(savedUnmarked(shell, QStringLiteral("camera.ormo")));
    QVERIFY(journey::chooseInCombo(shell.window->cameraCombo, QStringLiteral("Front")));
    QCOMPARE(view->viewpoint()->camera(), front);
    QVERIFY(!shell.doc()->modified);
  }

  // Save under the question writes the transfer file the model came from,
  // which keeps the mark: the question comes again, and Cancel there leaves
  // the work in place.
  void transferSaveDoesNotDiscard_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("New") << "New";
    QTest::newRow("Open") << "Open...";
    QTest::newRow("Exit") << "Exit";
  }
  void transferSaveDoesNotDiscard() {
    QFETCH(QString, command);
    const QString transfer = files.filePath(QStringLiteral("frame.ormox"));
    const QString other = files.filePath(QStringLiteral("other.ormo"));
    {
      appShell first;
      first.node(QStringLiteral("N1"), 0, 0);
      QString name = transfer;
      QVERIFY(first.window->saveFile(name));
      QString plain = other;
      QVERIFY(first.window->saveFile(plain));
    }
    appShell shell;
    QStringList dialogs;
    shell.window->chooseFileName = [&](mainWindow::fileDialog_t, const QString &caption,
                                       const QString &, const QString &) {
      dialogs << caption;
      return other;
    };
    QVERIFY(shell.window->loadOrMergeFile(transfer, false));
    QCOMPARE(shell.window->currentFile, transfer);
    QVERIFY(!shell.doc()->modified);
    shell.node(QStringLiteral("N2"), 5, 0);
    QVERIFY(shell.window->isWindowModified());

    shell.presenter.shown.clear();
    shell.presenter.answers << messagePresenter::answerYes << messagePresenter::answerCancel;
    QVERIFY(journey::chooseMenu(shell.window.get(), QStringLiteral("File"), command));
    journey::settle();
    QVERIFY(shell.window->isVisible());
    QVERIFY(shell.doc()->nodeModel->findByName(QStringLiteral("N2")));
    QCOMPARE(dialogs, QStringList());
    QCOMPARE(shell.window->currentFile, transfer);
    QCOMPARE(shell.presenter.texts().filter(saveQuestion).size(), 2);
    QVERIFY(shell.doc()->modified);
    QVERIFY(shell.window->isWindowModified());
  }
};

ORMO_TEST(tst_journeyMarks)
#include "tst_journeymarks.moc"
