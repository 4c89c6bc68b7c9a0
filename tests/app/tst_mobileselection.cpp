// What the Mobile bar's edits and the selection commands select is lit in
// the 3D view at once: the members added between picked nodes, the halves
// of a split member, everything selected by the Select menu or the
// selection window.
#include "app/mainwindow.h"
#include "appshell.h"
#include "document/document.h"
#include "editing/viewselection.h"
#include "journey.h"
#include "model_sampler.h"
#include "models/displaysettings.h"
#include "ormotest.h"
#include "scriptedpresenter.h"
#include "world/worldwidget.h"

#include <QAction>
#include <QMainWindow>
#include <QPointF>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <memory>

class tst_mobileSelection : public QObject {
  Q_OBJECT
private slots:
  // Picks in the view (Ctrl+click), then the edit: a Mobile button, a
  // button of the selection window or an entry of the Select menu; the
  // points that are lit afterwards.
  void editsLightWhatTheySelect_data() {
    QTest::addColumn<QList<QPointF>>("picks");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QList<QPointF>>("lit");
    // The column picked last is the master member: the new beam copies its
    // section type, axis and group.
    QTest::newRow("Add members") << QList<QPointF>{QPointF(0, 4), QPointF(6, 4), QPointF(0, 2)}
                                 << "Mobile:Add members" << QList<QPointF>{QPointF(3, 4)};
    QTest::newRow("Split members") << QList<QPointF>{QPointF(0, 2)} << "Mobile:Split members"
                                   << QList<QPointF>{QPointF(0, 1), QPointF(0, 3)};
    QTest::newRow("Selection window, All (filtered)")
        << QList<QPointF>{} << "Selection window:All (filtered)"
        << QList<QPointF>{QPointF(0, 2), QPointF(6, 4)};
    QTest::newRow("Select, All (visible)") << QList<QPointF>{} << "Select:All (visible)"
                                           << QList<QPointF>{QPointF(0, 2), QPointF(6, 4)};
  }
  void editsLightWhatTheySelect() {
    QFETCH(QList<QPointF>, picks);
    QFETCH(QString, edit);
    QFETCH(QList<QPointF>, lit);
    journeyStart start(QStringLiteral("frame.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    addPortal(*main->doc, 1);
    worldWidget *view = main->currentWorldWidget();
    QVERIFY(view);
    QVERIFY(journey::waitForRest(view));
    const QRgb selectionColour = view->settings()->selectionColour.rgba();
    auto pointOf = [view](const QPointF &at) {
      return journey::pointOf(view, vector3(at.x(), at.y(), 0));
    };
    auto litPixels = [&](const QImage &seen, const QPointF &at) {
      const QPoint p = pointOf(at);
      return journey::countPixels(
          seen, [selectionColour](QRgb c) { return journey::near(c, selectionColour, 40); },
          QRect(p - QPoint(6, 6), p + QPoint(6, 6)));
    };
    for (const QPointF &at : picks)
      journey::click(view, pointOf(at), Qt::LeftButton, Qt::ControlModifier);
    journey::settle();
    QCOMPARE(main->doc->selection.items.size(), qsizetype(picks.size()));
    const QString place = edit.section(QLatin1Char(':'), 0, 0);
    const QString entry = edit.section(QLatin1Char(':'), 1);
    QWidget *button = nullptr;
    if (place == QLatin1String("Mobile")) {
      for (QAction *a : main->toolBarMobile->actions())
        if (a->text() == entry)
          button = main->toolBarMobile->widgetForAction(a);
    } else if (place == QLatin1String("Selection window")) {
      auto *selection = journey::openByMenu<viewSelection>(main, QStringLiteral("Select"),
                                                           QStringLiteral("Manipulate..."));
      QVERIFY(selection);
      for (QPushButton *b : selection->findChildren<QPushButton *>())
        if (b->text() == entry)
          button = b;
    } else {
      QVERIFY(journey::chooseMenu(main, place, entry));
    }
    if (place != QLatin1String("Select")) {
      QVERIFY(button);
      journey::click(button, button->rect().center());
    }
    journey::settle();
    QVERIFY(start.presenter.shown.isEmpty());
    const QImage seen = journey::grabView(view);
    for (const QPointF &at : lit)
      QVERIFY2(
          litPixels(seen, at) > 5,
          qPrintable(
              QStringLiteral("%1 at (%2, %3)").arg(litPixels(seen, at)).arg(at.x()).arg(at.y())));
    main->doc->modified = false;
  }
};

ORMO_TEST(tst_mobileSelection)
#include "tst_mobileselection.moc"
