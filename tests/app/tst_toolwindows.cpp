// Every tool window as a user first meets it through the shell's commands: a
// titled window on the screen whose buttons and commands all show a text or
// a picture, which opens and closes without a toolkit warning and leaves the
// main window painting (a native child window once broke its flushing).

#include "app/mainwindow.h"
#include "app/toolwindows.h"
#include "appsettings.h"
#include "ormotest.h"
#include "scriptedpresenter.h"

#include <QAbstractButton>
#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <memory>

class tst_toolwindows : public QObject {
  Q_OBJECT
  std::unique_ptr<scratchSettings> scratch;

private slots:
  void init() { scratch = std::make_unique<scratchSettings>(); }
  void cleanup() { scratch.reset(); }

  void opensWhole_data() {
    QTest::addColumn<int>("kind");
    for (int k = 0; k < int(windowKind::count); ++k)
      QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(k))) << k;
  }
  void opensWhole() {
    QFETCH(int, kind);
    scriptedPresenter presenter;
    mainWindow shell;
    shell.slot_fileNew();
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    // Any warning fails, but the font database's note on how long it took
    // to look a missing family up, which depends on the machine's fonts.
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("^(?!Populating font family aliases took)")));

    // The selection and display settings windows belong to the document and
    // are only shown; the others are made anew and go when closed.
    const bool kept = windowKind(kind) == windowKind::selection ||
                      windowKind(kind) == windowKind::displaySettings;
    QPointer<QWidget> window;
    if (windowKind(kind) == windowKind::selection && shell.slot_openSelectionView())
      window = shell.selectionWindow;
    else if (windowKind(kind) == windowKind::displaySettings &&
             shell.slot_openDisplaySettingsView())
      window = shell.displaySettingsWindow;
    else if (!kept)
      window = shell.openWindow(windowKind(kind));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(window->isWindow());
    QVERIFY2(window->windowTitle().endsWith(QLatin1String(") - ORMO")),
             qPrintable(window->windowTitle()));
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY(screen.contains(window->frameGeometry()));

    // A picture that names a missing file draws nothing: the button is blank.
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
      if (!b->isVisibleTo(window))
        continue;
      const QString which =
          QStringLiteral("blank button: %1 %2").arg(b->metaObject()->className(), b->toolTip());
      auto *push = qobject_cast<QPushButton *>(b);
      if (!b->icon().isNull())
        QVERIFY2(!b->icon().pixmap(16).isNull(), qPrintable(which));
      else if (push && !push->isFlat())
        QVERIFY2(!push->text().isEmpty(), qPrintable(which));
    }
    for (QAction *a : window->findChildren<QAction *>())
      if (!a->icon().isNull())
        QVERIFY2(!a->icon().pixmap(16).isNull(), qPrintable(a->text()));
    for (QWidget *w : window->findChildren<QWidget *>())
      if (!w->isWindow())
        QVERIFY2(!w->internalWinId(), w->metaObject()->className());

    window->close();
    if (kept)
      QTRY_VERIFY(!window->isVisible());
    else
      QTRY_VERIFY(!window);
    shell.repaint();
  }
};

ORMO_TEST(tst_toolwindows)
#include "tst_toolwindows.moc"
