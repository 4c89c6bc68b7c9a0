// Pictures of a view made off screen (images of any size and resolution,
// sheet thumbnails) and films of camera flights through the outside
// converter, which the tests stand in for with small programs of their own.

#include "entities/abscamera.h"
#include "entities/abssheet.h"
#include "ormotest.h"
#include "scriptedpresenter.h"
#include "world/film.h"
#include "world_filmstandin.h"
#include "world/offscreen.h"
#include "world/worldwidget.h"
#include "world_modelfixture.h"

#include <GL/gl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>

namespace {
bool isBackground(QRgb c) {
  return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250;
}

// The longest run of drawn pixels down one column.
int thickness(const QImage &image, int x) {
  int best = 0, run = 0;
  for (int y = 0; y < image.height(); ++y) {
    run = isBackground(image.pixel(x, y)) ? 0 : run + 1;
    best = std::max(best, run);
  }
  return best;
}

// The thickest drawn column: where a node's point stands, thicker than the
// line of a member.
int thickest(const QImage &image) {
  int best = 0;
  for (int x = 0; x < image.width(); ++x)
    best = std::max(best, thickness(image, x));
  return best;
}

// A view of a fixture's document with one horizontal member.
struct pictureFixture : worldModelFixture {
  viewpoint_t vp;
  worldScene scene{&doc};
  std::unique_ptr<worldWidget> view;
  pictureFixture() {
    member("M", node("A", vector3(-3, 0, 0)), node("B", vector3(3, 0, 0)));
    settle();
    vp.distance = 12.0f;
    view = std::make_unique<worldWidget>(&vp, settings.get(), true);
    view->setView(vector3(0, 0, -12), vector3(0, 0, 0));
    view->triadShown = false;
    scene.attach(view.get());
  }
};

QStringList pngFiles(const QString &folder) {
  return QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}
} // namespace

class tst_offscreenpictures : public QObject {
  Q_OBJECT

  QTemporaryDir temp;
  QByteArray keptTemp;

private slots:
  void initTestCase() {
    QVERIFY(temp.isValid());
    keptTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(temp.path()).canonicalPath());
  }
  void cleanupTestCase() {
    QFile::remove(filmConverter::programPath());
    if (keptTemp.isEmpty())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", keptTemp);
  }
  void cleanup() {
    QFile::remove(filmConverter::programPath());
    filmConverter::startWaitMs = filmConverter::finishWaitMs = 30000;
  }

  void imageSizeAndRestoredState_data() {
    QTest::addColumn<QSize>("asked");
    QTest::newRow("within the limits") << QSize(300, 200);
    QTest::newRow("beyond the limits") << QSize(10000, 5000);
  }
  void imageSizeAndRestoredState() {
    QFETCH(QSize, asked);
    pictureFixture f;
    worldWidget &w = *f.view;
    QSize drawn;
    displaySettings *drawnWith = nullptr;
    connect(&w, &worldWidget::signal_worldRenderScene, &w, [&](worldWidget *v) {
      drawn = v->fullSize();
      drawnWith = v->settings();
    });
    displaySettings other(worldSources(&f.doc), false);
    QSignalSpy destroyed(&w, &worldWidget::signal_contextDestroyed);
    const int ownDpi = w.renderDpi();
    const QImage image =
        w.renderToImage(&other, nullptr, nullptr, asked.width(), asked.height(), 0);
    QCOMPARE(image.size(), asked);
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    // Rendered within min(8191, limit - 1) a side, then scaled to the size.
    offscreenRenderer probe;
    const QSize most = probe.maximumSize();
    QVERIFY(most.width() <= 8191 && most.height() <= 8191);
    const double s = std::min(
        {1.0, most.width() / (asked.width() + 1.0), most.height() / (asked.height() + 1.0)});
    QCOMPARE(drawn,
             QSize(int(std::lround(s * asked.width())), int(std::lround(s * asked.height()))));
    QCOMPARE(drawnWith, &other);
    // The member is in the middle of the picture.
    QVERIFY(!isBackground(image.pixel(asked.width() / 2, asked.height() / 2)));
    // Everything the view had is back; the lists made for the picture are
    // freed and the next paint makes its own.
    QCOMPARE(w.settings(), f.settings.get());
    QCOMPARE(w.renderDpi(), ownDpi);
    QVERIFY(w.regenerateAll);
    QVERIFY(w.highlightsShown);
    QCOMPARE(destroyed.count(), 1);
    QCOMPARE(w.contextsWithLists(), 0);
  }

  void resolutionFollowsDpi() {
    pictureFixture f;
    worldWidget &w = *f.view;
    int labelPoints = 0;
    connect(&w, &worldWidget::signal_worldRenderScene, &w,
            [&](worldWidget *v) { labelPoints = v->labelFontOf().pointSize(); });
    const int screen = w.screenDpi();
    const QImage at96 = w.renderToImage(nullptr, nullptr, nullptr, 400, 300, 96);
    const int points96 = labelPoints;
    const QImage at300 = w.renderToImage(nullptr, nullptr, nullptr, 400, 300, 300);
    const int points300 = labelPoints;
    QCOMPARE(at96.dotsPerMeterX(), 3780);
    QCOMPARE(at300.dotsPerMeterX(), 11811);
    QCOMPARE(at300.dotsPerMeterY(), 11811);
    QCOMPARE(points96, std::max(1, 8 * 96 / screen));
    QCOMPARE(points300, std::max(1, 8 * 300 / screen));
    // One line of the member: about 300/96 times as thick.
    const int thin = thickness(at96, 200), thick = thickness(at300, 200);
    QVERIFY2(thin >= 1 && std::abs(thick - int(std::lround(thin * 300.0 / 96))) <= 1,
             qPrintable(QStringLiteral("%1 and %2 pixels").arg(thin).arg(thick)));
    // A node's point grows the same way: a printed sheet shows its nodes as
    // large on the paper as the screen shows them.
    const int dot = thickest(at96), bigDot = thickest(at300);
    QVERIFY2(dot > thin && std::abs(bigDot - int(std::lround(dot * 300.0 / 96))) <= 2,
             qPrintable(QStringLiteral("points of %1 and %2 pixels").arg(dot).arg(bigDot)));
    // Without a dpi the picture keeps the view's own.
    QCOMPARE(w.renderDpi(), screen);
    QCOMPARE(w.labelFontOf().pointSize(), 8);
  }

  void imageOfASheetsPaper() {
    pictureFixture f;
    worldWidget &w = *f.view;
    w.letterbox = true;
    absSheet sheet(QStringLiteral("S"));
    sheet.paperWidth = 297;
    sheet.paperHeight = 210;
    QSize fitted;
    connect(&w, &worldWidget::signal_worldRenderScene, &w,
            [&](worldWidget *v) { fitted = v->fittedSize(); });
    w.renderToImage(nullptr, nullptr, &sheet, 400, 200, 0);
    QCOMPARE(fitted, QSize(int(200 * 297.0 / 210.0), 200));
    // The view's own paper (none) is back.
    w.renderToImage(nullptr, nullptr, nullptr, 400, 200, 0);
    QCOMPARE(fitted, QSize(400, 200));
  }

  void emptySizesRefused() {
    pictureFixture f;
    scriptedPresenter presenter;
    QSignalSpy destroyed(f.view.get(), &worldWidget::signal_contextDestroyed);
    QVERIFY(f.view->renderToImage(nullptr, nullptr, nullptr, 0, 100, 300).isNull());
    QVERIFY(f.view->renderToImage(nullptr, nullptr, nullptr, 100, 0, 0).isNull());
    QVERIFY(f.view->renderToImage(nullptr, nullptr, nullptr, -5, 100, 0).isNull());
    QVERIFY(f.view->renderThumbnail(nullptr, nullptr, 0).isNull());
    QCOMPARE(destroyed.count(), 0);
    const QString folder = makeFilmFrameDirectory();
    QVERIFY(!folder.isEmpty());
    absCamera camera(QStringLiteral("C"));
    viewpoint_t vp;
    vp.setCamera(&camera);
    QVERIFY(!f.view->recordFilm(nullptr, &vp, QSize(0, 600), folder, temp.filePath("z.swf")));
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(pngFiles(folder).isEmpty());
    QVERIFY(QDir().rmdir(folder));
  }

  void thumbnailDrawsACopy() {
    pictureFixture f;
    worldWidget &w = *f.view;
    displaySettings &own = *f.settings;
    own.quality = 4;
    own.fogDistance = 42.0;
    own.flag[displaySettings::labelNodes] = true;
    own.flag[displaySettings::stresses] = true;
    displaySettings sheetSettings(own, false);
    displaySettings *drawnWith = nullptr;
    int quality = -1;
    double fog = 0;
    QList<bool> flags;
    connect(&w, &worldWidget::signal_worldRenderScene, &w, [&](worldWidget *v) {
      drawnWith = v->settings();
      quality = drawnWith->quality;
      fog = drawnWith->fogDistance;
      flags.clear();
      for (int i = 0; i < displaySettings::flagCount; ++i)
        flags << drawnWith->flag[i];
    });
    QSignalSpy destroyed(&w, &worldWidget::signal_contextDestroyed);
    viewpoint_t elsewhere;
    elsewhere.distance = 30.0f;
    const QPixmap thumb = w.renderThumbnail(&sheetSettings, &elsewhere, 88);
    QCOMPARE(thumb.size(), QSize(88, 88));
    QVERIFY(drawnWith && drawnWith != &sheetSettings && drawnWith != &own);
    QCOMPARE(quality, 0);
    QCOMPARE(fog, 42.0);
    for (int flag = 0; flag < displaySettings::flagCount; ++flag) {
      const bool off = flag == displaySettings::supports || flag == displaySettings::releases ||
                       flag == displaySettings::memberaxes || flag == displaySettings::textures ||
                       flag == displaySettings::labelNodes ||
                       flag == displaySettings::labelMembers ||
                       flag == displaySettings::labelLoads || flag == displaySettings::stresses;
      QCOMPARE(flags[flag], off ? false : sheetSettings.flag[flag]);
    }
    // The sheet's settings are untouched, the view's own are back, and the
    // viewpoint given stays.
    QCOMPARE(sheetSettings.quality, 4);
    QVERIFY(sheetSettings.flag[displaySettings::labelNodes]);
    QVERIFY(sheetSettings.flag[displaySettings::supports]);
    QCOMPARE(w.settings(), &own);
    QCOMPARE(f.vp.distance, 30.0f);
    QVERIFY(w.triadShown && w.highlightsShown && w.regenerateAll);
    QCOMPARE(destroyed.count(), 1);
  }

  // Translucent drawing (the planes of a sheet) comes out in a picture as
  // it shows on screen, over the white paper: a pale blue, not the red a
  // picture read back with its alpha would turn it into.
  void translucentDrawingKeepsItsColour() {
    pictureFixture f;
    worldWidget &w = *f.view;
    connect(&w, &worldWidget::signal_worldRenderRealtime, &w, [](worldWidget *v) {
      glState_t &gl = v->renderDetail.glState;
      gl.setLighting(false);
      gl.setColour(0.0f, 170 / 255.0f, 1.0f, 0.2f);
      gl.end();
      glBegin(GL_QUADS);
      glVertex3d(-2, -2, 0);
      glVertex3d(2, -2, 0);
      glVertex3d(2, 2, 0);
      glVertex3d(-2, 2, 0);
      glEnd();
    });
    const QImage thumb = w.renderThumbnail(f.settings.get(), nullptr, 88).toImage();
    const QImage picture = w.renderToImage(nullptr, nullptr, nullptr, 88, 88, 0);
    // 0.2 of the blue over white.
    const QRgb expected = qRgb(204, 238, 255);
    for (const QImage &image : {thumb, picture}) {
      const QRgb c = image.pixel(44, 20);
      QVERIFY2(std::abs(qRed(c) - qRed(expected)) <= 6 &&
                   std::abs(qGreen(c) - qGreen(expected)) <= 6 &&
                   std::abs(qBlue(c) - qBlue(expected)) <= 6,
               qPrintable(QColor(c).name()));
    }
  }

  // A view on screen whose lists hold what it shows draws its thumbnail
  // from them: nothing is compiled, its lists stay current, and what it
  // measured on screen is as before. The real-time pass runs under the copy.
  void thumbnailFromOwnLists() {
    pictureFixture f;
    worldWidget &w = *f.view;
    w.resize(200, 150);
    w.active = true;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(w.hasCurrentLists());
    const unsigned int compiled = w.listsGeneration();
    const vector3 end = w.projectToWindow(vector3(3, 0, 0));
    const QSize fitted = w.fittedSize();
    int quality = -1;
    connect(&w, &worldWidget::signal_worldRenderRealtime, &w,
            [&](worldWidget *v) { quality = v->settings()->quality; });
    const QImage thumb = w.renderThumbnail(f.settings.get(), nullptr, 88).toImage();
    QCOMPARE(thumb.size(), QSize(88, 88));
    QVERIFY(thickness(thumb, 44) > 0);
    QVERIFY(isBackground(thumb.pixel(44, 4)));
    QCOMPARE(quality, 0);
    QCOMPARE(w.listsGeneration(), compiled);
    QVERIFY(w.hasCurrentLists());
    QCOMPARE(w.settings(), f.settings.get());
    QCOMPARE(w.fittedSize(), fitted);
    QVERIFY((w.projectToWindow(vector3(3, 0, 0)) - end).length() < 1e-9);
    // The view's own paint after it compiles nothing either.
    w.update();
    QTRY_VERIFY(quality == f.settings->quality);
    QCOMPARE(w.listsGeneration(), compiled);
  }

  void frameFolders() {
    const QString root = QDir::tempPath() + QLatin1Char('/');
    const QString first = makeFilmFrameDirectory();
    QCOMPARE(first, root + QStringLiteral("ormo.000000/"));
    QCOMPARE(QFileInfo(first).permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                  QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    // A name taken by anything, a file included, is skipped.
    QFile taken(root + QStringLiteral("ormo.000001"));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    QCOMPARE(makeFilmFrameDirectory(), root + QStringLiteral("ormo.000002/"));
    QVERIFY(QDir().mkdir(root + QStringLiteral("ormo.000003")));
    QVERIFY(QDir().mkdir(root + QStringLiteral("ormo.00000a")));
    QCOMPARE(makeFilmFrameDirectory(), root + QStringLiteral("ormo.000004/"));
    for (const char *n :
         {"ormo.000000", "ormo.000002", "ormo.000003", "ormo.000004", "ormo.00000a"})
      QVERIFY(QDir().rmdir(root + QLatin1String(n)));
    QVERIFY(taken.remove());
  }

  void film_data() {
    QTest::addColumn<QSize>("sheet");
    QTest::addColumn<QSize>("frame");
    QTest::newRow("800 by 600") << QSize(800, 600) << QSize(320, 240);
    QTest::newRow("800 by 10") << QSize(800, 10) << QSize(320, 8);
  }
  void film() {
    QFETCH(QSize, sheet);
    QFETCH(QSize, frame);
    pictureFixture f;
    scriptedPresenter presenter;
    // A flight of 1000 ms: frames at 0, 50, ... 1000 ms.
    absCamera camera(QStringLiteral("C"));
    camera.mode = absCamera::modeGroups;
    groupGroup *eye = f.group(QStringLiteral("Eye")), *look = f.group(QStringLiteral("Look"));
    f.node("E1", vector3(0, 0, -12))->joinGroup(eye);
    f.node("E2", vector3(0, 2, -12))->joinGroup(eye);
    f.node("L1", vector3(0, 0, 0))->joinGroup(look);
    f.node("L2", vector3(0, 1, 0))->joinGroup(look);
    camera.setPositionGroup(eye);
    camera.setFocusGroup(look);
    camera.period = 1000;
    viewpoint_t vp;
    vp.setCamera(&camera);

    QTemporaryDir log;
    writeConverter("pwd > '" + QFile::encodeName(log.path()) + "/cwd'\n" +
                   "for a in \"$@\"; do echo \"$a\"; done > '" + QFile::encodeName(log.path()) +
                   "/args'\n" + "cp 000000.png '" + QFile::encodeName(log.path()) +
                   "/first.png'\n" + "echo film > \"$6\"\n");
    const QString folder = makeFilmFrameDirectory();
    QVERIFY(!folder.isEmpty());
    const QString output = temp.filePath(QStringLiteral("flight.swf"));
    QVERIFY(f.view->recordFilm(nullptr, &vp, sheet, folder, output));

    QFile cwd(log.filePath(QStringLiteral("cwd")));
    QVERIFY(cwd.open(QIODevice::ReadOnly));
    QCOMPARE(QDir(QString::fromLocal8Bit(cwd.readAll().trimmed())).canonicalPath(),
             QDir(folder).canonicalPath());
    QFile args(log.filePath(QStringLiteral("args")));
    QVERIFY(args.open(QIODevice::ReadOnly));
    QStringList expected = {"-r", "20", "-q", "-z", "-o", output};
    for (int n = 0; n <= 20; ++n)
      expected << QStringLiteral("%1.png").arg(n, 6, 10, QLatin1Char('0'));
    QCOMPARE(QString::fromLocal8Bit(args.readAll()).split('\n', Qt::SkipEmptyParts), expected);
    const QImage first(log.filePath(QStringLiteral("first.png")));
    QCOMPARE(first.size(), frame);
    QVERIFY(QFileInfo(output).isFile());
    // Frames and folder go once the film is made.
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(presenter.texts(), QStringList{"Recording finished."});
    QCOMPARE(presenter.cursorDepth, 0);
    QVERIFY(QFile::remove(output));
  }

  void filmNotMade_data() {
    QTest::addColumn<QByteArray>("converter");
    QTest::addColumn<QString>("reason");
    // How long the recorder waits for the converter to end: only the row
    // that tests the hang waits briefly; the others ask what the program
    // did, so they wait for its own end, however slow the machine.
    QTest::addColumn<int>("finishWaitMs");
    QTest::newRow("missing") << QByteArray() << "was not found" << -1;
    QTest::newRow("failing") << QByteArray("exit 3\n") << "ended with exit code 3" << -1;
    QTest::newRow("hanging") << QByteArray("exec sleep 30\n") << "did not finish" << 500;
    QTest::newRow("no film written") << QByteArray("exit 0\n") << "wrote no film" << -1;
  }
  void filmNotMade() {
    QFETCH(QByteArray, converter);
    QFETCH(QString, reason);
    QFETCH(int, finishWaitMs);
    pictureFixture f;
    scriptedPresenter presenter;
    if (!converter.isEmpty())
      writeConverter(converter);
    filmConverter::finishWaitMs = finishWaitMs;
    absCamera camera(QStringLiteral("C")); // a static camera: one frame
    camera.setFocus(vector3(0, 0, 1));
    viewpoint_t vp;
    vp.setCamera(&camera);
    const QString folder = makeFilmFrameDirectory();
    // Something of the person's own in the folder is never touched.
    QFile own(folder + QStringLiteral("mine.png"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.close();
    QVERIFY(!f.view->recordFilm(nullptr, &vp, QSize(400, 300), folder, temp.filePath("no.swf")));
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown[0].kind, messagePresenter::warning);
    QVERIFY2(presenter.shown[0].text.contains(reason), qPrintable(presenter.shown[0].text));
    QVERIFY(!presenter.texts().contains("Recording finished."));
    QCOMPARE(presenter.cursorDepth, 0);
    // The frames stay.
    QCOMPARE(pngFiles(folder), (QStringList{"000000.png", "mine.png"}));
    QVERIFY(QDir(folder).removeRecursively());
  }

  void framesKeptBesideOthers() {
    // Only the recorder's frames go after a film; the folder stays when
    // something else is in it.
    pictureFixture f;
    scriptedPresenter presenter;
    writeConverter("echo film > \"$6\"\n");
    absCamera camera(QStringLiteral("C"));
    camera.setFocus(vector3(0, 0, 1));
    viewpoint_t vp;
    vp.setCamera(&camera);
    const QString folder = makeFilmFrameDirectory();
    QFile own(folder + QStringLiteral("mine.png"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.close();
    QVERIFY(f.view->recordFilm(nullptr, &vp, QSize(400, 300), folder, temp.filePath("a.swf")));
    QCOMPARE(pngFiles(folder), QStringList{"mine.png"});
    QVERIFY(QDir(folder).removeRecursively());
  }
};

ORMO_TEST(tst_offscreenpictures)
#include "tst_offscreenpictures.moc"
