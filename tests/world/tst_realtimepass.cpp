// What a view draws anew in every paint: release pictures, member axis
// markers, locate lines; the hint label of the master and its links; and
// the name labels of the labels pass.

#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/objdof.h"
#include "models/modelsectionshape.h"
#include "models/modelsectiontype.h"
#include "ormotest.h"
#include "world_viewfixture.h"

#include <QLabel>
#include <QSignalSpy>

namespace {
QLabel *shownHint(const worldWidget *view) {
  for (QLabel *l : view->findChildren<QLabel *>())
    if (l->isVisibleTo(view))
      return l;
  return nullptr;
}
} // namespace

class tst_realtimepass : public QObject {
  Q_OBJECT

  // One member from A to B in a group whose members are drawn invisibly,
  // so that only what the real-time pass adds shows.
  struct member_t : shownViewFixture {
    objNode *a = nullptr, *b = nullptr;
    objMember *m = nullptr;
    groupGroup *g = nullptr;
    member_t(const vector3 &from, const vector3 &to) {
      g = group("G");
      g->memberColour.setRgb(0, 0, 0, 0);
      a = node("A", from);
      b = node("B", to);
      m = member("M", a, b);
      m->joinGroup(g);
      memberAxis_t axis;
      axis.mode = memberAxis_t::modeY;
      m->setAxis(axis);
      settings->flag[displaySettings::nodes] = false;
      settings->flag[displaySettings::supports] = false;
    }
    // The mean column of the drawn pixels in a band of rows about a row.
    double drawnCentre(int row, int *count) const {
      double sum = 0.0;
      int n = 0;
      for (int y = row - 8; y <= row + 8; ++y)
        for (int x = 0; x < image.width(); ++x)
          if (!isBackground(pixelAt(QPoint(x, y)))) {
            sum += x;
            ++n;
          }
      *count = n;
      return n ? sum / n : -1.0;
    }
  };

private slots:
  void releasePicturesStandNinePixelsIn() {
    member_t f(vector3(-2, 0, 0), vector3(2, 0, 0));
    f.m->setDofA(f.doc.dofModel->createEntity(QStringLiteral("Pin")));
    QVERIFY(f.show(vector3(0, 0, -12), vector3()));
    const QPoint a = f.at(f.a->computedPosition()), b = f.at(f.b->computedPosition());
    const int towardsB = b.x() > a.x() ? 1 : -1;
    int n = 0;
    const double centre = f.drawnCentre(a.y(), &n);
    QVERIFY(n > 0);
    QVERIFY2(std::abs(centre - (a.x() + towardsB * 9)) <= 1.5, qPrintable(QString::number(centre)));
    // Without "releases" there is no picture.
    f.settings->flag[displaySettings::releases] = false;
    f.repaint();
    QCOMPARE(f.drawnPixels(), 0);
  }

  void supportPictureAtSupportedNodes_data() {
    QTest::addColumn<bool>("supports");
    QTest::newRow("supports shown") << true;
    QTest::newRow("supports hidden") << false;
  }
  void supportPictureAtSupportedNodes() {
    QFETCH(bool, supports);
    member_t f(vector3(-2, 0, 0), vector3(2, 0, 0));
    f.a->setDOF(f.doc.dofModel->createEntity(QStringLiteral("Fixed")));
    f.settings->flag[displaySettings::supports] = supports;
    f.settings->flag[displaySettings::releases] = false;
    QVERIFY(f.show(vector3(0, 0, -12), vector3()));
    // A picture of 16 pixels centred on the node, none at the other.
    int n = 0;
    const QPoint a = f.at(f.a->computedPosition());
    const double centre = f.drawnCentre(a.y(), &n);
    QCOMPARE(n > 30, supports);
    if (supports)
      QVERIFY(std::abs(centre - a.x()) <= 1.0);
    QVERIFY(!f.drawnNear(f.b->computedPosition(), 3));
  }

  void shortMemberShowsBothPicturesAtItsMiddle() {
    member_t f(vector3(-0.05, 0, 0), vector3(0.05, 0, 0));
    f.m->setDofA(f.doc.dofModel->createEntity(QStringLiteral("PinA")));
    f.m->setDofB(f.doc.dofModel->createEntity(QStringLiteral("PinB")));
    QVERIFY(f.show(vector3(0, 0, -12), vector3()));
    int n = 0;
    const QPoint mid = f.at(vector3());
    QVERIFY(std::abs(f.drawnCentre(mid.y(), &n) - mid.x()) <= 1.0);
    // Both pictures on one spot: no wider than one.
    int first = f.image.width(), last = -1;
    for (int x = 0; x < f.image.width(); ++x)
      if (!shownViewFixture::isBackground(f.pixelAt(QPoint(x, mid.y())))) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    QVERIFY2(last - first < 13, qPrintable(QStringLiteral("%1 %2").arg(first).arg(last)));
  }

  void axisMarkerOnlyWithoutSection_data() {
    QTest::addColumn<bool>("sections");
    QTest::newRow("sections shown") << true;
    QTest::newRow("sections hidden") << false;
  }
  void axisMarkerOnlyWithoutSection() {
    QFETCH(bool, sections);
    member_t f(vector3(-2, 0, 0), vector3(2, 0, 0));
    // Drawn as a line in the scene (section scale 0), with a shape.
    absSectionShape *shape = f.doc.sectionShapeModel->createEntity(QStringLiteral("S"));
    absSecType *type = f.doc.sectionTypeModel->createEntity(QStringLiteral("T"));
    type->setShape(shape);
    f.m->setSectionType(type);
    f.settings->sectionScale = 0;
    f.settings->flag[displaySettings::xsections] = sections;
    f.settings->flag[displaySettings::memberaxes] = true;
    f.g->memberColour.setRgb(200, 0, 0, 255);
    QVERIFY(f.show(vector3(0, 0, -12), vector3()));
    entityUpdater().flushPendingUpdates();
    // The stem along local y, about 3 / 300 of the depth long.
    const vector3 stem = f.m->major() * (12 * 3.0 / 300 * 0.6);
    QCOMPARE(f.drawnNear(stem, 1), !sections);
  }

  void locateLineFromTheViewCentre() {
    member_t f(vector3(-2, -2, 0), vector3(2, -2, 0));
    f.g->memberColour.setRgb(200, 0, 0, 255);
    objNode *target = f.node("T", vector3(2, 2, 3));
    QVERIFY(f.show(vector3(0, 0, -12), vector3()));
    QVERIFY(!f.drawnNear(vector3(1, 1, 1.5), 2));
    // Drawn with the depth test off, over everything.
    f.doc.slot_locateEntity(target);
    f.repaint();
    // A dark core from the centre of the view to the located node.
    const QPoint c(f.view->width() / 2, f.view->height() / 2), t = f.at(target->computedPosition());
    const QPoint mid = (c + t) / 2;
    bool core = false;
    for (int dx = -2; dx <= 2; ++dx)
      for (int dy = -2; dy <= 2; ++dy) {
        const QRgb p = f.pixelAt(mid + QPoint(dx, dy));
        core = core || (qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100);
      }
    QVERIFY(core);
  }

  void hintLabelOfTheMaster() {
    member_t f(vector3(0, 0, 0), vector3(3, 4, 0));
    f.g->memberColour.setRgb(200, 0, 0, 255);
    objNode *n = f.node("N", vector3(1.5, -2.25, 0.125));
    objNodeLoad *load = f.nodeLoad("L", n, f.loadcase("LC"), vector3(0, 0, 1000));
    const QString head =
        QStringLiteral("<html><style>a { color: black; text-decoration:none; }</style><body>");
    // A node selected after a member: the node's coordinates.
    f.doc.selectList({f.m, n});
    QVERIFY(f.show(vector3(0, 0, -12), vector3()));
    QLabel *hint = shownHint(f.view.get());
    QVERIFY(hint);
    QCOMPARE(hint->text(), head + "<a href=\"nodex\"> 1.500 </a>&nbsp;<a href=\"nodey\"> -2.250 "
                                  "</a>&nbsp;<a href=\"nodez\"> 0.125 </a>&nbsp;m</body></html>");
    QCOMPARE(hint->geometry().center().x(), f.view->width() / 2);
    // Its links reach the calculator of the node's coordinate.
    qRegisterMetaType<modelBaseclass_statics *>();
    QSignalSpy calculator(&f.doc, &document::signal_openCalculator);
    emit hint->linkActivated(QStringLiteral("nodey"));
    QCOMPARE(calculator.count(), 1);
    QCOMPARE(calculator.at(0).at(0).toString(), QStringLiteral("nodey"));
    // The member alone: its length.
    f.doc.deselectList({n});
    f.repaint();
    hint = shownHint(f.view.get());
    QVERIFY(hint);
    QCOMPARE(hint->text(), head + "<a href=\"memberLength\"> 5.000 </a>&nbsp;m</body></html>");
    // A load selected last: no hint.
    f.doc.selectList({load});
    f.repaint();
    QVERIFY(!shownHint(f.view.get()));
  }

  void namesOnlyForGroupsShownFully_data() {
    QTest::addColumn<int>("state");
    QTest::newRow("shown") << 2;
    QTest::newRow("partly shown") << 1;
  }
  void namesOnlyForGroupsShownFully() {
    QFETCH(int, state);
    member_t f(vector3(-2, 0, 0), vector3(2, 0, 0));
    f.a->joinGroup(f.g);
    f.settings->flag[displaySettings::nodes] = true;
    f.settings->flag[displaySettings::labelNodes] = true;
    f.settings->flag[displaySettings::labelMembers] = true;
    f.settle();
    f.setGroupState(f.g, state);
    QVERIFY(f.show(vector3(0, 0, -12), vector3()));
    QCOMPARE(f.a->label().valid(), state == 2);
    QCOMPARE(f.m->label().valid(), state == 2);
    // The node in no group is named either way.
    QVERIFY(f.b->label().valid());
  }
};

ORMO_TEST(tst_realtimepass)
#include "tst_realtimepass.moc"
