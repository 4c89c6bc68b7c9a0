/*
 * Saves and loads natural modes, forcings and footfall cases, and checks what a read does for
 * modes and combinations once the file is in. Each test works on one or two documents held in a
 * small helper, which composes a document's text, packs XML into the stored form and loads it
 * back. Data rows send one XML body down that path and compare either the text saved again or a
 * one-line description of the stored values. A scripted presenter collects the messages, so a
 * silent load can be told from one with remarks. One counter belongs to the whole class and is
 * reset before use.
 */
#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/groupswaycase.h"
#include "entities/objresults.h"
#include "entities/resultrows.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "models/modelcombination.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelmasscase.h"
#include "models/modelnaturalmode.h"
#include "models/modelsheetshells.h"
#include "models/modelswaycase.h"
#include "scriptedpresenter.h"

#include <QBuffer>

// The dynamic cases (natural modes, forcings, footfall cases) through the
// document's save and load, and what a read does for modes and combinations
// once the whole file is in.
class tst_dynamicelements : public QObject {
  Q_OBJECT

  struct model {
    document doc;

    // Composes the text directly, without packing it, so that tests can search it for fragments
    // and compare it byte for byte. The kinds are gathered from this document on each call.
    QByteArray text() {
      return composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), false);
    }
    static QByteArray packed(const QByteArray &xml) {
      return encodeModelBytes(xml, storedForm_t::compressed);
    }
    // The buffer works on the byte array it is given and makes no copy, so the array is declared
    // first and outlives it. A false result means that the load was refused.
    bool read(const QByteArray &xml) {
      QByteArray bytes = packed(xml);
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::ReadOnly);
      return doc.loadFile(&buffer, true);
    }
    // The cast is unchecked: T has to be the type that the table m holds. A name that is not found
    // gives null, which the cast keeps, so callers test the pointer before they use it.
    template <typename T, typename M> T *find(M *m, const char *name) {
      return static_cast<T *>(m->findByName(QString::fromUtf8(name)));
    }
  };

  static QByteArray wrap(const QByteArray &body) {
    return "<ormo version=\"0.20\">" + body + "</ormo>";
  }

  // A dash stands for a null reference. A case that names no mass case and one whose named mass
  // case was not found therefore describe themselves alike, as "mass -".
  static QString nameOf(const abstractEntity *e) { return e ? e->name() : QStringLiteral("-"); }

  // The values of the cases called "n", "f" and "ff", one line each.
  static QString describe(model &m) {
    // A case that is not in the document adds no line, so a row that loads just a forcing "f"
    // gives the forcing line alone. Colours are printed in base 16 without a prefix: 0xFF00FF00
    // becomes ff00ff00.
    document &d = m.doc;
    QStringList lines;
    if (auto *n = m.find<groupNaturalMode>(d.naturalModeModel, "n"))
      lines << QStringLiteral("mode %1 mass %2 sw %3 colours %4 %5")
                   .arg(n->modeNumber)
                   .arg(nameOf(n->masscase))
                   .arg(n->selfWeightFactor)
                   .arg(n->oscillationColour.rgba(), 0, 16)
                   .arg(n->flexureColour.rgba(), 0, 16);
    // Both names go into one arg() call. They are filled in together, so a percent sign and digit
    // inside the first name cannot be taken for the place of the second.
    if (auto *f = m.find<groupForcing>(d.forcingModel, "f"))
      lines << QStringLiteral(
                   "forcing base %1 damping %2 sw %3 rms %4 window %5,%6 mass %7 nodes %8")
                   .arg(f->baseFrequency)
                   .arg(f->damping)
                   .arg(f->selfWeightFactor)
                   .arg(f->rmsWindow)
                   .arg(f->recordFrom)
                   .arg(f->recordUntil)
                   .arg(nameOf(f->masscase), nameOf(f->nodesGroup));
    if (auto *ff = m.find<groupFootfall>(d.footfallModel, "ff"))
      lines << QStringLiteral("footfall type %1 freq %2-%3 pace %4 cutoff %5 damping %6 sw %7 "
                              "mass %8 nodes %9")
                   .arg(ff->footfallType)
                   .arg(ff->lowFrequency)
                   .arg(ff->highFrequency)
                   .arg(ff->paceCount)
                   .arg(ff->cutoff)
                   .arg(ff->damping)
                   .arg(ff->selfWeightFactor)
                   .arg(nameOf(ff->masscase), nameOf(ff->nodesGroup));
    return lines.join(QLatin1Char('\n'));
  }

  static int countOf(const QByteArray &text, const QByteArray &part) {
    return int(text.count(part));
  }

  // Kept static because the counting function below is a static member and has no test object to
  // count on.
  static int superposed;
  static bool countSuperpose(groupCombination *) {
    ++superposed;
    return true;
  }

private slots:
  // Every kind of case a dynamic case can name, with names that hold the
  // list separators: what is saved loads back to the same bytes.
  void savedLoadsBackWhole() {
    scriptedPresenter presenter;
    model source;
    document &d = source.doc;
    // A load without sheets adds one; the source has its own so the bytes compare.
    d.sheetModel->createEntity("plan");
    // The names mix commas and hyphens on purpose. Commas also separate the fields of a case line
    // and hyphens the two nodes of a pair, so a name written without escapes could be split when
    // it is read.
    groupLoadcase *dead = d.loadcaseModel->createEntity("dead");
    groupLoadcase *live = d.loadcaseModel->createEntity("live, roof - west");
    groupSwaycase *sway = d.swaycaseModel->createEntity("sway,x");
    sway->setFactor(dead, 0.5);
    groupMasscase *mass = d.masscaseModel->createEntity("mass - 1, all");
    mass->setFactor(dead, 1);
    groupGroup *deck = d.groupModel->createEntity("deck-1, east");

    groupNaturalMode *first = d.naturalModeModel->createEntity("first");
    first->modeNumber = 3;
    first->setMasscase(mass);
    first->selfWeightFactor = 0.85;
    // With the top bit set this is 2164195328 as a decimal, more than a signed 32-bit integer can
    // hold. The value comes back whole only if it is written and read as unsigned.
    first->oscillationColour.setRgba(0x80FF0000u);
    first->flexureColour.setRgba(0xFF00FF00u);
    // Has no mass case, which covers the save and load of a null reference beside the full mode
    // above.
    groupNaturalMode *bare = d.naturalModeModel->createEntity("bare");
    bare->modeNumber = 1;

    groupForcing *f = d.forcingModel->createEntity("walk, slow");
    // Nearly every field gets a value of its own, so two fields swapped by the writer or the
    // reader would show. No value has more than three decimals, because the reader rounds to
    // thousandths and the bytes could not match otherwise.
    forcingRecord_t r;
    r.target = live;
    r.factor = -1.25;
    r.beginTimes = {0.5, -2};
    r.attack = 0.125;
    r.sustain = 3;
    r.release = 0.25;
    r.pause = 1;
    r.applications = 4;
    r.altInvert = true;
    r.halfSine = true;
    QVERIFY(f->setForcing(r));
    // Sets few fields, to show what the rest are written as: factor 1, one begin time at 0, no
    // attack, release or pause, and both flags 0. The line is "sway,x" escaped, then
    // 1,1,0,0,1,0,0,1,0,0.
    forcingRecord_t s;
    s.target = sway;
    s.sustain = 1;
    s.applications = 1;
    QVERIFY(f->setForcing(s));
    f->baseFrequency = 2.5;
    f->damping = 0.02;
    f->setMasscase(mass);
    f->selfWeightFactor = 0.9;
    f->rmsWindow = 1.5;
    f->recordFrom = 1.25;
    f->recordUntil = 7.75;
    f->setNodesGroup(deck);

    groupFootfall *ff = d.footfallModel->createEntity("footfall-a");
    ff->footfallType = 2;
    QVERIFY(ff->setFactor(dead, 1));
    QVERIFY(ff->setFactor(live, 0.5));
    ff->lowFrequency = 1.5;
    ff->highFrequency = 8;
    ff->paceCount = 64;
    ff->cutoff = 12.5;
    ff->damping = 0.03;
    ff->setMasscase(mass);
    ff->selfWeightFactor = 1.1;
    ff->setNodesGroup(deck);
    // Pending updates are run before the text is composed, so that the saved bytes reflect the
    // finished edits.
    entityUpdater().flushPendingUpdates();

    const QByteArray xml = source.text();
    // The layouts other readers of the file rely on.
    QVERIFY(xml.contains("\t<mode>3</mode>\n\t<masscase>mass &#45; 1&#44; all</masscase>\n"
                         "\t<self-weight-factor>0.85</self-weight-factor>"
                         "\t<oscillation-colour>2164195328</oscillation-colour>\n"
                         "\t<flexure-colour>4278255360</flexure-colour>\n"));
    // The comma of a name is escaped twice here. The XML reader undoes one level and leaves &#44;,
    // so splitting the line at commas keeps the name in one piece. The hyphen separates nothing in
    // this list and is escaped once. After the factor -1.25 comes the count 2, then the two begin
    // times 0.5 and -2.
    QVERIFY(xml.contains("\t<case>live&amp;#44; roof &#45; west,-1.25,2,0.5,-2,0.125,3,0.25,1,4,"
                         "1,1</case>\n\t<case>sway&amp;#44;x,1,1,0,0,1,0,0,1,0,0</case>\n"));
    QVERIFY(xml.contains("\t<recording-window>1.25,7.75</recording-window>\n"
                         "\t<nodes-group>deck&#45;1&#44; east</nodes-group>\n"));
    QVERIFY(xml.contains("\t<footfall-type>2</footfall-type>\n\t<case>dead,1</case>\n"));
    // Results travel elsewhere.
    QCOMPARE(countOf(xml, "<frequency>"), 0);
    QCOMPARE(countOf(xml, "<amplitude>"), 0);

    model loaded;
    QVERIFY2(loaded.read(xml), qPrintable(presenter.texts().join('\n')));
    QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.texts().join('\n')));
    // Equal bytes show that nothing was lost or changed on the way. The checks that follow look at
    // the objects themselves, since a writer and a reader that made the same mistake would still
    // agree on the text.
    QCOMPARE(loaded.text(), xml);

    document &l = loaded.doc;
    auto *lDead = loaded.find<groupLoadcase>(l.loadcaseModel, "dead");
    auto *lLive = loaded.find<groupLoadcase>(l.loadcaseModel, "live, roof - west");
    auto *lSway = loaded.find<groupSwaycase>(l.swaycaseModel, "sway,x");
    auto *lMass = loaded.find<groupMasscase>(l.masscaseModel, "mass - 1, all");
    auto *lDeck = loaded.find<groupGroup>(l.groupModel, "deck-1, east");
    auto *lFirst = loaded.find<groupNaturalMode>(l.naturalModeModel, "first");
    auto *lBare = loaded.find<groupNaturalMode>(l.naturalModeModel, "bare");
    auto *lf = loaded.find<groupForcing>(l.forcingModel, "walk, slow");
    auto *lff = loaded.find<groupFootfall>(l.footfallModel, "footfall-a");
    // A failed QVERIFY leaves the test function, so none of these pointers is followed when one of
    // them is null.
    QVERIFY(lDead && lLive && lSway && lMass && lDeck && lFirst && lBare && lf && lff);

    QCOMPARE(lFirst->modeNumber, 3u);
    QCOMPARE(lFirst->masscase, lMass);
    QCOMPARE(lFirst->selfWeightFactor, 0.85);
    QCOMPARE(lFirst->oscillationColour.rgba(), 0x80FF0000u);
    QCOMPARE(lFirst->flexureColour.rgba(), 0xFF00FF00u);
    // The mode comes back without a frequency, as the text holds none.
    QCOMPARE(lFirst->frequency, 0.0);
    QVERIFY(!lBare->masscase);

    QCOMPARE(lf->records.size(), std::size_t(2));
    const forcingRecord_t &a = lf->records[0];
    QCOMPARE(a.target, lLive);
    QCOMPARE(a.factor, -1.25);
    QCOMPARE(a.beginTimes, std::vector<double>({0.5, -2}));
    QCOMPARE(a.attack, 0.125);
    QCOMPARE(a.sustain, 3.0);
    QCOMPARE(a.release, 0.25);
    QCOMPARE(a.pause, 1.0);
    QCOMPARE(a.applications, 4);
    QVERIFY(a.altInvert && a.halfSine);
    QCOMPARE(lf->records[1].target, lSway);
    QVERIFY(!lf->records[1].altInvert && !lf->records[1].halfSine);
    QCOMPARE(lf->masscase, lMass);
    QCOMPARE(lf->nodesGroup, lDeck);
    QCOMPARE(lf->recordFrom, 1.25);
    QCOMPARE(lf->recordUntil, 7.75);

    QCOMPARE(lff->footfallType, 2u);
    QCOMPARE(lff->terms.size(), 2);
    QCOMPARE(lff->terms.at(1)->target, lLive);
    QCOMPARE(lff->terms.at(1)->factor, 0.5);
    QCOMPARE(lff->masscase, lMass);
    QCOMPARE(lff->nodesGroup, lDeck);
    QCOMPARE(lff->paceCount, 64);
  }

  // One term of a forcing or a footfall case: taken (and written back in
  // its long form) or refused with the element's message, which fails the
  // load.
  void caseTerms_data() {
    // A forcing term is name, factor, count, that many begin times, then attack, sustain, release,
    // pause, applications and two flags. A count of n thus needs 10 + n fields. Fewer than ten
    // gives the format message; ten or more that do not fit the count give the parameters message.
    // A footfall term needs a name and a factor.
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QByteArray>("term");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("written");
    const QByteArray forcing("Forcing"), footfall("Footfall");
    const QString format("Invalid combination format");
    const QString badForcing("Invalid loadcase or parameters within forcing combination");
    const QString badFootfall("Invalid loadcase or parameters within footfall combination");

    // Count 0 with ten fields is accepted. The record gets one begin time at 0, so it is written
    // back with count 1 and eleven fields.
    QTest::newRow("forcing without begin times gets one at 0")
        << forcing << QByteArray("dead,1,0,0,1,0,0,1,0,0") << QString()
        << QByteArray("dead,1,1,0,0,1,0,0,1,0,0");
    // The factor -2.0004 becomes -2, the attack 0.12345 becomes 0.123 and the sustain 1.0006
    // becomes 1.001.
    QTest::newRow("forcing durations to thousandths, negative factor and time")
        << forcing << QByteArray("dead,-2.0004,2,0.5,-1.25,0.12345,1.0006,0,0,3,1,0") << QString()
        << QByteArray("dead,-2,2,0.5,-1.25,0.123,1.001,0,0,3,1,0");
    // Spaces around the fields are dropped, and the flags -7 and 2 both come back as 1.
    QTest::newRow("forcing flags any non-zero")
        << forcing << QByteArray(" dead , 1 , 1 , 2 , 0 , 1 , 0 , 0 , 1 , -7 , 2 ") << QString()
        << QByteArray("dead,1,1,2,0,1,0,0,1,1,1");
    QTest::newRow("forcing of nine fields")
        << forcing << QByteArray("dead,1,0,0,1,0,0,1,0") << format << QByteArray();
    // Count 2 needs twelve fields and the line has eleven. The next row errs the other way: count
    // 0 needs ten and gets eleven.
    QTest::newRow("forcing one begin time missing")
        << forcing << QByteArray("dead,1,2,0,0,1,0,0,1,0,0") << badForcing << QByteArray();
    QTest::newRow("forcing one begin time extra")
        << forcing << QByteArray("dead,1,0,5,0,1,0,0,1,0,0") << badForcing << QByteArray();
    QTest::newRow("forcing negative count")
        << forcing << QByteArray("dead,1,-1,0,1,0,0,1,0,0") << badForcing << QByteArray();
    QTest::newRow("forcing negative attack")
        << forcing << QByteArray("dead,1,0,-0.1,1,0,0,1,0,0") << badForcing << QByteArray();
    QTest::newRow("forcing negative sustain")
        << forcing << QByteArray("dead,1,0,0,-1,0,0,1,0,0") << badForcing << QByteArray();
    QTest::newRow("forcing negative release")
        << forcing << QByteArray("dead,1,0,0,1,-1,0,1,0,0") << badForcing << QByteArray();
    QTest::newRow("forcing negative pause")
        << forcing << QByteArray("dead,1,0,0,1,0,-1,1,0,0") << badForcing << QByteArray();
    QTest::newRow("forcing negative applications")
        << forcing << QByteArray("dead,1,0,0,1,0,0,-1,0,0") << badForcing << QByteArray();
    QTest::newRow("forcing flag word")
        << forcing << QByteArray("dead,1,0,0,1,0,0,1,0,yes") << badForcing << QByteArray();
    QTest::newRow("forcing begin time word")
        << forcing << QByteArray("dead,1,1,soon,0,1,0,0,1,0,0") << badForcing << QByteArray();
    QTest::newRow("forcing naming itself")
        << forcing << QByteArray("c,1,0,0,1,0,0,1,0,0") << badForcing << QByteArray();
    QTest::newRow("forcing naming nothing")
        << forcing << QByteArray("nothing,1,0,0,1,0,0,1,0,0") << badForcing << QByteArray();

    QTest::newRow("footfall factor to thousandths")
        << footfall << QByteArray("dead,2.0004") << QString() << QByteArray("dead,2");
    QTest::newRow("footfall third part ignored")
        << footfall << QByteArray("dead, 1.5 ,whatever") << QString() << QByteArray("dead,1.5");
    QTest::newRow("footfall without comma")
        << footfall << QByteArray("dead") << format << QByteArray();
    QTest::newRow("footfall naming itself")
        << footfall << QByteArray("c,1") << badFootfall << QByteArray();
    QTest::newRow("footfall factor word")
        << footfall << QByteArray("dead,half") << badFootfall << QByteArray();
  }
  void caseTerms() {
    QFETCH(QByteArray, element);
    QFETCH(QByteArray, term);
    QFETCH(QString, message);
    QFETCH(QByteArray, written);
    scriptedPresenter presenter;
    model m;
    // The load case comes first, so "dead" can be found, and the element under test is called "c",
    // the name the rows use for a case that refers to itself.
    const bool ok = m.read(wrap("<Loadcase name=\"dead\"/><" + element + " name=\"c\"><case>" +
                                term + "</case></" + element + ">"));
    const QString shown = presenter.texts().join('\n');
    if (!message.isEmpty()) {
      QVERIFY(!ok);
      QVERIFY2(shown.contains(message), qPrintable(shown));
      // The format message is not the parameters message.
      if (message.startsWith(QLatin1String("Invalid combination")))
        QVERIFY2(!shown.contains(QLatin1String("parameters")), qPrintable(shown));
      return;
    }
    QVERIFY2(ok, qPrintable(shown));
    QVERIFY2(presenter.shown.isEmpty(), qPrintable(shown));
    const QByteArray text = m.text();
    QVERIFY2(text.contains("\t<case>" + written + "</case>\n"), text.constData());
  }

  // The value children: what they store, and which of them fail the load.
  void valueChildren_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("remark"); // empty: none
    const QString forcingDefaults("forcing base 1 damping 0 sw 1 rms 1 window 0,0 mass - nodes -");
    // The element gives nothing but its type, so the rest of the expected line shows the values a
    // new footfall case starts with. The negative type becomes 0 without a remark.
    QTest::newRow("footfall type -3 reads as 0")
        << QByteArray("<Footfall name=\"ff\"><footfall-type>-3</footfall-type></Footfall>") << true
        << "footfall type 0 freq 1-4.5 pace 100 cutoff 24 damping 0 sw 1 mass - nodes -"
        << QString();
    QTest::newRow("footfall values and references")
        << QByteArray("<Masscase name=\"m\"/><Group name=\"g\"/><Footfall name=\"ff\">"
                      "<footfall-type>1</footfall-type><lowfreq>2</lowfreq><highfreq>9.5"
                      "</highfreq><pacecount>12</pacecount><cutoff>3</cutoff><damping>0.05"
                      "</damping><masscase>m</masscase><self-weight-factor>0.5"
                      "</self-weight-factor><nodes-group>g</nodes-group></Footfall>")
        << true << "footfall type 1 freq 2-9.5 pace 12 cutoff 3 damping 0.05 sw 0.5 mass m nodes g"
        << QString();
    QTest::newRow("footfall type word")
        << QByteArray("<Footfall name=\"ff\"><footfall-type>two</footfall-type></Footfall>")
        << false << "" << QString();
    QTest::newRow("footfall pace count fraction")
        << QByteArray("<Footfall name=\"ff\"><pacecount>1.5</pacecount></Footfall>") << false << ""
        << QString();
    QTest::newRow("recording window of three parts changes nothing")
        << QByteArray("<Forcing name=\"f\"><recording-window>1,2,3</recording-window></Forcing>")
        << true << forcingDefaults << QString();
    QTest::newRow("recording window of two")
        << QByteArray("<Forcing name=\"f\"><recording-window> 1.5 , 2 </recording-window>"
                      "<basefreq>3</basefreq><damping>0.1</damping><rms-window>4</rms-window>"
                      "<self-weight-factor>0</self-weight-factor></Forcing>")
        << true << "forcing base 3 damping 0.1 sw 0 rms 4 window 1.5,2 mass - nodes -" << QString();
    QTest::newRow("recording window end word")
        << QByteArray("<Forcing name=\"f\"><recording-window>1,end</recording-window></Forcing>")
        << false << "" << QString();
    QTest::newRow("forcing base frequency word")
        << QByteArray("<Forcing name=\"f\"><basefreq>fast</basefreq></Forcing>") << false << ""
        << QString();
    QTest::newRow("forcing unknown masscase and group clear them")
        << QByteArray("<Forcing name=\"f\"><masscase>none</masscase><nodes-group>none"
                      "</nodes-group></Forcing>")
        << true << forcingDefaults << QString();
    QTest::newRow("mode colour sets both, mode number in hexadecimal")
        << QByteArray("<Natural-mode name=\"n\"><mode>0x10</mode><colour>0xFF00FF00</colour>"
                      "</Natural-mode>")
        << true << "mode 16 mass - sw 1 colours ff00ff00 ff00ff00" << QString();
    // No mass case "m" exists in this body, so the reference stays null. The unreadable mode
    // number costs a remark but does not fail the load, unlike the word given as a self-weight
    // factor further down.
    QTest::newRow("mode number word reads as 0")
        << QByteArray("<Natural-mode name=\"n\"><mode>second</mode><masscase>m</masscase>"
                      "</Natural-mode>")
        << true << "mode 0 mass - sw 1 colours %1 %2"
        << "The natural mode 'n' has a mode out of range: second; it reads as 0.";
    // The number is just above the largest double, about 1.797e308, so it cannot be held as a
    // finite value.
    QTest::newRow("mode number 1.8e308 reads as 0")
        << QByteArray("<Natural-mode name=\"n\"><mode>1.8e308</mode></Natural-mode>") << true
        << "mode 0 mass - sw 1 colours %1 %2"
        << "The natural mode 'n' has a mode out of range: 1.8e308; it reads as 0.";
    QTest::newRow("mode colour NaN reads as 0")
        << QByteArray("<Natural-mode name=\"n\"><mode>2</mode><colour>NaN</colour>"
                      "</Natural-mode>")
        << true << "mode 2 mass - sw 1 colours 0 0"
        << "The natural mode 'n' has a colour out of range: NaN; it reads as 0.";
    // The plain colour sets both colours first, then the flexure colour replaces its own with 0,
    // and the oscillation colour keeps ff00ff00.
    QTest::newRow("mode flexure colour inf reads as 0")
        << QByteArray("<Natural-mode name=\"n\"><mode>2</mode><colour>0xFF00FF00</colour>"
                      "<flexure-colour>inf</flexure-colour></Natural-mode>")
        << true << "mode 2 mass - sw 1 colours ff00ff00 0"
        << "The natural mode 'n' has a colour (flexure-colour) out of range: inf; it reads as 0.";
    QTest::newRow("mode self-weight word")
        << QByteArray("<Natural-mode name=\"n\"><self-weight-factor>some</self-weight-factor>"
                      "</Natural-mode>")
        << false << "" << QString();
    QTest::newRow("mode unknown child")
        << QByteArray("<Natural-mode name=\"n\"><period>2</period></Natural-mode>") << false << ""
        << QString();
  }
  void valueChildren() {
    QFETCH(QByteArray, body);
    QFETCH(bool, loads);
    QFETCH(QString, expected);
    QFETCH(QString, remark);
    scriptedPresenter presenter;
    model m;
    QCOMPARE(m.read(wrap(body)), loads);
    if (!loads) {
      QVERIFY(!presenter.shown.isEmpty());
      return;
    }
    if (remark.isEmpty())
      QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.texts().join('\n')));
    else
      QVERIFY2(presenter.texts().join('\n').contains(remark),
               qPrintable(presenter.texts().join('\n')));
    // Rows whose colours are left alone carry place marks instead of numbers. They are filled from
    // a mode made after the load; its name is not "n", so the description does not pick it up.
    if (expected.contains(QLatin1String("%1"))) {
      // The colours a new mode of the list starts with.
      const groupNaturalMode *fresh = m.doc.naturalModeModel->createEntity("fresh");
      expected = expected.arg(fresh->oscillationColour.rgba(), 0, 16)
                     .arg(fresh->flexureColour.rgba(), 0, 16);
    }
    QCOMPARE(describe(m), expected);
  }

  // Once the file is in, every natural mode builds its mode shape from its
  // rows and every combination is summed again: the file holds no results
  // of a linear combination.
  void readBuildsModeShapesAndSuperposes() {
    scriptedPresenter presenter;
    model m;
    document &d = m.doc;
    // Made before the read, because readModelFile adds to what the document holds. Its three
    // oscillation rows and one flexure row should end up with three and one shape objects.
    groupNaturalMode *held = d.naturalModeModel->createEntity("held");
    for (int i = 0; i < 3; ++i)
      held->addOscillation(new abstractOscillation);
    held->addFlexure(new abstractFlexure);
    groupCombination *before = d.combinationModel->createEntity("before");
    superposed = 0;
    setSuperposeFunction(&countSuperpose);
    QBuffer buffer;
    buffer.setData(model::packed(
        wrap("<Loadcase name=\"a\"/><Combination name=\"linear\"><case>a,1</case></Combination>"
             "<Combination name=\"second\"><secondorder></secondorder><case>a,1</case>"
             "</Combination>")));
    buffer.open(QIODevice::ReadOnly);
    const bool ok = d.readModelFile(&buffer, false);
    // Taken out before the first check: a failing check leaves the function, and the counting
    // function would then stay installed for later tests.
    setSuperposeFunction(nullptr);
    QVERIFY2(ok, qPrintable(presenter.texts().join('\n')));
    QCOMPARE(held->oscillationObjects.size(), std::size_t(3));
    QCOMPARE(held->flexureObjects.size(), std::size_t(1));
    // Each shape object has to point at the row with its own index, so the order is checked as
    // well as the number.
    QCOMPARE(held->oscillationObjects[2]->result, held->oscillations->at(2));
    QCOMPARE(held->flexureObjects[0]->result, held->flexures->at(0));
    // The two linear ones, the one held before included; not the second-order one.
    QCOMPARE(superposed, 2);
    QVERIFY(before);
  }
};

int tst_dynamicelements::superposed = 0;

// The class carries Q_OBJECT and is declared in a source file, so moc's output for it has to be
// included after the class.
ORMO_TEST(tst_dynamicelements)
#include "tst_dynamicelements.moc"
