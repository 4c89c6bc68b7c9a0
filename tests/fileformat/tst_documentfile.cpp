#include "ormotest.h"
#include "ownentities.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/vectors.h"
#include "expressions/absexpression.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/xmlhandler.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "model_sampler.h"
#include "models/modelcombination.h"
#include "models/modelforcing.h"
#include "models/modelloads.h"
#include "models/modelmiscshells.h"
#include "models/modelnaturalmode.h"
#include "models/displaysettings.h"
#include "models/modelsheetshells.h"
#include "models/sortfilterproxy.h"
#include "models/structuremodels.h"
#include "reportwindows.h"
#include "scriptedpresenter.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <limits>

// The document's load, merge and save, through the document's own lists.
class tst_documentfile : public QObject {
  Q_OBJECT

  struct fileDocument {
    document doc;
    modelGroup *groups = doc.groupModel;
    modelDOF *dofs = doc.dofModel;
    modelNode *nodes = doc.nodeModel;
    modelMaterial *materials = doc.materialModel;

    // A pinned support, steel, three nodes (two with names that a list
    // would split) and a group of them.
    void fill() {
      objDOF *pin = dofs->createEntity("pin");
      pin->restrained = 7;
      pin->setSpringRate(5, 1500);
      pin->updateHasSprings();
      absMaterial *m = materials->createEntity("steel");
      m->E = 2.1e11;
      m->G = 8e10;
      m->density = 7850;
      objNode *a = nodes->createEntity("a");
      a->setPosition(vector3(1234.5678, 2, 3));
      a->setDOF(pin);
      objNode *b = nodes->createEntity("n,2-b");
      b->setPosition(vector3(4, 5, 6));
      b->link->setAnnotation("see <drawing> & \"notes\"");
      objNode *c = nodes->createEntity("c-d");
      c->setPosition(vector3(-7, 0, 0.5));
      c->setExpressionText("1+1, 0, 0.5");
      groupGroup *g = groups->createEntity("g, first - west");
      a->joinGroup(g);
      b->joinGroup(g);
      c->joinGroup(g);
      entityUpdater().flushPendingUpdates();
    }
    // A loaded model always has a sheet: one of its own keeps the text the
    // same through a load.
    void addSheet() { doc.sheetModel->createEntity("plan"); }
    QByteArray text() {
      return composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), false);
    }
    bool read(const QByteArray &bytes, bool merge) {
      QByteArray copy = bytes;
      QBuffer buffer(&copy);
      buffer.open(QIODevice::ReadOnly);
      return merge ? doc.mergeFile(&buffer, true) : doc.readModelFile(&buffer, false);
    }
    bool load(const QString &path, bool native = true) {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly))
        return false;
      return doc.loadFile(&file, native);
    }
    bool isEmpty() const {
      return nodes->count() == 0 && groups->count() == 0 && dofs->count() == 0 &&
             ownEntities(materials) == 0;
    }
  };

  static QByteArray fileBytes(const QString &path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
  static void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Saves the modified model over a file holding "previous content" and
  // gives the one critical message of a save that failed keeping the file
  // and the modified flag; empty when the save did anything else.
  static QString refusedSaveMessage(document &doc, const QTemporaryDir &dir,
                                    const scriptedPresenter &presenter) {
    doc.modified = true;
    const QString path = dir.filePath("model.ormo");
    writeBytes(path, "previous content");
    QFile target(path);
    if (doc.writeModelFile(&target, false, defaultFlagsFilter()) || !doc.modified ||
        fileBytes(path) != "previous content" || presenter.shown.size() != 1 ||
        presenter.shown[0].kind != messagePresenter::critical)
      return QString();
    return presenter.shown[0].text;
  }
  static QByteArray save(fileDocument &d, const QString &path) {
    QFile file(path);
    if (!d.doc.writeModelFile(&file, false, defaultFlagsFilter()))
      return QByteArray();
    return fileBytes(path);
  }

private slots:
  void cleanup() { setSaveFaultForTesting(nullptr); }

  void savingAnEmptyDocument() {
    QTemporaryDir dir;
    scriptedPresenter presenter;
    fileDocument d;
    d.doc.modified = true;
    QSignalSpy spy(&d.doc, &document::signal_modifiedStatusChanged);
    const QByteArray bytes = save(d, dir.filePath("empty.ormo"));
    QVERIFY(!bytes.isEmpty());
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(presenter.cursorDepth, 0);
    const QByteArray xml = qUncompress(bytes);
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData()), quint32(xml.size()));
    QCOMPARE(int(static_cast<unsigned char>(bytes.at(4))), 0x78); // zlib header
    QVERIFY(xml.startsWith("<ormo version=\"0.20\">\n<!-- ORMO " + programVersionText().toUtf8() +
                           "\n\n\tAll entities should be defined prior to any reference to them."
                           "\n\tAll units are strictly S.I. - i.e. m, N, Nm, etc.\n-->\n"));
    QVERIFY(xml.endsWith("-->\n</ormo>\n"));
    // Every section comment but the results, in table order, and no element.
    int at = 0;
    for (int i = 0; i < resultsSection; ++i) {
      const QByteArray comment =
          "\n<!-- " + modelFileSections()[std::size_t(i)].title.toUtf8() + "\n";
      const int next = xml.indexOf(comment, at);
      QVERIFY2(next > at, comment.constData());
      at = next;
    }
    QVERIFY(!xml.contains("<!-- Results"));
    QVERIFY(!xml.contains("<Node") && !xml.contains("<Group"));
    QVERIFY(!d.doc.modified);
    QCOMPARE(spy.size(), 1);
  }

  void savedModelLoadsBackEqual_data() {
    QTest::addColumn<storedForm_t>("form");
    QTest::addColumn<int>("notices");
    QTest::newRow("compressed") << storedForm_t::compressed << 0;
    QTest::newRow("plain XML") << storedForm_t::plainXml << 0;
    QTest::newRow("old text") << storedForm_t::oldText << 1;
    QTest::newRow("scrambled") << storedForm_t::scrambled << 0;
  }
  void savedModelLoadsBackEqual() {
    QFETCH(storedForm_t, form);
    QFETCH(int, notices);
    QTemporaryDir dir;
    scriptedPresenter presenter;
    fileDocument source;
    source.fill();
    source.addSheet();
    const QByteArray xml = qUncompress(save(source, dir.filePath("saved.ormo")));
    QCOMPARE(xml, source.text());
    QVERIFY2(xml.contains(
                 "<Node name=\"c&#45;d\">\n<Expression flags=\"X\">\n\t<formula>1+1&#44; 0&#44; "
                 "0.5</formula>\n\t<value>2, 0, 0.5</value>\n</Expression>\n"
                 "\t<pos>-7, 0, 0.5</pos>\n</Node>\n"),
             xml.constData());
    const QString path = dir.filePath("model.ormo");
    writeBytes(path, encodeModelBytes(xml, form));

    fileDocument loaded;
    loaded.doc.modified = true;
    QVERIFY(loaded.load(path));
    QCOMPARE(presenter.shown.size(), notices);
    QCOMPARE(presenter.cursorDepth, 0);
    QVERIFY(!loaded.doc.modified);
    QVERIFY(!loaded.doc.canUndo());
    QVERIFY(loaded.doc.fileLoaded);
    QVERIFY(loaded.doc.selection.isEmpty()); // a load selects nothing
    QCOMPARE(loaded.doc.fileName(), path);
    QCOMPARE(loaded.doc.fileTitle, QStringLiteral("model.ormo"));

    // Written again, the loaded model gives the same text.
    QCOMPARE(loaded.text(), xml);
    auto *pin = static_cast<objDOF *>(loaded.dofs->findByName("pin"));
    auto *steel = static_cast<absMaterial *>(loaded.materials->findByName("steel"));
    auto *a = static_cast<objNode *>(loaded.nodes->findByName("a"));
    auto *b = static_cast<objNode *>(loaded.nodes->findByName("n,2-b"));
    auto *c = static_cast<objNode *>(loaded.nodes->findByName("c-d"));
    auto *g = static_cast<groupGroup *>(loaded.groups->findByName("g, first - west"));
    QVERIFY(pin && steel && a && b && c && g);
    QCOMPARE(loaded.nodes->count(), 3);
    QCOMPARE(int(pin->restrained), 7);
    QCOMPARE(pin->springRate(5), 1500.0);
    QCOMPARE(steel->E, 2.1e11);
    QCOMPARE(steel->density, 7850.0);
    QCOMPARE(a->coordinates(), vector3(1234.5678, 2, 3));
    QCOMPARE(a->dof, pin);
    QCOMPARE(c->coordinates(), vector3(-7, 0, 0.5));
    QCOMPARE(c->expressionText(), QStringLiteral("1+1, 0, 0.5"));
    QCOMPARE(c->position(), vector3(-5, 0, 1));
    QCOMPARE(b->link->annotation(), QStringLiteral("see <drawing> & \"notes\""));
    // Names holding "," or "-" come back whole in the group's node list.
    QCOMPARE(int(g->members().size()), 3);
    for (objNode *n : {a, b, c})
      QVERIFY(n->groups.contains(g));
    QCOMPARE(loaded.groups->currentEntity, g);
  }

  void versionsThroughTheDocument() {
    QTemporaryDir dir;
    scriptedPresenter presenter;
    const QByteArray body = "<Node name=\"a\"><pos>1,2,3</pos></Node><Gadget><Node name=\"x\"/>"
                            "</Gadget><Widget/><Node name=\"b\"><pos>4,5,6</pos></Node></ormo>";
    const QString newer = dir.filePath("newer.ormo");
    writeBytes(newer, encodeModelBytes("<ormo version=\"0.21\">" + body, storedForm_t::compressed));
    fileDocument d;
    QVERIFY(d.load(newer));
    QCOMPARE(presenter.texts().count("This file is in a format newer than this version of ORMO."),
             1);
    // The unknown elements are skipped; what they hold is read as elements
    // of the top level.
    QCOMPARE(d.nodes->count(), 3);
    QVERIFY(d.nodes->findByName("a") && d.nodes->findByName("b") && d.nodes->findByName("x"));
    // The unrecognised tags are listed once each, after the load.
    QCOMPARE(presenter.shown.size(), 2);
    QCOMPARE(presenter.shown[1].text,
             QStringLiteral("Comments regarding this file:<br>Unrecognised tag 'Gadget' is "
                            "ignored<br>Unrecognised tag 'Widget' is ignored"));
    QCOMPARE(d.doc.fileName(), newer);

    presenter.shown.clear();
    const QString current = dir.filePath("current.ormo");
    writeBytes(current,
               encodeModelBytes("<ormo version=\"0.20\">" + body, storedForm_t::compressed));
    QVERIFY(!d.load(current));
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(presenter.shown[0].text.endsWith("<br>Unknown tag 'Gadget'"));
    QVERIFY(d.isEmpty());
    QVERIFY(d.doc.fileName().isEmpty());
  }

  // A load that fails leaves a new model with no file, whatever the
  // document held before; the file that failed is not touched.
  void failedLoadLeavesANewModel_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("native");
    QTest::addColumn<QString>("message");
    const QByteArray good =
        encodeModelBytes("<ormo version=\"0.20\"><Node name=\"z\"><pos>1,2,3</pos></Node></ormo>",
                         storedForm_t::compressed);
    QTest::newRow("empty") << QByteArray() << true << "The file is empty.";
    QTest::newRow("truncated") << good.left(good.size() - 3) << true
                               << "The file is damaged: its compressed content cannot be unpacked.";
    QTest::newRow("not a model") << encodeModelBytes("<model><Node name=\"z\"/></model>",
                                                     storedForm_t::compressed)
                                 << true << "The file is not a ORMO file.";
    QTest::newRow("not XML") << QByteArrayLiteral("PK\x03\x04 zipped") << true
                             << "The file is damaged";
    QTest::newRow("read stops half way")
        << encodeModelBytes("<ormo version=\"0.20\"><Node name=\"z\"><pos>1,2,3</pos></Node>"
                            "<Node name=\"y\"><pos>1,2</pos></Node></ormo>",
                            storedForm_t::compressed)
        << true << "could not be read.";
    QTest::newRow("not native") << good << false << "The file is not a native ORMO file";
  }
  void failedLoadLeavesANewModel() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, native);
    QFETCH(QString, message);
    QTemporaryDir dir;
    scriptedPresenter presenter;
    fileDocument d;
    d.fill();
    const QString goodPath = dir.filePath("good.ormo");
    save(d, goodPath);
    QVERIFY(d.load(goodPath));
    QCOMPARE(d.doc.fileName(), goodPath);
    d.nodes->createEntity("extra");
    d.doc.modified = true;
    d.doc.resultsExist = true;

    const QString badPath = dir.filePath("bad.ormo");
    writeBytes(badPath, bytes);
    QVERIFY(!d.load(badPath, native));
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY2(presenter.shown[0].text.contains(message), qPrintable(presenter.shown[0].text));
    QCOMPARE(presenter.cursorDepth, 0);
    QVERIFY(d.isEmpty());
    QVERIFY(!d.doc.modified);
    QVERIFY(!d.doc.resultsExist);
    QVERIFY(!d.doc.canUndo());
    QVERIFY(!d.doc.fileLoaded);
    // No current file: a later save has to ask where to go.
    QVERIFY(d.doc.fileName().isEmpty());
    QCOMPARE(d.doc.fileTitle, QStringLiteral("untitled.ormo"));
    QCOMPARE(fileBytes(badPath), bytes);
  }

  void failedSaveKeepsTheFileAndTheModifiedFlag() {
    QTemporaryDir dir;
    scriptedPresenter presenter;
    fileDocument d;
    d.fill();
    d.doc.modified = true;
    QFile unwritable(dir.filePath("no/such/folder.ormo"));
    QVERIFY(!d.doc.writeModelFile(&unwritable, false, defaultFlagsFilter()));
    QVERIFY(d.doc.modified);
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(presenter.shown[0].text.startsWith("Cannot write file "));

    // A save whose written bytes do not read back keeps the previous file.
    const QString path = dir.filePath("model.ormo");
    writeBytes(path, "previous content");
    setSaveFaultForTesting([](QSaveFile &file, int) {
      QVERIFY(file.seek(6));
      file.write("\xFF\xFF\xFF", 3);
    });
    QFile target(path);
    QVERIFY(!d.doc.writeModelFile(&target, false, defaultFlagsFilter()));
    QVERIFY(d.doc.modified);
    QCOMPARE(presenter.shown.size(), 2);
    QCOMPARE(presenter.shown[1].text,
             QStringLiteral("File could not be correctly saved. Please try a different disc."));
    QCOMPARE(fileBytes(path), QByteArray("previous content"));
    QCOMPARE(presenter.cursorDepth, 0);
  }

  // A text the XML of a model file cannot hold (put in past the table's
  // check on names) fails the save with a message that shows where it is,
  // every place or the first few and the count: the previous file and the
  // modified flag stay.
  void unholdableCharacterFailsTheSave_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("groups");
    QTest::addColumn<QString>("annotation");
    QTest::addColumn<QString>("shown");
    QTest::newRow("control character in a name")
        << QStringLiteral("g\x01") << 1 << QString()
        << "the character U+0001, which a model file cannot hold, "
           "in:<br>&lt;Group name=&quot;g\\x01&quot;";
    QTest::newRow("form feed in an annotation")
        << QStringLiteral("g") << 1 << QStringLiteral("one\fpage")
        << "the character U+000C, which a model file cannot hold, in:<br>";
    QTest::newRow("U+FFFF in a name") << QStringLiteral("g\uFFFF") << 1 << QString()
                                      << "the character U+FFFF, which a model file cannot hold, "
                                         "in:<br>&lt;Group name=&quot;g\\xffff&quot;";
    QTest::newRow("lone surrogate in a name")
        << QStringLiteral("g") + QChar(0xd800) << 1 << QString()
        << "the character U+D800, which a model file cannot hold, in:<br>&lt;Group "
           "name=&quot;g\\xd800&quot;";
    QTest::newRow("two places") << QStringLiteral("g") + QChar(0xdfff) << 1
                                << QStringLiteral("\uFFFE")
                                << "2 characters that a model file cannot hold (U+FFFE, U+DFFF), "
                                   "in:<br>";
    QTest::newRow("forty places, the first ten shown")
        << QStringLiteral("g\uFFFE") << 40 << QString()
        << "40 characters that a model file cannot hold (U+FFFE), in:<br>&lt;Group "
           "name=&quot;g\\xfffe0&quot;&gt;<br>&lt;Group name=&quot;g\\xfffe1&quot;&gt;<br>";
  }
  void unholdableCharacterFailsTheSave() {
    QFETCH(QString, name);
    QFETCH(int, groups);
    QFETCH(QString, annotation);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    scriptedPresenter presenter;
    fileDocument d;
    d.fill();
    for (int i = 0; i < groups; ++i) {
      const QString n = groups > 1 ? name + QString::number(i) : name;
      QCOMPARE(d.groups->createEntity(n)->name(), n);
    }
    if (!annotation.isEmpty())
      d.nodes->findByName("a")->link->setAnnotation(annotation);
    const QString text = refusedSaveMessage(d.doc, dir, presenter);
    QVERIFY(!text.isEmpty());
    QVERIFY2(text.startsWith("File could not be saved: the model holds " + shown),
             qPrintable(text));
    // The first ten places, then the count of the others.
    if (groups == 40)
      QCOMPARE(text.count("&lt;Group"), 10);
    QCOMPARE(text.contains("<br>and 30 more.<br>"), groups == 40);
    QVERIFY(text.endsWith("The file has not been changed."));
    QCOMPARE(presenter.cursorDepth, 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"model.ormo"});
  }

  // A number no reader takes (an infinity or a NaN, put in past the
  // camera's own bound) fails the save with a message that names the item
  // and shows the value: the previous file and the modified flag stay.
  void nonFiniteNumberFailsTheSave_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("shown");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity()
                              << "Camera 'view': &lt;pos&gt;inf, 0, 0&lt;/pos&gt;";
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN()
                         << "Camera 'view': &lt;pos&gt;nan, 0, 0&lt;/pos&gt;";
    QTest::newRow("in a camera whose name is escaped")
        << -std::numeric_limits<double>::infinity()
        << "Camera 'a &amp; b, 1-2': &lt;pos&gt;-inf, 0, 0&lt;/pos&gt;";
  }
  void nonFiniteNumberFailsTheSave() {
    QFETCH(double, x);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    scriptedPresenter presenter;
    fileDocument d;
    d.fill();
    absCamera *c = d.doc.cameraModel->createEntity(
        QTest::currentDataTag() == QByteArray("in a camera whose name is escaped") ? "a & b, 1-2"
                                                                                   : "view");
    c->setFocus(vector3(0, 0, 1));
    c->position = vector3(x, 0, 0);
    const QString text = refusedSaveMessage(d.doc, dir, presenter);
    QVERIFY(!text.isEmpty());
    QVERIFY2(text.startsWith("File could not be saved: the model holds a number that is not "
                             "finite, which a model file cannot hold, in:<br>" +
                             shown + "<br>"),
             qPrintable(text));
    QVERIFY(text.endsWith("The file has not been changed."));
    QCOMPARE(presenter.cursorDepth, 0);
  }

  // A sheet's display setting that is not finite (set past the window,
  // which gives none) fails the save the same way, naming the sheet and the
  // setting, where it used to be saved as text that reads back as 0.
  void nonFiniteDisplaySettingFailsTheSave() {
    QTemporaryDir dir;
    scriptedPresenter presenter;
    fileDocument d;
    d.fill();
    d.addSheet();
    auto *sheet = static_cast<absSheet *>(d.doc.sheetModel->findByName("plan"));
    auto settings = std::make_shared<displaySettings>(displaySettings::sources_t(), false);
    settings->zoomScale = std::numeric_limits<double>::infinity();
    sheet->settings = settings;
    const QString text = refusedSaveMessage(d.doc, dir, presenter);
    QVERIFY2(text.contains("a number that is not finite, which a model file cannot hold, "
                           "in:<br>Sheet 'plan': &lt;settings&gt;zoom:inf&lt;/settings&gt;<br>"),
             qPrintable(text));
  }

  void mergeRenamesAndConsolidates() {
    QTemporaryDir dir;
    scriptedPresenter presenter;
    openedReports reports;
    fileDocument source;
    source.fill();
    const QByteArray bytes = save(source, dir.filePath("m.ormo"));

    // Merged into an equal model: nodes are renamed, the equal DOF and
    // material are merged, the group is renamed, and what the file added
    // is selected.
    fileDocument d;
    d.fill();
    d.doc.modified = false;
    d.doc.resultsExist = true;
    // What was done before reaches the merged model no more: nothing to undo.
    d.doc.select(d.nodes->findByName("a"));
    QVERIFY(!d.doc.undoList.records.empty());
    QVERIFY(d.read(bytes, true));
    QVERIFY(d.doc.undoList.records.empty());
    QVERIFY(d.doc.modified);
    QVERIFY(!d.doc.resultsExist);
    QCOMPARE(d.nodes->count(), 6);
    QCOMPARE(ownEntities(d.materials), 1);
    QCOMPARE(d.dofs->count(), 1);
    QCOMPARE(d.groups->count(), 2);
    QCOMPARE(int(d.doc.selection.items.size()), 4);
    for (abstractEntity *e : d.doc.selection.items)
      QVERIFY(e->typeCode() == entityType::typeNode || e->typeCode() == entityType::typeGroup);
    auto *imported = static_cast<groupGroup *>(d.groups->findByName("g, first - west_(2)"));
    QVERIFY(imported);
    QCOMPARE(int(imported->members().size()), 3);
    QCOMPARE(
        int(static_cast<groupGroup *>(d.groups->findByName("g, first - west"))->members().size()),
        3);
    QCOMPARE(reports.titles(), QStringList{"Import report"});
    const QList<QStringList> tables = openedReports::tables(reports.windows().first());
    QCOMPARE(tables.size(), 2); // consolidated, renamed
    QVERIFY(tables[0].contains("Material steel|Material steel"));
    QVERIFY(tables[0].contains("DOF pin|DOF pin"));
    QVERIFY(tables[1].contains("Group g, first - west|Group g, first - west_(2)"));
    QCOMPARE(presenter.shown.size(), 2);
    QCOMPARE(presenter.shown[0].text, QStringLiteral("Some imported objects have had to be renamed "
                                                     "to avoid clashing with existing objects."));
    QCOMPARE(
        presenter.shown[1].text,
        QStringLiteral("The imported structure has been selected ready to be moved to its intended "
                       "position."));
    QCOMPARE(presenter.cursorDepth, 0);
  }

  // Results cleared by a change travel with its undo step: the Undo puts
  // them back as they were, and a save after it writes the same file as
  // one before the change, results and their order included.
  void undoBringsBackClearedResults_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::newRow("node X") << "node"
                            << "n1" << int(modelNode::columnX) << "2.5";
    QTest::newRow("node load Fx") << "nodeLoad"
                                  << "nl1" << int(modelNodeLoad::columnForceX) << "-12.5";
    QTest::newRow("forcing damping") << "forcing"
                                     << "walk, slow" << 2 << "0.030";
    QTest::newRow("member deleted") << "member"
                                    << "m1" << -1 << "";
    QTest::newRow("mode mass-case") << "mode"
                                    << "first" << 4 << "<none>";
  }
  void undoBringsBackClearedResults() {
    QFETCH(QString, table);
    QFETCH(QString, item);
    QFETCH(int, column);
    QFETCH(QString, value);
    scriptedPresenter presenter;
    document doc;
    fillEveryKind(doc);
    addSampleDynamics(doc);
    addSampleResults(doc);
    auto *mode = static_cast<groupNaturalMode *>(doc.naturalModeModel->findByName("first"));
    mode->frequency = 3.25;
    mode->amplitude = 0.5;
    auto *walk = static_cast<groupForcing *>(doc.forcingModel->findByName("walk, slow"));
    walk->damping = 0.02;
    walk->resultValues[0] = 1.5;
    entityUpdater().flushPendingUpdates();
    const auto text = [&doc] {
      entityUpdater().flushPendingUpdates();
      return composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), true);
    };
    const QByteArray before = text();
    QVERIFY(before.contains("<Results"));
    QVERIFY(before.contains("3.25"));

    modelBaseclass_statics *model = doc.forcingModel;
    if (table == "node")
      model = doc.nodeModel;
    else if (table == "nodeLoad")
      model = doc.nodeLoadModel;
    else if (table == "member")
      model = doc.memberModel;
    else if (table == "mode")
      model = doc.naturalModeModel;
    const int row = model->rowOf(model->findByName(item));
    QVERIFY(row >= 0);
    QSignalSpy cleared(&doc, &document::signal_analysisCleared);
    if (column < 0) {
      QVERIFY(model->removeRows(row, 1));
    } else {
      QVERIFY(model->setData(model->index(row, column), value, Qt::EditRole));
    }
    QVERIFY2(cleared.count() == 1, qPrintable(presenter.texts().join('\n')));
    QVERIFY(!doc.resultsExist);
    QVERIFY(doc.casesHoldingResults().items.empty());
    QCOMPARE(mode->frequency, 0.0);
    QVERIFY(text() != before);

    doc.undo();
    QVERIFY(doc.resultsExist);
    QCOMPARE(mode->frequency, 3.25);
    QCOMPARE(walk->resultValues[0], 1.5);
    QCOMPARE(text(), before);
    // The results are the model's again: a change clears them once more.
    QVERIFY(model->rowOf(model->findByName(item)) >= 0);
    QVERIFY(
        doc.nodeModel->setData(doc.nodeModel->index(0, modelNode::columnY), "7.5", Qt::EditRole));
    QVERIFY(!doc.resultsExist);
    doc.undo();
    QCOMPARE(text(), before);
  }

  // A second-order combination's own change clears its own results only;
  // its Undo brings them back.
  void secondOrderChangeUndoneKeepsItsResults() {
    scriptedPresenter presenter;
    document doc;
    fillEveryKind(doc);
    addSampleDynamics(doc);
    addSampleResults(doc);
    auto *uls = static_cast<groupCombination *>(doc.combinationModel->findByName("ULS"));
    QVERIFY(uls->secondOrder && uls->displacementCount() == 1);
    entityUpdater().flushPendingUpdates();
    const auto text = [&doc] {
      entityUpdater().flushPendingUpdates();
      return composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), true);
    };
    const QByteArray before = text();
    // Unticked as its window's tick box does it.
    const QModelIndex cell = doc.combinationModel->index(doc.combinationModel->rowOf(uls), 1);
    QVERIFY(doc.combinationModel->setData(cell, false, Qt::EditRole));
    QCOMPARE(uls->displacementCount(), 0);
    doc.undo();
    QVERIFY(uls->secondOrder);
    QCOMPARE(uls->displacementCount(), 1);
    QCOMPARE(text(), before);
  }

  // A change that leaves the analysis input as it was clears nothing: a
  // refused value, the value the cell already holds, a colour.
  void unchangedInputKeepsResults_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::newRow("refused X") << "node" << int(modelNode::columnX) << "x";
    QTest::newRow("same Fx") << "nodeLoad" << int(modelNodeLoad::columnForceX) << "same";
    QTest::newRow("mode colour") << "mode" << 1 << "4278190335";
  }
  void unchangedInputKeepsResults() {
    QFETCH(QString, table);
    QFETCH(int, column);
    QFETCH(QString, value);
    scriptedPresenter presenter;
    document doc;
    fillEveryKind(doc);
    addSampleDynamics(doc);
    addSampleResults(doc);
    entityUpdater().flushPendingUpdates();
    modelBaseclass_statics *model = doc.naturalModeModel;
    if (table == "node")
      model = doc.nodeModel;
    else if (table == "nodeLoad")
      model = doc.nodeLoadModel;
    const QModelIndex cell = model->index(0, column);
    const QVariant typed = value == "same" ? cell.data(Qt::EditRole) : QVariant(value);
    QSignalSpy cleared(&doc, &document::signal_analysisCleared);
    model->setData(cell, typed, Qt::EditRole);
    QCOMPARE(cleared.count(), 0);
    QVERIFY(doc.resultsExist);
    QCOMPARE(doc.casesHoldingResults().items.size(), std::size_t(2));
  }

  // A merge clears the stored results of both models, and its report says
  // so, naming the cases that held them, before anything is saved.
  void mergeReportsClearedResults() {
    QTemporaryDir dir;
    scriptedPresenter presenter;
    openedReports reports;
    fileDocument source;
    source.fill();
    const QByteArray bytes = save(source, dir.filePath("m.ormo"));
    fileDocument d;
    fillEveryKind(d.doc);
    addSampleResults(d.doc);
    entityUpdater().flushPendingUpdates();
    QVERIFY(d.read(bytes, true));
    QVERIFY(!d.doc.resultsExist);
    QVERIFY(d.doc.casesHoldingResults().items.empty());
    QCOMPARE(reports.titles(), QStringList{"Import report"});
    const QList<QStringList> blocks = openedReports::paragraphs(reports.windows().first());
    QStringList lines;
    for (const QStringList &b : blocks)
      lines << b;
    const QString all = lines.join('\n');
    QVERIFY2(all.contains("Cleared results"), qPrintable(all));
    QVERIFY2(all.contains("The merge changes the structure, so the stored analysis results of "
                          "the following cases have been cleared; they will not be saved."),
             qPrintable(all));
    QVERIFY2(all.contains("Combination ULS") && all.contains("Loadcase dead"), qPrintable(all));
  }

  // A file is read into silent tables: a sorted view over a table shows
  // every row once the load or the merge is over.
  void sortedViewSeesEveryRowAfterReading() {
    QTemporaryDir dir;
    scriptedPresenter presenter;
    fileDocument source;
    source.fill();
    const QByteArray bytes = save(source, dir.filePath("m.ormo"));
    fileDocument d;
    sortFilterProxy proxy;
    proxy.setSourceModel(d.nodes);
    proxy.sort(0);
    auto cells = [](const QAbstractItemModel *m) {
      QStringList out;
      for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString();
      out.sort();
      return out;
    };
    for (const bool merge : {false, true}) {
      QVERIFY(d.read(bytes, merge));
      QCOMPARE(d.nodes->count(), merge ? 6 : 3);
      QCOMPARE(proxy.rowCount(), d.nodes->rowCount());
      QCOMPARE(cells(&proxy), cells(d.nodes));
      QVERIFY(cells(&proxy).contains(QStringLiteral("n,2-b")));
    }
  }

  // A read that stops part way takes out what it created. Entities that
  // refer to each other (a group and its node, a formula and what it reads)
  // must not be left pointing at one another's freed memory; an address
  // sanitizer build sees it at once, a plain build may crash later.
  void failedReadTakesOutLinkedEntities_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("merge");
    const QByteArray head = "<ormo version=\"0.20\">";
    const QByteArray groupListsNode =
        head + "<Node name=\"n\"><pos>1,2,3</pos></Node><Group name=\"g\"><nodes>n</nodes></Group>";
    const QByteArray formulaReadsLaterNode =
        head + "<Node name=\"m\"><Expression><formula>node\"n\"</formula></Expression>"
               "<pos>0,0,0</pos></Node><Node name=\"n\"><pos>1,2,3</pos></Node>";
    for (bool merge : {false, true}) {
      const char *how = merge ? "merge: " : "load: ";
      QTest::addRow("%sgroup lists a node", how) << groupListsNode << merge;
      QTest::addRow("%snode formula reads a later node", how) << formulaReadsLaterNode << merge;
    }
  }
  void failedReadTakesOutLinkedEntities() {
    QFETCH(QByteArray, xml);
    QFETCH(bool, merge);
    scriptedPresenter presenter;
    fileDocument d;
    d.fill();
    const QByteArray before = d.text();
    // The same text whole reads; cut before its closing tag it fails.
    {
      fileDocument whole;
      QVERIFY(whole.read(xml + "</ormo>", false));
    }
    presenter.shown.clear();
    QVERIFY(!d.read(xml, merge));
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(presenter.shown[0].text.startsWith("Parse error"));
    QCOMPARE(presenter.shown[0].kind, messagePresenter::warning);
    QCOMPARE(d.text(), before);
    {
      auto *g = static_cast<groupGroup *>(d.groups->findByName("g, first - west"));
      QVERIFY(g);
      QCOMPARE(int(g->members().size()), 3);
      QVERIFY(!d.nodes->findByName("n"));
      // What stays is whole: its links still work.
      d.nodes->findByName("a")->update();
      entityUpdater().flushPendingUpdates();
    }
  }

  // The compiler refuses a formula nested too deeply; a file that holds one
  // still loads, with that definition invalid.
  void deeplyNestedFormulaLoads_data() {
    QTest::addColumn<int>("depth");
    QTest::newRow("30000") << 30000;
    QTest::newRow("100000") << 100000;
  }
  void deeplyNestedFormulaLoads() {
    QFETCH(int, depth);
    scriptedPresenter presenter;
    const QByteArray formula =
        QByteArray("(").repeated(depth) + "1&#44;2&#44;3" + QByteArray(")").repeated(depth);
    const QByteArray xml = "<ormo version=\"0.20\"><Node name=\"deep\"><Expression><formula>" +
                           formula +
                           "</formula></Expression><pos>0,0,0</pos></Node>"
                           "<Node name=\"plain\"><pos>4,5,6</pos></Node></ormo>";
    fileDocument d;
    QVERIFY(d.read(encodeModelBytes(xml, storedForm_t::compressed), false));
    auto *deep = static_cast<objNode *>(d.nodes->findByName("deep"));
    QVERIFY(deep && deep->expression());
    QVERIFY(!deep->expression()->isCompiled());
    QCOMPARE(deep->expression()->errorText(), QStringLiteral("Formula nested too deeply"));
    QVERIFY(!deep->expression()->isValid());
    QCOMPARE(static_cast<objNode *>(d.nodes->findByName("plain"))->position(), vector3(4, 5, 6));
  }

  // A name that had to change while the file was read (a double quote or a
  // control character in it) is named in the file's remarks, with the name
  // it had, on open and on merge.
  void changedNamesAreReported_data() {
    QTest::addColumn<bool>("merge");
    QTest::newRow("open") << false;
    QTest::newRow("merge") << true;
  }
  void changedNamesAreReported() {
    QFETCH(bool, merge);
    scriptedPresenter presenter;
    const QByteArray xml = "<ormo version=\"0.20\">"
                           "<Node name=\"say &quot;hi&quot;\"><pos>1,2,3</pos></Node>"
                           "<Node name=\"tab&#9;bed\"><pos>4,5,6</pos></Node>"
                           "<Node name=\"plain\"><pos>7,8,9</pos></Node></ormo>";
    fileDocument d;
    QVERIFY(d.read(xml, merge));
    QVERIFY(d.nodes->findByName("say 'hi'"));
    QVERIFY(d.nodes->findByName("tab bed"));
    const QString comments = presenter.shown.last().text;
    QCOMPARE(comments,
             QStringLiteral("Comments regarding this file:<br>"
                            "Node 'say &quot;hi&quot;' is renamed 'say 'hi'': a name cannot "
                            "hold a double quote or a control character.<br>"
                            "Node 'tab\\x09bed' is renamed 'tab bed': a name cannot hold a "
                            "double quote or a control character."));
  }

  // A carriage return in a text (annotation, formula) is written as a
  // character reference: raw, a reader gives it back as a line feed.
  // A model whose text packs beyond what an open takes as credible (a line
  // of one character, megabytes long) is saved so that it opens again.
  void tightlyPackedModelOpensAgain() {
    QTemporaryDir dir;
    scriptedPresenter presenter;
    fileDocument source;
    source.fill();
    source.addSheet();
    const QString line(int(refusedTextFloor), QLatin1Char('a'));
    source.nodes->findByName("a")->link->setAnnotation(line);
    const QString path = dir.filePath("model.ormo");
    QVERIFY(!save(source, path).isEmpty());
    fileDocument loaded;
    QVERIFY(loaded.load(path));
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(loaded.nodes->findByName("a")->link->annotation(), line);
  }

  void carriageReturnsSurviveSaveLoadSave() {
    QTemporaryDir dir;
    scriptedPresenter presenter;
    fileDocument source;
    source.fill();
    source.addSheet();
    auto *b = static_cast<objNode *>(source.nodes->findByName("n,2-b"));
    b->link->setAnnotation("first\r\nsecond\rthird\nfourth");
    auto *c = static_cast<objNode *>(source.nodes->findByName("c-d"));
    c->setExpressionText("1+1,\r0,\r\n0.5");
    entityUpdater().flushPendingUpdates();
    const QByteArray xml = source.text();
    QVERIFY(xml.contains("first&#13;\nsecond&#13;third\nfourth"));
    const QString path = dir.filePath("model.ormo");
    writeBytes(path, encodeModelBytes(xml, storedForm_t::compressed));

    fileDocument loaded;
    QVERIFY(loaded.load(path));
    QCOMPARE(loaded.nodes->findByName("n,2-b")->link->annotation(), b->link->annotation());
    QCOMPARE(static_cast<objNode *>(loaded.nodes->findByName("c-d"))->expressionText(),
             c->expressionText());
    QCOMPARE(loaded.text(), xml);
  }

  // Long lists are written in runs of rows on every core: the text is the
  // one a single thread writes, byte for byte.
  void longListsWrittenOnEveryCore() {
    fileDocument d;
    d.fill();
    document &doc = d.doc;
    auto *pin = static_cast<objDOF *>(d.dofs->findByName("pin"));
    const int n = 5000;
    std::vector<objNode *> nodes;
    for (int i = 0; i < n; ++i) {
      objNode *node =
          d.nodes->createEntity(i % 3 ? QString::number(i) : QStringLiteral("n,%1-x").arg(i));
      node->setPosition(vector3(i * 0.1234567, i % 100, -i * 1e-3));
      if (i % 7 == 0)
        node->setDOF(pin);
      if (i % 11 == 0)
        node->link->setAnnotation(QStringLiteral("<%1> & more").arg(i));
      if (i % 13 == 0)
        node->setExpressionText(QStringLiteral("%1, 0, 1").arg(i % 5));
      nodes.push_back(node);
    }
    for (int i = 0; i < n; ++i) {
      objMember *m = doc.memberModel->createEntity(QStringLiteral("m%1").arg(i));
      m->setNodeA(nodes[std::size_t(i)]);
      m->setNodeB(nodes[std::size_t((i + 1 + i % 3) % n)]);
      objNodeLoad *l = doc.nodeLoadModel->createEntity(QStringLiteral("L%1").arg(i));
      l->setNode(nodes[std::size_t(i)]);
      l->setLinear(vector3(0, i % 9, -1000 - i));
      if (i % 5 == 0)
        l->setMoment(vector3(i, 0, 0.5));
    }
    // A list of more names than one run escapes keeps its 16 names a line.
    groupGroup *all = d.groups->createEntity("all");
    QByteArray list = "\t<nodes>\n\t\t";
    for (int i = 0; i < n; ++i) {
      nodes[std::size_t(i)]->joinGroup(all);
      list += (i == 0   ? ""
               : i % 16 ? ", "
                        : ",\n\t\t") +
              (i % 3 ? QByteArray::number(i) : "n&amp;#44;" + QByteArray::number(i) + "&#45;x");
    }
    list += "\n\t</nodes>\n";
    entityUpdater().flushPendingUpdates();

    std::vector<xmlElementKind> kinds = modelElementKinds(&doc);
    const QByteArray text = composeModelText(kinds, defaultFlagsFilter(), false);
    int concurrent = 0;
    for (xmlElementKind &k : kinds) {
      concurrent += k.writesConcurrently;
      k.writesConcurrently = false;
    }
    QCOMPARE(concurrent, 4); // nodes, members, node loads, member loads
    QCOMPARE(text, composeModelText(kinds, defaultFlagsFilter(), false));
    // The save packs the text's pieces as it is composed: the file holds it.
    QTemporaryDir dir;
    QVERIFY(text.size() > 1024 * 1024);
    QCOMPARE(qUncompress(save(d, dir.filePath("long.ormo"))), text);
    QCOMPARE(int(text.count("</Node>\n")), n + 3);
    QCOMPARE(int(text.count("</Member>\n")), n);
    QCOMPARE(int(text.count("</Node-load>\n")), n);
    QVERIFY(text.contains(list));
  }

  void failedMergeKeepsTheDocument() {
    scriptedPresenter presenter;
    fileDocument d;
    d.fill();
    d.doc.modified = false; // as after a save
    d.doc.resultsExist = true;
    abstractEntity *a = d.nodes->findByName("a");
    d.doc.select(a);
    d.doc.deselect(a);
    const std::size_t undoable = d.doc.undoList.records.size();
    const QByteArray before = d.text();
    const QByteArray bad =
        "<ormo version=\"0.20\"><Node name=\"a\"><pos>9,9,9</pos></Node>"
        "<Group name=\"g, first - west\"><nodes>a</nodes></Group><Bogus/></ormo>";
    QVERIFY(!d.read(bad, true));
    QVERIFY(!d.doc.modified);
    QVERIFY(d.doc.resultsExist);
    QCOMPARE(d.text(), before);
    QCOMPARE(
        int(static_cast<groupGroup *>(d.groups->findByName("g, first - west"))->members().size()),
        3);
    QVERIFY(d.doc.selection.isEmpty());
    QCOMPARE(d.doc.undoList.records.size(), undoable);
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(presenter.shown[0].text.contains("Unknown tag 'Bogus'"));

    // Modified documents stay modified.
    d.doc.modified = true;
    QVERIFY(!d.read(QByteArray(), true));
    QCOMPARE(presenter.shown.last().text, QStringLiteral("The file is empty."));
    QVERIFY(d.doc.modified);
    QVERIFY(d.doc.resultsExist);

    QByteArray empty;
    QBuffer buffer(&empty);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(!d.doc.mergeFile(&buffer, false));
    QCOMPARE(presenter.shown.last().text, QStringLiteral("The file is not a native ORMO file"));
    QCOMPARE(d.text(), before);
  }

  // A new model draws with the library's "Default" style; an opened file's
  // own default style (the first marked "D") takes over from it, while a
  // merged file's mark leaves the current style as it was.
  void openedFileDefaultStyleWins() {
    QTemporaryDir dir;
    scriptedPresenter presenter;
    fileDocument d;
    d.doc.reset();
    QVERIFY(d.doc.styleModel->currentEntity);
    QCOMPARE(d.doc.styleModel->currentEntity->name(), QStringLiteral("Default"));
    const QString path = dir.filePath("styles.ormo");
    writeBytes(path, encodeModelBytes("<ormo version=\"0.20\"><Style flags=\"U\" name=\"plain\"/>"
                                      "<Style flags=\"UD\" name=\"bold\"/>"
                                      "<Style flags=\"UD\" name=\"late\"/></ormo>",
                                      storedForm_t::compressed));
    QVERIFY(d.load(path));
    QVERIFY(d.doc.styleModel->currentEntity);
    QCOMPARE(d.doc.styleModel->currentEntity->name(), QStringLiteral("bold"));

    QVERIFY(d.read("<ormo version=\"0.20\"><Style flags=\"UD\" name=\"merged\"/></ormo>", true));
    QVERIFY(d.doc.styleModel->findByName("merged"));
    QCOMPARE(d.doc.styleModel->currentEntity->name(), QStringLiteral("bold"));
  }
};

ORMO_TEST(tst_documentfile)
#include "tst_documentfile.moc"
