#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/vectors.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelwriter.h"
#include "models/structuremodels.h"
#include "scriptedpresenter.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>

// The document's load, merge and save over its structure lists.
class tst_documentfile : public QObject {
  Q_OBJECT

  // A document holding the structure lists.
  struct fileDocument {
    document doc;
    modelGroup *groups = new modelGroup(&doc, &doc);
    modelDOF *dofs = new modelDOF(&doc, &doc);
    modelNode *nodes = new modelNode(&doc, &doc);
    modelMaterial *materials = new modelMaterial(&doc, &doc);
    modelMember *members = new modelMember(&doc, &doc);
    fileDocument() {
      doc.allModels = {groups, dofs, materials, nodes, members};
      structureModels_t m;
      m.groups = groups;
      m.dofs = dofs;
      m.nodes = nodes;
      m.materials = materials;
      m.members = members;
      connectStructureModels(m);
    }
    void fill() {
      objNode *a = nodes->createEntity("a");
      a->setPosition(vector3(1, 2, 3));
      objNode *b = nodes->createEntity("b");
      b->setPosition(vector3(4, 5, 6));
      groupGroup *g = groups->createEntity("g");
      a->joinGroup(g);
      b->joinGroup(g);
      absMaterial *m = materials->createEntity("steel");
      m->E = 2.1e11;
      m->G = 8e10;
      entityUpdater().flushPendingUpdates();
    }
    bool read(const QByteArray &bytes, bool merge) {
      QByteArray copy = bytes;
      QBuffer buffer(&copy);
      buffer.open(QIODevice::ReadOnly);
      return merge ? doc.mergeFile(&buffer, true) : doc.readModelFile(&buffer, false);
    }
  };

  static QByteArray save(fileDocument &d, const QString &path) {
    QFile file(path);
    if (!d.doc.writeModelFile(&file, false, defaultFlagsFilter()))
      return QByteArray();
    QFile back(path);
    back.open(QIODevice::ReadOnly);
    return back.readAll();
  }

private slots:
  void savingAnEmptyDocument() {
    QTemporaryDir dir;
    scriptedPresenter presenter;
    fileDocument d;
    d.doc.modified = true;
    QSignalSpy spy(&d.doc, &document::signal_modifiedStatusChanged);
    const QByteArray bytes = save(d, dir.filePath("empty.ormo"));
    QVERIFY(!bytes.isEmpty());
    QVERIFY(presenter.shown.isEmpty());
    const QByteArray xml = qUncompress(bytes);
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData()), quint32(xml.size()));
    QVERIFY(xml.startsWith("<ormo version=\"0.20\">\n<!-- ORMO "));
    QVERIFY(xml.contains("\n<!-- Nodes\n") &&
            xml.indexOf("<!-- Expressions") < xml.indexOf("<!-- Nodes"));
    QVERIFY(!d.doc.modified);
    QCOMPARE(spy.size(), 1);
  }

  void failedSaveKeepsTheModifiedFlag() {
    QTemporaryDir dir;
    scriptedPresenter presenter;
    fileDocument d;
    d.doc.modified = true;
    QFile file(dir.filePath("no/such/folder.ormo"));
    QVERIFY(!d.doc.writeModelFile(&file, false, defaultFlagsFilter()));
    QVERIFY(d.doc.modified);
    QCOMPARE(presenter.shown.size(), 1);
  }

  void loadAndMerge() {
    QTemporaryDir dir;
    scriptedPresenter presenter;
    fileDocument source;
    source.fill();
    const QByteArray bytes = save(source, dir.filePath("m.ormo"));

    fileDocument loaded;
    QVERIFY(loaded.read(bytes, false));
    QVERIFY(loaded.doc.fileLoaded);
    QVERIFY(loaded.doc.selection.isEmpty()); // a plain read selects nothing
    QCOMPARE(loaded.nodes->count(), 2);
    QCOMPARE(loaded.groups->currentEntity, loaded.groups->findByName("g"));
    QVERIFY(presenter.shown.isEmpty());

    // Merged into itself: nodes are renamed, the equal material is merged,
    // the group is renamed, and what the file added is selected.
    loaded.doc.modified = false;
    QVERIFY(loaded.read(bytes, true));
    QVERIFY(loaded.doc.modified);
    QCOMPARE(loaded.nodes->count(), 4);
    QCOMPARE(loaded.materials->count(), 1);
    QCOMPARE(loaded.groups->count(), 2);
    QCOMPARE(int(loaded.doc.selection.items.size()), 3);
    for (abstractEntity *e : loaded.doc.selection.items)
      QVERIFY(e->typeCode() != entityType::typeMaterial);
    QCOMPARE(presenter.shown.size(), 3);
    QCOMPARE(presenter.shown[0].title, QStringLiteral("Import report"));
    QVERIFY(presenter.shown[0].text.contains("<td>Material steel</td><td>Material steel</td>"));
    QCOMPARE(presenter.shown[1].text, QStringLiteral("Some imported objects have had to be renamed "
                                                     "to avoid clashing with existing objects."));
    QCOMPARE(
        presenter.shown[2].text,
        QStringLiteral("The imported structure has been selected ready to be moved to its intended "
                       "position."));
    QCOMPARE(presenter.cursorDepth, 0);
  }

  void failedMergeKeepsTheDocument() {
    scriptedPresenter presenter;
    fileDocument d;
    d.fill();
    d.doc.resultsExist = true;
    const QByteArray bad = "<ormo version=\"0.20\"><Node name=\"a\"><pos>9,9,9</pos></Node>"
                           "<Group name=\"g\"><nodes>a</nodes></Group><Bogus/></ormo>";
    QVERIFY(!d.read(bad, true));
    QVERIFY(!d.doc.modified);
    QVERIFY(d.doc.resultsExist);
    QCOMPARE(d.nodes->count(), 2);
    QCOMPARE(d.groups->count(), 1);
    QCOMPARE(static_cast<objNode *>(d.nodes->findByName("a"))->coordinates.x(), 1.0);
    QVERIFY(d.doc.selection.isEmpty());
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(presenter.shown[0].text.contains("Unknown tag 'Bogus'"));

    QByteArray empty;
    QBuffer buffer(&empty);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(!d.doc.mergeFile(&buffer, false));
    QCOMPARE(presenter.shown.last().text, QStringLiteral("The file is not a native ORMO file"));
    QVERIFY(!d.read(QByteArray(), false));
    QCOMPARE(presenter.shown.last().text, QStringLiteral("The file is empty."));
    QCOMPARE(d.nodes->count(), 2);
  }
};

ORMO_TEST(tst_documentfile)
#include "tst_documentfile.moc"
