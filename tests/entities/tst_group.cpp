/*
 * Checks groups as the tests build them on the stack: their default values, the texture they
 * derive from an image resource, and the two-sided link with nodes and members. A joined entity
 * lists the group in its own set, and the group lists the entity among its dependants, so the
 * tests look at both sides after joining, leaving or destroying one of them. Texture changes are
 * queued, and processPending() has to run before the result is read.
 */
#include "ormotest.h"

#include "document/entityupdate.h"
#include "entities/absresource.h"
#include "entities/objmember.h"
#include "entities/objnode.h"

#include <memory>

class tst_group : public QObject {
  Q_OBJECT

  static QImage filled(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    // QImage leaves the pixels of a new image uninitialised, so they are filled before use.
    image.fill(Qt::red);
    return image;
  }

private slots:
  // Runs after each test and data row, so that no queued update carries over into the next one,
  // where the pending count may be checked.
  void cleanup() { entityUpdater().processPending(); }

  void defaults() {
    groupGroup g(QStringLiteral("G"));
    QCOMPARE(g.usage, 1);
    QVERIFY(g.sortable);
    QCOMPARE(g.nodeColour.color, QColor(80, 80, 80, 255));
    QCOMPARE(g.memberColour.color, QColor(153, 170, 192, 255));
    QCOMPARE(g.memberColour.green, float(170 / 255.0));
    QCOMPARE(g.nodeColour.alpha, 1.0f);
    QVERIFY(!g.texture);
    // The usage counts from 1 while the list of names counts from 0.
    QCOMPARE(groupGroup::usageNames().at(g.usage - 1), QStringLiteral("Analysis"));
    g.nodeColour.setRgba(0x80FF0000u);
    QCOMPARE(g.nodeColour.red, 1.0f);
    // The top byte of the packed colour is alpha: 0x80 is 128, kept as 128/255 and packed back to
    // the same byte.
    QCOMPARE(g.nodeColour.alpha, float(128 / 255.0));
    QCOMPARE(g.nodeColour.rgba(), 0x80FF0000u);
    QVERIFY(g.sanityMessages().isEmpty());
  }

  void textureScalesToPowersOfTwo_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("texture");
    QTest::newRow("300x200") << QSize(300, 200) << QSize(256, 128);
    QTest::newRow("1024") << QSize(1024, 1024) << QSize(1024, 1024);
    // Each side drops to the largest power of two that fits: 1025 to 1024, but 1023 to 512.
    QTest::newRow("1025x1023") << QSize(1025, 1023) << QSize(1024, 512);
    QTest::newRow("2x2") << QSize(2, 2) << QSize(2, 2);
    // A side of 1 pixel gives no texture; the invalid QSize stands for that.
    QTest::newRow("1x500") << QSize(1, 500) << QSize();
    // Fitting into 2048 first gives 2048x1536, and 1536 drops to 1024. Rounding 3000 directly
    // would give 2048.
    QTest::newRow("4000x3000 bounded first") << QSize(4000, 3000) << QSize(2048, 1024);
  }
  void textureScalesToPowersOfTwo() {
    QFETCH(QSize, source);
    QFETCH(QSize, texture);
    absResource r(QStringLiteral("R"));
    r.setImage(filled(source.width(), source.height()));
    groupGroup g(QStringLiteral("G"));
    g.setTexture(&r);
    QVERIFY(r.hasDependant(&g));
    entityUpdater().processPending();
    QCOMPARE(g.textureValid, texture.isValid());
    // A null QImage has size 0x0, whereas a default QSize is -1x-1, hence the substitution.
    QCOMPARE(g.textureImage.size(), texture.isValid() ? texture : QSize(0, 0));
  }

  void textureFollowsTheResource() {
    absResource r(QStringLiteral("R"));
    groupGroup g(QStringLiteral("G"));
    g.setTexture(&r);
    entityUpdater().processPending();
    QVERIFY(!g.textureValid); // no image yet
    r.setImage(filled(64, 32));
    entityUpdater().processPending();
    QVERIFY(g.textureValid);
    // The cache key changes with a new image, so an equal key shows that the recompute kept the
    // old one.
    const qint64 key = g.textureImage.cacheKey();
    g.recompute();
    QCOMPARE(g.textureImage.cacheKey(), key); // not rescaled
    // A resource without image replaces a valid texture: no stale texture.
    absResource empty(QStringLiteral("E"));
    g.setTexture(&empty);
    entityUpdater().processPending();
    QVERIFY(!g.textureValid);
    g.setTexture(&r);
    entityUpdater().processPending();
    QVERIFY(g.textureValid);
    // Removing the texture takes effect at once, without processing the queue.
    g.setTexture(nullptr);
    QVERIFY(!g.textureValid);
    QVERIFY(!r.hasDependant(&g));
  }

  void membershipInBothDirections() {
    groupGroup g(QStringLiteral("G")), h(QStringLiteral("H"));
    objNode n(QStringLiteral("N"));
    objMember m(QStringLiteral("M"));
    n.joinGroup(&g);
    n.joinGroup(&g);
    m.joinGroup(&g);
    m.joinGroup(&h);
    QCOMPARE(n.groups.size(), 1);
    QCOMPARE(g.link->dependants.size(), 2);
    // The members come in the order they joined, and the second join of the node added nothing.
    QCOMPARE(g.members(), (std::vector<abstractEntity *>{&n, &m}));
    QVERIFY(m.groups.flags() & 1); // kept sorted by pointer value
    n.leaveGroup(&h);              // not a member: nothing
    QCOMPARE(n.groups.size(), 1);
    m.leaveAllGroups();
    QVERIFY(m.groups.isEmpty());
    QVERIFY(!g.hasDependant(&m) && !h.hasDependant(&m));
    QVERIFY(updateQueue::instance().pendingCount() == 0); // joining and leaving mark nothing
  }

  void destroyedGroupLeavesItsMembers() {
    // Held by pointer so that the group can be destroyed while its members still live.
    auto g = std::make_unique<groupGroup>(QStringLiteral("G"));
    groupGroup h(QStringLiteral("H"));
    objNode n(QStringLiteral("N"));
    objMember m(QStringLiteral("M"));
    n.joinGroup(g.get());
    m.joinGroup(g.get());
    m.joinGroup(&h);
    g.reset();
    QVERIFY(n.groups.isEmpty());
    QCOMPARE(m.groups.size(), 1);
    QVERIFY(m.groups.contains(&h));
  }

  // Taken out of the model, a node or member is no group's dependant but
  // keeps its set for an undo. Clearing its references before it is deleted
  // must empty the set too: the group may be deleted first.
  void clearedDetachedMemberForgetsItsGroups_data() {
    QTest::addColumn<bool>("member");
    QTest::newRow("node") << false;
    QTest::newRow("member") << true;
  }
  void clearedDetachedMemberForgetsItsGroups() {
    QFETCH(bool, member);
    groupGroup g(QStringLiteral("G"));
    std::unique_ptr<objNode> n(new objNode(QStringLiteral("N")));
    std::unique_ptr<objMember> m(new objMember(QStringLiteral("M")));
    n->joinGroup(&g);
    m->joinGroup(&g);
    // The two pointers have different types, so one is cast to the common base for the conditional
    // to compile.
    object *e = member ? static_cast<object *>(m.get()) : n.get();
    // A reference, not a copy, so that it shows the set as the calls below change it.
    const groupSet_t &groups = member ? m->groups : n->groups;
    e->unlinkReferences();
    QVERIFY(!g.hasDependant(e));
    QCOMPARE(groups.size(), 1); // kept for an undo
    e->clearReferences();
    QVERIFY(groups.isEmpty());
  }

  void largeMembershipStaysConsistent() {
    groupGroup g(QStringLiteral("G"));
    std::vector<std::unique_ptr<objMember>> members;
    for (int i = 0; i < 2000; ++i) {
      members.emplace_back(new objMember(QStringLiteral("M%1").arg(i)));
      members.back()->joinGroup(&g);
    }
    // The even ones leave, which takes entries out from all over the list and keeps the 1000 odd
    // ones.
    for (std::size_t i = 0; i < members.size(); i += 2)
      members[i]->leaveGroup(&g);
    QCOMPARE(g.link->dependants.size(), 1000);
    for (std::size_t i = 0; i < members.size(); ++i)
      QCOMPARE(g.hasDependant(members[i].get()), i % 2 == 1);
    // Destroying the members must take the remaining ones out of the group, which is still alive.
    members.clear();
    QCOMPARE(g.link->dependants.size(), 0);
  }
};

ORMO_TEST(tst_group)
#include "tst_group.moc"
