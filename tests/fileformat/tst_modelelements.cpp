/*
 * Sends a whole structural model through the document's save, load and merge, and checks both the
 * text and the objects that come back. The helper packs XML into the stored form and hands it to a
 * load, which replaces the document's contents, or to a merge, which adds to them. Most tests then
 * compose the text again and compare it with the first, since a saved file should read back to
 * itself. Others feed in small XML bodies for rounding, refusals, names and references. The
 * section type tests also go through the table's cells and Undo.
 */
#include "ormotest.h"
#include "ownentities.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssectype.h"
#include "entities/vectors.h"
#include "expressions/absexpression.h"
#include "fileformat/drawingelements.h"
#include "fileformat/loadelements.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/propertyelements.h"
#include "models/modelcombination.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelmasscase.h"
#include "models/modelnaturalmode.h"
#include "models/modelswaycase.h"
#include "models/modelexpression.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmiscshells.h"
#include "models/modelsheetshells.h"
#include "models/modelsectiontype.h"
#include "models/structuremodels.h"
#include "model_sampler.h"
#include "reports/widgetreport.h"
#include "reportwindows.h"
#include "scriptedpresenter.h"

#include <QBuffer>
#include <cmath>
#include <QtEndian>
#include <functional>
#include <map>

// A value typed into a section type's cell.
struct typedCell {
  // The name of the section type, which finds the row. A name is used because a row number would
  // depend on the table's order. Both pointers refer to string literals and own nothing.
  const char *type;
  int column;
  const char *value;
};
using cellEdits = QList<typedCell>;
// Lets a list of edits be a column of test data, which stores its values by their registered type.
Q_DECLARE_METATYPE(cellEdits)

// Every kind of a structural model with its loading, cases, sections and
// drawing entities, through the document's save, load and merge.
class tst_modelelements : public QObject {
  Q_OBJECT

  struct model {
    document doc;

    QByteArray text() {
      return composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), false);
    }
    // Both ways take the same packed bytes, so a body can be loaded and then merged into itself.
    // The byte array has to outlive the buffer, which reads from it without a copy.
    bool read(const QByteArray &xml, bool merge) {
      QByteArray bytes = encodeModelBytes(xml, storedForm_t::compressed);
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::ReadOnly);
      return merge ? doc.mergeFile(&buffer, true) : doc.loadFile(&buffer, true);
    }
    template <typename T, typename M> T *find(M *m, const char *name) {
      return static_cast<T *>(m->findByName(QString::fromUtf8(name)));
    }
  };

  static QByteArray wrap(const QByteArray &body) {
    return "<ormo version=\"0.20\">" + body + "</ormo>";
  }

private slots:
  // The sampler fills one document with the entities looked up below. The text is checked at a few
  // places, loaded into a second document and composed again, and then the objects are examined
  // one by one.
  void wholeModelLoadsBackEqual() {
    scriptedPresenter presenter;
    model source;
    fillEveryKind(source.doc);
    const QByteArray xml = source.text();
    // Layouts that other readers of the file rely on.
    QVERIFY(xml.contains("\t<restrained>000111</restrained>\n\t<kx>1234</kx>\n"));
    QVERIFY(xml.contains("\t<annotation>wind &lt;west&gt; &amp; rain</annotation>\n"));
    QVERIFY(xml.contains("\t<torsion>0, 30</torsion>\n"));
    // A hyphen in a node name cannot be taken for the pair's separator.
    QVERIFY(xml.contains("\t<nodes>n2 - n&amp;#45;3</nodes>\n"));
    // The factor is written with all nine decimals. The sway case keeps it so when read, while a
    // mass case rounds its factors to thousandths.
    QVERIFY(xml.contains("\t<interpret>1</interpret>\t<fromX>2</fromX>\t<fromY>0</fromY>"
                         "\t<fromZ>0</fromZ>\t<case>dead,0.123456789</case>\n"));
    QVERIFY(xml.contains("\t<secondorder></secondorder>\t<case>dead,1.35</case>\n"));
    // The decimal form of 0x80FF0000: 2147483648 for the top bit and 16711680 for the red byte
    // make 2164195328. The loaded load case is compared with the hexadecimal form further down.
    QVERIFY(xml.contains("\t<lof-colour>2164195328</lof-colour>\n"));
    QVERIFY(xml.contains("\t<pattern>2.0,1.3</pattern>\n"));
    QVERIFY(xml.contains("\t<shape flip=\"2\">tube</shape>\n"));
    QVERIFY(xml.contains("\t<generator type=\"Custom\"></generator>\n"));
    QVERIFY(xml.contains("\t<pos>1234.5678, 0, 0</pos>\n"));

    model loaded;
    QVERIFY2(loaded.read(xml, false), qPrintable(presenter.texts().join('\n')));
    // A successful load may still have shown remarks, so silence is checked separately.
    QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.texts().join('\n')));
    QCOMPARE(loaded.text(), xml);

    document &d = loaded.doc;
    auto *span = loaded.find<absExpression>(d.expressionModel, "span");
    auto *logo = loaded.find<absResource>(d.resourceModel, "logo & co");
    auto *title = loaded.find<absTitle>(d.titleModel, "block");
    auto *style = loaded.find<absStyle>(d.styleModel, "house");
    auto *report = loaded.find<absReport>(d.reportModel, "summary");
    auto *pin = loaded.find<objDOF>(d.dofModel, "pin");
    auto *steel = loaded.find<absMaterial>(d.materialModel, "steel");
    auto *tube = loaded.find<absSectionShape>(d.sectionShapeModel, "tube");
    auto *ub = loaded.find<absSection>(d.sectionModel, "UB 203x133x25");
    auto *beam = loaded.find<absSecType>(d.sectionTypeModel, "beam");
    auto *custom = loaded.find<absSecType>(d.sectionTypeModel, "custom");
    auto *n1 = loaded.find<objNode>(d.nodeModel, "n1");
    auto *n2 = loaded.find<objNode>(d.nodeModel, "n2");
    auto *n3 = loaded.find<objNode>(d.nodeModel, "n-3");
    auto *m1 = loaded.find<objMember>(d.memberModel, "m1");
    auto *m2 = loaded.find<objMember>(d.memberModel, "m2");
    auto *nl = loaded.find<objNodeLoad>(d.nodeLoadModel, "nl1");
    auto *nlx = loaded.find<objNodeLoad>(d.nodeLoadModel, "nl2");
    auto *dl = loaded.find<objDistLoad>(d.distLoadModel, "dl1");
    auto *st = loaded.find<objSettlement>(d.settlementModel, "st1");
    auto *lof = loaded.find<objLOF>(d.lofModel, "lf1");
    auto *th = loaded.find<objThermal>(d.thermalModel, "th1");
    auto *dead = loaded.find<groupLoadcase>(d.loadcaseModel, "dead");
    auto *live = loaded.find<groupLoadcase>(d.loadcaseModel, "live, roof - west");
    auto *sway = loaded.find<groupSwaycase>(d.swaycaseModel, "sway");
    auto *mass = loaded.find<groupMasscase>(d.masscaseModel, "mass");
    auto *uls = loaded.find<groupCombination>(d.combinationModel, "ULS");
    auto *g = loaded.find<groupGroup>(d.groupModel, "floor");
    // Stops here when a name was not found, before the pointers are followed.
    QVERIFY(span && logo && title && style && report && pin && steel && tube && ub && beam &&
            custom && n1 && n2 && n3 && m1 && m2 && nl && nlx && dl && st && lof && th && dead &&
            live && sway && mass && uls && g);

    QCOMPARE(span->formulaText(), QStringLiteral("12.5"));
    QCOMPARE(logo->image.size(), QSize(4, 3));
    QCOMPARE(logo->image.pixelColor(1, 1), QColor(255, 0, 0));
    QCOMPARE(title->entries, QStringList({"first", "second <line>"}));
    QCOMPARE(title->logo, logo);
    QCOMPARE(style->pattern, QList<double>({2, 1.3}));
    QCOMPARE(style->inkWidth, 0.4);
    QCOMPARE(style->constructionColour.rgba(), qRgba(0, 170, 255, 160));
    QCOMPARE(report->contents, QStringList({"heading\n  indented"}));

    QCOMPARE(tube->surfaces.size(), std::size_t(1));
    QCOMPARE(tube->surfaces[0].corner[2], vector3(1, 1, 0));
    QCOMPARE(tube->cylinders[0].topRadius, 0.25);
    QCOMPARE(ub->material, steel);
    QCOMPARE(ub->shape, tube);
    QCOMPARE(ub->Ixx, 2.3403e-5);
    QCOMPARE(beam->section, ub);
    QCOMPARE(beam->shape, tube);
    QCOMPARE(beam->flip, 2);
    QCOMPARE(custom->generator.kind, int(absSecType::generator_t::kindCustom));
    QCOMPARE(custom->generator.cad, QStringLiteral("M 0 0 L 1 <1>"));
    QCOMPARE(custom->values[absSecType::valueArea], 0.01);

    QCOMPARE(m1->nodeA, n1);
    QCOMPARE(m1->nodeB, n2);
    QCOMPARE(m1->axis().mode, int(memberAxis_t::modeZ));
    QCOMPARE(m1->dofA, pin);
    // The other end has no DOF, so an absent reference has to stay null and not take over the one
    // from end A.
    QVERIFY(!m1->dofB);
    QCOMPARE(m1->sectionType, beam);
    QCOMPARE(m2->nodeB, n3);
    QCOMPARE(m2->axis().node, n1);

    QCOMPARE(nl->node, n1);
    QCOMPARE(nl->linear(), vector3(150, 0, -201));
    // The stored vector and the computed one differ in x, 1 against 11, so the load has to bring
    // back what makes the difference as well as the vector itself.
    QCOMPARE(nlx->linear(), vector3(1, 2, 3));
    QCOMPARE(nlx->computedLinear(), vector3(11, 2, 3));
    QCOMPARE(dl->member, m1);
    QVERIFY(dl->localAxes);
    QCOMPARE(dl->shape, 1);
    QCOMPARE(dl->from, -0.25);
    QCOMPARE(dl->linearB, vector3(0, 0, -5000));
    QCOMPARE(dl->torsionB, 30.0);
    QCOMPARE(dl->link->annotation(), QStringLiteral("wind <west> & rain"));
    QCOMPARE(st->offset, vector3(0, 0, -0.0125));
    QCOMPARE(lof->delta, 0.0012);
    QCOMPARE(th->member, m2);
    QCOMPARE(th->ta, 12.3);
    QCOMPARE(th->dtmajor, 1.5);

    // Compared as whole vectors, so a load that is missing, doubled or out of order fails.
    QCOMPARE(dead->nodeLoads.toVector(), std::vector<objNodeLoad *>({nl, nlx}));
    QCOMPARE(dead->distLoads.toVector(), std::vector<objDistLoad *>({dl}));
    QCOMPARE(dead->settlements.toVector(), std::vector<objSettlement *>({st}));
    QCOMPARE(live->lackOfFits.toVector(), std::vector<objLOF *>({lof}));
    QCOMPARE(live->thermalEffects.toVector(), std::vector<objThermal *>({th}));
    // One node load belongs to two load cases, and the link is checked from the load's side too.
    // Lists that agree on one side alone would leave the load and its cases in disagreement.
    QVERIFY(nl->loadcases.contains(dead) && nl->loadcases.contains(live));
    QCOMPARE(live->usage, int(groupLoadcase::usageAnnotation));
    QVERIFY(!live->sortable);
    QCOMPARE(live->lofColour.rgba(), 0x80FF0000u);
    QCOMPARE(sway->interpret, 1);
    QCOMPARE(sway->fromX, 2);
    QCOMPARE(sway->terms.size(), 1);
    QCOMPARE(sway->terms.at(0)->target, dead);
    QCOMPARE(sway->terms.at(0)->factor, 0.123456789);
    QCOMPARE(mass->terms.size(), 2);
    QCOMPARE(mass->terms.at(1)->target, live);
    QCOMPARE(mass->terms.at(1)->factor, 0.3);
    QVERIFY(uls->secondOrder);
    QCOMPARE(uls->terms.size(), 2);
    QCOMPARE(uls->terms.at(0)->target, dead);
    QCOMPARE(uls->terms.at(1)->factor, 1.5);
    QCOMPARE(g->texture, logo);
    // Membership is asked of the members themselves, and n-3 is the counter-example that must stay
    // outside the group.
    QVERIFY(n1->groups.contains(g) && n2->groups.contains(g) && m1->groups.contains(g));
    QVERIFY(!n3->groups.contains(g));
  }

  // Seventeen nodes give sixteen names on the first line, which ends in a comma, and the last name
  // on a line of its own. The tabs and line breaks around the list are part of the expected text.
  void groupListBreaksAfterSixteenNames() {
    model m;
    groupGroup *g = m.doc.groupModel->createEntity("all");
    for (int i = 1; i <= 17; ++i)
      m.doc.nodeModel->createEntity(QStringLiteral("n%1").arg(i))->joinGroup(g);
    entityUpdater().flushPendingUpdates();
    QVERIFY(m.text().contains("\t<nodes>\n\t\tn1, n2, n3, n4, n5, n6, n7, n8, n9, n10, n11, n12, "
                              "n13, n14, n15, n16,\n\t\tn17\n\t</nodes>\n"));
  }

  void defaultStyleColoursArePacked() {
    model m;
    absStyle *s = m.doc.styleModel->createEntity("Default");
    s->setDefaults();
    const QByteArray xml = m.text();
    // Alpha comes first in the packed number, then red, green and blue: 160, 0, 170, 255 is
    // 0xA000AAFF, or 2684398335. The variable colour is 0xA0FF557F, or 2701088127, and both share
    // one element with a comma between them.
    const quint32 construction = qRgba(0, 170, 255, 160);
    const quint32 variable = qRgba(255, 85, 127, 160);
    QVERIFY(xml.contains(QStringLiteral("\t<construction-colour>%1,%2</construction-colour>\n")
                             .arg(construction)
                             .arg(variable)
                             .toUtf8()));
    // Opaque black: 0xFF000000 as an unsigned decimal.
    QVERIFY(xml.contains("\t<ink-colour>4278190080</ink-colour>\n"));
  }

  // Values that the readers round, and texts that they take in other forms.
  // A style value the style table would refuse is left out with a remark
  // (1e308 mm became an infinity that the save wrote and no open read).
  void styleValuesBeyondTheTable_data() {
    // The rows give one number too large in either direction and three dash patterns: one with a
    // negative length, one with nine lengths and one whose lengths are all 0. The remark names the
    // style, the child and the text as it stood in the file.
    QTest::addColumn<QByteArray>("child");
    QTest::addColumn<QString>("remark");
    QTest::newRow("ink width of 1e308")
        << QByteArray("<ink-width>1e308</ink-width>")
        << "The style 's': the ink-width 1e308 is out of range; it is left out.";
    QTest::newRow("arrow size of -1e308") << QByteArray("<arrow-size>-1e308</arrow-size>")
                                          << "The style 's': the arrow-size -1e308 is out of range";
    QTest::newRow("negative dash") << QByteArray("<pattern>2,-1</pattern>")
                                   << "The style 's': the pattern 2,-1 is out of range";
    QTest::newRow("nine lengths") << QByteArray("<pattern>1,1,1,1,1,1,1,1,1</pattern>")
                                  << "The style 's': the pattern 1,1,1,1,1,1,1,1,1 is out of range";
    QTest::newRow("no length") << QByteArray("<pattern>0,0</pattern>")
                               << "The style 's': the pattern 0,0 is out of range";
  }
  // The load has to succeed in spite of the value, and the style has to stay usable: finite sizes
  // and an empty pattern. The pattern is empty in the size rows as well, since nothing in them
  // sets it.
  void styleValuesBeyondTheTable() {
    QFETCH(QByteArray, child);
    QFETCH(QString, remark);
    scriptedPresenter presenter;
    model m;
    QVERIFY(m.read(wrap("<Style name=\"s\">" + child + "</Style>"), false));
    QVERIFY2(presenter.texts().join('\n').contains(remark),
             qPrintable(presenter.texts().join('\n')));
    auto *style = m.find<absStyle>(m.doc.styleModel, "s");
    QVERIFY(style);
    QVERIFY(std::isfinite(style->inkWidth) && std::isfinite(style->arrowSize));
    QVERIFY(style->pattern.isEmpty());
    // Saving what is left and reading it again shows that the refused value did not reach the file
    // in another form.
    const QByteArray saved = m.text();
    model again;
    QVERIFY(again.read(saved, false));
    QCOMPARE(again.text(), saved);
  }

  void readerRounding_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // Halves go away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3. Rounding halves
    // to even would give 2 and -2.
    QTest::newRow("spring halves away from zero")
        << QByteArray("<DOF name=\"d\"><kx>2.5</kx><ky>-2.5</ky></DOF>") << "d 3 -3";
    // 150.4 falls to 150 and -200.5 goes to -201. The node stands in the body because the load
    // refers to it.
    QTest::newRow("node load whole newtons")
        << QByteArray("<Node name=\"a\"><pos>0,0,0</pos></Node><Node-load name=\"l\"><node>a"
                      "</node><linear>150.4, 0, -200.5</linear><moment>0,0,0</moment>"
                      "</Node-load>")
        << "l 150 0 -201";
    // 1.2346 becomes 1.235, and the spaces around the number are ignored.
    QTest::newRow("masscase factor to thousandths")
        << QByteArray("<Loadcase name=\"c\"/><Masscase name=\"m\"><case>c, 1.2346 </case>"
                      "</Masscase>")
        << "m 1.235";
    QTest::newRow("thermal tenths")
        << QByteArray("<Thermal-effect name=\"t\"><ta>12.25</ta><tb>-12.25</tb><dtmajor>0"
                      "</dtmajor><dtminor>0</dtminor></Thermal-effect>")
        << "t 12.3 -12.3";
    // 0.37 becomes 0.4. The colour is given in hexadecimal and compared as the decimal 4294901760,
    // which is 0xFFFF0000.
    QTest::newRow("style tenths and hexadecimal colour")
        << QByteArray("<Style name=\"s\"><ink-width>0.37</ink-width><ink-colour>0xFFFF0000"
                      "</ink-colour></Style>")
        << "s 0.4 4294901760";
  }
  // Each row's result is found by the name of its object, so the names d, l, m, t and s tell the
  // branches apart. A new row needs one of these names or a branch of its own; otherwise the
  // result stays empty and the comparison fails.
  void readerRounding() {
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    scriptedPresenter presenter;
    model m;
    QVERIFY2(m.read(wrap(body), false), qPrintable(presenter.texts().join('\n')));
    document &d = m.doc;
    QString got;
    if (auto *dof = m.find<objDOF>(d.dofModel, "d"))
      got = QStringLiteral("d %1 %2").arg(dof->springRate(0)).arg(dof->springRate(1));
    else if (auto *l = m.find<objNodeLoad>(d.nodeLoadModel, "l"))
      got = QStringLiteral("l %1 %2 %3")
                .arg(l->linear().x())
                .arg(l->linear().y())
                .arg(l->linear().z());
    else if (auto *mc = m.find<groupMasscase>(d.masscaseModel, "m"))
      got = QStringLiteral("m %1").arg(mc->terms.size() ? mc->terms.at(0)->factor : -1);
    else if (auto *t = m.find<objThermal>(d.thermalModel, "t"))
      got = QStringLiteral("t %1 %2").arg(t->ta).arg(t->tb);
    else if (auto *s = m.find<absStyle>(d.styleModel, "s"))
      got = QStringLiteral("s %1 %2").arg(s->inkWidth).arg(s->inkColour.rgba());
    QCOMPARE(got, expected);
  }

  // A refused element fails the load: a message, a new model, no file name.
  void refusedElementsFailTheLoad_data() {
    // The refusals are of several sorts: references to the case itself, to a kind that is not
    // allowed or to nothing; values that cannot be read; a child the element does not have; and
    // packed blocks that claim too much.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("combination naming itself")
        << QByteArray("<Combination name=\"c\"><case>c,1</case></Combination>")
        << "Invalid loadcase within combination";
    QTest::newRow("combination term without factor")
        << QByteArray("<Loadcase name=\"a\"/><Combination name=\"c\"><case>a</case></Combination>")
        << "Invalid combination format";
    // The combination "c" exists, so the refusal comes from its kind and not from a name that
    // cannot be found.
    QTest::newRow("swaycase naming a combination")
        << QByteArray("<Combination name=\"c\"/><Swaycase name=\"s\"><case>c,1</case></Swaycase>")
        << "Invalid loadcase within swaycase";
    QTest::newRow("masscase naming nothing")
        << QByteArray("<Masscase name=\"m\"><case>nothing,1</case></Masscase>")
        << "Invalid loadcase within masscase";
    QTest::newRow("section generator of no kind")
        << QByteArray("<SectionType name=\"t\"><generator type=\"None\"></generator></SectionType>")
        << "Badly specified section generation";
    QTest::newRow("section type params unreadable")
        << QByteArray("<SectionType name=\"t\"><params>E=x</params></SectionType>")
        << "Cannot interpret section-type parameters";
    QTest::newRow("distributed load pair of three")
        << QByteArray("<Distributed-load name=\"d\"><linearX>1,2,3</linearX></Distributed-load>")
        << "could not be read.";
    QTest::newRow("annotation on a node load")
        << QByteArray("<Node-load name=\"l\"><annotation>x</annotation></Node-load>")
        << "Unknown tag 'annotation'";
    QTest::newRow("style pattern word")
        << QByteArray("<Style name=\"s\"><pattern>1,dash</pattern></Style>")
        << "could not be read.";
    // A packed block inside the file obeys the file's own limits: this one
    // claims 1,000 times its size, 100 MB (it was allocated in full).
    QByteArray bomb(100000 + 4, 'x');
    // The first four bytes hold the unpacked size with the highest byte first, as qCompress writes
    // it. The 100,000 bytes after them are plain filler, so the claim of 100,000,000 has to be
    // refused from the header.
    qToBigEndian<quint32>(100000000, bomb.data());
    QTest::newRow("image past the packing limits")
        << "<Resource name=\"r\"><image>" + bomb.toBase64() + "</image></Resource>"
        << "The image of the resource 'r': The file is damaged";
    QTest::newRow("font past the packing limits")
        << "<Style name=\"s\"><text-font>" + bomb.toBase64() + "</text-font></Style>"
        << "The font of the style 's': The file is damaged";
  }
  // The tables are counted before the load, because a new document may already hold entities of
  // its own. After the failure the same sum is expected: what the body created is gone, and what
  // belongs to a new model is back.
  void refusedElementsFailTheLoad() {
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    scriptedPresenter presenter;
    model m;
    // A failed load leaves a new model: what the reset puts there and no more.
    const int fresh = m.doc.loadcaseModel->count() + m.doc.combinationModel->count() +
                      m.doc.sectionTypeModel->count() + m.doc.styleModel->count() +
                      m.doc.nodeLoadModel->count() + m.doc.distLoadModel->count();
    QVERIFY(!m.read(wrap(body), false));
    QVERIFY(!presenter.shown.isEmpty());
    const QString shown = presenter.texts().join('\n');
    if (!message.isEmpty())
      QVERIFY2(shown.contains(message), qPrintable(shown));
    // The program's own words only: no line of the XML reader's.
    QVERIFY2(!shown.contains(QLatin1String("error triggered by consumer")), qPrintable(shown));
    QVERIFY2(!shown.contains(QLatin1String("<br><br>")), qPrintable(shown));
    // Without a file name, a document left behind by a failed load is not tied to the file that
    // could not be read.
    QVERIFY(m.doc.fileName().isEmpty());
    QCOMPARE(m.doc.loadcaseModel->count() + m.doc.combinationModel->count() +
                 m.doc.sectionTypeModel->count() + m.doc.styleModel->count() +
                 m.doc.nodeLoadModel->count() + m.doc.distLoadModel->count(),
             fresh);
  }

  // A file's own loadcase that carries a special loadcase's name: the terms
  // naming it stay with it, and it takes another name with a remark.
  void fileCaseWinsOverSpecialLoadcase() {
    scriptedPresenter presenter;
    model m;
    groupLoadcase *gravity = m.doc.gravityZ(); // every new model has it
    // The combination and the mass case both use the clashing name, so the test can see that terms
    // in two kinds of case go to the file's own load case.
    const QByteArray xml =
        wrap("<Loadcase name=\"Gravity in Z\"/><Combination name=\"c\"><case>Gravity in Z,1.5"
             "</case></Combination><Masscase name=\"m\"><case>Gravity in Z,1</case></Masscase>");
    QVERIFY(m.read(xml, true));
    QCOMPARE(m.doc.loadcaseModel->count(), 1);
    auto *own = static_cast<groupLoadcase *>(m.doc.loadcaseModel->entityAt(0));
    QVERIFY(own != gravity);
    // Compared without regard to case, since a name that differs in capitals alone would still
    // clash. The next line makes sure that the new name is not that of another special load case
    // either.
    QVERIFY(own->name().compare("Gravity in Z", Qt::CaseInsensitive) != 0);
    QVERIFY(!m.doc.specialLoadcaseModel->findByName(own->name()));
    auto *c = m.find<groupCombination>(m.doc.combinationModel, "c");
    auto *mass = m.find<groupMasscase>(m.doc.masscaseModel, "m");
    QVERIFY(c && mass);
    QCOMPARE(c->terms.at(0)->target, own);
    QCOMPARE(mass->terms.at(0)->target, own);
    QVERIFY2(presenter.texts().join('\n').contains("has the name of a special loadcase"),
             qPrintable(presenter.texts().join('\n')));
    // Without a file case of that name the term finds the special one.
    QVERIFY(
        m.read(wrap("<Combination name=\"d\"><case>Gravity in Z,1</case></Combination>"), true));
    // The case from the first read is still in the document, but under its new name, so this term
    // goes to the special load case. The two reads therefore have to run in this order.
    QCOMPARE(m.find<groupCombination>(m.doc.combinationModel, "d")->terms.at(0)->target, gravity);
  }

  // A library's section carries its library's label in its name, so that
  // the section types naming "Test: T1" find it; a section without the
  // attribute keeps its name through any number of saves.
  void sectionLibraryLabel() {
    scriptedPresenter presenter;
    model m;
    QVERIFY(m.read(wrap("<Section lib=\"Test\" name=\"T1\"/><Section name=\"Plain\"/>"
                        "<SectionType name=\"t\"><section>Test: T1</section></SectionType>"),
                   false));
    // The library's label and the name are joined with a colon and a space: "Test" and "T1" give
    // "Test: T1". The bare name must not find the section any more, or two names would lead to it.
    auto *labelled = m.find<absSection>(m.doc.sectionModel, "Test: T1");
    QVERIFY(labelled);
    QVERIFY(!m.doc.sectionModel->findByName("T1"));
    QCOMPARE(m.find<absSecType>(m.doc.sectionTypeModel, "t")->section, labelled);
    QVERIFY(m.doc.sectionModel->findByName("Plain"));
    // Finding the name unchanged after a further load shows that the label was neither lost nor
    // put in front a second time, as in "Test: Test: T1".
    for (int i = 0; i < 2; ++i) {
      model again;
      QVERIFY(again.read(m.text(), false));
      QVERIFY(again.doc.sectionModel->findByName("Test: T1"));
      QVERIFY(again.doc.sectionModel->findByName("Plain"));
      QCOMPARE(again.text(), m.text());
    }
  }

  // Only the kinds whose tables have a default take it from the "D" flag.
  void defaultMarkingByKind_data() {
    // The tag serves as the row's name, as the element to read and as the key to its table.
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<bool>("marks");
    for (const char *tag : {"Style", "Title", "Material", "Loadcase", "Masscase", "Group"})
      QTest::newRow(tag) << QByteArray(tag) << true;
    for (const char *tag : {"Swaycase", "Combination", "Section", "Resource", "Report",
                            "SectionShape", "SectionType"})
      QTest::newRow(tag) << QByteArray(tag) << false;
  }
  void defaultMarkingByKind() {
    QFETCH(QByteArray, tag);
    QFETCH(bool, marks);
    scriptedPresenter presenter;
    model m;
    // Each table with its current entity, read or cleared.
    std::map<QByteArray, std::pair<modelBaseclass_statics *, std::function<abstractEntity *(bool)>>>
        tables;
    // Each table's currentEntity has a type of its own, so the tables cannot share one pointer to
    // it. The lambda hides that behind a function: called with true it clears the current entity
    // first, and in both cases it returns what is current now.
    auto add = [&tables](const char *t, auto *table) {
      tables[t] = {table, [table](bool clear) -> abstractEntity * {
                     if (clear)
                       table->currentEntity = nullptr;
                     return table->currentEntity;
                   }};
    };
    add("Style", m.doc.styleModel);
    add("Title", m.doc.titleModel);
    add("Material", m.doc.materialModel);
    add("Loadcase", m.doc.loadcaseModel);
    add("Masscase", m.doc.masscaseModel);
    add("Group", m.doc.groupModel);
    add("Swaycase", m.doc.swaycaseModel);
    add("Combination", m.doc.combinationModel);
    add("Section", m.doc.sectionModel);
    add("Resource", m.doc.resourceModel);
    add("Report", m.doc.reportModel);
    add("SectionShape", m.doc.sectionShapeModel);
    add("SectionType", m.doc.sectionTypeModel);
    const auto [table, current] = tables.at(tag);
    // Cleared first, as a new document may already have a current entity. What is found afterwards
    // can then come from the read alone.
    current(true);
    QVERIFY2(m.doc.readModelFile(
                 [&] {
                   // The document is the buffer's parent, so the buffer is deleted with it at the
                   // latest and stays valid during the read.
                   auto *b = new QBuffer(&m.doc);
                   b->setData(wrap("<" + tag + " flags=\"UD\" name=\"marked\"/>"));
                   b->open(QIODevice::ReadOnly);
                   return b;
                 }(),
                 true),
             qPrintable(presenter.texts().join('\n')));
    abstractEntity *read = table->findByName("marked");
    QVERIFY(read);
    // For a kind that takes no default, a second check asks for null as well. Without it, a
    // different entity made current by the read would pass unnoticed.
    QCOMPARE(current(false) == read, marks);
    if (!marks)
      QVERIFY(!current(false));
  }

  // Goes through the table's cells as typing does. In an empty table the first row takes a new
  // name, so the same call covers creating a load case and, once "dead" exists, renaming it.
  void userLoadcaseRefusesSpecialName() {
    scriptedPresenter presenter;
    document doc;
    doc.specialLoadcaseModel->createEntity("Gravity in Z");
    modelLoadcase *user = doc.loadcaseModel;
    // Neither capitals nor a doubled space make this a different name: it still clashes with
    // "Gravity in Z", and no load case is created.
    QVERIFY(!user->setData(user->index(0, 0), QStringLiteral("gravity  in z"), Qt::EditRole));
    QCOMPARE(user->count(), 0);
    QVERIFY(user->setData(user->index(0, 0), QStringLiteral("dead"), Qt::EditRole));
    QVERIFY(!user->setData(user->index(0, 0), QStringLiteral("Gravity in Z"), Qt::EditRole));
    // A refused rename leaves the old name in place. Together with the refused creation that makes
    // two messages, and the accepted name in between adds none.
    QCOMPARE(user->entityAt(0)->name(), QStringLiteral("dead"));
    QCOMPARE(presenter.shown.size(), 2);
    QVERIFY(presenter.shown[0].text.contains("special loadcase"));
  }

  // The stand-in made for a section a type names but the file lacks (a
  // library not installed here) keeps the name the type saved and is not
  // saved itself: the file names the section as before. Neither a section
  // that merely matches the type's values nor a merge of the file into
  // itself takes its place.
  void standInSectionReadsBack_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("merge");
    // One string serves for both the type and the section S, so that S matches the type's values
    // exactly. A search by values would pick S, and the test is there to show that the missing
    // name is not replaced that way.
    const QByteArray values = "Ixx=1e-5, Iyy=2e-5, J=3e-6, area=0.01, dX=0, dY=0, Zxx=0, Zyy=0";
    const QByteArray type = "<Material name=\"steel\"><params>E=2.1e11, G=8e10, density=0, "
                            "alpha=0, Py=0</params></Material>"
                            "<SectionType name=\"T\"><params>E=2.1e11, G=8e10, " +
                            values +
                            "</params><material>steel</material><section>gone</section>"
                            "</SectionType>";
    const QByteArray section = "<Section name=\"S\"><params>" + values + "</params></Section>";
    // The type comes first in the body, so it is read before any section exists.
    QTest::newRow("section after the type") << type + section << false;
    QTest::newRow("merged into itself") << type + section << true;
    QTest::newRow("alone, merged into itself") << type << true;
  }
  void standInSectionReadsBack() {
    QFETCH(QByteArray, body);
    QFETCH(bool, merge);
    scriptedPresenter presenter;
    model m;
    QVERIFY2(m.read(wrap(body), false), qPrintable(presenter.texts().join('\n')));
    if (merge)
      QVERIFY(m.read(wrap(body), true));
    entityUpdater().flushPendingUpdates();
    auto *standIn = m.find<absSection>(m.doc.sectionModel, "gone");
    QVERIFY(standIn);
    QVERIFY(standIn->isLibrary());
    QCOMPARE(m.find<absSecType>(m.doc.sectionTypeModel, "T")->section, standIn);
    const QByteArray saved = m.text();
    QVERIFY(saved.contains("\t<section>gone</section>\n"));
    QVERIFY(!saved.contains("name=\"gone\""));
    model again;
    QVERIFY(again.read(saved, false));
    entityUpdater().flushPendingUpdates();
    auto *back = again.find<absSecType>(again.doc.sectionTypeModel, "T");
    QVERIFY(back && back->section);
    QCOMPARE(back->section->name(), QStringLiteral("gone"));
    QCOMPARE(again.text(), saved);
  }

  // A section type whose section brings a shape, naming a shape the file
  // lacks, keeps the section's shape, and opens again as it was saved.
  void missingShapeKeepsTheSections() {
    scriptedPresenter presenter;
    model m;
    // The asterisk makes "tube*" a different name from "tube", and no shape of that name is in the
    // body. The section S brings the real tube, and the flip of 2 still applies to it.
    const QByteArray body =
        "<SectionShape name=\"tube\"><cylinder>0.5,0.25,1</cylinder></SectionShape>"
        "<Section name=\"S\"><shape>tube</shape><params>Ixx=1e-5, Iyy=2e-5, J=3e-6, "
        "area=0.01, dX=0, dY=0, Zxx=0, Zyy=0</params></Section>"
        "<SectionType name=\"T\"><params>E=2.1e11, G=8e10</params><section>S</section>"
        "<shape flip=\"2\">tube*</shape></SectionType>";
    QVERIFY2(m.read(wrap(body), false), qPrintable(presenter.texts().join('\n')));
    entityUpdater().flushPendingUpdates();
    auto *t = m.find<absSecType>(m.doc.sectionTypeModel, "T");
    QVERIFY(t && t->shape);
    QCOMPARE(t->shape->name(), QStringLiteral("tube"));
    QCOMPARE(t->flip, 2);
    const QByteArray saved = m.text();
    model again;
    QVERIFY(again.read(saved, false));
    entityUpdater().flushPendingUpdates();
    QCOMPARE(again.text(), saved);
  }

  // Section types edited in their table: each accepted value is saved so
  // that the file opens with every cell as the table shows it, and Undo
  // gives back the file as it was; a value the file could not keep is
  // refused with a message and changes nothing.
  static void fillSectionTypes(document &d) {
    // Builds three types that get their values in different ways: "linked" from a section with a
    // material and a shape, "made" from a generator with two parameters, and "drawn" from a Custom
    // generator with text of its own. The edit rows refer to them by these names.
    auto material = [&d](const char *name, double e) {
      absMaterial *m = d.materialModel->createEntity(name);
      m->E = e;
      m->G = e / 2.6;
      m->density = 7850;
      return m;
    };
    absMaterial *steel = material("steel", 2.1e11);
    material("concrete", 3e10);
    absSectionShape *tube = d.sectionShapeModel->createEntity("tube");
    tube->cylinders.push_back({0.5, 0.5, 1});
    absSection *s = d.sectionModel->createEntity("S");
    s->setMaterial(steel);
    s->setShape(tube);
    s->Ixx = 2.3403e-5;
    s->area = 0.00321;
    d.sectionTypeModel->createEntity("linked")->setSection(s);
    absSecType *made = d.sectionTypeModel->createEntity("made");
    made->setArea(0.01);
    made->generator.kind = absSecType::generator_t::kindRectangular;
    made->generator.params[0] = 0.3;
    made->generator.params[1] = 0.2;
    absSecType *drawn = d.sectionTypeModel->createEntity("drawn");
    drawn->generator.kind = absSecType::generator_t::kindCustom;
    // The angle brackets have to be escaped in the file, which the later comparisons of text and
    // cells cover too.
    drawn->generator.cad = "M 0 0 L 1 <1>";
    entityUpdater().flushPendingUpdates();
  }
  void sectionTypeCellsReadBack_data() {
    using c = modelSectionType;
    // The second column is the number of edits in the row that must be refused; the others have to
    // be accepted. A row may hold both sorts.
    QTest::addColumn<cellEdits>("edits");
    QTest::addColumn<int>("refused");
    QTest::newRow("material emptied beside a section")
        << cellEdits{{"linked", c::columnMaterial, ""}} << 0;
    QTest::newRow("material emptied, then E typed")
        << cellEdits{{"linked", c::columnMaterial, ""}, {"linked", 1, "205"}} << 0;
    QTest::newRow("another material beside a section")
        << cellEdits{{"linked", c::columnMaterial, "concrete"}} << 0;
    QTest::newRow("shape emptied beside a section")
        << cellEdits{{"linked", c::columnShape, ""}} << 0;
    QTest::newRow("flip without a shape") << cellEdits{{"drawn", c::columnFlip, "Flip-Y"}} << 0;
    QTest::newRow("kind emptied after a generation") << cellEdits{{"made", c::columnKind, ""}} << 0;
    QTest::newRow("Custom after a generation") << cellEdits{{"made", c::columnKind, "Custom"}} << 0;
    QTest::newRow("another kind after a generation")
        << cellEdits{{"made", c::columnKind, "Open section"}} << 0;
    QTest::newRow("section chosen after a generation")
        << cellEdits{{"made", c::columnSection, "S"}} << 0;
    // A Custom kind is refused here because the type has a section, while the same value is
    // accepted for "made", which has none.
    QTest::newRow("Custom beside a section") << cellEdits{{"linked", c::columnKind, "Custom"}} << 1;
    QTest::newRow("parameter of a Custom kind")
        << cellEdits{{"drawn", c::columnFirstParameter, "300.0"}} << 1;
    // The first edit is accepted and leaves the type without a kind, so the parameter typed next
    // has nothing to belong to. One edit is taken and one refused.
    QTest::newRow("parameter after the kind is emptied")
        << cellEdits{{"made", c::columnKind, "None"},
                     {"made", c::columnFirstParameter + 2, "300.0"}}
        << 1;
  }
  void sectionTypeCellsReadBack() {
    QFETCH(cellEdits, edits);
    QFETCH(int, refused);
    scriptedPresenter presenter;
    // Edited as opened from a file.
    model built;
    fillSectionTypes(built.doc);
    model m;
    QVERIFY(m.read(built.text(), false));
    modelSectionType *types = m.doc.sectionTypeModel;
    // The text before the first edit, kept for the comparison after Undo.
    const QByteArray first = m.text();
    int taken = 0;
    for (const typedCell &e : edits) {
      const QByteArray before = m.text();
      const QString value = QString::fromUtf8(e.value);
      // The row is looked up anew for each edit, so an earlier edit that changed the order of the
      // table would do no harm.
      const QModelIndex cell = types->index(types->rowOf(types->findByName(e.type)), e.column);
      const bool accepted = types->setData(cell, value, Qt::EditRole);
      entityUpdater().flushPendingUpdates();
      // A refused edit must leave the text as it was just before it. An accepted one is counted,
      // and unless it empties the cell, the cell must show exactly what was typed; the values in
      // the rows are therefore written as the table displays them.
      if (!accepted)
        QCOMPARE(m.text(), before);
      else if (++taken; !value.isEmpty())
        QCOMPARE(cell.data().toString(), value);
    }
    QCOMPARE(int(edits.size()) - taken, refused);
    // One message for each refusal and no others. The presenter has listened since before the
    // first load, so that load must have been silent too.
    QCOMPARE(int(presenter.shown.size()), refused);
    // The file opens with every cell of every type as the table shows it.
    const QByteArray saved = m.text();
    model again;
    QVERIFY2(again.read(saved, false), qPrintable(presenter.texts().join('\n')));
    entityUpdater().flushPendingUpdates();
    // Compared line by line so that a failure points at the line that differs. Past the end of the
    // shorter list value() gives an empty array, so a surplus line with text in it is caught as
    // well.
    const QList<QByteArray> savedLines = saved.split('\n');
    const QList<QByteArray> readLines = again.text().split('\n');
    for (qsizetype i = 0; i < std::max(savedLines.size(), readLines.size()); ++i)
      QCOMPARE(readLines.value(i), savedLines.value(i));
    // Starts at column 1, as the name was already used to find the row in both tables. This has to
    // come before Undo, while the first table still shows the edited values.
    for (const char *name : {"linked", "made", "drawn"}) {
      const int row = types->rowOf(types->findByName(name));
      modelSectionType *read = again.doc.sectionTypeModel;
      const int readRow = read->rowOf(read->findByName(name));
      QVERIFY(readRow >= 0);
      for (int column = 1; column < types->columnCount(); ++column)
        QVERIFY2(types->index(row, column).data() == read->index(readRow, column).data(),
                 qPrintable(QStringLiteral("%1, column %2: %3 read back as %4")
                                .arg(name)
                                .arg(column)
                                .arg(types->index(row, column).data().toString(),
                                     read->index(readRow, column).data().toString())));
    }
    // One Undo for each accepted edit: an edit that left two steps behind, or none, would not
    // bring back the first text.
    for (int k = 0; k < taken; ++k)
      m.doc.undo();
    entityUpdater().flushPendingUpdates();
    QCOMPARE(m.text(), first);
  }

  // The target already has a node, a material and a load case whose names also occur in the
  // imported model. The material is consolidated with the existing one, while the node and the
  // load case come in under new names.
  void mergeRenamesConsolidatesAndSelects() {
    scriptedPresenter presenter;
    // Set up before the merge so that the report window it opens is recorded.
    openedReports reports;
    model source;
    fillEveryKind(source.doc);
    const QByteArray xml = source.text();

    model target;
    objNode *existing = target.doc.nodeModel->createEntity("n1");
    absMaterial *steel = target.doc.materialModel->createEntity("steel");
    steel->E = 2.1e11;
    steel->G = 8.1e10;
    steel->density = 7850;
    steel->alpha = 1.2e-5;
    steel->Py = 2.75e8;
    groupLoadcase *dead = target.doc.loadcaseModel->createEntity("dead");
    entityUpdater().flushPendingUpdates();
    QVERIFY(target.read(xml, true));

    // The messages, then the import report's window.
    QCOMPARE(reports.titles(), QStringList{"Import report"});
    // Messages and report are joined into one text, so the checks below do not depend on which of
    // the two says what.
    const QString shown =
        presenter.texts().join('\n') + '\n' + reports.windows().first()->toPlainText();
    QVERIFY2(shown.contains("Renamed items") && shown.contains("Node n1"), qPrintable(shown));
    QVERIFY(shown.contains("Some imported objects have had to be renamed"));
    QVERIFY(shown.contains("The imported structure has been selected"));
    // The three imported nodes and the one that was there. Materials stay at one, because the
    // imported steel joins the existing one.
    QCOMPARE(target.doc.nodeModel->count(), 4);
    QCOMPARE(ownEntities(target.doc.materialModel), 1);
    // The imported members point at the renamed node, not the existing one.
    auto *m1 = target.find<objMember>(target.doc.memberModel, "m1");
    QVERIFY(m1 && m1->nodeA && m1->nodeA != existing);
    // The selection marks what the import brought in. The existing node is left out, and so is the
    // steel, which was in the document before.
    QVERIFY(!target.doc.isSelected(existing));
    QVERIFY(target.doc.isSelected(m1));
    QVERIFY(!target.doc.isSelected(steel));
    QVERIFY(shown.contains("Consolidated items") && shown.contains("Material steel"));
    // Loads imported into a consolidated loadcase join the one that stays.
    auto *nl = target.find<objNodeLoad>(target.doc.nodeLoadModel, "nl1");
    QVERIFY(nl);
    // Loadcases are not merged: the imported one keeps its loads under a
    // new name, and the existing one gains none.
    QCOMPARE(target.doc.loadcaseModel->count(), 3);
    QVERIFY(shown.contains("Loadcase dead"));
    QVERIFY(!nl->loadcases.contains(dead));
    // The load keeps both of its own cases, the renamed one and the live one, and gains no link to
    // the existing "dead".
    QCOMPARE(nl->loadcases.size(), 2);
    QVERIFY(dead->nodeLoads.isEmpty());
  }
};

ORMO_TEST(tst_modelelements)
#include "tst_modelelements.moc"
