// The transfer import: the example read back, point loads splitting
// members, distributed loads laid over member parts, supports and pins
// shared by restraint bits, section shapes, and whole-file refusal.
#include "ormotest.h"

#include "legacyfixture.h"
#include "models/modelsheetshells.h"

#include <cmath>

Q_DECLARE_METATYPE(vector3)

namespace {
// Two nodes 4 m apart on X, one member oriented on Z, a loadcase and a
// load direction along Z.
const QByteArray beam = "V:3 1 \"x\"\n"
                        "N: 1 (+0 +0 +0) 0\n\t0\n"
                        "N: 2 (+4 +0 +0) 0\n\t0\n"
                        "O: 1 1 \"Axis 1\" (+0 +0 +1) 0 G P\n"
                        "M: 1 1 - 2 FF 0 1\n\t0\n"
                        "C: 1 1 \"lc\"\n"
                        "A: 1 1 \"Axis 1\" (+0 +0 +1) 0 G P\n";

QByteArray pointLoad(int index, double position, double value, char kind = 'P') {
  return QStringLiteral("L: %1 %2 1 1 1 1 1\n\t%3 %4\n")
      .arg(index)
      .arg(QLatin1Char(kind))
      .arg(position)
      .arg(value)
      .toLatin1();
}
QByteArray spanLoad(int index, double p0, double w0, double p1, double w1) {
  return QStringLiteral("L: %1 T 1 1 1 1 2\n\t%2 %3\n\t%4 %5\n")
      .arg(index)
      .arg(p0)
      .arg(w0)
      .arg(p1)
      .arg(w1)
      .toLatin1();
}

// Each piece from end A: its end positions on X, and each distributed
// load on it with its Z values at A and B.
QStringList layout(const legacyFixture &f) {
  QStringList out;
  std::vector<objMember *> members = f.doc.memberModel->container.rows();
  std::sort(members.begin(), members.end(), [](objMember *a, objMember *b) {
    return a->nodeA->computedPosition().x() < b->nodeA->computedPosition().x();
  });
  for (objMember *m : members) {
    QString text = QStringLiteral("%1-%2")
                       .arg(m->nodeA->computedPosition().x())
                       .arg(m->nodeB->computedPosition().x());
    for (objDistLoad *d : f.doc.distLoadModel->container.rows())
      if (d->member == m)
        text += QStringLiteral(" [%1 %2]").arg(d->linearA.z()).arg(d->linearB.z());
    out << text;
  }
  for (objNodeLoad *l : f.doc.nodeLoadModel->container.rows())
    out << QStringLiteral("at %1: %2 %3")
               .arg(l->node->computedPosition().x())
               .arg(l->linear().z())
               .arg(l->moment().z());
  return out;
}
} // namespace

class tst_transferImport : public QObject {
  Q_OBJECT
private slots:
  // The exported example reads back as the model it came from; the load
  // leaves nothing to undo and the document unmodified, with a sheet.
  void exampleReadsBack() {
    legacyFixture source;
    source.buildExample();
    const QByteArray text = source.exportText();
    legacyFixture f;
    f.doc.modified = true;
    QVERIFY(f.load(text));
    QVERIFY(f.presenter.shown.isEmpty());
    QVERIFY(!f.doc.canUndo());
    QVERIFY(!f.doc.modified);
    QCOMPARE(f.doc.sheetModel->count(), 1);
    QCOMPARE(f.doc.sheetModel->container.at(0)->name(), QStringLiteral("Untitled"));
    QCOMPARE(f.doc.nodeModel->count(), 2);
    objMember *m = f.doc.memberModel->container.at(0);
    QCOMPARE(m->nodeB->computedPosition().x(), 5.0);
    QCOMPARE(m->axis().mode, int(memberAxis_t::modeZ));
    QCOMPARE(m->nodeA->dof->name(), QStringLiteral("Pinned"));
    QCOMPARE(int(m->nodeA->dof->restrained), 7);
    groupGroup *frame = m->groups.items[0];
    QCOMPARE(frame->name(), QStringLiteral("Frame"));
    QCOMPARE(frame->usage, int(groupGroup::usageAnalysis));
    QCOMPARE(frame->memberColour.color, QColor(0, 0, 255));
    QVERIFY(m->nodeA->groups.contains(frame));
    absSecType *type = m->sectionType;
    QVERIFY(type);
    // The shape, material and section come back by name; the section, which
    // no library here holds, is the model's own, holding the type's values.
    QCOMPARE(type->shape ? type->shape->name() : QString(), QStringLiteral("I"));
    QCOMPARE(type->material ? type->material->name() : QString(), QStringLiteral("Steel"));
    QCOMPARE(type->section ? type->section->name() : QString(), QStringLiteral("UB-406x178x54"));
    QCOMPARE(type->section->Ixx, 1.87e-4);
    QCOMPARE(type->values[absSecType::valueIxx], 1.87e-4);
    QCOMPARE(type->values[absSecType::valueWidth], 0.1777);
    QCOMPARE(type->values[absSecType::valueE], 2.05e11);
    objDistLoad *w = f.doc.distLoadModel->container.at(0);
    QCOMPARE(w->member, m);
    QCOMPARE(w->linearA, vector3(0, 0, -1000));
    QCOMPARE(w->linearB, vector3(0, 0, -1000));
    QCOMPARE(w->loadcases.items[0]->name(), QStringLiteral("Dead"));
    // Exported again, the file is the same.
    QCOMPARE(f.exportText(), text);
  }

  void loadsOnMembers_data() {
    QTest::addColumn<QByteArray>("loads");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("point force mid-span splits")
        << pointLoad(1, 0.5, -1000) << QStringList{"0-2", "2-4", "at 2: -1000 0"};
    QTest::newRow("point within 1 mm of an end")
        << pointLoad(1, 0.0002, -1000) << QStringList{"0-4", "at 0: -1000 0"};
    QTest::newRow("second load at the same place")
        << pointLoad(1, 0.5, -1000) + pointLoad(2, 0.5, 7, 'M')
        << QStringList{"0-2", "2-4", "at 2: -1000 0", "at 2: 0 7"};
    QTest::newRow("partial span") << spanLoad(1, 0.25, -100, 0.75, -300)
                                  << QStringList{"0-1", "1-3 [-100 -300]", "3-4"};
    QTest::newRow("whole span") << spanLoad(1, 0, -100, 1, -300) << QStringList{"0-4 [-100 -300]"};
    QTest::newRow("span over a split member")
        << pointLoad(1, 0.5, -1000) + spanLoad(2, 0, -100, 1, -300)
        << QStringList{"0-2 [-100 -200]", "2-4 [-200 -300]", "at 2: -1000 0"};
    QTest::newRow("two points at one position count once")
        << QByteArray("L: 1 P 1 1 1 1 2\n\t+0.5 -1\n\t+0.5 -9\n")
        << QStringList{"0-2", "2-4", "at 2: -9 0"};
    // A repeated axis key replaces the axis: this load acts along X.
    QTest::newRow("repeated axis key")
        << QByteArray("A: 1 1 \"Axis 1\" (+1 +0 +0) 0 G P\n") + pointLoad(1, 1, 5)
        << QStringList{"0-4", "at 4: 0 0"};
  }
  void loadsOnMembers() {
    QFETCH(QByteArray, loads);
    QFETCH(QStringList, expected);
    legacyFixture f;
    QVERIFY(f.load(beam + loads));
    QVERIFY(f.presenter.shown.isEmpty());
    QCOMPARE(layout(f), expected);
    QVERIFY(!f.doc.canUndo()); // the splits' records went with the load
  }

  // A point at the end of a member far longer than its fraction can place
  // splits nothing: a node used to be made on the end, twice for two loads.
  void pointAtTheEndOfALongMember() {
    legacyFixture f;
    QVERIFY(f.load("V:3 1 \"x\"\n"
                   "N: 1 (+0 +1.6e35 +0) 0\n\t0\n"
                   "N: 2 (+0 +0 +0) 0\n\t0\n"
                   "O: 1 1 \"Axis 1\" (+0 +0 +1) 0 G P\n"
                   "M: 1 1 - 2 FF 0 1\n\t0\n"
                   "C: 1 1 \"lc\"\n"
                   "A: 1 1 \"Axis 1\" (+0 +0 +1) 0 G P\n" +
                   pointLoad(1, 1, -1000) + pointLoad(2, 1, 7, 'M')));
    QCOMPARE(f.doc.nodeModel->count(), 2);
    QCOMPARE(f.doc.memberModel->count(), 1);
    objNode *end = f.doc.memberModel->container.at(0)->nodeB;
    for (objNodeLoad *l : f.doc.nodeLoadModel->container.rows())
      QCOMPARE(l->node, end);
  }

  // The default group is made only when something joins it, so that a
  // file's own group of that name keeps it (the file reads back as it was).
  void fileGroupNamedDefault() {
    legacyFixture f;
    QVERIFY(f.load("V:3 1 \"x\"\nQ: 1 1 \"Default\" 0 255 1\nN: 1 (+0 +0 +0) 0\n\t1 1\n"));
    QCOMPARE(f.doc.groupModel->count(), 1);
    auto *g = static_cast<groupGroup *>(f.doc.groupModel->findByName("Default"));
    QVERIFY(g && f.doc.nodeModel->container.at(0)->groups.contains(g));
    QCOMPARE(g->usage, int(groupGroup::usageAnnotation));
  }

  // A global load direction needs no member orientation; a local or crossed
  // one does, and an orthogonal axis is reported.
  void loadDirections_data() {
    QTest::addColumn<QByteArray>("axes");
    QTest::addColumn<vector3>("force");
    QTest::addColumn<bool>("warned");
    QTest::newRow("global, oriented") << QByteArray("O: 1 1 \"a\" (+0 +0 +1) 0 G P\n"
                                                    "A: 1 1 \"a\" (+0 +0 +2) 0 G P\n")
                                      << vector3(0, 0, 10) << false;
    QTest::newRow("global, unoriented") << QByteArray("O: 1 1 \"a\" (+0 +0 +0) 0 G P\n"
                                                      "A: 1 1 \"a\" (+0 +0 +1) 0 G P\n")
                                        << vector3(0, 0, 10) << false;
    QTest::newRow("crossed, oriented") << QByteArray("O: 1 1 \"a\" (+0 +0 +1) 0 G P\n"
                                                     "A: 1 1 \"a\" (+0 +0 +1) 0 G O\n")
                                       << vector3(0, -10, 0) << true;
    QTest::newRow("crossed, unoriented") << QByteArray("O: 1 1 \"a\" (+0 +0 +0) 0 G P\n"
                                                       "A: 1 1 \"a\" (+0 +0 +1) 0 G O\n")
                                         << vector3() << true;
    QTest::newRow("towards a node") << QByteArray("O: 1 1 \"a\" (+0 +0 +1) 0 G P\n"
                                                  "N: 3 (+4 +0 +3) 0\n\t0\n"
                                                  "A: 1 1 \"a\" (+0 +0 +0) 3 G P\n")
                                    << vector3(0, 0, 10) << false;
  }
  void loadDirections() {
    QFETCH(QByteArray, axes);
    QFETCH(vector3, force);
    QFETCH(bool, warned);
    legacyFixture f;
    QVERIFY(f.load("V:3 1 \"x\"\nN: 1 (+0 +0 +0) 0\n\t0\nN: 2 (+4 +0 +0) 0\n\t0\n" + axes +
                   "M: 1 1 - 2 FF 0 1\n\t0\nC: 1 1 \"lc\"\n" + pointLoad(1, 1, 10)));
    const vector3 got = f.doc.nodeLoadModel->container.at(0)->linear();
    QVERIFY2((got - force).length() < 1e-9,
             qPrintable(QStringLiteral("%1 %2 %3").arg(got.x()).arg(got.y()).arg(got.z())));
    QCOMPARE(f.presenter.texts(),
             warned ? QStringList{"The file contains some features which may not be importd "
                                  "correctly; please check the model:<br>Orthogonal member "
                                  "orientations (e.g. in X-Y plane)"}
                    : QStringList());
  }

  // An orthogonal orientation snaps to the global axis nearest the
  // member's plane, by the size of the components.
  void orthogonalOrientation_data() {
    QTest::addColumn<QByteArray>("normal");
    QTest::addColumn<int>("mode");
    QTest::newRow("normal Z gives -Y, taken as Y") << QByteArray("+0 +0 +1") << 3;
    QTest::newRow("normal Y gives Z") << QByteArray("+0 +1 +0") << 4;
  }
  void orthogonalOrientation() {
    QFETCH(QByteArray, normal);
    QFETCH(int, mode);
    legacyFixture f;
    QVERIFY(f.load("V:3 1 \"x\"\nN: 1 (+0 +0 +0) 0\n\t0\nN: 2 (+4 +0 +0) 0\n\t0\n"
                   "O: 1 1 \"a\" (" +
                   normal + ") 0 G O\nM: 1 1 - 2 FF 0 1\n\t0\n"));
    QCOMPARE(f.doc.memberModel->container.at(0)->axis().mode, mode);
    QCOMPARE(f.presenter.shown.size(), 1);
  }

  // Supports are shared by restraint bits (a DOF with springs is never
  // taken); a pinned end takes the first springless DOF restraining X, Y,
  // Z and RX, and is continuous when there is none.
  void supportsAndPins() {
    legacyFixture f;
    // The load resets the document first: DOFs that exist then come from
    // the reset's own contents, so they are added on its signal.
    const QByteArray text = "V:3 1 \"x\"\n"
                            "S: 1 1 \"A\" 7\nS: 2 1 \"B\" 7\nS: 3 1 \"C\" 3\n"
                            "N: 1 (+0 +0 +0) 1\n\t0\nN: 2 (+4 +0 +0) 2\n\t0\n"
                            "N: 3 (+8 +0 +0) 3\n\t0\nN: 4 (+9 +0 +0) 9\n\t0\n"
                            "M: 1 1 - 2 PF 0 1\n\t0\n"
                            "S: 4 1 \"Pin\" 15\n"
                            "M: 2 2 - 3 FP 0 1\n\t0\n";
    QVERIFY(f.load(text));
    std::vector<objNode *> nodes = f.doc.nodeModel->container.rows();
    QVERIFY(nodes[0]->dof);
    QCOMPARE(nodes[0]->dof, nodes[1]->dof);
    QCOMPARE(nodes[0]->dof->name(), QStringLiteral("A"));
    QCOMPARE(int(nodes[2]->dof->restrained), 3);
    QVERIFY(!nodes[3]->dof); // an index that names no support
    std::vector<objMember *> members = f.doc.memberModel->container.rows();
    QVERIFY(!members[0]->dofA);
    QVERIFY(!members[1]->dofA);
    QCOMPARE(members[1]->dofB ? members[1]->dofB->name() : QString(), QStringLiteral("Pin"));
    QCOMPARE(f.doc.dofModel->count(), 3);
  }

  // Only a springless DOF that was there before is shared.
  void existingSupports_data() {
    QTest::addColumn<bool>("plainToo");
    QTest::newRow("only one with springs") << false;
    QTest::newRow("one with springs, then a plain one") << true;
  }
  void existingSupports() {
    QFETCH(bool, plainToo);
    legacyFixture f;
    objDOF *sprung = f.doc.dofModel->createEntity("Sprung");
    sprung->restrained = 7;
    sprung->setSpringRate(3, 1000);
    sprung->updateHasSprings();
    objDOF *plain = nullptr;
    if (plainToo) {
      plain = f.doc.dofModel->createEntity("Plain");
      plain->restrained = 7;
    }
    QVERIFY(f.importTransfer("S: 1 1 \"A\" 7\nN: 1 (+0 +0 +0) 1\n\t0\n"));
    objDOF *taken = f.doc.nodeModel->container.at(f.doc.nodeModel->count() - 1)->dof;
    QVERIFY(taken && taken != sprung);
    QCOMPARE(taken->name(), plainToo ? QStringLiteral("Plain") : QStringLiteral("A"));
    QVERIFY(sprung->hasSprings);
  }

  void sectionTypes_data() {
    QTest::addColumn<QByteArray>("lists");
    QTest::addColumn<char>("letter");
    QTest::addColumn<QString>("shape");
    QTest::newRow("designation UB")
        << QByteArray("1 \"S\" 3 \"UB\" \"Custom\" \"x\" 1 \"Custom\"") << 'U' << "I";
    QTest::newRow("shape list IBeam")
        << QByteArray("1 \"S\" 3 \"a\" \"b\" \"c\" 1 \"ibeam\"") << 'U' << "I";
    // What the export writes for the elliptical shape.
    QTest::newRow("Oval Hollow") << QByteArray("1 \"S\" 3 \"a\" \"b\" \"c\" 1 \"Oval Hollow\"")
                                 << 'U' << "Elliptical";
    QTest::newRow("a shape the model lacks")
        << QByteArray("1 \"S\" 3 \"a\" \"b\" \"c\" 1 \"tube\"") << 'U' << "tube";
    QTest::newRow("no shape") << QByteArray("1 \"S\" 3 \"a\" \"b\" \"c\" 1 \"Custom\"") << 'U'
                              << "";
    QTest::newRow("CHS") << QByteArray("1 \"S\" 3 \"CHS\" \"b\" \"c\" 1 \"x\"") << 'R'
                         << "Elliptical";
  }
  void sectionTypes() {
    QFETCH(QByteArray, lists);
    QFETCH(char, letter);
    QFETCH(QString, shape);
    legacyFixture f;
    for (const char *name : {"I", "Elliptical"})
      f.entity(f.doc.sectionShapeModel, QLatin1String(name));
    const QByteArray text = "T: 1 " + lists + " " + letter +
                            "\n\t+1 +2 +3\n\t+4 +5 +6 +7 +8\n\t+9 +10 +11 +12 +13\n\t+0 +0 +0 +0\n";
    QVERIFY(f.importTransfer(text));
    absSecType *type = f.doc.sectionTypeModel->container.at(f.doc.sectionTypeModel->count() - 1);
    QCOMPARE(type->shape ? type->shape->name() : QString(), shape);
    const double *v = type->values;
    QCOMPARE(v[absSecType::valueDensity], 1.0);
    QCOMPARE(v[absSecType::valueArea], 4.0);
    if (letter == 'R') {
      QCOMPARE(v[absSecType::valueWidth], 5.0);
      QCOMPARE(v[absSecType::valueIyy], 7.0);
      QCOMPARE(v[absSecType::valueDepth], 13.0);
    } else {
      QCOMPARE(v[absSecType::valueDepth], 5.0);
      QCOMPARE(v[absSecType::valueIxx], 7.0);
      QCOMPARE(v[absSecType::valueWidth], 13.0);
    }
  }

  // A type of a library section goes out and comes back bound to the
  // library's section by the name the library gives it (the format trims
  // the blank after its ":"), with the values the format does not carry
  // taken from it. A type of a section no library here holds is linked to
  // a section of the model by that name, holding the values the file gives.
  void librarySectionsBindAgain_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("library");
    QTest::newRow("library section") << "GB-UB: UB 203x133x25" << true;
    QTest::newRow("section of no library here") << "Office-Boxes: B1" << false;
  }
  void librarySectionsBindAgain() {
    QFETCH(QString, section);
    QFETCH(bool, library);
    legacyFixture source;
    auto *s = static_cast<absSection *>(source.doc.sectionModel->findByName(section));
    if (!s) {
      s = source.doc.sectionModel->createEntity(section);
      const double values[absSection::valueCount] = {2.6e-5, 8.7e-6, 2.3e-5, 5.4e-3, 0.2,
                                                     0.1,    2.6e-4, 1.7e-4, 0.01,   0.008,
                                                     20,     10,     3.3e-4, 2e-4};
      for (int i = 0; i < absSection::valueCount; ++i)
        s->setValue(i, values[i]);
      s->setMaterial(source.entity(source.doc.materialModel, "Office steel"));
      s->material->E = 2.1e11;
      s->material->G = 8.1e10;
      s->material->density = 7850;
    }
    QCOMPARE(s->isLibrary(), library);
    QVERIFY(s->Sxx > 0 && s->D_t > 0 && s->material);
    absSecType *type = source.doc.sectionTypeModel->createEntity("beam");
    type->setSection(s);
    source.member("m", source.node("a", {0, 0, 0}), source.node("b", {4, 0, 0}))
        ->setSectionType(type);
    const QByteArray text = source.exportText();
    // The library's name is not told as one the format changed: the import
    // finds it.
    QCOMPARE(source.presenter.texts().join('\n').contains(section), !library);

    legacyFixture f;
    QVERIFY(f.load(text));
    absSecType *back = f.doc.memberModel->container.at(0)->sectionType;
    QVERIFY(back);
    if (library) {
      QVERIFY(back->section);
      QCOMPARE(back->section, f.doc.sectionModel->findByName(section));
      QVERIFY(back->material && back->material->isLibrary());
      QCOMPARE(back->material->name(), type->material->name());
      for (int i = 0; i < absSecType::valueCount; ++i)
        QVERIFY2(back->values[i] == type->values[i], qPrintable(QString::number(i)));
    } else {
      QVERIFY(back->section && !back->section->isLibrary());
      QCOMPARE(back->section, f.doc.sectionModel->findByName("Office-Boxes:B1"));
      for (int i :
           {absSecType::valueE, absSecType::valueG, absSecType::valueDensity, absSecType::valueIxx,
            absSecType::valueIyy, absSecType::valueJ, absSecType::valueArea, absSecType::valueDepth,
            absSecType::valueWidth, absSecType::valueZxx, absSecType::valueZyy,
            absSecType::valueFlange, absSecType::valueWeb})
        QVERIFY2(back->values[i] == type->values[i], qPrintable(QString::number(i)));
    }
    // The type's record goes out again as it came.
    auto typeRecord = [](const QByteArray &text) {
      const qsizetype from = text.indexOf("\nT:");
      qsizetype to = from;
      while (to >= 0 && to + 1 < text.size() && (to == from || text[to + 1] == '\t'))
        to = text.indexOf('\n', to + 1);
      return from < 0 ? QByteArray() : text.mid(from, to - from);
    };
    QVERIFY(!typeRecord(text).isEmpty());
    QCOMPARE(typeRecord(f.exportText()), typeRecord(text));
  }

  // Any invalid record refuses the whole file: a message, and the document
  // reset (nothing the import made is left, no default group).
  void invalidRecords_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("no loadcase") << QByteArray("L: 1 P 1 1 0 1\n\t+0.5 +1\n");
    QTest::newRow("too many loadcases") << QByteArray("L: 1 P 1 1 256 1\n\t+0.5 +1\n");
    QTest::newRow("point load with two positions")
        << QByteArray("L: 1 P 1 1 1 1 2\n\t+0.2 +1\n\t+0.7 +1\n");
    QTest::newRow("span load with one point") << QByteArray("L: 1 T 1 1 1 1 1\n\t+0.5 +1\n");
    QTest::newRow("span load at one position")
        << QByteArray("L: 1 T 1 1 1 1 2\n\t+0.5 +1\n\t+0.5 +2\n");
    QTest::newRow("unknown load kind") << QByteArray("L: 1 X 1 1 1 1 1\n\t+0.5 +1\n");
    QTest::newRow("three points") << QByteArray("L: 1 T 1 1 1 1 3\n\t+0 +1\n\t+1 +1\n\t+1 +1\n");
    QTest::newRow("missing member") << QByteArray("L: 1 P 9 1 1 1 1\n\t+0.5 +1\n");
    QTest::newRow("missing axis") << QByteArray("L: 1 P 1 9 1 1 1\n\t+0.5 +1\n");
    QTest::newRow("missing loadcase") << QByteArray("L: 1 P 1 1 1 9 1\n\t+0.5 +1\n");
    QTest::newRow("position past the end") << QByteArray("L: 1 P 1 1 1 1 1\n\t+1.5 +1\n");
    QTest::newRow("repeated node") << QByteArray("N: 1 (+0 +0 +0) 0\n\t0\n");
    QTest::newRow("missing group") << QByteArray("N: 3 (+0 +0 +0) 0\n\t1 7\n");
    QTest::newRow("support bits") << QByteArray("S: 1 1 \"x\" 64\n");
    QTest::newRow("loadcase without name") << QByteArray("C: 2 0\n");
    QTest::newRow("group without name") << QByteArray("Q: 1 0 1 255 1\n");
    QTest::newRow("member end missing") << QByteArray("M: 2 1 - 9 FF 0 1\n\t0\n");
    QTest::newRow("coordinate not finite") << QByteArray("N: 3 (+0 +1e400 +0) 0\n\t0\n");
    QTest::newRow("axis cut short") << QByteArray("A: 2 1 \"a\" (+0 +0) 0 G P\n");
  }
  void invalidRecords() {
    QFETCH(QByteArray, record);
    legacyFixture f;
    QVERIFY(!f.load(beam + pointLoad(1, 0.5, -1) + record));
    QCOMPARE(f.presenter.texts(), QStringList{"The file cannot be correctly imported"});
    QCOMPARE(f.doc.nodeModel->count(), 0);
    QCOMPARE(f.doc.memberModel->count(), 0);
    QCOMPARE(f.doc.nodeLoadModel->count(), 0);
    QCOMPARE(f.doc.loadcaseModel->count(), 0);
    QVERIFY(!f.doc.groupModel->findByName("Default"));
    QVERIFY(!f.doc.canUndo());
    QVERIFY(!f.doc.modified);
    QVERIFY(f.doc.fileName().isEmpty());
  }
};

ORMO_TEST(tst_transferImport)
#include "tst_transferimport.moc"
