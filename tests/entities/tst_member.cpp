#include "ormotest.h"

#include "document/entityupdate.h"
#include "entities/abssectype.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "expressions/evaluator.h"

#include <memory>

Q_DECLARE_METATYPE(vector3)

// Two nodes, a third node, a group and a section type, ready for a member.
struct memberFixture {
  groupGroup group{QStringLiteral("G")};
  absSecType type{QStringLiteral("ST")};
  objNode a{QStringLiteral("A")}, b{QStringLiteral("B")}, c{QStringLiteral("C")};
  objMember m{QStringLiteral("M1")};

  memberFixture(const vector3 &pa, const vector3 &pb, int mode, const vector3 &pc = vector3()) {
    for (objNode *n : {&a, &b, &c})
      n->joinGroup(&group);
    a.setPosition(pa);
    b.setPosition(pb);
    c.setPosition(pc);
    m.setNodeA(&a);
    m.setNodeB(&b);
    memberAxis_t axis;
    axis.mode = mode;
    axis.node = mode == memberAxis_t::modeNode ? &c : nullptr;
    m.setAxis(axis);
    m.setSectionType(&type);
    m.joinGroup(&group);
    entityUpdater().processPending();
  }
};

class tst_member : public QObject {
  Q_OBJECT

private slots:
  void cleanup() { entityUpdater().processPending(); }

  void axesForEachOrientation_data() {
    QTest::addColumn<vector3>("b");
    QTest::addColumn<int>("mode");
    QTest::addColumn<vector3>("third");
    QTest::addColumn<bool>("axesValid");
    QTest::addColumn<vector3>("major");
    QTest::addColumn<vector3>("minor");
    const vector3 o;
    QTest::newRow("Z") << vector3(4, 0, 0) << 4 << o << true << vector3(0, 0, 1)
                       << vector3(0, -1, 0);
    QTest::newRow("Y") << vector3(4, 0, 0) << 3 << o << true << vector3(0, 1, 0)
                       << vector3(0, 0, 1);
    QTest::newRow("X on Y-member")
        << vector3(0, 2, 0) << 2 << o << true << vector3(1, 0, 0) << vector3(0, 0, -1);
    QTest::newRow("vertical Z") << vector3(0, 0, 3) << 4 << o << false << vector3() << vector3();
    QTest::newRow("vertical X") << vector3(0, 0, 3) << 2 << o << true << vector3(1, 0, 0)
                                << vector3(0, 1, 0);
    QTest::newRow("node near axis")
        << vector3(1, 0, 0) << 1 << vector3(5, 0.1, 0) << false << vector3() << vector3();
    QTest::newRow("node") << vector3(1, 0, 0) << 1 << vector3(5, 1, 0) << true << vector3(0, 1, 0)
                          << vector3(0, 0, 1);
    QTest::newRow("node at A") << vector3(1, 0, 0) << 1 << vector3() << false << vector3()
                               << vector3();
    QTest::newRow("undefined") << vector3(1, 0, 0) << 0 << o << false << vector3() << vector3();
  }
  void axesForEachOrientation() {
    QFETCH(vector3, b);
    QFETCH(int, mode);
    QFETCH(vector3, third);
    QFETCH(bool, axesValid);
    memberFixture f(vector3(), b, mode, third);
    QCOMPARE(f.m.axesValid, axesValid);
    QCOMPARE(f.m.isValid(), axesValid);
    if (!axesValid)
      return;
    QFETCH(vector3, major);
    QFETCH(vector3, minor);
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(f.m.major()[i] + 1.0, major[i] + 1.0);
      QCOMPARE(f.m.minor()[i] + 1.0, minor[i] + 1.0);
    }
    QCOMPARE(f.m.length, b.length());
  }

  void reversingNodesReversesDirectionAndMinor() {
    memberFixture f(vector3(0, 0, 0), vector3(4, 0, 0), 4);
    const vector3 major = f.m.major(), minor = f.m.minor(), dir = f.m.direction;
    f.m.setNodeA(&f.b);
    f.m.setNodeB(&f.a);
    entityUpdater().processPending();
    QCOMPARE(f.m.direction, -dir);
    QCOMPARE(f.m.minor(), -minor);
    QCOMPARE(f.m.major(), major);
    QVERIFY(f.m.isCoincident(&f.m));
  }

  void followsItsNodes() {
    memberFixture f(vector3(0, 0, 0), vector3(4, 0, 0), 4);
    f.b.setPosition(vector3(0, 3, 4));
    entityUpdater().processPending();
    QCOMPARE(f.m.length, 5.0);
    f.b.setPosition(vector3(0, 0, 0));
    entityUpdater().processPending();
    QVERIFY(!f.m.lengthValid);
    QVERIFY(!f.m.isValid());
  }

  void validityChecks() {
    memberFixture f(vector3(0, 0, 0), vector3(4, 0, 0), 4);
    QVERIFY(f.m.isValid());
    f.m.setSectionType(nullptr);
    QVERIFY(!f.m.isValid());
    f.m.setSectionType(&f.type);
    f.m.leaveGroup(&f.group);
    QVERIFY(!f.m.isValid());
    f.m.joinGroup(&f.group);
    objMember empty(QStringLiteral("E"));
    QVERIFY(!empty.isValid());
    QCOMPARE(f.m.axis().toText(), QStringLiteral("Z"));
    memberAxis_t byNode;
    byNode.mode = 1;
    QCOMPARE(byNode.toText(), QStringLiteral("node "));
    byNode.node = &f.c;
    QCOMPARE(byNode.toText(), QStringLiteral("node C"));
    QCOMPARE(byNode.direction(vector3(1, 0, 0)), vector3(-1, 0, 0));
  }

  void attributes() {
    memberFixture f(vector3(0, 0, 0), vector3(4, 0, 0), 4);
    bool pack = false;
    auto pushed = [&](const char *name) {
      evaluatorStack_t s;
      const int index = f.m.attributeIndex(QLatin1String(name), &pack);
      if (!f.m.pushAttribute(index, s))
        return std::vector<double>{-99};
      return s.values;
    };
    QCOMPARE(pushed("value"), std::vector<double>{4});
    QCOMPARE(pushed("length"), std::vector<double>{4});
    QCOMPARE(pushed("end"), (std::vector<double>{4, 0, 0}));
    QCOMPARE(pushed("toline"), (std::vector<double>{2, 0, 0, 1, 0, 0}));
    QCOMPARE(pushed("toplane"), (std::vector<double>{0, -1, 0, 2, 0, 0, 1, 0, 0}));
    QCOMPARE(pushed("matrix"), (std::vector<double>{1, 0, 0, 0, 0, 1, 0, -1, 0}));
    QCOMPARE(f.m.attributeIndex(QStringLiteral("Length"), &pack), -1);
    QVERIFY(!pack);
    evaluatorStack_t s;
    QVERIFY(!f.m.pushAttribute(0, s));
    f.m.leaveGroup(&f.group);
    QVERIFY(!f.m.pushAttribute(1, s));
    QVERIFY(s.isEmpty());
  }

  void pickPartsAndLabels() {
    memberFixture f(vector3(0, 0, 0), vector3(4, 0, 0), 4);
    QCOMPARE(f.m.pickedPart(2, vector3(0, 0, 0)), 2);
    QCOMPARE(f.m.pickedPart(0, vector3(2, 0, 0)), 2);
    QCOMPARE(f.m.pickedPart(0, vector3(1, 0, 0)), 1);
    QCOMPARE(f.m.pickLabel(0), QStringLiteral("Member : M1"));
    QCOMPARE(f.m.pickLabel(1), QStringLiteral("Member : M1 (Node A)"));
    QCOMPARE(f.m.pickLabel(2), QStringLiteral("Member : M1 (Node B)"));
    QCOMPARE(f.m.position(), vector3(2, 0, 0));
    float matrix[16];
    f.m.glMatrix(matrix);
    QCOMPARE(matrix[0], 1.0f);
    QCOMPARE(matrix[6], 1.0f);  // major (0, 0, 1) in the second column
    QCOMPARE(matrix[9], -1.0f); // minor (0, -1, 0) in the third
    QCOMPARE(matrix[15], 1.0f);
  }

  void tooltip() {
    memberFixture f(vector3(0, 0, 0), vector3(4, 0, 0), 4);
    objDOF pin(QStringLiteral("Pin"));
    f.m.setDofA(&pin);
    f.type.setDepth(0.3);
    f.type.setWidth(0.15);
    const QString html = f.m.entityInfoHtml(0);
    QVERIFY(html.startsWith(QStringLiteral(
        "<b><u>Member : M1</u></b><br>From A to B<br>Length: 4.000 m<br>Axis: Z<br>@A: "
        "<b><u>DOF : Pin</u></b>")));
    QVERIFY(html.contains(QStringLiteral("<br><b><u>SectionType : ST</u></b><br>User: 300x150")));
    QVERIFY(html.endsWith(QStringLiteral("<hr>G")));
  }

  void repointingAndMerging() {
    memberFixture f(vector3(0, 0, 0), vector3(4, 0, 0), 1, vector3(0, 1, 0));
    objNode n(QStringLiteral("N"));
    QVERIFY(f.m.replaceReferenceTo(&f.c, &n));
    QCOMPARE(f.m.axis().node, &n);
    QCOMPARE(f.m.axis().mode, 1);
    QVERIFY(n.hasDependant(&f.m));
    QVERIFY(!f.c.hasDependant(&f.m));
    objDOF d1(QStringLiteral("D1")), d2(QStringLiteral("D2"));
    QVERIFY(!f.m.replaceReferenceTo(&d1, &d2));
    f.m.setDofB(&d1);
    QVERIFY(f.m.replaceReferenceTo(&d1, &d2));
    QCOMPARE(f.m.dofB, &d2);
    absSecType other(QStringLiteral("O"));
    QVERIFY(!f.m.replaceReferenceTo(&d2, &other)); // types differ
    QVERIFY(f.m.replaceReferenceTo(&f.type, &other));
    QCOMPARE(f.m.sectionType, &other);

    objMember twin(QStringLiteral("M2"));
    twin.copyValuesFrom(&f.m);
    QVERIFY(twin.canMergeWith(&f.m));
    twin.setNodeA(&f.b);
    twin.setNodeB(&f.a);
    QVERIFY(twin.isCoincident(&f.m));
    QVERIFY(twin.canMergeWith(&f.m)); // releases compared field for field
    twin.setDofA(&d2);
    QVERIFY(!twin.canMergeWith(&f.m));
    std::vector<abstractEntity *> required;
    twin.collectRequired(required);
    QCOMPARE(required, (std::vector<abstractEntity *>{&f.b, &f.a}));
  }

  void destroyedNodeLeavesNoDanglingPointer() {
    groupGroup g(QStringLiteral("G"));
    objMember m(QStringLiteral("M"));
    auto a = std::make_unique<objNode>(QStringLiteral("A"));
    auto t = std::make_unique<absSecType>(QStringLiteral("T"));
    m.setNodeA(a.get());
    m.setSectionType(t.get());
    m.joinGroup(&g);
    a.reset();
    t.reset();
    QVERIFY(m.nodeA == nullptr);
    QVERIFY(m.sectionType == nullptr);
    entityUpdater().processPending();
    QVERIFY(!m.isValid());
  }

  void splittingRawOperations() {
    memberFixture f(vector3(0, 0, 0), vector3(4, 0, 0), 4);
    objNode mid(QStringLiteral("Mid"));
    mid.placeAt(vector3(2.00001, 0, 0));
    QCOMPARE(mid.computedPosition().x(), 2.00001);
    objMember second(QStringLiteral("M2"));
    second.copyFields(&f.m);
    second.setNodeARaw(&mid);
    QCOMPARE(second.length, 4 - 2.00001);
    QVERIFY(second.axesValid);
    QVERIFY(second.link->references.isEmpty());
    QVERIFY(second.groups.isEmpty());
    second.setNodeARaw(nullptr);
    second.setNodeBRaw(nullptr);
  }

  // The local axes: zero until a recompute finds them, kept as they were when
  // the orientation goes, and taken along when the fields are copied.
  void localAxesOutliveTheirOrientation() {
    memberFixture f(vector3(), vector3(4, 0, 0), memberAxis_t::modeZ);
    memberFixture plain(vector3(), vector3(0, 3, 0), memberAxis_t::modeUndefined);
    QVERIFY(!plain.m.axesValid);
    QCOMPARE(plain.m.major(), vector3());
    QCOMPARE(plain.m.minor(), vector3());
    QVERIFY(f.m.axesValid);
    const vector3 major = f.m.major(), minor = f.m.minor();
    QCOMPARE(major, vector3(0, 0, 1));
    plain.m.copyFields(&f.m);
    QCOMPARE(plain.m.major(), major);
    QCOMPARE(plain.m.minor(), minor);
    QCOMPARE(plain.m.axis().mode, int(memberAxis_t::modeZ));
    plain.m.copyFields(&plain.m);
    f.m.setAxis(memberAxis_t{});
    entityUpdater().processPending();
    QVERIFY(!f.m.axesValid);
    QCOMPARE(f.m.major(), major);
    QCOMPARE(f.m.minor(), minor);
    QCOMPARE(plain.m.major(), major);
  }
};

ORMO_TEST(tst_member)
#include "tst_member.moc"
