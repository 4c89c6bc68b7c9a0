// Picking in a real view under an X server: which entity a snap pick
// chooses, area selection with the rubber band, and what drags and drops
// the view takes.

#include "entities/entitytype.h"
#include "entities/objdistload.h"
#include "entities/objsettlement.h"
#include "ormotest.h"
#include "world/worldwidget.h"
#include "world_modelfixture.h"

#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <set>

namespace {
using ids_t = std::vector<abstractEntity::identity_t>;

// sendEvent delivers the event before it returns, so a caller can read what the widget made of it
// at once. The event needs both positions: the local one, and the global one mapped from it.
void send(QWidget *w, QEvent::Type type, const QPoint &at, Qt::MouseButton button,
          Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) {
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, modifiers);
  QApplication::sendEvent(w, &e);
}

// A Ctrl-drag with the rubber band from one point to another.
void bandDrag(QWidget *w, const QPoint &from, const QPoint &to, Qt::MouseButton button) {
  // Qt's convention for the two button arguments is kept here: a press names the button and also
  // counts it as held, a move names none but keeps it held, and a release names it with nothing
  // held any more.
  send(w, QEvent::MouseButtonPress, from, button, button, Qt::ControlModifier);
  // The halfway move makes the band grow in two steps, as under a real pointer; from (100, 100) to
  // (50, 40) it passes (75, 70).
  send(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button, Qt::ControlModifier);
  send(w, QEvent::MouseMove, to, Qt::NoButton, button, Qt::ControlModifier);
  send(w, QEvent::MouseButtonRelease, to, button, Qt::NoButton, Qt::ControlModifier);
}
} // namespace

// Each test builds its own scene_t, fills the document, calls show() once and then picks by world
// coordinates, so no state passes from one test to the next. The entities go in before show(),
// which settles the lists and paints. A test that changes the view or the settings afterwards has
// to paint again before it picks, because picks work with the matrices of the last paint.
class tst_worldpicking : public QObject {
  Q_OBJECT

  // A view of the plane z = 0 from 12 m away, 300 pixels square.
  struct scene_t : worldModelFixture {
    viewpoint_t vp;
    worldScene scene{&doc};
    // Declared after vp and scene, so it is destroyed before them: the widget is given a pointer
    // to vp and is attached to the scene.
    std::unique_ptr<worldWidget> view;
    groupGroup *g = nullptr;
    scene_t() { g = group("G"); }
    // Every node made here joins G, so one group state governs them all. Members made with
    // member() join no group unless the test adds them.
    objNode *placed(const QString &name, const vector3 &at) {
      objNode *n = node(name, at);
      n->joinGroup(g);
      return n;
    }
    bool show() {
      // Comes before the view is made, so that the groups and loadcases just created are taken
      // into the display settings as shown.
      settle();
      vp.distance = 12;
      view = std::make_unique<worldWidget>(&vp, settings.get(), true);
      view->setView(vector3(0, 0, -12), vector3(0, 0, 0));
      // The triad would leave pixels of its own in the picture, and a test below takes any pixel
      // that is not background for the model.
      view->triadShown = false;
      view->active = true;
      scene.attach(view.get());
      view->resize(300, 300);
      view->show();
      // Without an exposed window there is nothing to paint into; the tests wrap show() in QVERIFY
      // and stop there.
      if (!QTest::qWaitForWindowExposed(view.get()))
        return false;
      view->grabFramebuffer(); // one paint: lists compiled, matrices stored
      return true;
    }
    // Rounds to the nearest pixel instead of cutting off, so 149.6 becomes 150 and the pick is
    // centred on the drawn point.
    QPoint at(const vector3 &p) const {
      const vector3 w = view->projectToWidget(p);
      return QPoint(int(std::lround(w.x())), int(std::lround(w.y())));
    }
    // Goes through the view's own pickAt. A null list asks for the snap alone; with filter false
    // the snap filter is left out of account, as for a hover pick.
    nearestSnap_t pick(const vector3 &p, ids_t *list = nullptr, bool filter = true) {
      return view->pickAt(at(p), list, 15, filter, false);
    }
  };

private slots:
  // Both orders of creation are run, so the result cannot come from which entity was made, or
  // drawn, first.
  void nodeOverMemberWinsTheSnap_data() {
    QTest::addColumn<bool>("nodeFirst");
    QTest::newRow("node made first") << true;
    QTest::newRow("member made first") << false;
  }
  void nodeOverMemberWinsTheSnap() {
    QFETCH(bool, nodeFirst);
    scene_t s;
    objNode *middle = nodeFirst ? s.placed("Mid", vector3(0, 0, 0)) : nullptr;
    // The member runs along the x axis from -3 to 3, so Mid at the origin lies exactly on it and
    // both are hit by the same pick.
    objMember *m = s.member("M", s.placed("A", vector3(-3, 0, 0)), s.placed("B", vector3(3, 0, 0)));
    if (!nodeFirst)
      middle = s.placed("Mid", vector3(0, 0, 0));
    QVERIFY(s.show());
    ids_t listed;
    QCOMPARE(s.pick(vector3(0, 0, 0), &listed).identity, middle->identity);
    // The member loses the snap but must still be listed. The count is compared with 0 and not
    // with 1, because the two halves of a member are named separately.
    QVERIFY(std::count(listed.begin(), listed.end(), m->identity) > 0);
  }

  // Seen from in front (+Z), a pick where the upper-left node of a
  // rectangle is drawn names that node, at the upper left in the world.
  void pickAtTheDrawnPlaceNamesTheNode() {
    scene_t s;
    s.placed("N1", vector3(0, 0, 0));
    const objNode *upperLeft = s.placed("N2", vector3(0, 4, 0));
    s.placed("N3", vector3(6, 4, 0));
    s.placed("N4", vector3(6, 0, 0));
    QVERIFY(s.show());
    // show() has looked from the -Z side; this turns the view to the other side, centred on the 6
    // by 4 rectangle.
    s.view->setView(vector3(3, 2, 30), vector3(3, 2, 0));
    // Also stores the matrices of the new view, without which the pick below would still use those
    // of the old one.
    const QImage image = s.view->grabFramebuffer();
    // The drawn pixel nearest the upper-left corner.
    QPoint drawn(-1, -1);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb c = image.pixel(x, y);
        const bool background = qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250;
        // Nearness is measured as x + y: a pixel at (40, 60) with sum 100 beats one at (200, 30)
        // with sum 230. A negative x in drawn means that none has been found yet.
        if (!background && (drawn.x() < 0 || x + y < drawn.x() + drawn.y()))
          drawn = QPoint(x, y);
      }
    QVERIFY(drawn.x() >= 0);
    // The pick starts from a pixel read out of the picture and not from projectToWidget, so a
    // projection mirrored against the drawing would show up here.
    const nearestSnap_t snap = s.view->pickAt(drawn, nullptr, 15, false, false);
    QCOMPARE(snap.identity, upperLeft->identity);
  }

  void snapFilterAndFallback() {
    scene_t s;
    objMember *m = s.member("M", s.placed("A", vector3(-3, 0, 0)), s.placed("B", vector3(3, 0, 0)));
    objNode *middle = s.placed("Mid", vector3(0, 0, 0));
    objNode *lone = s.placed("Lone", vector3(0, 3, 0));
    QVERIFY(s.show());
    // Only members pass from here on. Mid, which wins at the origin without a filter, must vanish
    // from the snap and from the list too.
    s.view->slot_worldSetSnapFilter(nullptr, {entityType::typeMember});
    ids_t listed;
    QCOMPARE(s.pick(vector3(0, 0, 0), &listed).identity, m->identity);
    QCOMPARE(std::count(listed.begin(), listed.end(), middle->identity), 0);
    // Only a node under the cursor: the node, although it is filtered out.
    listed.clear();
    QCOMPARE(s.pick(vector3(0, 3, 0), &listed).identity, lone->identity);
    QVERIFY(listed.empty());
    // Hover picks do not apply the filter.
    QCOMPARE(s.pick(vector3(0, 0, 0), nullptr, false).identity, middle->identity);
    // Mid winning again shows that the filter had been holding it back and that clearing leaves
    // nothing behind.
    s.view->slot_worldClearSnapFilter(nullptr);
    QCOMPARE(s.pick(vector3(0, 0, 0)).identity, middle->identity);
  }

  void ignoredEntityIsNeverSnapped() {
    scene_t s;
    objMember *m = s.member("M", s.placed("A", vector3(-3, 0, 0)), s.placed("B", vector3(3, 0, 0)));
    objNode *middle = s.placed("Mid", vector3(0, 0, 0));
    QVERIFY(s.show());
    s.view->slot_ignoreEntity(middle, true);
    // The repeat is deliberate: it makes a second entry for the same node, which the single
    // removal below has to take away as well.
    s.view->slot_ignoreEntity(middle, true);
    ids_t listed;
    QCOMPARE(s.pick(vector3(0, 0, 0), &listed).identity, m->identity);
    QCOMPARE(std::count(listed.begin(), listed.end(), middle->identity), 0);
    // One removal takes every entry.
    s.view->slot_ignoreEntity(middle, false);
    QCOMPARE(s.pick(vector3(0, 0, 0)).identity, middle->identity);
    // A set at once, in and out.
    ptrarray<abstractEntity> both;
    both.append(middle);
    both.append(m);
    s.view->slot_ignoreEntity(both, true);
    // Identity 0 means that nothing was snapped. A and B can still be picked but lie 3 m to either
    // side of the origin, out of the pick's reach.
    QCOMPARE(s.pick(vector3(0, 0, 0)).identity, 0u);
    s.view->slot_ignoreEntity(both, false);
    QCOMPARE(s.pick(vector3(0, 0, 0)).identity, middle->identity);
  }

  void memberReportsTheHalfPicked_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("part");
    // At x = -2 the point is in the half of end A, which runs from -3 to 0, and 1 m short of the
    // node, which would otherwise win the snap.
    QTest::newRow("near end A") << -2.0 << 1;
    QTest::newRow("near end B") << 2.0 << 2;
  }
  void memberReportsTheHalfPicked() {
    QFETCH(double, x);
    QFETCH(int, part);
    scene_t s;
    objMember *m = s.member("M", s.placed("A", vector3(-3, 0, 0)), s.placed("B", vector3(3, 0, 0)));
    QVERIFY(s.show());
    const nearestSnap_t snap = s.pick(vector3(x, 0, 0));
    QCOMPARE(snap.identity, m->identity);
    QCOMPARE(int(snap.secondIdentity), part);
    // Hands the result on as the view would, to check that the half survives the way from the snap
    // into the document's current pick.
    s.scene.slot_worldPicked(snap);
    QCOMPARE(s.doc.currentPick.entity, m);
    QCOMPARE(s.doc.currentPick.part, part);
  }

  void partlyShownMembersAreNotOffered() {
    scene_t s;
    groupGroup *partly = s.group("Partly");
    objMember *m = s.member("M", s.placed("A", vector3(-3, 0, 0)), s.placed("B", vector3(3, 0, 0)));
    // The member is in Partly alone, while N below is in both groups, since placed() has already
    // put it into G.
    m->joinGroup(partly);
    objNode *n = s.placed("N", vector3(0, 2, 0));
    n->joinGroup(partly);
    // The group states are set through rows of the display settings, so the new groups must have
    // their rows first. Starting from shown (2), state 1 takes one step of the check box and state
    // 0 takes two.
    s.settle();
    s.setGroupState(partly, 1);
    s.setGroupState(s.g, 0);
    // show() settles the lists a second time, and the states set above have to outlast that.
    QVERIFY(s.show());
    // The point is on the member, 1 m from B. Neither the partly shown member nor a node of the
    // hidden G may answer.
    QCOMPARE(s.pick(vector3(2, 0, 0)).identity, 0u);
    // Its nodes are not drawn but can be picked.
    QCOMPARE(s.pick(vector3(0, 2, 0)).identity, n->identity);
  }

  void rubberBandSelectsTheSameWhicheverWay() {
    scene_t s;
    std::vector<objNode *> nodes;
    // 9 by 9 nodes, 81 in all, 1 m apart.
    for (int i = -4; i <= 4; ++i)
      for (int j = -4; j <= 4; ++j)
        nodes.push_back(s.placed(QStringLiteral("N%1_%2").arg(i).arg(j), vector3(i, j, 0)));
    QVERIFY(s.show());
    QSignalSpy selected(s.view.get(), &worldWidget::signal_worldSelected);
    QSignalSpy deselected(s.view.get(), &worldWidget::signal_worldDeselected);
    // This drag runs up and to the left, so its end is above and left of its start; the next one
    // covers the same pixels from the other corner.
    bandDrag(s.view.get(), QPoint(100, 100), QPoint(50, 40), Qt::LeftButton);
    bandDrag(s.view.get(), QPoint(50, 40), QPoint(100, 100), Qt::LeftButton);
    QCOMPARE(selected.count(), 2);
    // Compares the ids without regard to order or repeats, neither of which matters for a
    // selection.
    auto asSet = [](const QVariant &v) {
      const ids_t ids = v.value<ids_t>();
      return std::set<abstractEntity::identity_t>(ids.begin(), ids.end());
    };
    const auto one = asSet(selected.at(0).at(0)), other = asSet(selected.at(1).at(0));
    QCOMPARE(one, other);
    // Exactly the nodes inside the band.
    std::set<abstractEntity::identity_t> inside;
    for (objNode *n : nodes) {
      const QPoint p = s.at(n->computedPosition());
      // Stays 2 pixels inside the band of 50 to 100 by 40 to 100. A node on the edge may fall
      // either way through rounding, so nothing is expected of it.
      if (p.x() > 52 && p.x() < 98 && p.y() > 42 && p.y() < 98)
        inside.insert(n->identity);
    }
    QVERIFY(!inside.empty());
    for (abstractEntity::identity_t id : inside)
      QVERIFY(one.count(id));
    // Guards the other side: a band that took the whole model would pass the loop above but not
    // this.
    QVERIFY(one.size() < nodes.size());
    // The signal and the document must agree. The first node made, at (-4, -4), stands for the
    // rest, whether or not the band took it.
    QVERIFY(s.doc.isSelected(nodes.front()) == bool(one.count(nodes.front()->identity)));
    // With the right button the same drag deselects.
    bandDrag(s.view.get(), QPoint(100, 100), QPoint(50, 40), Qt::RightButton);
    QCOMPARE(deselected.count(), 1);
    QCOMPARE(asSet(deselected.at(0).at(0)), one);
    // Only the band had selected anything, so taking the same nodes out again leaves the selection
    // empty.
    QVERIFY(s.doc.selection.items.empty());
  }

  void areaPickReplaysTheModelOnlyAFewTimes() {
    // Far more hits than the buffer holds at first: 2,400 members of two
    // named halves each.
    scene_t s;
    std::vector<objNode *> row;
    // 41 nodes from x = -2.4 to 2.4 in steps of 0.12, which gives 40 gaps for the members.
    for (int i = 0; i <= 40; ++i)
      row.push_back(s.placed(QStringLiteral("R%1").arg(i), vector3(-2.4 + 0.12 * i, 0, 0)));
    std::vector<objMember *> members;
    // 60 members lie on top of one another in each gap. An area pick has to list them all, not
    // just the one in front.
    for (int k = 0; k < 60; ++k)
      for (int i = 0; i < 40; ++i)
        members.push_back(s.member(QStringLiteral("M%1_%2").arg(k).arg(i), row[i], row[i + 1]));
    QVERIFY(s.show());
    int replays = 0;
    // The signal serves as a counter of the passes over the model. Connected after show(), it
    // counts those of pickArea alone.
    connect(s.view.get(), &worldWidget::signal_worldPickRealtime, this, [&] { ++replays; });
    ids_t listed;
    // QRect made from two points includes both corners, so this is the full 300 by 300 pixels.
    s.view->pickArea(QRect(QPoint(0, 0), QPoint(299, 299)), listed);
    QVERIFY2(replays <= 3, qPrintable(QString::number(replays)));
    // A set drops the repeats that arise when both halves of a member are hit.
    const std::set<abstractEntity::identity_t> found(listed.begin(), listed.end());
    for (objMember *m : members)
      QVERIFY(found.count(m->identity));
  }

  void narrowedPicksAnswerAsTheWholeModel_data() {
    QTest::addColumn<QList<double>>("eye");
    QTest::addColumn<QList<double>>("target");
    QTest::newRow("in front") << QList<double>{0, 0, -12} << QList<double>{0, 0, 0};
    QTest::newRow("oblique") << QList<double>{-7, 5, -9} << QList<double>{0.5, 0.5, 0};
    // Part of the model lies behind the eye.
    QTest::newRow("inside the model") << QList<double>{0.2, 0.3, -0.5} << QList<double>{-1, 0.5, 3};
  }
  void narrowedPicksAnswerAsTheWholeModel() {
    // Every kind of pickable: glyphs reaching well away from their nodes,
    // members of crossing ends, a moment, a settlement and member loads.
    QFETCH(QList<double>, eye);
    QFETCH(QList<double>, target);
    scene_t s;
    groupLoadcase *lc = s.loadcase("LC");
    std::vector<objNode *> nodes;
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i)
        nodes.push_back(s.placed(QStringLiteral("N%1").arg(nodes.size()),
                                 vector3(-3 + 2 * i, -3 + 2 * j, (i + j) % 3 - 1.0)));
    std::vector<objMember *> members;
    // No member begins and ends at the same node: that would need 6i + 3 to be a multiple of 16,
    // and it is odd. For i = 1 the other end is node 10.
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
      members.push_back(s.member(QStringLiteral("M%1").arg(i), nodes[i], nodes[(i * 7 + 3) % 16]));
    // Passes beside the eye of the inside view, from behind it to ahead.
    s.member("Long", s.placed("Back", vector3(0.5, 0.3, -6)),
             s.placed("Ahead", vector3(0.5, 0.3, 6)));
    s.nodeLoad("F", nodes[5], lc, vector3(30000, -20000, 10000));
    // The force is zero, so this load has only its moment to be picked by.
    s.nodeLoad("FM", nodes[10], lc, vector3(0, 0, 0))->setMoment(vector3(0, 40000, -9000));
    objDistLoad *d = s.doc.distLoadModel->createEntity(QStringLiteral("D"));
    d->setMember(members[4]);
    d->joinLoadcase(lc);
    d->setLinearA(vector3(0, 20000, 0));
    d->setLinearB(vector3(5000, 0, -8000));
    d->setTorsionA(6000);
    objSettlement *t = s.doc.settlementModel->createEntity(QStringLiteral("S"));
    t->setNode(nodes[12]);
    t->joinLoadcase(lc);
    t->setOffset(vector3(0.05, 0.1, 0));
    t->setRotation(vector3(0, 0, 0.2));
    QVERIFY(s.show());
    // Scale and flags change after show() has compiled the lists, so they take effect only with
    // the regeneration below. The paint after it stores the matrices of the view just set.
    s.settings->loadScale = 0.01;
    s.settings->flag[displaySettings::memberloads] = true;
    s.settings->flag[displaySettings::settlements] = true;
    s.view->setView(vector3(eye[0], eye[1], eye[2]), vector3(target[0], target[1], target[2]));
    s.view->slot_forceRegenerate();
    s.view->grabFramebuffer();
    struct answer_t {
      std::vector<nearestSnap_t> snaps;
      std::vector<ids_t> lists;
      ids_t area;
    };
    // Asks the same questions with narrowing off or on. Regenerating first makes each round start
    // from fresh lists, not from those the other round left.
    auto answers = [&](bool narrow) {
      s.scene.narrowPicks = narrow;
      s.view->slot_forceRegenerate();
      answer_t a;
      // 20 by 20 points, from 5 to 290 each way: 400 picks a round.
      for (int y = 5; y < 300; y += 15)
        for (int x = 5; x < 300; x += 15) {
          ids_t listed;
          a.snaps.push_back(s.view->pickAt(QPoint(x, y), &listed, 15, false, false));
          a.lists.push_back(listed);
        }
      s.view->pickArea(QRect(40, 60, 150, 120), a.area);
      // Both areas go into the same list, in the same order in each round, so one comparison
      // covers them.
      s.view->pickArea(QRect(0, 0, 300, 300), a.area);
      return a;
    };
    const answer_t whole = answers(false), narrowed = answers(true);
    int snapped = 0;
    for (std::size_t i = 0; i < whole.snaps.size(); ++i) {
      QVERIFY(whole.snaps[i].sameAs(narrowed.snaps[i]));
      // The lists are vectors, so order and repeats must match too, not just which entities were
      // hit.
      QCOMPARE(narrowed.lists[i], whole.lists[i]);
      snapped += whole.snaps[i].identity ? 1 : 0;
    }
    QCOMPARE(narrowed.area, whole.area);
    // The views show the model: many points snap something.
    QVERIFY2(snapped > 20, qPrintable(QString::number(snapped)));
  }

  void areaPicksAnswerAsTheWholeModel_data() {
    QTest::addColumn<QRect>("band");
    QTest::addColumn<QList<double>>("eye");
    QTest::newRow("whole view") << QRect(0, 0, 300, 300) << QList<double>{0, 0, -12};
    QTest::newRow("partial band") << QRect(60, 80, 140, 100) << QList<double>{0, 0, -12};
    QTest::newRow("band across rows") << QRect(0, 128, 300, 20) << QList<double>{0, 0, -12};
    // A null rectangle is a marker: the test replaces it with a band between two projected nodes,
    // which can be worked out only once the view is set.
    QTest::newRow("band from node to node") << QRect() << QList<double>{0, 0, -12};
    QTest::newRow("oblique") << QRect(30, 20, 200, 250) << QList<double>{-7, 5, -9};
    QTest::newRow("among the nodes") << QRect(0, 0, 300, 300) << QList<double>{0.3, 0.2, -2.5};
  }
  void areaPicksAnswerAsTheWholeModel() {
    // A grid of nodes, members and loads with what a band may get wrong:
    // a member of coincident ends, one seen end on, a load of no force,
    // and entities beyond the far plane, before the near plane and behind
    // the eye. The narrowed pick settles what lies inside the band without
    // GL; it must list what the pass that draws everything lists, in order.
    QFETCH(QRect, band);
    QFETCH(QList<double>, eye);
    scene_t s;
    groupLoadcase *lc = s.loadcase("LC");
    std::vector<objNode *> grid;
    for (int j = -4; j <= 4; ++j)
      for (int i = -4; i <= 4; ++i)
        grid.push_back(
            s.placed(QStringLiteral("N%1_%2").arg(i).arg(j), vector3(i, j, (i + j) % 2)));
    for (std::size_t k = 0; k + 1 < grid.size(); ++k) {
      // Skips the last node of each row of 9. Without this, k = 8 at (4, -4) would be joined to k
      // = 9 at (-4, -3), right across the grid.
      if (k % 9 != 8)
        s.member(QStringLiteral("M%1").arg(k), grid[k], grid[k + 1]);
      // k + 9 is the node directly above, so every second node gets a vertical member, except in
      // the top row.
      if (k % 2 == 0 && k + 9 < grid.size())
        s.member(QStringLiteral("V%1").arg(k), grid[k], grid[k + 9]);
    }
    s.member("Zero", s.placed("Z1", vector3(0.5, 0.5, 0)), s.placed("Z2", vector3(0.5, 0.5, 0)));
    // Seen from (0, 0, -12) the ends are at 1/12 and 1.5/18, the same ratio, so the member shrinks
    // to a point in that view. From the other eyes it has a length.
    s.member("EndOn", s.placed("E1", vector3(1, 1, 0)), s.placed("E2", vector3(1.5, 1.5, 6)));
    s.member("Far", s.placed("F1", vector3(0.2, -0.3, 4000)),
             s.placed("F2", vector3(0.2, -0.3, 6000)));
    s.placed("Beyond", vector3(-0.4, 0.4, 5100));
    // 0.05 m ahead of the eye at z = -12, while the next node is 1 m behind it. For the eye at z =
    // -2.5 both are behind.
    s.placed("Near", vector3(0.01, 0.01, -11.95));
    s.placed("Behind", vector3(0.2, 0.1, -13));
    for (std::size_t k = 0; k < grid.size(); k += 4)
      s.nodeLoad(QStringLiteral("L%1").arg(k), grid[k], lc,
                 k % 8 ? vector3(0, -2000.0 * double(k % 5), 0) : vector3(0, 0, 0));
    QVERIFY(s.show());
    s.settings->loadScale = 0.01;
    s.view->setView(vector3(eye[0], eye[1], eye[2]), vector3(0, 0, 0));
    s.view->slot_forceRegenerate();
    s.view->grabFramebuffer();
    if (band.isNull())
      band = QRect(s.at(vector3(-2, 2, 0)), s.at(vector3(2, -2, 0)));
    auto area = [&](bool narrow) {
      s.scene.narrowPicks = narrow;
      s.view->slot_forceRegenerate();
      ids_t listed;
      s.view->pickArea(band, listed);
      return listed;
    };
    const ids_t whole = area(false), narrowed = area(true);
    QCOMPARE(narrowed, whole);
    QVERIFY2(whole.size() >= 5, qPrintable(QString::number(whole.size())));
  }

  void hoverHintEscapesNames() {
    scene_t s;
    // Node and member share the origin, so the hint has to name both: the one that is snapped and
    // the one that is only listed.
    s.member("<b>M&", s.placed("A", vector3(-3, 0, 0)), s.placed("B", vector3(3, 0, 0)));
    s.placed("<i>N", vector3(0, 0, 0));
    QVERIFY(s.show());
    const QPoint p = s.at(vector3(0, 0, 0));
    QTest::qWait(60); // past the hover interval after the last pick
    // A hover pick gives up when the pointer is no longer where it was.
    QCursor::setPos(s.view->mapToGlobal(p));
    // The X server moves the pointer in its own time, so this waits until the move has arrived.
    QTRY_COMPARE(s.view->mapFromGlobal(QCursor::pos()), p);
    send(s.view.get(), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    const QString tip = s.view->toolTip();
    QVERIFY2(tip.contains(QStringLiteral("&lt;i&gt;N")), qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("&lt;b&gt;M&amp;")), qPrintable(tip));
    // The bold tag is looked for together with the M of the name, which leaves the hint free to
    // use bold text of its own.
    QVERIFY(!tip.contains(QStringLiteral("<i>")) && !tip.contains(QStringLiteral("<b>M")));
  }

  // The pointer stops over a node moments after the view picked another:
  // its last move came too soon to be picked then, and is picked once the
  // interval has passed, with no further move.
  void pointerStoppingSoonAfterAPickIsPicked() {
    scene_t s;
    objNode *a = s.placed("A", vector3(-3, 0, 0));
    objNode *b = s.placed("B", vector3(3, 0, 0));
    QVERIFY(s.show());
    // A hover pick gives up when the pointer is no longer where it was.
    auto moveTo = [&s](const QPoint &p) {
      QCursor::setPos(s.view->mapToGlobal(p));
      send(s.view.get(), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    };
    const QPoint overA = s.at(a->position()), overB = s.at(b->position());
    QVERIFY(QTest::qWaitFor(
        [&] {
          // Moves are repeated here because one that comes too soon is not picked at once. For B
          // there is a single moveTo, and the wait after it only watches: further moves would hide
          // a deferred pick that did not happen.
          moveTo(overA);
          return s.doc.currentPick.entity == a;
        },
        10000));
    moveTo(overB);
    QVERIFY(QTest::qWaitFor([&] { return s.doc.currentPick.entity == b; }, 10000));
  }

  void dragsAndDrops_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("imported");
    QTest::newRow("own format") << "application/x-ormo-nodeload" << QString() << true << false;
    // The format's prefix is matched case-sensitively, so this counts as foreign data.
    QTest::newRow("prefix case differs")
        << "application/X-ORMO-nodeload" << QString() << false << false;
    QTest::newRow("plain text") << "text/plain" << QString() << false << false;
    QTest::newRow("local file") << QString() << "file:///tmp/model.ormo" << true << true;
    QTest::newRow("remote file") << QString() << "http://127.0.0.1/model.ormo" << false << false;
  }
  void dragsAndDrops() {
    QFETCH(QString, format);
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QFETCH(bool, imported);
    scene_t s;
    QVERIFY(s.show());
    QMimeData data;
    if (!format.isEmpty())
      data.setData(format, QByteArray("N1"));
    if (!url.isEmpty())
      data.setUrls({QUrl(url)});
    QDragEnterEvent enter(QPoint(150, 150), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // Starts out refused, so that an accepted event can only be the view's doing.
    enter.setAccepted(false);
    QApplication::sendEvent(s.view.get(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // The spies are made after the enter event, so they count what the drop alone sets off.
    QSignalSpy imports(s.view.get(), &worldWidget::signal_importDrop);
    QSignalSpy drops(s.view.get(), &worldWidget::signal_worldDragAndDrop);
    QDropEvent drop(QPointF(150, 150), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(s.view.get(), &drop);
    QCOMPARE(imports.count(), imported ? 1 : 0);
    // The drop is sent even where the enter was refused, and must then set off neither signal.
    QCOMPARE(drops.count(), format.startsWith(QLatin1String("application/x-ormo-")) ? 1 : 0);
    if (imported)
      QCOMPARE(drop.dropAction(), Qt::CopyAction);
  }

  // A drag moved over the view picks what is under it, and the drop goes to
  // that entity: a load is copied onto it, or the drop is refused.
  void dropGoesToTheEntityUnderTheCursor_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("node load onto a node") << "application/x-ormo-nodeload"
                                           << "NL" << 0.0 << 3.0 << true;
    QTest::newRow("node load over a member") << "application/x-ormo-nodeload"
                                             << "NL" << 1.5 << 0.0 << false;
    // DL already acts on M, so here the load is copied onto the very member that carries it.
    QTest::newRow("distributed load onto a member") << "application/x-ormo-memberload"
                                                    << "DL" << 1.5 << 0.0 << true;
    QTest::newRow("over nothing") << "application/x-ormo-nodeload"
                                  << "NL" << 2.0 << 2.0 << false;
  }
  void dropGoesToTheEntityUnderTheCursor() {
    QFETCH(QString, format);
    QFETCH(QString, name);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, accepted);
    scene_t s;
    objNode *a = s.placed("A", vector3(-3, 0, 0));
    objMember *m = s.member("M", a, s.placed("B", vector3(3, 0, 0)));
    objNode *n = s.placed("N", vector3(0, 3, 0));
    groupLoadcase *lc = s.loadcase("LC");
    s.nodeLoad("NL", a, lc, vector3(0, 0, -1));
    objDistLoad *dl = s.doc.distLoadModel->createEntity(QStringLiteral("DL"));
    dl->setMember(m);
    dl->joinLoadcase(lc);
    QVERIFY(s.show());
    // Building the scene may have left undo steps; without them canUndo() below tells of the drop
    // alone.
    s.doc.clearUndo();
    const int loads = s.doc.nodeLoadModel->count() + s.doc.distLoadModel->count();
    QMimeData data;
    data.setData(format, name.toUtf8());
    data.setText(name);
    const QPoint at = s.at(vector3(x, y, 0));
    // A drag pick gives up when the pointer is elsewhere: it is put there.
    QCursor::setPos(s.view->mapToGlobal(at));
    QTRY_COMPARE(s.view->mapFromGlobal(QCursor::pos()), at);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.view.get(), &enter);
    // The move is what picks the entity under the pointer, so it must come between enter and drop.
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    move.setAccepted(false);
    QApplication::sendEvent(s.view.get(), &move);
    QCOMPARE(move.isAccepted(), accepted);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(s.view.get(), &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    // Counts both load tables together, 2 loads at the start, so a refused drop may add nothing to
    // either.
    QCOMPARE(s.doc.nodeLoadModel->count() + s.doc.distLoadModel->count(),
             loads + (accepted ? 1 : 0));
    QCOMPARE(s.doc.canUndo(), accepted);
    if (accepted) {
      // Of the accepted rows, only the one aimed at N has x = 0, so x tells which target is meant.
      // The cast gives both branches a common type.
      abstractEntity *target = x == 0.0 ? static_cast<abstractEntity *>(n) : m;
      QCOMPARE(s.doc.currentPick.entity, target);
      modelBaseclass_statics *table =
          x == 0.0 ? static_cast<modelBaseclass_statics *>(s.doc.nodeLoadModel)
                   : s.doc.distLoadModel;
      // The copy is the last row of its table, and column 1 shows the entity that the load acts
      // on.
      QCOMPARE(table->index(table->count() - 1, 1).data().toString(), target->name());
    }
  }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included here,
// after the class.
ORMO_TEST(tst_worldpicking)
#include "tst_worldpicking.moc"
