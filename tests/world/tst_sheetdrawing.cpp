// The drawing objects of a sheet in a real view: construction colours, the
// plane marker of constant screen size, upright texts, ink arcs and dashes,
// dimensions, and picks of what is drawn.

#include "entities/abssheet.h"
#include "entities/objcircle.h"
#include "entities/objdimension.h"
#include "entities/objink.h"
#include "entities/objline.h"
#include "entities/objplane.h"
#include "entities/objpoint.h"
#include "entities/objtext.h"
#include "models/modeldrawing.h"
#include "models/modelsheetshells.h"
#include "ormotest.h"
#include "world/glcontexts.h"
#include "world_viewfixture.h"

namespace {
// The row of pixels through a point: the first and last drawn columns.
QPair<int, int> drawnSpan(const QImage &image, int row) {
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    if (!shownViewFixture::isBackground(image.pixel(x, row))) {
      if (first < 0)
        first = x;
      last = x;
    }
  return {first, last};
}

bool dark(QRgb c) {
  return qRed(c) < 120 && qGreen(c) < 120 && qBlue(c) < 120;
}
} // namespace

class tst_sheetdrawing : public QObject {
  Q_OBJECT

  struct sheet_t : shownViewFixture {
    sheet_t() {
      // A new model's axes and coordinate planes would cross every picture.
      while (doc.planeModel->count())
        doc.planeModel->deleteEntity(doc.planeModel->container.rows().back());
      while (doc.lineModel->count())
        doc.lineModel->deleteEntity(doc.lineModel->container.rows().back());
      while (doc.pointModel->count())
        doc.pointModel->deleteEntity(doc.pointModel->container.rows().back());
      settings->flag[displaySettings::constructions] = true;
      settings->flag[displaySettings::planes] = true;
    }
    template <typename T, typename M> T *make(M *model, const QString &name, const QString &def) {
      T *o = model->createEntity(name);
      o->setExpressionText(def);
      return o;
    }
    absStyle *style(const QString &name) { return doc.styleModel->createEntity(name); }
  };

private slots:
  void constructionColours_data() {
    QTest::addColumn<bool>("styled");
    QTest::addColumn<bool>("variable");
    QTest::addColumn<QRgb>("colour");
    // Without a style the defaults, translucent over the white background.
    const auto over = [](int r, int g, int b) {
      const double a = 160.0 / 255.0;
      return qRgb(int(r * a + 255 * (1 - a) + 0.5), int(g * a + 255 * (1 - a) + 0.5),
                  int(b * a + 255 * (1 - a) + 0.5));
    };
    QTest::newRow("default constrained") << false << false << over(0, 170, 255);
    QTest::newRow("default variable") << false << true << over(255, 85, 127);
    QTest::newRow("style constrained") << true << false << qRgb(0, 0, 200);
    QTest::newRow("style variable") << true << true << qRgb(200, 0, 0);
  }
  void constructionColours() {
    QFETCH(bool, styled);
    QFETCH(bool, variable);
    QFETCH(QRgb, colour);
    sheet_t s;
    objPoint *p = s.make<objPoint>(s.doc.pointModel, "P", "1,1,0");
    p->appendParameter(QStringLiteral("1"), objectParametric::kindPoint);
    p->appendParameter(QStringLiteral("2"), variable ? objectParametric::kindTyped : 0);
    if (styled) {
      absStyle *st = s.style("S");
      st->constructionColour.setRgb(0, 0, 200, 255);
      st->variableColour.setRgb(200, 0, 0, 255);
      p->setStyle(st);
    }
    QVERIFY(s.show(vector3(0, 0, -12), vector3()));
    const QRgb c = s.pixel(vector3(1, 1, 0));
    QVERIFY2(sameColour(c, colour), qPrintable(QColor(c).name()));
  }

  void planeMarkerKeepsItsScreenSize() {
    sheet_t s;
    s.make<objPlane>(s.doc.planeModel, "PL", "0,0,1, 0,0,0, 0,0,0");
    QVERIFY(s.show(vector3(0, 0, -12), vector3()));
    const int row = s.at(vector3()).y();
    const QPair<int, int> nearer = drawnSpan(s.image, row);
    s.moveEye(vector3(0, 0, -30), vector3());
    const QPair<int, int> farther = drawnSpan(s.image, s.at(vector3()).y());
    // 24 mm at the drawing resolution, whatever the distance.
    const double side = s.view->mmToPixels(24);
    QVERIFY2(std::abs(nearer.second - nearer.first + 1 - side) <= 3,
             qPrintable(QString::number(nearer.second - nearer.first)));
    QVERIFY(std::abs((farther.second - farther.first) - (nearer.second - nearer.first)) <= 2);
  }

  void textStaysUpright_data() {
    QTest::addColumn<int>("sense");
    QTest::newRow("baseline to the right") << 1;
    QTest::newRow("baseline to the left") << -1;
  }
  void textStaysUpright() {
    QFETCH(int, sense);
    sheet_t s;
    objText *t = s.doc.textModel->createEntity(QStringLiteral("T"));
    t->text = QStringLiteral("WWWWWWWW");
    t->setExpressionText(QStringLiteral("0,0,0, 1,0,0"));
    QVERIFY(s.show(vector3(0, 0, -12), vector3()));
    // Point the baseline along the screen's right or left.
    const double right =
        s.view->projectToWidget(vector3(1, 0, 0)).x() > s.at(vector3()).x() ? 1 : -1;
    t->setExpressionText(QStringLiteral("0,0,0, %1,0,0").arg(right * sense));
    s.repaint();
    // Either way the text reads from its anchor to the right, above it.
    const QPoint a = s.at(vector3());
    int rightDark = 0, leftDark = 0;
    for (int dx = 3; dx < 40; ++dx)
      for (int dy = 1; dy < 12; ++dy) {
        rightDark += dark(s.pixelAt(a + QPoint(dx, -dy))) ? 1 : 0;
        leftDark += dark(s.pixelAt(a + QPoint(-dx, dy))) + dark(s.pixelAt(a + QPoint(-dx, -dy)));
      }
    QVERIFY2(rightDark > 20, qPrintable(QString::number(rightDark)));
    QCOMPARE(leftDark, 0);
  }

  void textTextureIsKeptForItsImage() {
    // Repaints reuse the texture; a new string uploads a new one and lets
    // the old go; the context takes the rest with it.
    sheet_t s;
    objText *a = s.doc.textModel->createEntity(QStringLiteral("A"));
    a->text = QStringLiteral("same");
    a->setExpressionText(QStringLiteral("0,0,0"));
    objText *b = s.doc.textModel->createEntity(QStringLiteral("B"));
    b->text = QStringLiteral("same");
    b->setExpressionText(QStringLiteral("0,2,0"));
    const int before = glTexture_t::liveCount();
    QVERIFY(s.show(vector3(0, 0, -12), vector3()));
    QCOMPARE(glTexture_t::liveCount(), before + 1);
    s.view->update();
    s.image = s.view->grabFramebuffer();
    QCOMPARE(glTexture_t::liveCount(), before + 1);
    b->text = QStringLiteral("other");
    b->update();
    s.repaint();
    QCOMPARE(glTexture_t::liveCount(), before + 2);
    s.view.reset();
    QCOMPARE(glTexture_t::liveCount(), before);
  }

  void inkWrapsAroundItsCircle_data() {
    QTest::addColumn<QString>("radius");
    QTest::addColumn<double>("side"); // y where the arc crosses x = 0
    // A positive radius turns right-handedly about the circle's normal, a
    // negative one the other way: what the ink tool's choices are made for.
    QTest::newRow("positive radius") << "1" << -1.0;
    QTest::newRow("negative radius") << "-1" << 1.0;
  }
  void inkWrapsAroundItsCircle() {
    QFETCH(QString, radius);
    QFETCH(double, side);
    sheet_t s;
    // From (-3, 0) round the unit circle to (3, 0), with straight legs.
    s.make<objInk>(s.doc.inkModel, "I",
                   QStringLiteral("1,-3,0,0, 2,0,0,0,0,0,1,%1, 1,3,0,0").arg(radius));
    QVERIFY(s.show(vector3(0, 0, -12), vector3()));
    QVERIFY(s.drawnNear(vector3(-2, 0, 0), 1));
    QVERIFY(s.drawnNear(vector3(2, 0, 0), 1));
    QVERIFY(s.drawnNear(vector3(0, side, 0), 1));
    QVERIFY(!s.drawnNear(vector3(0, -side, 0), 2));
    QVERIFY(!s.drawnNear(vector3(0, 0, 0), 2));
  }

  void inkFollowsItsLineStyle_data() {
    QTest::addColumn<bool>("dashed");
    QTest::newRow("solid") << false;
    QTest::newRow("dashed") << true;
  }
  void inkFollowsItsLineStyle() {
    QFETCH(bool, dashed);
    sheet_t s;
    absStyle *st = s.style("S");
    st->inkColour.setRgb(0, 0, 0, 255);
    if (dashed)
      st->setPattern({2.0, 2.0});
    s.make<objInk>(s.doc.inkModel, "I", "1,-3,0,0, 1,3,0,0")->setStyle(st);
    QVERIFY(s.show(vector3(0, 0, -12), vector3()));
    const QPoint a = s.at(vector3(-2, 0, 0)), b = s.at(vector3(2, 0, 0));
    int drawn = 0;
    for (int x = std::min(a.x(), b.x()); x <= std::max(a.x(), b.x()); ++x)
      drawn += dark(s.pixelAt(QPoint(x, a.y()))) ? 1 : 0;
    const int total = std::abs(b.x() - a.x()) + 1;
    if (dashed)
      QVERIFY2(drawn > total / 4 && drawn < total * 3 / 4, qPrintable(QString::number(drawn)));
    else
      QCOMPARE(drawn, total);
  }

  void dimensionOfKindZeroDrawsNothing_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("linear") << 1;
    QTest::newRow("none") << 0;
  }
  void dimensionOfKindZeroDrawsNothing() {
    QFETCH(int, kind);
    sheet_t s;
    s.make<objDimension>(s.doc.dimensionModel, "D",
                         QStringLiteral("%1, -3,0,0, 3,0,0, 0,1,0, 1,0,0").arg(kind));
    QVERIFY(s.show(vector3(0, 0, -12), vector3()));
    if (kind == 0) {
      QCOMPARE(s.drawnPixels(), 0);
      return;
    }
    // The dimension line at y = 1 between its arrows, the extension lines
    // down towards the measured points, and the label above the middle.
    QVERIFY(s.drawnNear(vector3(0, 1, 0), 1));
    QVERIFY(s.drawnNear(vector3(-3, 0.5, 0), 1));
    QVERIFY(!s.drawnNear(vector3(-3, -0.5, 0), 2));
    QVERIFY(s.near(vector3(0, 1.3, 0), 8, dark));
  }

  // Radius, diameter (inside the circle or with a leader to either side) and
  // angle dimensions, points in metres on the plane z = 0 (about 47 px to
  // the metre): where their lines run and do not, which ends carry an arrow
  // head and which is plain, and where the value label shows.
  void dimensionKinds_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QPolygonF>("lines");  // drawn
    QTest::addColumn<QPolygonF>("empty");  // nothing within 2 px
    QTest::addColumn<QPolygonF>("arrows"); // an arrow head's body
    QTest::addColumn<QPolygonF>("plain");  // a line's end without a head
    QTest::addColumn<QRectF>("label");     // dark text, clear of any line
    // Inside the circle: the radius from the centre to the circle.
    QTest::newRow("radius") << "2, 0,0,0, 2,0,0, 1,0,0, 0,0,0"
                            << QPolygonF(QList<QPointF>{{0.5, 0}, {1.5, 0}})
                            << QPolygonF(QList<QPointF>{{-0.5, 0}, {2.3, 0}})
                            << QPolygonF(QList<QPointF>{{1.8, 0}})
                            << QPolygonF(QList<QPointF>{{0.1, 0}}) << QRectF(0.6, 0.08, 0.8, 0.2);
    QTest::newRow("diameter") << "3, 0,0,0, 2,0,0, 1,0,0, 0,0,0"
                              << QPolygonF(QList<QPointF>{{-1.5, 0}, {1.5, 0}})
                              << QPolygonF(QList<QPointF>{{-2.3, 0}, {2.3, 0}})
                              << QPolygonF(QList<QPointF>{{-1.8, 0}, {1.8, 0}}) << QPolygonF()
                              << QRectF(-0.4, 0.08, 0.8, 0.2);
    // Outside: a leader to the circle, its shoulder on the outer side.
    QTest::newRow("radius, leader right")
        << "2, 0,0,0, 0.5,0,0, 1,0.5,0, 0,0,0" << QPolygonF(QList<QPointF>{{0.9, 0.45}, {1.4, 0.5}})
        << QPolygonF(QList<QPointF>{{0.8, 0.5}, {0, 0}}) << QPolygonF(QList<QPointF>{{0.62, 0.31}})
        << QPolygonF() << QRectF(1.6, 0.58, 0.6, 0.17);
    QTest::newRow("diameter, leader left")
        << "3, 0,0,0, 0.5,0,0, -1,0.5,0, 0,0,0"
        << QPolygonF(QList<QPointF>{{-0.9, 0.45}, {-1.4, 0.5}})
        << QPolygonF(QList<QPointF>{{-0.8, 0.5}, {0, 0}})
        << QPolygonF(QList<QPointF>{{-0.62, 0.31}}) << QPolygonF() << QRectF(-2.2, 0.58, 0.6, 0.17);
    // A right angle at the origin from x to y, its arc of radius 1.5.
    QTest::newRow("angle") << "4, 1,0,0, 0,1,0, 1.5,0,0, 0,0,0"
                           << QPolygonF(QList<QPointF>{{1.06, 1.06}})
                           << QPolygonF(QList<QPointF>{{1.06, -1.06}, {0.7, 0.7}})
                           << QPolygonF(QList<QPointF>{{1.49, 0.22}, {0.22, 1.49}}) << QPolygonF()
                           << QRectF(1.35, 1.35, 0.3, 0.3);
  }
  void dimensionKinds() {
    QFETCH(QString, definition);
    QFETCH(QPolygonF, lines);
    QFETCH(QPolygonF, empty);
    QFETCH(QPolygonF, arrows);
    QFETCH(QPolygonF, plain);
    QFETCH(QRectF, label);
    sheet_t s;
    s.make<objDimension>(s.doc.dimensionModel, "D", definition);
    QVERIFY(s.show(vector3(0, 0, -12), vector3()));
    const auto world = [](const QPointF &p) { return vector3(p.x(), p.y(), 0); };
    // Drawn pixels in the 9 by 9 square around a point: a 1 px line crosses
    // it with about 9, an arrow head fills far more.
    const auto drawnAround = [&](const QPointF &p) {
      const QPoint c = s.at(world(p));
      int n = 0;
      for (int dx = -4; dx <= 4; ++dx)
        for (int dy = -4; dy <= 4; ++dy)
          n += shownViewFixture::isBackground(s.pixelAt(c + QPoint(dx, dy))) ? 0 : 1;
      return n;
    };
    for (const QPointF &p : lines)
      QVERIFY2(s.drawnNear(world(p), 1),
               qPrintable(QStringLiteral("line at %1, %2").arg(p.x()).arg(p.y())));
    for (const QPointF &p : empty)
      QVERIFY2(!s.drawnNear(world(p), 2),
               qPrintable(QStringLiteral("drawn at %1, %2").arg(p.x()).arg(p.y())));
    for (const QPointF &p : arrows)
      QVERIFY2(drawnAround(p) >= 18, qPrintable(QString::number(drawnAround(p))));
    for (const QPointF &p : plain)
      QVERIFY2(drawnAround(p) <= 12, qPrintable(QString::number(drawnAround(p))));
    const QPoint a = s.at(world(label.topLeft())), b = s.at(world(label.bottomRight()));
    int text = 0;
    for (int x = std::min(a.x(), b.x()); x <= std::max(a.x(), b.x()); ++x)
      for (int y = std::min(a.y(), b.y()); y <= std::max(a.y(), b.y()); ++y)
        text += dark(s.pixelAt(QPoint(x, y))) ? 1 : 0;
    QVERIFY2(text >= 15, qPrintable(QString::number(text)));
  }

  void picksHitWhatIsDrawn() {
    sheet_t s;
    objLine *line = s.make<objLine>(s.doc.lineModel, "L", "0,-2.5,0, 1,0,0");
    objDimension *dim =
        s.make<objDimension>(s.doc.dimensionModel, "D", "1, -2,2,0, 2,2,0, 0,2.5,0, 1,0,0");
    objPlane *plane = s.make<objPlane>(s.doc.planeModel, "PL", "0,0,1, -2,0,0, 0,0,0");
    objText *text = s.doc.textModel->createEntity(QStringLiteral("T"));
    text->text = QStringLiteral("Label");
    text->setExpressionText(QStringLiteral("1.5,0,0"));
    QVERIFY(s.show(vector3(0, 0, -12), vector3()));
    QCOMPARE(s.pick(vector3(1, -2.5, 0)).identity, line->identity);
    QCOMPARE(s.pick(vector3(1, 2.5, 0)).identity, dim->identity);
    QCOMPARE(s.pick(vector3(-2, 0, 0)).identity, plane->identity);
    // The text rectangle starts at its anchor and reads to the right.
    const QPoint anchor = s.at(vector3(1.5, 0, 0));
    QCOMPARE(s.view->pickAt(anchor + QPoint(10, -4), nullptr, 3, false, false).identity,
             text->identity);
    QCOMPARE(s.view->pickAt(anchor + QPoint(-10, -4), nullptr, 3, false, false).identity, 0u);
    QCOMPARE(s.pick(vector3(0, 1.2, 0)).identity, 0u);
    // Hidden kinds are never hit.
    s.settings->flag[displaySettings::planes] = false;
    s.settings->flag[displaySettings::constructions] = false;
    s.repaint();
    QCOMPARE(s.pick(vector3(-2, 0, 0)).identity, 0u);
    QCOMPARE(s.pick(vector3(1, -2.5, 0)).identity, 0u);
  }
};

ORMO_TEST(tst_sheetdrawing)
#include "tst_sheetdrawing.moc"
