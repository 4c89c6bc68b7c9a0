// Naming cases after an Undo, with real keys under a window manager (keys
// from the X server, through openbox, to the window that holds the
// keyboard): in every case window with a "<new>" row, a case named with
// Return, taken back with Ctrl+Z, then another name typed with Return makes
// a case of that name and nothing else, without a box.

#include "app/mainwindow.h"
#include "appshell.h"
#include "document/document.h"
#include "models/modelbaseclass.h"
#include "models/modelcombination.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelloadcase.h"
#include "models/modelmasscase.h"
#include "models/modelnaturalmode.h"
#include "models/modelswaycase.h"
#include "ormotest.h"
#include "views/viewbaseclass.h"
#include "windowmanager.h"

#include <QApplication>
#include <QComboBox>

using namespace windowManager;

namespace {
modelBaseclass_statics *caseTable(const document *doc, const QString &entry) {
  if (entry == QLatin1String("Loadcases..."))
    return doc->loadcaseModel;
  if (entry == QLatin1String("Combinations..."))
    return doc->combinationModel;
  if (entry == QLatin1String("Mass-cases..."))
    return doc->masscaseModel;
  if (entry == QLatin1String("Swaycases..."))
    return doc->swaycaseModel;
  if (entry == QLatin1String("Natural modes..."))
    return doc->naturalModeModel;
  if (entry == QLatin1String("Forced dynamics..."))
    return doc->forcingModel;
  if (entry == QLatin1String("Footfall..."))
    return doc->footfallModel;
  return nullptr;
}

QStringList names(const modelBaseclass_statics *table) {
  QStringList out;
  for (int row = 0; row < table->count(); ++row)
    out << table->rowEntity(row)->name();
  return out;
}
} // namespace

class tst_journeyCaseNames : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !managed())
      QSKIP("Runs under a window manager only (underwindowmanager.sh)");
  }

  void nameAfterUndo_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("letters"); // of the two names typed
    QTest::newRow("loadcases") << QStringLiteral("Loadcases...") << QStringLiteral("LC");
    QTest::newRow("combinations") << QStringLiteral("Combinations...") << QStringLiteral("C");
    QTest::newRow("mass-cases") << QStringLiteral("Mass-cases...") << QStringLiteral("MC");
    QTest::newRow("swaycases") << QStringLiteral("Swaycases...") << QStringLiteral("SC");
    QTest::newRow("natural modes") << QStringLiteral("Natural modes...") << QStringLiteral("NM");
    QTest::newRow("forced dynamics")
        << QStringLiteral("Forced dynamics...") << QStringLiteral("FD");
    QTest::newRow("footfall") << QStringLiteral("Footfall...") << QStringLiteral("FF");
  }
  void nameAfterUndo() {
    QFETCH(QString, entry);
    QFETCH(QString, letters);
    const QString first = letters + QLatin1Char('2');
    const QString second = letters + QLatin1Char('3');
    appShell s;
    QVERIFY(framed(s.window.get()));
    auto *w = journey::openByMenu<viewBaseclass>(s.window.get(), QStringLiteral("Edit"), entry);
    QVERIFY(w && framed(w));
    QVERIFY(QTest::qWaitFor([w] { return holdsKeyboard(w); }, journey::patience));
    QComboBox *name = w->nameField();
    QVERIFY(name);
    QVERIFY(QTest::qWaitFor([name] { return name->hasFocus(); }, journey::patience));
    modelBaseclass_statics *table = caseTable(s.doc(), entry);
    QVERIFY(table);
    const QStringList before = names(table);

    QVERIFY(xKeys({QStringLiteral("type"), first}));
    QVERIFY(xKeys({QStringLiteral("key"), QStringLiteral("Return")}));
    QVERIFY2(QTest::qWaitFor([&] { return table->count() > before.size(); }, journey::patience),
             qPrintable(names(table).join(',')));
    QCOMPARE(names(table), QStringList(before) << first);
    // Return has taken the caret on to the case's next field.
    QVERIFY(QTest::qWaitFor([name] { return !name->hasFocus(); }, journey::patience));

    QVERIFY(xKeys({QStringLiteral("key"), QStringLiteral("ctrl+z")}));
    QVERIFY(QTest::qWaitFor([&] { return table->count() == before.size(); }, journey::patience));
    // The window shows the Undo (queued after it) before the person types on.
    journey::settle();

    QVERIFY(xKeys({QStringLiteral("type"), second}));
    QVERIFY(xKeys({QStringLiteral("key"), QStringLiteral("Return")}));
    const bool made =
        QTest::qWaitFor([&] { return table->count() != before.size(); }, journey::patience);
    journey::settle();
    QVERIFY2(made && names(table) == (QStringList(before) << second),
             qPrintable(QStringLiteral("cases: %1; boxes: %2")
                            .arg(names(table).join(','), s.presenter.texts().join('|'))));
    QCOMPARE(s.presenter.texts(), QStringList());
  }
};

ORMO_TEST_UNDER_WINDOW_MANAGER(tst_journeyCaseNames)
#include "tst_journeycasenames.moc"
