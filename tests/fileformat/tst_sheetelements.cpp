// Sheets and cameras in the model file: paper, viewpoint, display settings
// tokens, camera modes and period, names that hold list separators, and the
// sheet a model without any gets on loading.

#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/viewpoint.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/sheetelements.h"
#include "models/displaysettings.h"
#include "models/modelcombination.h"
#include "models/modelloadcase.h"
#include "models/modelmiscshells.h"
#include "models/modelnaturalmode.h"
#include "models/modelsheetshells.h"
#include "models/structuremodels.h"
#include "scriptedpresenter.h"

#include <QBuffer>
#include <climits>

Q_DECLARE_METATYPE(vector3)

namespace {
struct model {
  document doc;

  QByteArray text() {
    return composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), false);
  }
  bool read(const QByteArray &xml, bool merge = false) {
    QByteArray bytes = encodeModelBytes(xml, storedForm_t::compressed);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const bool ok = merge ? doc.mergeFile(&buffer, true) : doc.loadFile(&buffer, true);
    entityUpdater().flushPendingUpdates();
    return ok;
  }
  template <typename T> T *find(modelBaseclass_statics *m, const QString &name) {
    return static_cast<T *>(m->findByName(name));
  }
};

displaySettings::sources_t sourcesOf(document &d) {
  displaySettings::sources_t s;
  s.models[displaySettings::listGroups] = d.groupModel;
  s.models[displaySettings::listLoadcases] = d.loadcaseModel;
  s.models[displaySettings::listCombinations] = d.combinationModel;
  s.models[displaySettings::listNaturalModes] = d.naturalModeModel;
  s.models[displaySettings::listStyles] = d.styleModel;
  s.notifier = &d;
  return s;
}

displaySettings *settingsOf(const absSheet *s) {
  return qobject_cast<displaySettings *>(s->settings.get());
}

QByteArray wrap(const QByteArray &body) {
  return "<ormo version=\"0.20\">\n" + body + "</ormo>\n";
}

// The entities that settings tokens and cameras name, with names that hold
// the list separators.
void fillReferenced(document &d) {
  objNode *a = d.nodeModel->createEntity("n-1, west");
  a->setPosition(vector3(1, 2, 3));
  objNode *b = d.nodeModel->createEntity("n2");
  b->setPosition(vector3(4, 5, 6));
  groupGroup *floor = d.groupModel->createEntity("Floor, east-1");
  a->joinGroup(floor);
  b->joinGroup(floor);
  d.groupModel->createEntity("path");
  groupLoadcase *dead = d.loadcaseModel->createEntity("dead");
  d.loadcaseModel->createEntity("live, roof - west");
  groupCombination *uls = d.combinationModel->createEntity("ULS");
  uls->setFactor(dead, 1.35, false);
  d.styleModel->createEntity("house")->setDefaults();
  d.titleModel->createEntity("block, A-1")->appendEntry("first");
}

// A file of the referenced entities with the given sheet elements added.
QByteArray fileWithSheets(const QByteArray &sheets) {
  model source;
  fillReferenced(source.doc);
  entityUpdater().flushPendingUpdates();
  QByteArray xml = source.text();
  xml.insert(xml.lastIndexOf("</ormo>"), sheets);
  return xml;
}
} // namespace

class tst_sheetelements : public QObject {
  Q_OBJECT

  // Cameras of every mode and sheets with and without settings, viewpoint
  // and title block.
  static void fill(document &d) {
    fillReferenced(d);
    auto *a = static_cast<objNode *>(d.nodeModel->findByName("n-1, west"));
    auto *b = static_cast<objNode *>(d.nodeModel->findByName("n2"));
    auto *floor = static_cast<groupGroup *>(d.groupModel->findByName("Floor, east-1"));
    auto *path = static_cast<groupGroup *>(d.groupModel->findByName("path"));
    auto *title = static_cast<absTitle *>(d.titleModel->findByName("block, A-1"));

    absCamera *fixed = d.cameraModel->createEntity("cam, fixed-1");
    fixed->setPosition(vector3(1.5, -2, 1234.567));
    fixed->setFocus(vector3(0.1, 0, 0));
    absCamera *byNodes = d.cameraModel->createEntity("by nodes");
    byNodes->setMode(absCamera::modeNodes);
    byNodes->setPositionNode(a);
    byNodes->setFocusNode(b);
    absCamera *flight = d.cameraModel->createEntity("flight");
    flight->setMode(absCamera::modeGroups);
    flight->setPositionGroup(floor);
    flight->setFocusGroup(path);
    QVERIFY(flight->setPeriod(2.5));

    absSheet *plan = d.sheetModel->createEntity("Plan, level-1");
    plan->setPaperFormatIndex(2);
    plan->setTitleBlock(title);
    plan->position = 0;
    auto settings = std::make_shared<displaySettings>(sourcesOf(d), true);
    auto cell = [&](modelBaseclass_statics *list, const char *name, int column) {
      return settings->index(list->rowOf(list->findByName(name)), column);
    };
    // Floor partial, live hidden, ULS shown.
    QVERIFY(settings->setData(cell(d.groupModel, "Floor, east-1", 1), 2, Qt::CheckStateRole));
    QVERIFY(
        settings->setData(cell(d.loadcaseModel, "live, roof - west", 2), 0, Qt::CheckStateRole));
    QVERIFY(settings->setData(cell(d.combinationModel, "ULS", 3), 2, Qt::CheckStateRole));
    settings->flag[displaySettings::stresses] = true;
    settings->flag[displaySettings::nodes] = false;
    settings->fogDistance = 30;
    settings->fogCutoff = 3;
    settings->zoomScale = 2.5;
    plan->settings = settings;
    auto view = std::make_shared<viewpoint_t>();
    view->setCamera(fixed);
    view->distance = 12.3f;
    view->centre = vector3(1.25, -2, 1e-7);
    view->orientation =
        matrix3x3::fromRows(vector3(0.6, 0.8, 0), vector3(-0.8, 0.6, 0), vector3(0, 0, 1.0 / 3.0));
    plan->setViewpoint(view);

    absSheet *elevation = d.sheetModel->createEntity("Elevation");
    elevation->setPaperWidth(300);
    elevation->setPaperHeight(200);
    elevation->position = 1;
    elevation->setViewpoint(std::make_shared<viewpoint_t>());
    elevation->viewpoint()->distance = 0.1f;

    absSheet *bare = d.sheetModel->createEntity("Bare");
    bare->position = 2;
    entityUpdater().flushPendingUpdates();
  }

private slots:
  // Every number of a sheet is written in a text that reads back: a round
  // distance keeps its plain digits, a scale of many digits keeps them all.
  void numbersInShortestText_data() {
    QTest::addColumn<float>("distance");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QString>("distanceText");
    QTest::newRow("ten") << 10.0f << 10.0 << "10";
    QTest::newRow("hundred") << 100.0f << 100.0 << "100";
    QTest::newRow("many digits") << 1234567.0f << 1234.5678 << "1234567";
    QTest::newRow("small") << 1e-7f << 123456789.0 << "1e-07";
  }
  void numbersInShortestText() {
    QFETCH(float, distance);
    QFETCH(double, zoom);
    QFETCH(QString, distanceText);
    scriptedPresenter presenter;
    model source;
    absSheet *sheet = source.doc.sheetModel->createEntity("S");
    sheet->setViewpoint(std::make_shared<viewpoint_t>());
    sheet->viewpoint()->distance = distance;
    auto settings = std::make_shared<displaySettings>(sourcesOf(source.doc), true);
    settings->zoomScale = zoom;
    sheet->settings = settings;
    const QByteArray xml = source.text();
    QVERIFY2(xml.contains(("<viewpoint>&lt;none&gt;," + distanceText + ",").toUtf8()),
             xml.constData());
    model loaded;
    QVERIFY(loaded.read(xml));
    auto *back = loaded.find<absSheet>(loaded.doc.sheetModel, "S");
    QCOMPARE(back->viewpoint()->distance, distance);
    QCOMPARE(settingsOf(back)->zoomScale, zoom);
  }

  void saveLoadSaveGivesTheSameBytes() {
    scriptedPresenter presenter;
    model source;
    fill(source.doc);
    const QByteArray xml = source.text();
    QVERIFY(xml.contains("\t<paper-size>A3 Landscape</paper-size>\n"
                         "\t<paper-width>420</paper-width>\n"
                         "\t<paper-height>297</paper-height>\n"
                         "\t<titles>block&#44; A&#45;1</titles>\n"));
    QVERIFY(xml.contains("\t<paper-size>Custom</paper-size>\n"));
    QVERIFY(xml.contains("\t<period>2.5</period>\n"));
    QVERIFY(xml.contains("\t<pos>1.5, -2, 1234.567</pos>\n"));
    // The first orientation row is stored negated.
    QVERIFY(xml.contains("\t<viewpoint>cam&amp;#44; fixed&#45;1,12.3,1.25,-2,1e-07,"
                         "-0.6,-0.8,0,-0.8,0.6,0,0,0,0.3333333333333333</viewpoint>\n"));
    QVERIFY(xml.contains("\t<viewpoint>&lt;none&gt;,0.1,0,0,0,1,0,0,0,1,0,0,0,1</viewpoint>\n"));
    QVERIFY(xml.indexOf("<Camera") < xml.indexOf("<Sheet"));

    model loaded;
    QVERIFY2(loaded.read(xml), qPrintable(presenter.texts().join('\n')));
    QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.texts().join('\n')));
    QCOMPARE(loaded.text(), xml);

    document &d = loaded.doc;
    auto *fixed = loaded.find<absCamera>(d.cameraModel, "cam, fixed-1");
    auto *byNodes = loaded.find<absCamera>(d.cameraModel, "by nodes");
    auto *flight = loaded.find<absCamera>(d.cameraModel, "flight");
    auto *plan = loaded.find<absSheet>(d.sheetModel, "Plan, level-1");
    auto *elevation = loaded.find<absSheet>(d.sheetModel, "Elevation");
    auto *bare = loaded.find<absSheet>(d.sheetModel, "Bare");
    QVERIFY(fixed && byNodes && flight && plan && elevation && bare);
    QCOMPARE(d.sheetModel->count(), 3); // no "Untitled" beside the file's own

    QCOMPARE(fixed->mode, int(absCamera::modeCoordinates));
    QCOMPARE(fixed->position, vector3(1.5, -2, 1234.567));
    QCOMPARE(byNodes->mode, int(absCamera::modeNodes));
    QCOMPARE(byNodes->positionNode, d.nodeModel->findByName("n-1, west"));
    QCOMPARE(byNodes->focusNode, d.nodeModel->findByName("n2"));
    QCOMPARE(flight->mode, int(absCamera::modeGroups));
    QCOMPARE(flight->positionGroup, d.groupModel->findByName("Floor, east-1"));
    QCOMPARE(flight->focusGroup, d.groupModel->findByName("path"));
    QCOMPARE(flight->period, 2500);

    QCOMPARE(plan->paperFormat, 2);
    QCOMPARE(plan->titleBlock, d.titleModel->findByName("block, A-1"));
    QCOMPARE(elevation->paperFormat, int(absSheet::customFormat));
    QCOMPARE(elevation->paperWidth, 300);
    QCOMPARE(elevation->paperHeight, 200);
    QCOMPARE(elevation->position, 1);
    QVERIFY(!bare->settings && !bare->viewpoint());
    QVERIFY(plan->viewpoint() && plan->viewpoint()->camera() == fixed);
    QVERIFY(elevation->viewpoint() && !elevation->viewpoint()->camera());

    displaySettings *s = settingsOf(plan);
    QVERIFY(s);
    QVERIFY(!settingsOf(elevation));
    QCOMPARE(s->groupState(d.groupModel->findByName("Floor, east-1")), 1);
    QCOMPARE(s->groupState(d.groupModel->findByName("path")), 2);
    QVERIFY(s->isLoadcaseShown(d.loadcaseModel->findByName("dead")));
    QVERIFY(!s->isLoadcaseShown(d.loadcaseModel->findByName("live, roof - west")));
    QVERIFY(s->isCombinationShown(d.combinationModel->findByName("ULS")));
    QVERIFY(s->flag[displaySettings::stresses] && !s->flag[displaySettings::nodes]);
    QCOMPARE(s->fogCutoff, 3);
    QCOMPARE(s->zoomScale, 2.5);
  }

  void paper_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("readWidth");
    QTest::addColumn<int>("readHeight");
    QTest::newRow("A3 landscape") << "A3 Landscape"
                                  << "420"
                                  << "297" << 2 << 420 << 297;
    QTest::newRow("format alone") << "A4 Portrait"
                                  << ""
                                  << "" << 6 << 210 << 297;
    QTest::newRow("custom") << "Custom"
                            << "300"
                            << "200" << 12 << 300 << 200;
    QTest::newRow("negative width") << "Custom"
                                    << "-300"
                                    << "200" << 12 << 300 << 200;
    QTest::newRow("format, other width") << "Letter"
                                         << "100"
                                         << "279" << 12 << 100 << 279;
    QTest::newRow("unknown name") << "Tabloid"
                                  << "0"
                                  << "0" << 0 << 0 << 0;
    QTest::newRow("unreadable width") << "A4 Landscape"
                                      << "wide"
                                      << "210" << 12 << 0 << 210;
    QTest::newRow("most negative") << "Custom"
                                   << "-2147483648"
                                   << "1" << 12 << INT_MAX << 1;
  }
  void paper() {
    QFETCH(QString, size);
    QFETCH(QString, width);
    QFETCH(QString, height);
    scriptedPresenter presenter;
    model m;
    QByteArray body = "<Sheet name=\"S\">\n<paper-size>" + size.toUtf8() + "</paper-size>\n";
    if (!width.isEmpty())
      body += "<paper-width>" + width.toUtf8() + "</paper-width>\n";
    if (!height.isEmpty())
      body += "<paper-height>" + height.toUtf8() + "</paper-height>\n";
    QVERIFY(m.read(wrap(body + "</Sheet>\n")));
    auto *s = m.find<absSheet>(m.doc.sheetModel, "S");
    QVERIFY(s);
    QTEST(s->paperFormat, "format");
    QTEST(s->paperWidth, "readWidth");
    QTEST(s->paperHeight, "readHeight");
  }

  // A value the windows would refuse is not taken silently: a camera keeps
  // its point and a sheet's paper says what it became, in a remark; what
  // then is saved opens again as it was saved. A custom paper of 0 x 0 (the
  // sheet window makes one) stays itself.
  void refusedValuesRemarked_data() {
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QString>("remark"); // empty: none
    QTest::addColumn<int>("format");     // of the sheet "S"; -1: no sheet
    QTest::newRow("camera position of 1e306")
        << QByteArray("<Camera name=\"C\">\n<pos>1e306, 0, 0</pos>\n<focus>0,0,1</focus>\n"
                      "</Camera>\n")
        << "The camera 'C' has a position out of range: 1e306, 0, 0; it keeps 0, 0, 0." << -1;
    QTest::newRow("camera focus of -1e306")
        << QByteArray("<Camera name=\"C\">\n<pos>1,2,3</pos>\n<focus>0,-1e306,0</focus>\n"
                      "</Camera>\n")
        << "The camera 'C' has a focus out of range: 0,-1e306,0; it keeps 0, 0, 0." << -1;
    QTest::newRow("camera period of 0")
        << QByteArray("<Camera name=\"C\">\n<period>0</period>\n</Camera>\n")
        << "The camera 'C' has a period out of range: 0; it keeps 2." << -1;
    QTest::newRow("custom paper of 0 x 0")
        << QByteArray("<Sheet name=\"S\">\n<paper-size>Custom</paper-size>\n"
                      "<paper-width>0</paper-width>\n<paper-height>0</paper-height>\n</Sheet>\n")
        << QString() << 12;
    QTest::newRow("paper of 1e9 mm")
        << QByteArray("<Sheet name=\"S\">\n<paper-size>Custom</paper-size>\n"
                      "<paper-width>1e9</paper-width>\n<paper-height>1e9</paper-height>\n"
                      "</Sheet>\n")
        << "The sheet 'S' has a paper width of '1e9', which is not a whole number of "
           "millimetres; it reads as 0."
        << 12;
    QTest::newRow("paper of NaN mm")
        << QByteArray("<Sheet name=\"S\">\n<paper-size>A4 Landscape</paper-size>\n"
                      "<paper-width>NaN</paper-width>\n<paper-height>NaN</paper-height>\n"
                      "</Sheet>\n")
        << "The sheet 'S' has a paper height of 'NaN', which is not a whole number of "
           "millimetres; it reads as 0."
        << 12;
    // Numbers that read as 0 say so.
    const auto sheetViewing = [](const QByteArray &numbers) {
      return "<Sheet name=\"S\">\n<viewpoint>&lt;none&gt;," + numbers + "</viewpoint>\n</Sheet>\n";
    };
    QTest::newRow("viewpoint distance of NaN")
        << sheetViewing("NaN,0,0,0,1,0,0,0,1,0,0,0,1")
        << "The sheet 'S' has a viewpoint out of range: NaN; it reads as 0." << -1;
    QTest::newRow("viewpoint distance beyond single precision")
        << sheetViewing("1e39,0,0,0,1,0,0,0,1,0,0,0,1")
        << "The sheet 'S' has a viewpoint out of range: 1e39; it reads as 0." << -1;
    QTest::newRow("viewpoint centre of 1.8e308")
        << sheetViewing("10,0,1.8e308,0,1,0,0,0,1,0,0,0,1")
        << "The sheet 'S' has a viewpoint out of range: 1.8e308; it reads as 0." << -1;
    QTest::newRow("viewpoint orientation of -inf")
        << sheetViewing("10,0,0,0,1,0,0,0,1,0,0,0,-inf")
        << "The sheet 'S' has a viewpoint out of range: -inf; it reads as 0." << -1;
    QTest::newRow("sheet position of inf")
        << QByteArray("<Sheet name=\"S\">\n<position>inf</position>\n</Sheet>\n")
        << "The sheet 'S' has a position out of range: inf; it reads as 0." << -1;
    QTest::newRow("sheet position of 1.8e308")
        << QByteArray("<Sheet name=\"S\">\n<position>1.8e308</position>\n</Sheet>\n")
        << "The sheet 'S' has a position out of range: 1.8e308; it reads as 0." << -1;
    QTest::newRow("group colour of NaN")
        << QByteArray("<Group name=\"G\">\n<node-colour>NaN</node-colour>\n</Group>\n")
        << "The group 'G' has a colour (node-colour) out of range: NaN; it reads as 0." << -1;
    QTest::newRow("loadcase colour of 1.8e308")
        << QByteArray("<Loadcase name=\"L\">\n<thermal-colour>1.8e308</thermal-colour>\n"
                      "</Loadcase>\n")
        << "The loadcase 'L' has a colour (thermal-colour) out of range: 1.8e308; it reads as 0."
        << -1;
    QTest::newRow("style colour of inf")
        << QByteArray("<Style name=\"St\">\n<ink-colour>inf</ink-colour>\n</Style>\n")
        << "The style 'St' has a colour (ink-colour) out of range: inf; it reads as 0." << -1;
  }
  void refusedValuesRemarked() {
    QFETCH(QByteArray, element);
    QFETCH(QString, remark);
    scriptedPresenter presenter;
    model m;
    QFETCH(int, format);
    QVERIFY(m.read(fileWithSheets(element)));
    if (remark.isEmpty())
      QCOMPARE(presenter.texts(), QStringList());
    else
      QVERIFY2(presenter.texts().join('\n').contains(remark),
               qPrintable(presenter.texts().join('\n')));
    const QByteArray saved = m.text();
    model again;
    QVERIFY2(again.read(saved), qPrintable(presenter.texts().join('\n')));
    QCOMPARE(again.text(), saved);
    if (format >= 0) {
      auto *s = again.find<absSheet>(again.doc.sheetModel, "S");
      QVERIFY(s);
      QCOMPARE(s->paperFormat, format);
      QCOMPARE(s->paperWidth, 0);
      QCOMPARE(s->paperHeight, 0);
    }
  }

  void viewpointText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("camera");
    QTest::addColumn<float>("distance");
    // Centre, then the matrix: the file's first row is read negated.
    QTest::addColumn<QList<double>>("numbers");
    QTest::newRow("whole") << "cam,2.5,1,2,3,1,0,0,0,1,0,0,0,1"
                           << "cam" << 2.5f << QList<double>{1, 2, 3, -1, 0, 0, 0, 1, 0, 0, 0, 1};
    QTest::newRow("no camera") << "<none>,1,0,0,0,1,0,0,0,1,0,0,0,1"
                               << "" << 1.0f << QList<double>{0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0, 1};
    QTest::newRow("unknown camera")
        << "other,1"
        << "" << 1.0f << QList<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("ends after m13")
        << "cam,4,1,2,3,0.6,0.8,0"
        << "cam" << 4.0f << QList<double>{1, 2, 3, -0.6, -0.8, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("unreadable numbers")
        << "cam , x,nan,inf,3,1,0,0,0,1,0,0,0,1e999"
        << "cam" << 0.0f << QList<double>{0, 0, 3, -1, 0, 0, 0, 1, 0, 0, 0, 0};
    QTest::newRow("escaped comma in name")
        << "a&#44;b,1,0,0,0,1,0,0,0,1,0,0,0,1"
        << "a,b" << 1.0f << QList<double>{0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0, 1};
    QTest::newRow("bare comma in name")
        << "a,b,1,0,0,0,1,0,0,0,1,0,0,0,1"
        << "a,b" << 1.0f << QList<double>{0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0, 1};
    QTest::newRow("distance beyond float")
        << "cam,1e300"
        << "cam" << 0.0f << QList<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  }
  void viewpointText() {
    QFETCH(QString, text);
    QFETCH(QString, camera);
    QFETCH(QList<double>, numbers);
    document d;
    d.cameraModel->createEntity("cam");
    d.cameraModel->createEntity("a,b");
    viewpoint_t v;
    v.setCamera(d.cameraModel->createEntity("stale"));
    readViewpointText(v, text, d.cameraModel);
    QCOMPARE(v.camera() ? v.camera()->name() : QString(), camera);
    QTEST(v.distance, "distance");
    QList<double> read;
    for (int i = 0; i < 3; ++i)
      read << v.centre[i];
    for (double m : v.orientation.m)
      read << m;
    QCOMPARE(read, numbers);
  }

  // A stored view keeps its eye, centre and looking direction and is read
  // with right = forward x up, the view a turn of the world; written again it
  // gives the same text.
  void storedViewKeepsItsEye_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<vector3>("eye");
    QTest::addColumn<vector3>("centre");
    QTest::addColumn<vector3>("right");
    QTest::newRow("in front") << "<none>,30,3,2,0,-1,0,0,0,1,0,0,0,-1" << vector3(3, 2, 30)
                              << vector3(3, 2, 0) << vector3(1, 0, 0);
    QTest::newRow("from -X") << "<none>,10,0,0,0,0,0,-1,0,1,0,1,0,0" << vector3(-10, 0, 0)
                             << vector3(0, 0, 0) << vector3(0, 0, 1);
  }
  void storedViewKeepsItsEye() {
    QFETCH(QString, text);
    QFETCH(vector3, right);
    document d;
    viewpoint_t v;
    QVERIFY(readViewpointText(v, text, d.cameraModel));
    QTEST(v.eyePosition(), "eye");
    QTEST(v.centre, "centre");
    QCOMPARE(v.orientation.row(0), right);
    const vector3 r = v.orientation.row(0), u = v.orientation.row(1), f = v.orientation.row(2);
    QCOMPARE(f * -1.0, vector3(r.y() * u.z() - r.z() * u.y(), r.z() * u.x() - r.x() * u.z(),
                               r.x() * u.y() - r.y() * u.x()));
    QCOMPARE(::viewpointText(v, d.cameraModel),
             QString(text).replace(QStringLiteral("<none>"), QStringLiteral("&lt;none&gt;")));
  }

  void cameraChildren_data() {
    QTest::addColumn<QByteArray>("children");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<int>("mode");
    QTest::addColumn<vector3>("position");
    QTest::addColumn<int>("period");
    const vector3 origin;
    QTest::newRow("rounded position")
        << QByteArray("<pos>1, 2 ,3.0004</pos>") << true << 0 << vector3(1, 2, 3) << 2000;
    QTest::newRow("last child decides")
        << QByteArray("<pos>1,2,3</pos><node-position>n2</node-position>") << true << 1
        << vector3(1, 2, 3) << 2000;
    QTest::newRow("period in seconds")
        << QByteArray("<period>2.5</period>") << true << 2 << origin << 2500;
    QTest::newRow("zero period refused")
        << QByteArray("<period>0</period>") << true << 2 << origin << 2000;
    QTest::newRow("period not a number")
        << QByteArray("<period>slow</period>") << false << 2 << origin << 2000;
    QTest::newRow("two coordinates")
        << QByteArray("<pos>1,2</pos>") << false << 0 << origin << 2000;
    QTest::newRow("word coordinate")
        << QByteArray("<focus>1,y,2</focus>") << false << 0 << origin << 2000;
    QTest::newRow("infinite coordinate")
        << QByteArray("<pos>1,2,inf</pos>") << false << 0 << origin << 2000;
  }
  void cameraChildren() {
    QFETCH(QByteArray, children);
    QFETCH(bool, loads);
    scriptedPresenter presenter;
    model m;
    const QByteArray xml = fileWithSheets("<Camera name=\"C\">\n" + children + "\n</Camera>\n");
    QCOMPARE(m.read(xml), loads);
    if (!loads)
      return; // the failed load has left a new model
    auto *c = m.find<absCamera>(m.doc.cameraModel, "C");
    QVERIFY(c);
    QTEST(c->mode, "mode");
    QTEST(c->position, "position");
    QTEST(c->period, "period");
  }

  void settingsTokens_data() {
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<bool>("nodes");
    QTest::addColumn<double>("fog");
    QTest::addColumn<int>("cutoff");
    QTest::addColumn<int>("floor");
    QTest::addColumn<bool>("live");
    QTest::addColumn<double>("stress");
    QTest::addColumn<QStringList>("remarks"); // of the values the sheet window cannot give
    const double range = 2.5e8;
    QTest::newRow("nothing") << QStringList{} << false << 100.0 << 1 << 0 << false << range
                             << QStringList{};
    QTest::newRow("flag in capitals")
        << QStringList{"NODES"} << true << 100.0 << 1 << 0 << false << range << QStringList{};
    QTest::newRow("flag with colon")
        << QStringList{"nodes:"} << false << 100.0 << 1 << 0 << false << range << QStringList{};
    QTest::newRow("fog and cutoff")
        << QStringList{"fog:250,8"} << false << 250.0 << 8 << 0 << false << range << QStringList{};
    QTest::newRow("fog cutoff above 9")
        << QStringList{"fog:250,80"} << false << 250.0 << 9 << 0 << false << range
        << QStringList{"fog:250,80; it reads as fog:250,9."};
    QTest::newRow("fog cutoff below 0")
        << QStringList{"fog:250,-4"} << false << 250.0 << 0 << 0 << false << range
        << QStringList{"fog:250,-4; it reads as fog:250,0."};
    QTest::newRow("fog without cutoff")
        << QStringList{"fog:250"} << false << 250.0 << 0 << 0 << false << range << QStringList{};
    QTest::newRow("fog empty field") << QStringList{"fog: 250 , , 7"} << false << 250.0 << 7 << 0
                                     << false << range << QStringList{};
    QTest::newRow("group shown") << QStringList{"group,1:Floor, east-1"} << false << 100.0 << 1 << 2
                                 << false << range << QStringList{};
    QTest::newRow("group partial") << QStringList{"Group,0: Floor, east-1"} << false << 100.0 << 1
                                   << 1 << false << range << QStringList{};
    QTest::newRow("loadcase with separators") << QStringList{"loadcase:live, roof - west"} << false
                                              << 100.0 << 1 << 0 << true << range << QStringList{};
    QTest::newRow("unknown loadcase") << QStringList{"loadcase:Gone", "nodes"} << true << 100.0 << 1
                                      << 0 << false << range << QStringList{};
    QTest::newRow("stress key in capitals") << QStringList{"STRESSSCALE:5e6"} << false << 100.0 << 1
                                            << 0 << false << 5e6 << QStringList{};
    QTest::newRow("not a finite number")
        << QStringList{"stressScale:nan", "fog:inf,2"} << false << 0.0 << 2 << 0 << false << 0.0
        << QStringList{"stressScale:nan; it reads as stressScale:0.",
                       "fog:inf,2; it reads as fog:0,2."};
    QTest::newRow("numbers the window cannot give")
        << QStringList{"STRESSSCALE:-5e6", "fog:1e999,3", "fog:x,4"} << false << 0.0 << 4 << 0
        << false << 0.0
        << QStringList{"STRESSSCALE:-5e6; it reads as stressScale:0.",
                       "fog:1e999,3; it reads as fog:0,3."};
  }
  void settingsTokens() {
    QFETCH(QStringList, tokens);
    scriptedPresenter presenter;
    model m;
    const QByteArray sheet = "<Sheet name=\"S\">\n<settings>" +
                             displaySettings::settingsTextOf(tokens).toLatin1() +
                             "</settings>\n</Sheet>\n";
    QVERIFY(m.read(fileWithSheets(sheet)));
    // Each refused value is remarked, with what it reads as.
    QFETCH(QStringList, remarks);
    const QString shown = presenter.texts().join('\n');
    for (const QString &r : remarks)
      QVERIFY2(shown.contains("The sheet 'S' has a display setting out of range: " + r),
               qPrintable(shown));
    if (remarks.isEmpty())
      QVERIFY2(presenter.shown.isEmpty(), qPrintable(shown));
    document &d = m.doc;
    auto *s = m.find<absSheet>(d.sheetModel, "S");
    QVERIFY(s && settingsOf(s));
    const displaySettings *ds = settingsOf(s);
    QTEST(ds->flag[displaySettings::nodes], "nodes");
    QVERIFY(!ds->flag[displaySettings::members]);
    QTEST(ds->fogDistance, "fog");
    QTEST(int(ds->fogCutoff), "cutoff");
    QTEST(ds->groupState(d.groupModel->findByName("Floor, east-1")), "floor");
    QCOMPARE(ds->groupState(d.groupModel->findByName("path")), 0);
    QTEST(ds->isLoadcaseShown(d.loadcaseModel->findByName("live, roof - west")), "live");
    QVERIFY(!ds->isLoadcaseShown(d.loadcaseModel->findByName("dead")));
    QTEST(ds->stressRange, "stress");
  }

  void loadEndsWithASheet_data() {
    QTest::addColumn<QByteArray>("sheets");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("none in the file") << QByteArray() << QStringList{"Untitled"};
    QTest::newRow("the file's own")
        << QByteArray("<Sheet name=\"Plan\">\n</Sheet>\n") << QStringList{"Plan"};
  }
  void loadEndsWithASheet() {
    QFETCH(QByteArray, sheets);
    scriptedPresenter presenter;
    model m;
    QVERIFY(m.read(fileWithSheets(sheets)));
    QStringList names;
    for (int row = 0; row < m.doc.sheetModel->count(); ++row)
      names << m.doc.sheetModel->entityAt(row)->name();
    QTEST(names, "names");
    QVERIFY(!m.doc.modified);
    QVERIFY(!m.doc.canUndo());
  }
  // A paper typed into a sheet's table is saved as it stands: "Custom"
  // keeps the sizes and says so; a name that is no paper, or none, is
  // refused with a message and changes nothing.
  void paperTypedReadsBack_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: taken without one
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("Custom") << "Custom"
                            << "" << QStringList{"Custom", "297", "210"};
    QTest::newRow("Letter") << "Letter"
                            << "" << QStringList{"Letter", "216", "279"};
    QTest::newRow("Window") << "Window"
                            << "" << QStringList{"Window", "0", "0"};
    QTest::newRow("empty") << ""
                           << "A sheet's paper size cannot be empty."
                           << QStringList{"A4 Landscape", "297", "210"};
    QTest::newRow("case differs") << "a3 portrait"
                                  << "There is no paper size named \"a3 portrait\"."
                                  << QStringList{"A4 Landscape", "297", "210"};
  }
  void paperTypedReadsBack() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QStringList, shown);
    scriptedPresenter presenter;
    model m;
    QVERIFY(m.read(fileWithSheets("<Sheet name=\"S\">\n<paper-size>A4 Landscape</paper-size>\n"
                                  "<paper-width>297</paper-width>\n<paper-height>210</paper-height>"
                                  "\n</Sheet>\n")));
    modelSheet &table = *m.doc.sheetModel;
    const int row = table.rowOf(m.find<absSheet>(&table, "S"));
    const QByteArray before = m.text();
    QCOMPARE(table.setData(table.index(row, 1), typed, Qt::EditRole), message.isEmpty());
    QCOMPARE(presenter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    for (int column = 1; column <= 3; ++column)
      QCOMPARE(table.index(row, column).data().toString(), shown[column - 1]);
    const QByteArray saved = m.text();
    if (!message.isEmpty())
      QCOMPARE(saved, before);
    model again;
    QVERIFY(again.read(saved));
    QCOMPARE(again.text(), saved);
  }

  // A model keeps at least one sheet: a deletion that takes every sheet
  // keeps the first and says so, and the save opens as it was saved.
  void lastSheetIsKept_data() {
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("message"); // empty: none
    const QString kept = QStringLiteral("These items cannot be deleted and were kept: %1. A model "
                                        "keeps at least one sheet.");
    QTest::newRow("one of two") << QStringList{"Plan"} << QStringList{"Side"} << QString();
    QTest::newRow("both") << QStringList{"Side", "Plan"} << QStringList{"Plan"}
                          << kept.arg(absSheet(QStringLiteral("Plan")).typeAndName());
    QTest::newRow("the last one") << QStringList{"Plan"} << QStringList{"Plan"}
                                  << kept.arg(absSheet(QStringLiteral("Plan")).typeAndName());
  }
  void lastSheetIsKept() {
    QFETCH(QStringList, deleted);
    QFETCH(QStringList, left);
    QFETCH(QString, message);
    scriptedPresenter presenter;
    model m;
    const bool alone = QTest::currentDataTag() == QByteArray("the last one");
    QVERIFY(m.read(fileWithSheets(alone ? QByteArray("<Sheet name=\"Plan\">\n</Sheet>\n")
                                        : QByteArray("<Sheet name=\"Plan\">\n</Sheet>\n"
                                                     "<Sheet name=\"Side\">\n</Sheet>\n"))));
    ptrarray<abstractEntity> set;
    for (const QString &name : deleted)
      set.append(m.doc.sheetModel->findByName(name));
    m.doc.deleteEntities(set);
    entityUpdater().flushPendingUpdates();
    QStringList names;
    for (int row = 0; row < m.doc.sheetModel->count(); ++row)
      names << m.doc.sheetModel->entityAt(row)->name();
    QCOMPARE(names, left);
    QCOMPARE(presenter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    const QByteArray saved = m.text();
    model again;
    QVERIFY(again.read(saved));
    QCOMPARE(again.text(), saved);
  }

  // A sheet holds its viewpoint's camera as a reference: a merge that puts
  // the file's camera together with the model's moves the merged sheet onto
  // the model's camera (it was left pointing at the freed one, and the save
  // read it).
  void mergedSheetKeepsItsCamera() {
    scriptedPresenter presenter;
    const QByteArray xml = fileWithSheets("<Camera name=\"C\">\n<pos>1,2,3</pos>\n</Camera>\n"
                                          "<Sheet name=\"S\">\n<viewpoint>C,5,0,0,0,1,0,0,0,1,"
                                          "0,0,0,1</viewpoint>\n</Sheet>\n");
    model m;
    QVERIFY(m.read(xml));
    QVERIFY(m.read(xml, true));
    document &d = m.doc;
    QCOMPARE(d.cameraModel->count(), 1);
    auto *camera = m.find<absCamera>(d.cameraModel, "C");
    QCOMPARE(d.sheetModel->count(), 2);
    for (int row = 0; row < 2; ++row) {
      auto *sheet = static_cast<absSheet *>(d.sheetModel->entityAt(row));
      QVERIFY(sheet->viewpoint());
      QCOMPARE(sheet->viewpoint()->camera(), camera);
      QVERIFY(camera->link->dependants.contains(sheet));
    }
    const QByteArray saved = m.text();
    QCOMPARE(saved.count("<viewpoint>C,5,"), 2);
    model again;
    QVERIFY(again.read(saved));
    QCOMPARE(again.text(), saved);
  }

  // A camera goes only with the sheets that view through it; deleted with
  // them and gone from the undo list, nothing is left pointing at it (another
  // sheet stays, as a model keeps one).
  void deletedCameraLeavesNoSheetPointing() {
    scriptedPresenter presenter;
    model m;
    QVERIFY(m.read(fileWithSheets("<Camera name=\"C\">\n<pos>1,2,3</pos>\n</Camera>\n"
                                  "<Sheet name=\"S\">\n<viewpoint>C,5</viewpoint>\n</Sheet>\n"
                                  "<Sheet name=\"other\">\n</Sheet>\n")));
    document &d = m.doc;
    auto *camera = m.find<absCamera>(d.cameraModel, "C");
    auto *sheet = m.find<absSheet>(d.sheetModel, "S");
    QVERIFY(camera && sheet && sheet->viewpoint());
    ptrarray<abstractEntity> alone;
    alone.append(camera);
    QVERIFY(!d.deleteEntities(alone));
    QCOMPARE(sheet->viewpoint()->camera(), camera);
    QCOMPARE(d.cameraModel->count(), 1);

    ptrarray<abstractEntity> both;
    both.append(camera);
    both.append(sheet);
    QVERIFY(d.deleteEntities(both));
    d.undo();
    entityUpdater().flushPendingUpdates();
    QCOMPARE(sheet->viewpoint()->camera(), camera);
    QVERIFY(camera->link->dependants.contains(sheet));
    QVERIFY(m.text().contains("<viewpoint>C,5,"));

    // A view may still share the viewpoint when the sheet goes.
    const std::shared_ptr<viewpoint_t> shared = sheet->viewpoint();
    QVERIFY(d.deleteEntities(both));
    d.clearUndo();
    QVERIFY(!shared->camera());
    QVERIFY(!shared->holder());

    // A camera destroyed outside any table is forgotten by its sheet.
    absSheet loose(QStringLiteral("loose"));
    loose.setViewpoint(std::make_shared<viewpoint_t>());
    auto *gone = new absCamera(QStringLiteral("gone"));
    loose.viewpoint()->setCamera(gone);
    delete gone;
    QVERIFY(!loose.viewpoint()->camera());
  }
  // A camera removed through its table while the undo list holds it stays
  // the sheet's camera (undo brings it back), but the save does not write
  // it: the viewpoint must not name it either, or the file would name a
  // camera it does not hold.
  void cameraRemovedForUndoIsNotNamed() {
    scriptedPresenter presenter;
    model m;
    QVERIFY(m.read(fileWithSheets("<Camera name=\"C\">\n<pos>1,2,3</pos>\n</Camera>\n"
                                  "<Sheet name=\"S\">\n<viewpoint>C,5</viewpoint>\n</Sheet>\n")));
    document &d = m.doc;
    auto *camera = m.find<absCamera>(d.cameraModel, "C");
    auto *sheet = m.find<absSheet>(d.sheetModel, "S");
    QVERIFY(camera && sheet && sheet->viewpoint());
    QVERIFY(d.cameraModel->removeRows(d.cameraModel->container.indexOf(camera), 1));
    QCOMPARE(d.cameraModel->count(), 0);
    const QByteArray saved = m.text();
    QVERIFY2(!saved.contains("<viewpoint>C,"), saved.constData());
    QVERIFY(saved.contains("<viewpoint>&lt;none&gt;,5,"));
    model again;
    QVERIFY(again.read(saved));
    QCOMPARE(again.text(), saved);
    QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.texts().join('\n')));
    d.undo();
    entityUpdater().flushPendingUpdates();
    QCOMPARE(sheet->viewpoint()->camera(), camera);
    QVERIFY(m.text().contains("<viewpoint>C,5,"));
  }

  // A viewpoint naming a camera the file does not hold is read without a
  // camera, and the user is told.
  void viewpointWithoutItsCameraIsRemarked() {
    scriptedPresenter presenter;
    model m;
    QVERIFY(m.read(fileWithSheets("<Sheet name=\"S\">\n<viewpoint>cam,5</viewpoint>\n</Sheet>\n")));
    auto *sheet = m.find<absSheet>(m.doc.sheetModel, "S");
    QVERIFY(sheet && sheet->viewpoint());
    QVERIFY(!sheet->viewpoint()->camera());
    QVERIFY2(presenter.texts().join('\n').contains("views through the camera 'cam'"),
             qPrintable(presenter.texts().join('\n')));
  }

  // A camera in node mode whose nodes are missing keeps its mode through a
  // save (it came back as a camera at the origin), and a name the file does
  // not hold is remarked.
  void cameraWithoutItsNodes_data() {
    QTest::addColumn<QByteArray>("children");
    QTest::addColumn<bool>("remarked");
    QTest::addColumn<bool>("focus");
    QTest::newRow("named node missing")
        << QByteArray("<node-position>gone</node-position>") << true << false;
    QTest::newRow("both missing") << QByteArray(
                                         "<node-position>gone</node-position><node-focus>away</"
                                         "node-focus>")
                                  << true << false;
    QTest::newRow("focus kept") << QByteArray("<node-position>gone</node-position><node-focus>n2</"
                                              "node-focus>")
                                << true << true;
    QTest::newRow("written without nodes")
        << QByteArray("<node-position></node-position>") << false << false;
  }
  void cameraWithoutItsNodes() {
    QFETCH(QByteArray, children);
    QFETCH(bool, remarked);
    scriptedPresenter presenter;
    model m;
    QVERIFY(m.read(fileWithSheets("<Camera name=\"C\">\n" + children + "\n</Camera>\n")));
    QCOMPARE(presenter.texts().join('\n').contains("names the node"), remarked);
    auto *c = m.find<absCamera>(m.doc.cameraModel, "C");
    QVERIFY(c);
    QCOMPARE(c->mode, int(absCamera::modeNodes));
    QVERIFY(!c->positionNode);
    QTEST(c->focusNode != nullptr, "focus");
    const QByteArray saved = m.text();
    model again;
    QVERIFY(again.read(saved));
    auto *back = again.find<absCamera>(again.doc.cameraModel, "C");
    QVERIFY(back);
    QCOMPARE(back->mode, int(absCamera::modeNodes));
    QCOMPARE(again.text(), saved);
  }
};

ORMO_TEST(tst_sheetelements)
#include "tst_sheetelements.moc"
