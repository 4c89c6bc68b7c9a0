// The highlights a view draws over the model: the selection, the masters'
// black stippled outline, what property windows show, and the current pick.

#include "entities/abssectype.h"
#include "models/modelsectiontype.h"
#include "ormotest.h"
#include "world_viewfixture.h"

class tst_highlightpass : public QObject {
  Q_OBJECT

  struct frame_t : shownViewFixture {
    groupGroup *g = nullptr;
    objNode *a = nullptr, *b = nullptr, *c = nullptr;
    objMember *inGroup = nullptr, *outside = nullptr;
    frame_t() {
      g = group("G");
      a = node("A", vector3(-3, 0, 0));
      b = node("B", vector3(0, 0, 0));
      c = node("C", vector3(3, 0, 0));
      inGroup = member("M1", a, b);
      outside = member("M2", b, c);
      // Valid members: a section type, local axes and a group each.
      absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("T"));
      memberAxis_t axis;
      axis.mode = memberAxis_t::modeY;
      for (objMember *m : {inGroup, outside}) {
        m->setSectionType(type);
        m->setAxis(axis);
      }
      inGroup->joinGroup(g);
      outside->joinGroup(group("H"));
      g->memberColour.setRgb(0, 0, 0, 40);
      settings->selectionColour.setRgb(255, 0, 0, 255);
      settings->viewedColour.setRgb(0, 0, 255, 255);
      settings->pointerColour.setRgb(0, 200, 0, 255);
    }
  };

  static bool red(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
  static bool blue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; }
  static bool green(QRgb c) { return qGreen(c) > 150 && qRed(c) < 60 && qBlue(c) < 60; }
  static bool black(QRgb c) { return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40; }

private slots:
  void selectionAndMasters() {
    frame_t f;
    // Nodes A then C, then the group: C is the master node; the group is
    // no world object and draws nothing.
    f.doc.selectList({f.a, f.c, f.g});
    QVERIFY(f.show(vector3(0, 0, -12), vector3()));
    QVERIFY(red(f.pixel(f.a->computedPosition())));
    QVERIFY(black(f.pixel(f.c->computedPosition())));
    // The master's outline (point size 11) lies inside the selection's 15.
    QVERIFY(f.near(f.c->computedPosition(), 7, red));
    QVERIFY(!f.near(f.b->computedPosition(), 3, red));
    QVERIFY(!f.near(vector3(-1.5, 0, 0), 2, red));
  }

  void masterMemberIsStippledOverTheSelection() {
    frame_t f;
    f.doc.selectList({f.outside});
    QVERIFY(f.show(vector3(0, 0, -12), vector3()));
    const QPoint from = f.at(vector3(0.5, 0, 0)), to = f.at(vector3(2.5, 0, 0));
    int blackPixels = 0, redPixels = 0;
    for (int x = from.x(); x <= to.x(); ++x) {
      blackPixels += black(f.pixelAt(QPoint(x, from.y()))) ? 1 : 0;
      redPixels += red(f.pixelAt(QPoint(x, from.y()))) ? 1 : 0;
    }
    const int total = to.x() - from.x() + 1;
    QVERIFY2(blackPixels > total / 4 && redPixels > total / 4,
             qPrintable(QStringLiteral("%1 %2 of %3").arg(blackPixels).arg(redPixels).arg(total)));
  }

  void groupInPropertyWindowLightsItsMembers() {
    frame_t f;
    f.doc.slot_currentEntity(f.g, true);
    QVERIFY(f.show(vector3(0, 0, -12), vector3()));
    QVERIFY(f.near(vector3(-1.5, 0, 0), 1, blue));
    QVERIFY(!f.near(vector3(1.5, 0, 0), 3, blue));
    // Closing the window takes the highlight away.
    f.doc.slot_currentEntity(f.g, false);
    f.repaint();
    QVERIFY(!f.near(vector3(-1.5, 0, 0), 3, blue));
  }

  void currentPickInPickColour() {
    frame_t f;
    QVERIFY(f.show(vector3(0, 0, -12), vector3()));
    nearestSnap_t snap = f.pick(vector3(1.5, 0, 0));
    QCOMPARE(snap.identity, f.outside->identity);
    f.doc.slot_worldPicked(snap);
    f.repaint();
    QVERIFY(f.near(vector3(1.5, 0, 0), 1, green));
    QVERIFY(!f.near(vector3(-1.5, 0, 0), 3, green));
  }
};

ORMO_TEST(tst_highlightpass)
#include "tst_highlightpass.moc"
