#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssectype.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/resultrows.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/resultelements.h"
#include "models/modelcombination.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelnaturalmode.h"
#include "models/modelresults.h"
#include "models/modelsheetshells.h"
#include "models/structuremodels.h"
#include "results/superposition.h"
#include "scriptedpresenter.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <map>

namespace {
// A block the way the file stores it: version 10, big-endian.
struct blockWriter {
  QByteArray bytes;
  QDataStream out{&bytes, QIODevice::WriteOnly};
  blockWriter() {
    out.setVersion(10);
    out.setByteOrder(QDataStream::BigEndian);
  }
};

QByteArray wrap(const QByteArray &body) {
  return "<ormo version=\"0.20\">" + body + "</ormo>";
}

QByteArray resultsOf(const char *caseName, const QByteArray &block) {
  return QByteArray("<Results name=\"") + caseName + "\">\n\t<binary>" + block.toBase64() +
         "</binary>\n</Results>\n";
}

vector6 six(const QList<double> &x) {
  vector6 v;
  for (int i = 0; i < 6; ++i)
    v[i] = x.value(i);
  return v;
}
} // namespace

// Stored results in the model file: the binary block of each case, the
// cases that get one, the text form of single rows, and the derived member
// values after a read.
class tst_resultelements : public QObject {
  Q_OBJECT

  // Two nodes, a member on a section type with area 0.5, Zyy 1 and Zxx 2,
  // a loadcase, a second-order and an ordinary combination.
  struct model {
    document doc;
    objNode *n1 = nullptr;
    objNode *n2 = nullptr;
    objMember *m1 = nullptr;
    absSecType *beam = nullptr;
    groupLoadcase *dead = nullptr;
    groupCombination *uls = nullptr;
    groupCombination *sls = nullptr;

    model() {
      beam = doc.sectionTypeModel->createEntity("beam");
      beam->setE(2e11);
      beam->setArea(0.5);
      beam->setZyy(1);
      beam->setZxx(2);
      n1 = doc.nodeModel->createEntity("n1");
      n2 = doc.nodeModel->createEntity("n-2");
      n2->setPosition(vector3(0, 0, 3));
      m1 = doc.memberModel->createEntity("m1");
      m1->setNodeA(n1);
      m1->setNodeB(n2);
      m1->setSectionType(beam);
      dead = doc.loadcaseModel->createEntity("dead, west");
      uls = doc.combinationModel->createEntity("ULS");
      uls->setSecondOrder(true);
      uls->setFactor(dead, 1.35, false);
      sls = doc.combinationModel->createEntity("SLS");
      sls->setFactor(dead, 1, false);
      entityUpdater().flushPendingUpdates();
    }

    QByteArray text(bool withResults = true) {
      return composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), withResults);
    }
    bool load(const QByteArray &xml) {
      QByteArray bytes = encodeModelBytes(xml, storedForm_t::compressed);
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::ReadOnly);
      return doc.loadFile(&buffer, true);
    }
    groupLoadcase *loadedDead() const {
      return static_cast<groupLoadcase *>(doc.loadcaseModel->findByName("dead, west"));
    }
  };

  // The file of the fixture with one "Results" element for its loadcase.
  static QByteArray withDeadResults(const QByteArray &block) {
    model source;
    QByteArray xml = source.text(false);
    xml.replace("</ormo>\n", resultsOf("dead&#44; west", block) + "</ormo>\n");
    return xml;
  }

private slots:
  // What the element of one case holds, byte for byte.
  void blockOfOneCase_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("no rows: an empty block") << 0 << QByteArray();
    {
      blockWriter b;
      b.out << qint32(194) << qint8(0);
      QTest::newRow("displacement without node: five bytes") << 1 << b.bytes;
    }
    {
      blockWriter b;
      b.out << qint32(201) << qint8(1) << QStringLiteral("m1") << qint8(2) << qint32(3);
      for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 6; ++k)
          b.out << double(10 * s + k);
      b.out << qint8(3) << qint32(0) << qint8(0);
      QTest::newRow("member force of three stations") << 2 << b.bytes;
    }
    {
      blockWriter b;
      b.out << qint32(199) << qint8(1) << QStringLiteral("n-2") << qint8(2);
      for (double x : {1.0, 2.0, 3.0, 0.25, 0.5, 0.125})
        b.out << x;
      b.out << qint8(0);
      QTest::newRow("reaction") << 3 << b.bytes;
    }
  }
  void blockOfOneCase() {
    QFETCH(int, row);
    QFETCH(QByteArray, expected);
    model m;
    if (row == 1) {
      m.dead->addDisplacement(new abstractDisplacement, true);
    } else if (row == 2) {
      auto *f = new abstractFEM;
      f->member = m.m1;
      for (int s = 0; s < 3; ++s)
        f->actions.push_back(
            six({10.0 * s, 10.0 * s + 1, 10.0 * s + 2, 10.0 * s + 3, 10.0 * s + 4, 10.0 * s + 5}));
      m.dead->addMemberForce(f, true);
    } else if (row == 3) {
      auto *r = new abstractReaction;
      r->node = m.n2;
      r->force = vector3(1, 2, 3);
      r->moment = vector3(0.25, 0.5, 0.125);
      m.dead->addReaction(r, true);
    }
    QString text;
    QTextStream s(&text);
    writeResultsElement(s, m.dead);
    s.flush();
    QCOMPARE(text, QStringLiteral("<Results name=\"dead&#44; west\">\n\t<binary>%1</binary>\n"
                                  "</Results>\n")
                       .arg(QString::fromLatin1(expected.toBase64())));
  }

  // A long block is written in runs of records on every core: its text is
  // the one the whole block gives on one thread, byte for byte, across runs
  // and batches whose bytes end inside a group of three.
  void longBlocksWrittenOnEveryCore() {
    model m;
    std::vector<abstractDisplacement *> displacements;
    for (int i = 0; i < 34000; ++i) {
      auto *d = new abstractDisplacement;
      d->node = m.doc.nodeModel->createEntity(QStringLiteral("n%1").arg(i) +
                                              QString(i % 5, QLatin1Char('x')));
      d->offset = vector3(i, -0.5 * i, 1e-3 * i);
      displacements.push_back(d);
    }
    m.dead->appendRows(displacements);
    std::vector<abstractFEM *> forces;
    for (int i = 0; i < 700; ++i) {
      auto *f = new abstractFEM;
      f->member = m.m1;
      f->actions.resize(std::size_t(i % 5), six({double(i), 1, 2, 3, 4, 5}));
      forces.push_back(f);
    }
    m.dead->appendRows(forces);
    QCOMPARE(m.dead->resultRecordCount(), qsizetype(34700));
    const QByteArray block = m.dead->resultBlock();
    QVERIFY(block.size() % 3 != 0);
    QVERIFY(m.text().contains(resultsOf("dead&#44; west", block)));
  }

  // Loadcases, special loadcases and second-order combinations are written
  // (each, rows or none); an ordinary combination is superposed again after
  // a read and never written.
  void whichCasesAreWritten() {
    model m;
    const QByteArray xml = m.text();
    QVERIFY(xml.contains("\n<!-- Results\n"));
    const int dead = xml.indexOf("<Results name=\"dead&#44; west\">");
    const int gravity = xml.indexOf(
        "<Results name=\"" + m.doc.specialLoadcaseModel->entityAt(0)->name().toUtf8() + "\"");
    const int uls = xml.indexOf("<Results name=\"ULS\">");
    QVERIFY(dead > 0);
    QVERIFY(gravity > dead);
    QVERIFY(uls > gravity);
    QVERIFY(!xml.contains("<Results name=\"SLS\""));
    QVERIFY(!m.text(false).contains("<Results"));
  }

  // A save writes results only while the document holds some.
  void saveWritesResultsOnlyWhenPresent() {
    scriptedPresenter presenter;
    model m;
    QTemporaryDir dir;
    QFile file(dir.filePath("a.ormo"));
    QVERIFY(m.doc.writeModelFile(&file, true, defaultFlagsFilter()));
    model without;
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(without.doc.loadFile(&file, true));
    QVERIFY(!without.doc.resultsExist);
    file.close();
    m.doc.resultsExist = true;
    QVERIFY(m.doc.writeModelFile(&file, true, defaultFlagsFilter()));
    model with;
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(with.doc.loadFile(&file, true));
    QVERIFY(with.doc.resultsExist);
  }

  // Stresses derived at the element's end from the forces and the section
  // type; a zero area or modulus gives no term, never an infinity.
  void stressesAfterARead_data() {
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("zyy");
    QTest::addColumn<double>("zxx");
    QTest::addColumn<bool>("withType");
    QTest::addColumn<QList<double>>("stress");
    QTest::addColumn<QList<double>>("maxima");
    const QList<double> maxima{2, 0, 0, 0, 3, 4};
    QTest::newRow("4 + 3 + 2") << 0.5 << 1.0 << 2.0 << true << QList<double>{-9} << maxima;
    QTest::newRow("no area") << 0.0 << 1.0 << 2.0 << true << QList<double>{-5} << maxima;
    QTest::newRow("no Zyy") << 0.5 << 0.0 << 2.0 << true << QList<double>{-6} << maxima;
    QTest::newRow("no Zxx") << 0.5 << 1.0 << 0.0 << true << QList<double>{-7} << maxima;
    QTest::newRow("no section type")
        << 0.5 << 1.0 << 2.0 << false << QList<double>{} << QList<double>{0, 0, 0, 0, 0, 0};
  }
  void stressesAfterARead() {
    QFETCH(double, area);
    QFETCH(double, zyy);
    QFETCH(double, zxx);
    QFETCH(bool, withType);
    QFETCH(QList<double>, stress);
    QFETCH(QList<double>, maxima);
    scriptedPresenter presenter;
    model source;
    source.beam->setArea(area);
    source.beam->setZyy(zyy);
    source.beam->setZxx(zxx);
    if (!withType)
      source.m1->setSectionType(nullptr);
    auto *f = new abstractFEM;
    f->member = source.m1;
    f->actions.push_back(six({-2, 0, 0, 0, 3, 4}));
    source.dead->addMemberForce(f, true);
    source.doc.resultsExist = true;
    model loaded;
    QVERIFY2(loaded.load(source.text()), qPrintable(presenter.texts().join('\n')));
    groupLoadcase *dead = loaded.loadedDead();
    QVERIFY(dead);
    QCOMPARE(dead->memberForceCount(), 1);
    const abstractFEM *row = dead->memberForces->at(0);
    QCOMPARE(QList<double>(row->stress.begin(), row->stress.end()), stress);
    for (int k = 0; k < 6; ++k)
      QCOMPARE(row->maxActions[k], maxima[k]);
    QCOMPARE(row->maxStress, stress.isEmpty() ? 0.0 : std::fabs(stress[0]));
  }

  // A block that cannot be read whole fails the load with a message; a
  // count the block cannot hold is refused before anything is allocated.
  void damagedBlockFailsTheLoad_data() {
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("message");
    {
      blockWriter b;
      b.out << qint32(198) << qint8(1) << QStringLiteral("n1") << qint8(0);
      QTest::newRow("response record") << b.bytes << "unknown result record type 198";
    }
    {
      blockWriter b;
      b.out << qint32(201) << qint8(1) << QStringLiteral("m1") << qint8(2) << qint32(0x7fffffff);
      b.out << double(1) << double(2);
      QTest::newRow("hostile station count") << b.bytes << "damaged or truncated";
    }
    {
      blockWriter b;
      b.out << qint32(204) << qint8(2) << qint32(-3) << qint8(0);
      QTest::newRow("negative station count") << b.bytes << "damaged or truncated";
    }
    {
      blockWriter b;
      b.out << qint32(194) << qint8(1) << quint32(0x7ffffff0) << qint16(0x41) << qint8(0);
      QTest::newRow("hostile name length") << b.bytes << "damaged or truncated";
    }
    {
      blockWriter b;
      b.out << qint32(199) << qint8(4) << qint8(0);
      QTest::newRow("unknown field code") << b.bytes << "unknown field code 4";
    }
    // A value that no result can hold: the text form refuses it as well.
    {
      blockWriter b;
      b.out << qint32(194) << qint8(1) << QStringLiteral("n1") << qint8(2);
      for (double x : {0.0, std::nan(""), 0.0, 0.0, 0.0, 0.0})
        b.out << x;
      b.out << qint8(0);
      QTest::newRow("NaN displacement") << b.bytes << "record 1 holds a value that is not a finite";
    }
    {
      blockWriter b;
      b.out << qint32(194) << qint8(0) << qint32(201) << qint8(1) << QStringLiteral("m1")
            << qint8(2) << qint32(2);
      for (int k = 0; k < 12; ++k)
        b.out << (k == 9 ? -HUGE_VAL : double(k));
      b.out << qint8(0);
      QTest::newRow("infinite member-force station")
          << b.bytes << "record 2 holds a value that is not a finite";
    }
    {
      blockWriter b;
      b.out << qint32(199) << qint8(1) << QStringLiteral("n-2") << qint8(2) << double(1);
      QTest::newRow("cut inside the last record") << b.bytes << "record 1 is damaged or truncated";
    }
  }
  void damagedBlockFailsTheLoad() {
    QFETCH(QByteArray, block);
    QFETCH(QString, message);
    scriptedPresenter presenter;
    model loaded;
    QVERIFY(!loaded.load(withDeadResults(block)));
    QVERIFY2(presenter.texts().join('\n').contains(message),
             qPrintable(presenter.texts().join('\n')));
    // The case is named as the user knows it, not by its name during the read.
    QVERIFY2(presenter.texts().join('\n').contains("Results of dead, west: "),
             qPrintable(presenter.texts().join('\n')));
  }

  // The last record of a block that has every value but lost its closing 0
  // byte reads as if it had it.
  void lastRecordWithoutTerminator() {
    blockWriter b;
    b.out << qint32(199) << qint8(1) << QStringLiteral("n-2") << qint8(0) << qint32(199) << qint8(1)
          << QStringLiteral("n1") << qint8(2);
    for (double x : {1.0, 2.0, 3.0, 0.25, 0.5, 0.125})
      b.out << x;
    scriptedPresenter presenter;
    model loaded;
    QVERIFY2(loaded.load(withDeadResults(b.bytes)), qPrintable(presenter.texts().join('\n')));
    groupLoadcase *dead = loaded.loadedDead();
    QCOMPARE(dead->reactions->count(), 2);
    const abstractReaction *last = dead->reactions->at(1);
    QCOMPARE(static_cast<abstractEntity *>(last->node), loaded.doc.nodeModel->findByName("n1"));
    QCOMPARE(last->moment, vector3(0.25, 0.5, 0.125));
  }

  // A block is decoded as its text arrives and read a piece (about 1 MiB)
  // at a time: records cut at a piece's end, a record longer than a piece,
  // and the end of the block read as they do in one piece; record numbers
  // count on across pieces.
  void blockOfManyPieces_data() {
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("reactions");
    QTest::addColumn<int>("stations");
    QTest::addColumn<QString>("message"); // empty: the load succeeds
    constexpr int many = 40000;           // about 2.5 MB: three pieces
    auto reactions = [](blockWriter &b, int n) {
      for (int i = 0; i < n; ++i) {
        b.out << qint32(199) << qint8(1) << QString::fromLatin1(i % 2 ? "n1" : "n-2") << qint8(2);
        for (double x : {double(i), 2.0, 3.0, 0.25, 0.5, 0.125})
          b.out << x;
        b.out << qint8(0);
      }
    };
    {
      blockWriter b;
      reactions(b, many);
      QTest::newRow("whole") << b.bytes << many << 0 << QString();
    }
    {
      blockWriter b;
      reactions(b, many);
      b.out << qint32(201) << qint8(1) << QStringLiteral("m1") << qint8(2) << qint32(30000);
      for (int k = 0; k < 6 * 30000; ++k)
        b.out << double(k % 1000);
      b.out << qint8(0);
      reactions(b, 2);
      QTest::newRow("a record longer than a piece") << b.bytes << many + 2 << 30000 << QString();
    }
    {
      blockWriter b;
      reactions(b, many);
      b.bytes.chop(1);
      QTest::newRow("last record without terminator") << b.bytes << many << 0 << QString();
    }
    {
      blockWriter b;
      reactions(b, many);
      b.out << qint32(199) << qint8(4) << qint8(0);
      reactions(b, 10);
      QTest::newRow("damaged record in a later piece")
          << b.bytes << 0 << 0 << QStringLiteral("unknown field code 4 in record %1").arg(many + 1);
    }
    {
      blockWriter b;
      reactions(b, many);
      b.bytes.chop(9);
      QTest::newRow("cut inside the last record")
          << b.bytes << 0 << 0 << QStringLiteral("record %1 is damaged or truncated").arg(many);
    }
  }
  void blockOfManyPieces() {
    QFETCH(QByteArray, block);
    QFETCH(int, reactions);
    QFETCH(int, stations);
    QFETCH(QString, message);
    scriptedPresenter presenter;
    model loaded;
    QVERIFY2(loaded.load(withDeadResults(block)) == message.isEmpty(),
             qPrintable(presenter.texts().join(QLatin1Char(10))));
    QVERIFY2(presenter.texts().join('\n').contains(message),
             qPrintable(presenter.texts().join('\n')));
    if (!message.isEmpty())
      return;
    groupLoadcase *dead = loaded.loadedDead();
    QCOMPARE(dead->reactions->count(), reactions);
    QCOMPARE(dead->reactions->at(reactions - 1)->force.x(), stations ? 1.0 : double(reactions - 1));
    QCOMPARE(dead->memberForceCount(), stations ? 1 : 0);
    if (stations)
      QCOMPARE(int(dead->memberForces->at(0)->actions.size()), stations);
  }

  void resultsOfAnUnknownCaseFailTheLoad() {
    scriptedPresenter presenter;
    model loaded;
    QVERIFY(!loaded.load(wrap(resultsOf("nobody", QByteArray()))));
    QVERIFY(presenter.texts().join('\n').contains("Cannot find case for results"));
  }

  // Rows read as elements of their own join the list of the case they name,
  // or the element is refused with a remark.
  void textFormRows_data() {
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("displacements");
    QTest::addColumn<int>("memberForces");
    QTest::addColumn<int>("responses");
    const QByteArray c = "<case>dead, west</case>";
    QTest::newRow("displacement")
        << "<Displacement>" + c +
               "<node>n-2</node><offset>1, 2, 3</offset><rotation>0,0,0.5</rotation>"
               "</Displacement>"
        << true << QString() << 1 << 0 << 0;
    QTest::newRow("offset of two numbers")
        << "<Displacement>" + c + "<node>n1</node><offset>1, 2</offset></Displacement>" << false
        << QString() << 0 << 0 << 0;
    QTest::newRow("unknown node") << "<Displacement>" + c + "<node>n9</node></Displacement>"
                                  << false << QString() << 0 << 0 << 0;
    QTest::newRow("no case") << QByteArray("<Displacement><node>n1</node></Displacement>") << false
                             << "names no case" << 0 << 0 << 0;
    QTest::newRow("two force stations")
        << "<Member-force><member>m1</member><force>-2,0,0,0,3,4</force>"
           "<force>1, 1, 1, 1, 1, 1</force>" +
               c + "</Member-force>"
        << true << QString() << 0 << 1 << 0;
    QTest::newRow("response at time 0")
        << "<Response>" + c + "<node>n1</node><time>0</time></Response>" << true << QString() << 0
        << 0 << 1;
    QTest::newRow("response at a negative time")
        << "<Response>" + c + "<node>n1</node><time>-1</time></Response>" << false << QString() << 0
        << 0 << 0;
    // Rows that name nothing are dropped with one counted remark per kind:
    // millions of them in a small file took hundreds of megabytes.
    QTest::newRow("rows naming no node or member")
        << "<Displacement>" + c + "</Displacement><Displacement>" + c +
               "<offset>1,2,3</offset></Displacement><Member-force>" + c +
               "</Member-force><Displacement>" + c + "<node>n1</node></Displacement>"
        << true << "2 Displacement element(s) name no node" << 1 << 0 << 0;
    QTest::newRow("member rows naming no member")
        << "<Member-force>" + c + "</Member-force>" << true
        << "1 Member-force element(s) name no member" << 0 << 0 << 0;
    QTest::newRow("acceleration names no step")
        << "<Acceleration>" + c + "<node>n1</node></Acceleration>" << false
        << "cannot be placed in the results" << 0 << 0 << 0;
  }
  void textFormRows() {
    QFETCH(QByteArray, element);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(int, displacements);
    QFETCH(int, memberForces);
    QFETCH(int, responses);
    scriptedPresenter presenter;
    model source;
    QByteArray xml = source.text(false);
    xml.replace("</ormo>\n", element + "\n</ormo>\n");
    model loaded;
    QCOMPARE(loaded.load(xml), ok);
    QVERIFY2(presenter.texts().join('\n').contains(message),
             qPrintable(presenter.texts().join('\n')));
    if (!ok)
      return;
    QVERIFY(loaded.doc.resultsExist);
    groupLoadcase *dead = loaded.loadedDead();
    QCOMPARE(dead->displacementCount(), displacements);
    QCOMPARE(dead->memberForceCount(), memberForces);
    QCOMPARE(dead->maximumResponses->count(), responses);
    auto *n2 = static_cast<objNode *>(loaded.doc.nodeModel->findByName("n-2"));
    if (displacements && !message.isEmpty())
      QVERIFY(dead->displacements->findByEntity(loaded.doc.nodeModel->findByName("n1")));
    else if (displacements) {
      const abstractDisplacement *d = dead->displacements->findByEntity(n2);
      QVERIFY(d);
      QCOMPARE(d->offset[2], 3.0);
      QCOMPARE(d->rotation[2], 0.5);
    }
    if (memberForces) {
      const abstractFEM *f = dead->memberForces->at(0);
      QCOMPARE(int(f->actions.size()), 2);
      QCOMPARE(f->stress.front(), -9.0);
    }
  }

  // A natural mode's frequency and amplitude travel inside its results.
  // A mode's frequency that is not finite fails the save as well, where it
  // used to be written as text that no open read.
  void nonFiniteFrequencyFailsTheSave() {
    scriptedPresenter presenter;
    model source;
    groupNaturalMode *mode = source.doc.naturalModeModel->createEntity("mode 1");
    mode->frequency = std::nan("");
    source.doc.resultsExist = true;
    QTemporaryDir dir;
    QFile target(dir.filePath("model.ormo"));
    QVERIFY(!source.doc.writeModelFile(&target, true, defaultFlagsFilter()));
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY2(presenter.shown[0].text.contains("Results 'mode 1': Frequency: nan"),
             qPrintable(presenter.shown[0].text));
  }

  void naturalModeKeepsItsFrequency() {
    scriptedPresenter presenter;
    document doc;
    groupNaturalMode *mode = doc.naturalModeModel->createEntity("mode 1");
    mode->frequency = 2.375;
    mode->amplitude = 0.125;
    QString text;
    QTextStream s(&text);
    writeResultsElement(s, mode);
    s.flush();
    QCOMPARE(text, QStringLiteral("<Results name=\"mode 1\">\n\t<frequency>2.375</frequency>\n"
                                  "\t<amplitude>0.125</amplitude>\n\t<binary></binary>\n"
                                  "</Results>\n"));

    document other;
    groupNaturalMode *read = other.naturalModeModel->createEntity(loadingName("mode 1"));
    resultModels_t lists;
    lists.naturalModes = other.naturalModeModel;
    documentXmlHandler handler(&other, nullptr, resultElementKinds(lists));
    QVERIFY(handler.parse(wrap(text.toUtf8())));
    QCOMPARE(read->frequency, 2.375);
    QCOMPARE(read->amplitude, 0.125);
    QVERIFY(other.resultsExist);
  }

  // Everything written reads back to the same text.
  void saveLoadSaveIsIdentical() {
    scriptedPresenter presenter;
    model source;
    auto *d1 = new abstractDisplacement;
    d1->node = source.n1;
    d1->offset = vector3(1e-3, -2.5e-4, 1.0 / 3);
    source.dead->addDisplacement(d1, true);
    source.dead->addDisplacement(new abstractDisplacement, true);
    auto *r = new abstractReaction;
    r->node = source.n2;
    r->force = vector3(0.1, 0.2, 0.3);
    source.dead->addReaction(r, true);
    auto *f = new abstractFEM;
    f->member = source.m1;
    for (int s = 0; s < 11; ++s) {
      f->actions.push_back(six({s * 0.1, 1, 2, 3, 4, 5}));
      f->deflections.push_back(six({0, 0, s * 1e-4, 0, 0, 0}));
    }
    source.dead->addMemberForce(f, true);
    auto *u = new abstractDisplacement;
    u->node = source.n2;
    u->rotation = vector3(0, 1e-9, 0);
    source.uls->addDisplacement(u, true);
    source.doc.resultsExist = true;
    // A load without sheets adds one; the source has its own so the bytes compare.
    source.doc.sheetModel->createEntity("plan");
    const QByteArray xml = source.text();

    // The row that names no node is dropped with a remark (millions of such
    // rows in a small file took hundreds of megabytes); the rest reads back
    // to the same text.
    model loaded;
    QVERIFY2(loaded.load(xml), qPrintable(presenter.texts().join('\n')));
    QVERIFY2(presenter.texts().join('\n').contains(
                 "Results of dead, west: 1 result row(s) name no node or member"),
             qPrintable(presenter.texts().join('\n')));
    const QByteArray kept = loaded.text();
    QCOMPARE(kept.size() < xml.size(), true);
    model again;
    QVERIFY(again.load(kept));
    QCOMPARE(again.text(), kept);
    groupLoadcase *dead = loaded.loadedDead();
    QCOMPARE(dead->displacementCount(), 1);
    QCOMPARE(dead->memberForces->at(0)->endB,
             dead->displacements->findByEntity(loaded.doc.nodeModel->findByName("n-2")));
    const abstractDisplacement *endA =
        dead->displacements->findByEntity(loaded.doc.nodeModel->findByName("n1"));
    QVERIFY(endA);
    QCOMPARE(dead->memberForces->at(0)->endA, endA);
  }
  // A stored value no reader takes (a NaN or an infinity from the analysis)
  // fails the save with a message that names the case, the row and the
  // value; the previous file stays.
  void nonFiniteResultFailsTheSave_data() {
    QTest::addColumn<bool>("member");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("NaN displacement of the loadcase")
        << false << std::nan("") << "Results 'dead, west': Displacement of n1: nan";
    QTest::newRow("infinite station of the second-order combination")
        << true << -HUGE_VAL << "Results 'ULS': Member-force of m1: -inf";
  }
  void nonFiniteResultFailsTheSave() {
    QFETCH(bool, member);
    QFETCH(double, value);
    QFETCH(QString, shown);
    scriptedPresenter presenter;
    model source;
    if (member) {
      auto *f = new abstractFEM;
      f->member = source.m1;
      f->actions = {six({1, 2, 3, 4, 5, 6}), six({1, 2, value, 4, 5, 6})};
      f->deflections = {six({}), six({})};
      source.uls->addMemberForce(f, true);
    } else {
      auto *d = new abstractDisplacement;
      d->node = source.n1;
      d->offset = vector3(0, value, 0);
      source.dead->addDisplacement(d, true);
    }
    source.doc.resultsExist = true;
    source.doc.modified = true;
    QTemporaryDir dir;
    const QString path = dir.filePath("model.ormo");
    {
      QFile previous(path);
      QVERIFY(previous.open(QIODevice::WriteOnly));
      previous.write("previous content");
    }
    QFile target(path);
    QVERIFY(!source.doc.writeModelFile(&target, true, defaultFlagsFilter()));
    QVERIFY(source.doc.modified);
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("previous content"));
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY2(presenter.shown[0].text.contains("number that is not finite") &&
                 presenter.shown[0].text.contains(shown.toHtmlEscaped()),
             qPrintable(presenter.shown[0].text));
  }

  // Global end forces left blank (NaN: a member whose axes cannot be
  // formed) are not stored: such results save and open again as they were.
  void blankGlobalForcesSaveAndOpenAgain() {
    scriptedPresenter presenter;
    model source;
    memberAxis_t a;
    a.mode = memberAxis_t::modeZ; // along Z, major on Z: no axes
    source.m1->setAxis(a);
    entityUpdater().flushPendingUpdates();
    auto *f = new abstractFEM;
    f->member = source.m1;
    f->actions = {six({1e3, 2e3, 3e3, 4e3, 5e3, 6e3}), six({7e3, 8e3, 9e3, 10e3, 11e3, 12e3})};
    f->deflections = {six({}), six({0, 0, 1e-3, 0, 0, 0})};
    source.dead->addMemberForce(f, true);
    source.doc.resultsExist = true;
    model loaded;
    QVERIFY2(loaded.load(source.text()), qPrintable(presenter.texts().join('\n')));
    QVERIFY(std::isnan(loaded.loadedDead()->memberForces->at(0)->globalEndForces[0]));
    QTemporaryDir dir;
    QFile file(dir.filePath("model.ormo"));
    QVERIFY2(loaded.doc.writeModelFile(&file, true, defaultFlagsFilter()),
             qPrintable(presenter.texts().join('\n')));
    QVERIFY(file.open(QIODevice::ReadOnly));
    model again;
    QVERIFY2(again.doc.loadFile(&file, true), qPrintable(presenter.texts().join('\n')));
    QCOMPARE(again.text(), loaded.text());
    const abstractFEM *row = again.loadedDead()->memberForces->at(0);
    QCOMPARE(row->actions, f->actions);
    QCOMPARE(row->deflections, f->deflections);
    for (int k = 0; k < 12; ++k)
      QVERIFY(std::isnan(row->globalEndForces[k]));
  }

  // A file holds the local end forces only: the global ones are derived from
  // them and the member's axes (x along the member, y major, z minor; each
  // end F = R^T f with the axes as the rows of R; at end B the force on the
  // member is minus the last station), for the stored case and the
  // combination summed from it; blank, never 0, where no axes form.
  void globalForcesDerivedAfterARead_data() {
    QTest::addColumn<QList<double>>("endB");
    QTest::addColumn<int>("axis");
    QTest::addColumn<QList<double>>("global"); // empty: not computed
    // Local at A: Fx..Mz = 1..6 kN, kNm; at B: 7..12.
    QTest::newRow("along X, major on Y: axes are global")
        << QList<double>{3, 0, 0} << int(memberAxis_t::modeY)
        << QList<double>{1, 2, 3, 4, 5, 6, -7, -8, -9, -10, -11, -12};
    // x = Y, y = Z, z = X: global (Fz, Fx, Fy).
    QTest::newRow("along Y, major on Z")
        << QList<double>{0, 3, 0} << int(memberAxis_t::modeZ)
        << QList<double>{3, 1, 2, 6, 4, 5, -9, -7, -8, -12, -10, -11};
    // x = Z, y = X, z = Y: global (Fy, Fz, Fx).
    QTest::newRow("along Z, major on X")
        << QList<double>{0, 0, 3} << int(memberAxis_t::modeX)
        << QList<double>{2, 3, 1, 5, 6, 4, -8, -9, -7, -11, -12, -10};
    QTest::newRow("along Z, major on Z: no axes")
        << QList<double>{0, 0, 3} << int(memberAxis_t::modeZ) << QList<double>{};
    QTest::newRow("no orientation")
        << QList<double>{0, 0, 3} << int(memberAxis_t::modeUndefined) << QList<double>{};
  }
  void globalForcesDerivedAfterARead() {
    QFETCH(QList<double>, endB);
    QFETCH(int, axis);
    QFETCH(QList<double>, global);
    scriptedPresenter presenter;
    // The program's sum of the combination's terms, for this test only.
    installSuperposition();
    struct uninstall {
      ~uninstall() { setSuperposeFunction(nullptr); }
    } once;
    model source;
    source.n2->setPosition(vector3(endB[0], endB[1], endB[2]));
    // In a group, so that a member with axes is valid and joins the sum.
    source.m1->joinGroup(source.doc.groupModel->createEntity("all"));
    memberAxis_t a;
    a.mode = axis;
    source.m1->setAxis(a);
    entityUpdater().flushPendingUpdates();
    auto *f = new abstractFEM;
    f->member = source.m1;
    f->actions = {six({1e3, 2e3, 3e3, 4e3, 5e3, 6e3}), six({0, 0, 0, 0, 0, 0}),
                  six({7e3, 8e3, 9e3, 10e3, 11e3, 12e3})};
    source.dead->addMemberForce(f, true);
    source.doc.resultsExist = true;
    model loaded;
    QVERIFY2(loaded.load(source.text()), qPrintable(presenter.texts().join('\n')));
    auto *sls = static_cast<groupCombination *>(loaded.doc.combinationModel->findByName("SLS"));
    QVERIFY(sls);
    for (groupResult *c :
         {static_cast<groupResult *>(loaded.loadedDead()), static_cast<groupResult *>(sls)}) {
      // A member without axes is not valid: it has no row in a sum.
      if (c == sls && global.isEmpty()) {
        QCOMPARE(c->memberForceCount(), 0);
        continue;
      }
      QCOMPARE(c->memberForceCount(), 1);
      const abstractFEM *row = c->memberForces->at(0);
      for (int k = 0; k < 12; ++k) {
        if (global.isEmpty())
          QVERIFY2(std::isnan(row->globalEndForces[k]), qPrintable(c->name()));
        else
          QCOMPARE(row->globalEndForces[k], global[k] * 1e3);
      }
      // The table shows them: "Global Fx" of both ends, blank when not computed.
      auto *table = dynamic_cast<modelMemberForce *>(c->memberForces);
      QVERIFY(table);
      const QString fx = table->index(0, 12).data().toString();
      const QString mz = table->index(0, 17).data().toString();
      if (global.isEmpty()) {
        QCOMPARE(fx, QString());
        QCOMPARE(mz, QString());
      } else {
        QCOMPARE(fx, QStringLiteral("%1\n%2").arg(global[0], 0, 'f', 3).arg(global[6], 0, 'f', 3));
        QCOMPARE(mz, QStringLiteral("%1\n%2").arg(global[5], 0, 'f', 3).arg(global[11], 0, 'f', 3));
      }
    }
  }

  // Every member's global end forces and the loads along it balance (forces,
  // and moments about end A), and at every node the members' end forces
  // equal the node's loads plus its reaction: in two loadcases read from a
  // file, their linear combination and a second-order combination with
  // stored results. Cantilevers along and across every axis (one with its
  // section turned), inclined, in 3D with an axis node, and a simply
  // supported beam with loads along it; the stored stations are worked by
  // hand from the end forces and the members' axes.
  void endForcesBalance() {
    scriptedPresenter presenter;
    installSuperposition();
    struct uninstall {
      ~uninstall() { setSuperposeFunction(nullptr); }
    } once;
    const auto cross = [](const vector3 &a, const vector3 &b) {
      return vector3(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                     a[0] * b[1] - a[1] * b[0]);
    };
    const double r13 = std::sqrt(13.0);
    struct member_t {
      const char *name;
      vector3 a, b;
      int axis;
      vector3 x, y, z; // the local axes, worked by hand
    };
    const vector3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    const member_t members[] = {
        {"MX", {0, 0, 0}, {4, 0, 0}, memberAxis_t::modeY, X, Y, Z},
        {"MT", {0, 10, 0}, {4, 10, 0}, memberAxis_t::modeZ, X, Z, -Y}, // turned
        {"MY", {10, 0, 0}, {10, 3, 0}, memberAxis_t::modeZ, Y, Z, X},
        {"MZ", {20, 0, 0}, {20, 0, 3}, memberAxis_t::modeX, Z, X, Y},
        {"MN", {30, 0, 0}, {30, -3, 0}, memberAxis_t::modeZ, -Y, Z, -X},
        {"MI", {40, 0, 0}, {43, 4, 0}, memberAxis_t::modeZ, {0.6, 0.8, 0}, Z, {0.8, -0.6, 0}},
        {"M3",
         {50, 0, 0},
         {52, 3, 6},
         memberAxis_t::modeNode,
         vector3(2, 3, 6) * (1 / 7.0),
         vector3(3, -2, 0) * (1 / r13),
         vector3(12, 18, -13) * (1 / (7 * r13))},
        {"MS", {60, 0, 0}, {66, 0, 0}, memberAxis_t::modeY, X, Y, Z}}; // simply supported
    const int count = int(std::size(members));
    const int beam = count - 1;
    // The loads of a loadcase: at each cantilever's free end B a force and a
    // moment (N, N m); along the beam forces at points, carried by both
    // supports (its end forces at A and B, worked by hand).
    struct loads_t {
      vector3 tipForce[8], tipMoment[8];
      std::vector<std::pair<vector3, vector3>> along; // force, point
      vector3 beamA, beamB;
      loads_t scaled(double f) const {
        loads_t l = *this;
        for (int i = 0; i < 8; ++i) {
          l.tipForce[i] = tipForce[i] * f;
          l.tipMoment[i] = tipMoment[i] * f;
        }
        for (auto &p : l.along)
          p.first = p.first * f;
        l.beamA = beamA * f;
        l.beamB = beamB * f;
        return l;
      }
      loads_t plus(const loads_t &o) const {
        loads_t l = *this;
        for (int i = 0; i < 8; ++i) {
          l.tipForce[i] = tipForce[i] + o.tipForce[i];
          l.tipMoment[i] = tipMoment[i] + o.tipMoment[i];
        }
        l.along.insert(l.along.end(), o.along.begin(), o.along.end());
        l.beamA = beamA + o.beamA;
        l.beamB = beamB + o.beamB;
        return l;
      }
    };
    loads_t lc1{{{0, -10000, 0},
                 {0, 0, -8000},
                 {5000, 0, 0},
                 {0, 10000, 0},
                 {0, -20000, 0},
                 {0, -6000, 3000},
                 {1000, -2000, 3000},
                 {}},
                {{}, {2000, 0, 0}, {}, {}, {}, {}, {0, 500, 0}, {}},
                {{{0, -60000, 0}, {63, 0, 0}}}, // 60 kN at mid-span
                {0, 30000, 0},
                {0, 30000, 0}};
    loads_t lc2{{{2000, 0, -3000},
                 {0, 4000, 0},
                 {0, 0, -7000},
                 {-4000, 0, 0},
                 {0, 0, 5000},
                 {1000, 0, 0},
                 {0, 0, -4000},
                 {}},
                {{}, {}, {}, {}, {}, {}, {100, 0, 0}, {}},
                {{{-12000, -24000, 0}, {63, 0, 0}}}, // spread along, with an axial part
                {12000, 12000, 0},
                {0, 12000, 0}};
    const loads_t second = lc1.plus(lc2).scaled(1.2); // the second-order case's own
    // End forces of a member under its case's loads: A's, then B's.
    const auto endForces = [&](int i, const loads_t &l, vector3 f[4]) {
      const member_t &m = members[i];
      if (i == beam) {
        f[0] = l.beamA;
        f[1] = vector3();
        f[2] = l.beamB;
        f[3] = vector3();
        return;
      }
      f[2] = l.tipForce[i];
      f[3] = l.tipMoment[i];
      f[0] = -f[2];
      f[1] = -f[3] - cross(m.b - m.a, f[2]);
    };

    QByteArray text;
    {
      document doc;
      groupGroup *all = doc.groupModel->createEntity("all");
      absSecType *type = doc.sectionTypeModel->createEntity("beam");
      type->setArea(0.01);
      type->setZxx(0.001);
      type->setZyy(0.001);
      auto node = [&](const QString &name, const vector3 &p) {
        objNode *n = doc.nodeModel->createEntity(name);
        n->setPosition(p);
        n->joinGroup(all);
        return n;
      };
      objNode *axisNode = node("K", {53, -2, 0});
      groupLoadcase *l1 = doc.loadcaseModel->createEntity("LC1");
      groupLoadcase *l2 = doc.loadcaseModel->createEntity("LC2");
      groupCombination *c = doc.combinationModel->createEntity("C");
      c->setFactor(l1, 1.0, false);
      c->setFactor(l2, 1.5, false);
      groupCombination *c2 = doc.combinationModel->createEntity("C2");
      c2->setSecondOrder(true);
      c2->setFactor(l1, 1.2, false);
      c2->setFactor(l2, 1.2, false);
      for (int i = 0; i < count; ++i) {
        const member_t &h = members[i];
        objMember *m = doc.memberModel->createEntity(h.name);
        objNode *a = node(QStringLiteral("%1A").arg(h.name), h.a);
        objNode *b = node(QStringLiteral("%1B").arg(h.name), h.b);
        m->setNodeA(a);
        m->setNodeB(b);
        memberAxis_t axis;
        axis.mode = h.axis;
        axis.node = h.axis == memberAxis_t::modeNode ? axisNode : nullptr;
        m->setAxis(axis);
        m->setSectionType(type);
        m->joinGroup(all);
        for (const auto &[r, l] : {std::pair<groupResult *, const loads_t *>(l1, &lc1),
                                   std::pair<groupResult *, const loads_t *>(l2, &lc2),
                                   std::pair<groupResult *, const loads_t *>(c2, &second)}) {
          vector3 f[4];
          endForces(i, *l, f);
          // The stations: the end force at A, minus the one at B, in local
          // axes; a middle station that the ends do not need.
          auto local = [&](const vector3 &force, const vector3 &moment, double sign) {
            vector6 v;
            for (int k = 0; k < 3; ++k) {
              const vector3 &axisK = k == 0 ? h.x : k == 1 ? h.y : h.z;
              v[k] = sign * axisK.dot(force);
              v[k + 3] = sign * axisK.dot(moment);
            }
            return v;
          };
          auto *row = new abstractFEM;
          row->member = m;
          row->actions = {local(f[0], f[1], 1), vector6(), local(f[2], f[3], -1)};
          row->deflections.assign(3, vector6());
          r->addMemberForce(row, true);
          // Supports: the cantilevers' ends A, both ends of the beam.
          for (int end = 0; end < (i == beam ? 2 : 1); ++end) {
            auto *reaction = new abstractReaction;
            reaction->node = end == 0 ? a : b;
            reaction->force = f[2 * end];
            reaction->moment = f[2 * end + 1];
            r->addReaction(reaction, true);
          }
        }
      }
      entityUpdater().flushPendingUpdates();
      doc.resultsExist = true;
      text = composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), true);
    }
    document doc;
    {
      QByteArray bytes = encodeModelBytes(text, storedForm_t::compressed);
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::ReadOnly);
      QVERIFY2(doc.loadFile(&buffer, true), qPrintable(presenter.texts().join('\n')));
    }
    const double tolerance = 1e-6; // N, N m
    // Empty when the residual is within rounding, else what is out of balance.
    const auto unbalanced = [tolerance](const vector3 &v, const QString &what) {
      if (v.length() < tolerance)
        return QString();
      return QStringLiteral("%1 out of balance by (%2, %3, %4)")
          .arg(what)
          .arg(v[0])
          .arg(v[1])
          .arg(v[2]);
    };
    const std::pair<const char *, loads_t> cases[] = {
        {"LC1", lc1}, {"LC2", lc2}, {"C", lc1.plus(lc2.scaled(1.5))}, {"C2", second}};
    for (const auto &[caseName, l] : cases) {
      auto *r = dynamic_cast<groupResult *>(doc.loadcaseModel->findByName(caseName));
      if (!r)
        r = dynamic_cast<groupResult *>(doc.combinationModel->findByName(caseName));
      QVERIFY(r);
      QCOMPARE(r->memberForceCount(), count);
      std::map<const objNode *, std::pair<vector3, vector3>> atNodes; // end forces met there
      for (int i = 0; i < count; ++i) {
        const member_t &h = members[i];
        const auto *m = static_cast<const objMember *>(doc.memberModel->findByName(h.name));
        QVERIFY(m);
        const auto *row = static_cast<const abstractFEM *>(r->memberForces->findByEntity(m));
        QVERIFY(row);
        const vector12 &g = row->globalEndForces;
        const vector3 fA(g[0], g[1], g[2]), mA(g[3], g[4], g[5]);
        const vector3 fB(g[6], g[7], g[8]), mB(g[9], g[10], g[11]);
        vector3 force = fA + fB, moment = mA + mB + cross(h.b - h.a, fB);
        if (i == beam)
          for (const auto &[w, at] : l.along) {
            force = force + w;
            moment = moment + cross(at - h.a, w);
          }
        const QString what = QStringLiteral("%1 in %2").arg(h.name, caseName);
        for (const QString &why : {unbalanced(force, what + " (forces)"),
                                   unbalanced(moment, what + " (moments about A)")})
          QVERIFY2(why.isEmpty(), qPrintable(why));
        atNodes[m->nodeA].first = atNodes[m->nodeA].first + fA;
        atNodes[m->nodeA].second = atNodes[m->nodeA].second + mA;
        atNodes[m->nodeB].first = atNodes[m->nodeB].first + fB;
        atNodes[m->nodeB].second = atNodes[m->nodeB].second + mB;
        // The free end's node loads.
        if (i != beam) {
          atNodes[m->nodeB].first = atNodes[m->nodeB].first - l.tipForce[i];
          atNodes[m->nodeB].second = atNodes[m->nodeB].second - l.tipMoment[i];
        }
      }
      for (const auto &[n, sum] : atNodes) {
        vector3 force = sum.first, moment = sum.second;
        if (const auto *reaction =
                static_cast<const abstractReaction *>(r->reactions->findByEntity(n))) {
          force = force - reaction->force;
          moment = moment - reaction->moment;
        }
        const QString what = QStringLiteral("node %1 in %2").arg(n->name(), caseName);
        for (const QString &why :
             {unbalanced(force, what + " (forces)"), unbalanced(moment, what + " (moments)")})
          QVERIFY2(why.isEmpty(), qPrintable(why));
      }
    }
  }
};

ORMO_TEST(tst_resultelements)
#include "tst_resultelements.moc"
