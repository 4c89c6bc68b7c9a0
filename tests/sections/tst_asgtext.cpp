#include "ormotest.h"

#include "asg_fixture.h"
#include "scriptedpresenter.h"
#include "sections/advancedgeneratorscene.h"

#include <QDataStream>
#include <cmath>
#include <QRegularExpression>
#include <QGraphicsPathItem>
#include <QSignalSpy>

using namespace asg;
using element_t = advancedGeneratorScene::element_t;

class tst_asgText : public QObject {
  Q_OBJECT

private slots:
  // The default drawing reads as its two lines and the variable, and
  // encodes back to the same text, path data included.
  void defaultDrawing() {
    advancedGeneratorScene scene(nullptr);
    QSignalSpy announced(&scene, &advancedGeneratorScene::signal_memorySet);
    scene.loadState(QString());
    const auto &e = scene.elementList();
    QCOMPARE(e.size(), 2);
    QCOMPARE(scene.formulas(), (QMap<QString, QString>{{"Angle", "0"}}));
    QCOMPARE(announced.size(), 1);
    QCOMPARE(e[0].signature, QString("PV"));
    QCOMPARE(e[1].signature, QString("PE"));
    const QPainterPath first = e[0].item->path(), second = e[1].item->path();
    QCOMPARE(QPointF(first.elementAt(0)), QPointF(-5000, 0));
    QCOMPARE(QPointF(first.elementAt(1)), QPointF(5000, 0));
    QCOMPARE(QPointF(second.elementAt(0)), QPointF(0, -5000));
    QCOMPARE(QPointF(second.elementAt(1)), QPointF(0, 5000));
    QCOMPARE(scene.stateText(), advancedGeneratorScene::defaultDrawingText());
    // The blob is the stream form of the path.
    const QString blob = scene.stateText().section('{', 1, 1).section('}', 0, 0);
    QByteArray raw = qUncompress(QByteArray::fromBase64(blob.toLatin1()));
    QDataStream in(raw);
    QPainterPath read;
    in >> read;
    QCOMPARE(read, first);
  }

  void encoding_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("empty formula") << "m;[;a;;]"
                                   << "m;[;a;;]";
    QTest::newRow("no formula field") << "m;[;a;]"
                                      << "m;[;a;;]";
    QTest::newRow("upper-case sections")
        << "M;[;b;2;];I;[;L;;[;;1;2;;-1;-1;;+;];[;;3;4;;-1;-1;;+;];]"
        << "m;[;b;2;]";
    QTest::newRow("exact position") << "i;[;C;;[;;123.4567;-0.000012345678;;-1;-1;;+;];]"
                                    << "i;[;C;P;[;;123.4567;-1.2345678e-05;;-1;-1;;+;];]";
    QTest::newRow("unknown letter is ink") << "i;[;l;;[;;1000000;0;;-1;-1;;+;];]"
                                           << "i;[;K;P;[;;1e+06;0;;-1;-1;;+;];]";
    QTest::newRow("other section ends") << "x;m;[;a;1;]"
                                        << "";
    QTest::newRow("short step") << "i;[;C;;[;s;1;2;V;];]"
                                << "i;[;C;R;[;s;1;2;v;-1;-1;;+;];]";
    // Refused with a message (positionsNotFiniteRefused), no longer read as 0.
    QTest::newRow("not a number") << "i;[;C;;[;;nan;inf;;-1;-1;;+;];]"
                                  << "";
    QTest::newRow("damaged path ignored") << "i;[;C;;{!!notbase64};[;;1;1;;-1;-1;;+;];]"
                                          << "i;[;C;P;[;;1;1;;-1;-1;;+;];]";
  }
  void encoding() {
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    scriptedPresenter presenter;
    advancedGeneratorScene scene(nullptr);
    scene.reload(text);
    QString out = scene.stateText();
    if (text.startsWith("M"))
      QVERIFY(out.startsWith(encoded + ";i;[;L;PV;{"));
    else
      QCOMPARE(out, encoded);
  }

  // Names and formulas that hold a field breaker are left out with one
  // remark, so that nothing kept can break the text when it is written: a
  // name "[" used to come back as a group that swallowed the next variable.
  void fieldBreakersRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("left");
    QTest::newRow("bracket name") << "m;[;[;d;];];[;e;2;]"
                                  << "m;[;e;2;]"
                                  << "[;d;]";
    QTest::newRow("separator in a formula") << "m;[;a;1;2;];[;b;3;]"
                                            << "m;[;b;3;]"
                                            << "a;1;2";
    QTest::newRow("step formula") << "i;[;C;;[;;1;2;;-1;-1;;+;];[;;3;4;;-1;-1;[;r;];+;];]"
                                  << "i;[;C;PV;[;;1;2;;-1;-1;;+;];[;;3;4;;-1;-1;2.8;+;];]"
                                  << "[;r;]";
  }
  void fieldBreakersRead() {
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QFETCH(QString, left);
    scriptedPresenter presenter;
    advancedGeneratorScene scene(nullptr);
    scene.reload(text);
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown[0].title, QString("Generator"));
    QVERIFY2(presenter.shown[0].text.contains(left.toHtmlEscaped()),
             qPrintable(presenter.shown[0].text));
    const QString out = scene.stateText().remove(QRegularExpression("\\{[^}]*\\};"));
    QCOMPARE(out, encoded);
    const QString again = scene.stateText();
    scene.reload(again);
    QCOMPARE(scene.stateText(), again);
    QCOMPARE(presenter.shown.size(), 1);
  }

  // Variables given after the elements, or given again, govern the elements
  // as they do once the text is written back with the variables first: an
  // ink around a circle of radius r was drawn without r and read back with
  // it, so its picture changed at every save.
  void variablesAfterElements_data() {
    QTest::addColumn<QString>("variables");
    QTest::addColumn<QString>("after");
    QTest::newRow("only after") << QString() << "m;[;r;5;]";
    QTest::newRow("given again after") << "m;[;r;2;]"
                                       << "m;[;r;5;]";
  }
  void variablesAfterElements() {
    QFETCH(QString, variables);
    QFETCH(QString, after);
    advancedGeneratorScene scene(nullptr);
    scene.reload(drawing({element("C", {point(1, 1), point(0, 0, "r")}), element("K", {ref(0)})},
                         variables) +
                 ";" + after);
    const QRectF ink = scene.elementList().value(1).item->path().boundingRect();
    QCOMPARE(ink, QRectF(-4, -4, 10, 10));
    const QString written = scene.stateText();
    scene.reload(written);
    QCOMPARE(scene.stateText(), written);
  }

  // A position "-0" reads as 0: the ink's picture kept the sign and lost it
  // when written, so it changed at the next read.
  void negativeZeroPosition() {
    advancedGeneratorScene scene(nullptr);
    scene.reload("i;[;K;;[;;0;10;;-1;-1;;+;];[;;0;-0;;-1;-1;;+;];]");
    const QPainterPath ink = scene.elementList().value(0).item->path();
    QCOMPARE(ink.elementCount(), 3);
    QVERIFY(!std::signbit(ink.elementAt(1).y));
    const QString written = scene.stateText();
    scene.reload(written);
    QCOMPARE(scene.stateText(), written);
  }

  // A position that is not a finite number places nothing: the drawing is
  // not read, and the message names the element that holds it. "nan" and
  // "inf" were read as 0 without a word.
  void positionsNotFiniteRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("told");
    const QString circle = element("C", {point(0, 0), point(0, 0, "10")});
    QTest::newRow("nan") << drawing({circle, "[;K;;[;;nan;0;;-1;-1;;+;];[;;5;5;;-1;-1;;+;];[;;0;5;;-1;-1;;+;];]"}, "m;[;r;2;]")
                         << "K1 holds a position that is not a finite number (\"nan\")";
    QTest::newRow("inf") << drawing({"[;C;;[;;1;inf;;-1;-1;;+;];[;;0;0;;-1;-1;4;+;];]"})
                         << "C0 holds a position that is not a finite number (\"inf\")";
    QTest::newRow("-inf") << drawing({circle, "[;L;;[;;-inf;2;;-1;-1;;+;];[;;0;0;;-1;-1;0;+;];]"})
                          << "L1 holds a position that is not a finite number (\"-inf\")";
    QTest::newRow("beyond any double") << drawing({"[;K;;[;;0;0;;-1;-1;;+;];[;;1e999;0;;-1;-1;;+;];[;;0;4;;-1;-1;;+;];]"})
                                       << "K0 holds a position that is not a finite number";
  }
  void positionsNotFiniteRefused() {
    QFETCH(QString, text);
    QFETCH(QString, told);
    scriptedPresenter presenter;
    advancedGeneratorScene scene(nullptr);
    scene.reload(text);
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown[0].kind, messagePresenter::warning);
    QVERIFY2(presenter.shown[0].text.contains(told), qPrintable(presenter.shown[0].text));
    QVERIFY(scene.elementList().isEmpty());
    QVERIFY(scene.formulas().isEmpty());
    QCOMPARE(scene.stateText(), QString());
  }

  // One notice per burst; the empty drawing never enters the list; at most
  // 128 texts with the truncated flag.
  void undoList() {
    advancedGeneratorScene scene(nullptr);
    QSignalSpy changed(&scene, &advancedGeneratorScene::signal_changed);
    QSignalSpy canUndo(&scene, &advancedGeneratorScene::signal_canUndo);
    scene.reload(QString());
    QCOMPARE(canUndo.takeLast().at(0).toBool(), false);
    scene.slot_memoryCreate("a", "1");
    scene.slot_memoryCreate("b", "2");
    scene.slot_memorySet("a", "3");
    QCOMPARE(changed.size(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.last().at(0).toString(), QString("m;[;a;3;];[;b;2;]"));
    QVERIFY(scene.undoList().isEmpty()); // the previous drawing was empty
    for (int i = 0; i < 130; ++i) {
      scene.slot_memorySet("a", QString::number(10 + i));
      QCoreApplication::processEvents();
    }
    QCOMPARE(scene.undoList().size(), 128);
    QVERIFY(scene.historyTruncated());
    QCOMPARE(scene.undoList().last(), QString("m;[;a;138;];[;b;2;]"));
    QCOMPARE(scene.undoList().first(), QString("m;[;a;11;];[;b;2;]"));
    scene.slot_popUndo();
    QCOMPARE(scene.formulas().value("a"), QString("138"));
    QCOMPARE(scene.announcedText(), QString("m;[;a;138;];[;b;2;]"));
    QCOMPARE(scene.undoList().size(), 127);
    QCoreApplication::processEvents();
    QCOMPARE(scene.undoList().size(), 127); // the undo itself is not pushed
    scene.resetHistory();
    QVERIFY(!scene.historyTruncated());
    QVERIFY(scene.undoList().isEmpty());
  }

  // Deleting everything and drawing again: undo goes back to the drawing
  // before the deletion, never to the empty one.
  void emptyNeverPushed() {
    advancedGeneratorScene scene(nullptr);
    scene.reload("m;[;a;1;]");
    scene.reloadAsChange(QString());
    QCoreApplication::processEvents();
    QCOMPARE(scene.undoList(), QStringList{"m;[;a;1;]"});
    scene.slot_memoryCreate("b", "2");
    QCoreApplication::processEvents();
    QCOMPARE(scene.undoList(), QStringList{"m;[;a;1;]"});
    scene.slot_popUndo();
    QCOMPARE(scene.stateText(), QString("m;[;a;1;]"));
  }

  // Replacing the drawing pushes the previous text once and announces the
  // new one once; an equal text changes nothing; the empty text is the
  // default drawing.
  void replaceDrawing() {
    advancedGeneratorScene scene(nullptr);
    scene.loadState(QString());
    QSignalSpy changed(&scene, &advancedGeneratorScene::signal_changed);
    scene.replaceDrawing("m;[;w;5;]");
    QCoreApplication::processEvents();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.last().at(0).toString(), QString("m;[;w;5;]"));
    QCOMPARE(scene.undoList(), QStringList{advancedGeneratorScene::defaultDrawingText()});
    scene.replaceDrawing("m;[;w;5;]");
    QCoreApplication::processEvents();
    QCOMPARE(changed.size(), 1);
    scene.slot_memorySet("w", "6");
    QCoreApplication::processEvents();
    QCOMPARE(changed.size(), 2);
    QCOMPARE(scene.undoList().size(), 2);
    scene.replaceDrawing(QString());
    QCoreApplication::processEvents();
    QCOMPARE(scene.stateText(), advancedGeneratorScene::defaultDrawingText());
  }

  // Renaming inside formulas: whole names only, ignoring case.
  void rename_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("renamed");
    QTest::newRow("longer names kept") << "w*2+w_1"
                                       << "width*2+w_1";
    QTest::newRow("case ignored") << "W+1"
                                  << "width+1";
    QTest::newRow("at the end") << "2*w"
                                << "2*width";
    QTest::newRow("letter after") << "wx"
                                  << "wx";
    QTest::newRow("digit before") << "2w"
                                  << "2w";
    QTest::newRow("repeated") << "w+w+w"
                              << "width+width+width";
  }
  void rename() {
    QFETCH(QString, formula);
    QFETCH(QString, renamed);
    QCOMPARE(advancedGeneratorScene::renameInFormula(formula, "w", "width"), renamed);
  }

  // A rename reaches every formula and step text and announces every
  // variable again; nothing is solved again.
  void renameVariable() {
    advancedGeneratorScene scene(nullptr);
    scene.reload(
        drawing({element("C", {point(0, 0), point(0, 0, "w*2")})}, "m;[;w;3;];[;z;W+w1;]"));
    QSignalSpy announced(&scene, &advancedGeneratorScene::signal_memorySet);
    scene.slot_memoryRenamed("w", "width");
    QCOMPARE(scene.formulas(), (QMap<QString, QString>{{"width", "3"}, {"z", "width+w1"}}));
    QCOMPARE(announced.size(), 2);
    QCOMPARE(scene.elementList()[0].steps[1].text, QString("width*2"));
    QCOMPARE(scene.elementList()[0].u, 6.0);
  }

  // Texts that would break the fields of the drawing text are refused.
  void fieldBreakers() {
    scriptedPresenter presenter;
    advancedGeneratorScene scene(nullptr);
    scene.reload(QString());
    scene.slot_memoryCreate("a", "1;2");
    scene.slot_memoryCreate("b[", "1");
    scene.slot_memoryCreate("c", "]");
    QVERIFY(scene.formulas().isEmpty());
    QCOMPARE(presenter.shown.size(), 3);
    QCOMPARE(presenter.shown[0].title, QString("Generator"));
    scene.slot_memoryCreate("a", "1");
    scene.slot_memorySet("a", "[");
    QCOMPARE(scene.formulas().value("a"), QString("1"));
    QCOMPARE(scene.stateText(), QString("m;[;a;1;]"));
  }
};

ORMO_TEST(tst_asgText)
#include "tst_asgtext.moc"
