/*
 * Checks what a new model holds, whether the document has just been constructed or reset: gravity
 * load cases, pictures, the rigid link section, reference axes and planes, and the library
 * entities read from built-in and user files. Helpers turn a document into comparable values, its
 * full text and its creation order, and write small user libraries into temporary folders. Library
 * contents can be kept between resets in a store that outlives one document, so tests that depend
 * on a real file read call libraryCopies::forgetAll() first. Other tests change a file or a
 * document and check that the next reset shows neither stale nor foreign contents.
 */
#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "document/librarycopies.h"
#include "entities/absmaterial.h"
#include "entities/absresource.h"
#include "entities/abssection.h"
#include "entities/abssheet.h"
#include "entities/grouploadcase.h"
#include "entities/objnode.h"
#include "fileformat/elementkinds.h"
#include "fileformat/modelreader.h"
#include "models/modeldrawing.h"
#include "models/modelexpression.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmaterial.h"
#include "models/modelnode.h"
#include "models/modelmiscshells.h"
#include "models/modelsection.h"
#include "models/modelsectionshape.h"
#include "models/modelsheetshells.h"
#include "models/structuremodels.h"
#include "scriptedpresenter.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
// Names in row order, so comparing two lists also checks the order of the rows.
QStringList names(const modelBaseclass_statics *m) {
  QStringList out;
  for (int i = 0; i < m->count(); ++i)
    out << m->entityAt(i)->name();
  return out;
}

// Everything a model holds, library entities included, as the model file
// writes it.
QByteArray wholeText(document &doc) {
  // The pattern "^" matches at the start of any string, even an empty one, so the filter holds
  // nothing back.
  return composeModelText(*documentElementKinds(&doc), QRegularExpression(QStringLiteral("^")),
                          false);
}

// Every entity of the document as "type: name", in the order they were made.
QStringList madeOrder(const document &doc) {
  // Rows are gathered table by table, which says nothing about the order between tables; the sort
  // below merges them into one sequence.
  std::vector<const abstractEntity *> all;
  for (const modelBaseclass_statics *m : doc.allModels)
    for (int i = 0; i < m->count(); ++i)
      all.push_back(m->entityAt(i));
  // Only the relative order of creation numbers reaches the result, so two documents can be
  // compared even when their numbers differ.
  std::sort(all.begin(), all.end(), [](const abstractEntity *a, const abstractEntity *b) {
    return a->creationNumber < b->creationNumber;
  });
  QStringList out;
  for (const abstractEntity *e : all)
    out << e->typeName() + ": " + e->name();
  return out;
}

// A user's library of the given material, with one section of it drawn
// with the base library's "I-section"; a node when asked.
void writeLibrary(const QString &path, const QString &material, double E, bool withNode) {
  // A newly constructed document already holds the base library, which is why "I-section" can be
  // looked up below without a reset.
  document writer;
  absMaterial *steel = writer.materialModel->createEntity(material);
  steel->E = E;
  // The "U" is what the filter of the write below picks out. Entities flagged "L" alone, such as
  // the writer's own starting contents, stay out of the file.
  steel->link->flags = QStringLiteral("UL");
  absSection *section = writer.sectionModel->createEntity(material + " beam");
  section->Ixx = 2e-4;
  section->setMaterial(steel);
  section->setShape(writer.sectionShapeModel->container.findByName(QStringLiteral("I-section")));
  section->link->flags = QStringLiteral("UL");
  if (withNode)
    writer.nodeModel->createEntity(QStringLiteral("N1"))->link->flags = QStringLiteral("UL");
  QFile file(path);
  // QVERIFY returns without a value from the function it stands in, so this helper has to stay
  // void.
  QVERIFY(writer.writeModelFile(&file, false, QRegularExpression(QStringLiteral("U"))));
}

// The library of "Library steel" written again with another E, of the same
// size: only the time of change tells the files apart.
void rewriteLibrary(const QString &path, double E) {
  // Taken before the file is overwritten, because the new time is counted from the old one and not
  // from the clock.
  const QDateTime written = QFileInfo(path).lastModified();
  writeLibrary(path, QStringLiteral("Library steel"), E, false);
  QFile file(path);
  // ReadWrite opens without truncating, so the library just written keeps its contents;
  // setFileTime needs an open file.
  QVERIFY(file.open(QIODevice::ReadWrite));
  // One second past the old time makes the two times differ even when both writes fall within the
  // same tick of the file system's clock.
  QVERIFY(file.setFileTime(written.addSecs(1), QFileDevice::FileModificationTime));
}

// The order matters: libraryOrder compares this list element by element with the built-in files
// found after base.lib.ormo.
const QStringList allRegional = {":/10-gb.lib.ormo", ":/10-eu.lib.ormo", ":/10-us.lib.ormo",
                                 ":/10-ca.lib.ormo", ":/10-au.lib.ormo", ":/10-sa.lib.ormo",
                                 ":/10-jp.lib.ormo", ":/10-ru.lib.ormo"};
} // namespace

// A slot whose name ends in _data supplies the rows for the slot of the same name, which then runs
// once for each row. Several tests never call reset(), as constructing a document already gives it
// the starting contents.
class tst_newmodel : public QObject {
  Q_OBJECT

private slots:
  // The node and the load case are made first so that the zero counts further down show that the
  // reset removed them.
  void resetBuildsTheStartingContents() {
    document doc;
    doc.nodeModel->createEntity(QStringLiteral("N"));
    doc.loadcaseModel->createEntity(QStringLiteral("Wind"));
    doc.reset();

    QCOMPARE(names(doc.specialLoadcaseModel),
             QStringList({"Gravity in X", "Gravity in Y", "Gravity in Z"}));
    // The accessors must return the very entities in the table, X in row 0 and Z in row 2, so this
    // compares pointers and not names.
    QCOMPARE(doc.gravityX(), doc.specialLoadcaseModel->entityAt(0));
    QCOMPARE(doc.gravityZ(), doc.specialLoadcaseModel->entityAt(2));
    QCOMPARE(doc.loadcaseModel->count(), 0);
    QCOMPARE(doc.nodeModel->count(), 0);
    QCOMPARE(names(doc.resourceModel), QStringList({"Texture: timber", "Texture: marble",
                                                    "Texture: leather", "Lumbrix logo"}));
    for (absResource *r : doc.resourceModel->container.rows())
      QCOMPARE(r->link->flags, QString("L"));

    auto *link = doc.sectionModel->container.findByName(QStringLiteral("Special: Rigid Link"));
    QVERIFY(link);
    QCOMPARE(link->specialKind, int(absSection::kindRigidLink));
    QCOMPARE(link->dX, 0.01);
    QCOMPARE(link->dY, 0.01);
    QCOMPARE(link->link->flags, QString("L"));
  }

  // The starting resources are pictures: a texture or logo whose file is
  // missing would stand in every new model as an invalid, empty resource.
  void startingResourcesHoldPictures() {
    document doc;
    doc.reset();
    // The loop would also pass on an empty table; that the four resources are there is checked by
    // resetBuildsTheStartingContents.
    for (absResource *r : doc.resourceModel->container.rows()) {
      QVERIFY2(!r->image.isNull(), qPrintable(r->name()));
      QVERIFY2(r->isValid(), qPrintable(r->name()));
    }
  }

  void resetEndsUnmodifiedWithNothingToUndo() {
    document doc;
    QVERIFY(!doc.modified);
    QVERIFY(!doc.canUndo());
    // The edit gives the reset something to clear; without it the checks on the modified state
    // would pass even if reset() did nothing.
    doc.nodeModel->createEntity(QStringLiteral("N"));
    QVERIFY(doc.modified);
    // Created after the edit, so that it records only what the reset emits.
    QSignalSpy modifiedSpy(&doc, &document::signal_modifiedStatusChanged);
    doc.reset();
    QVERIFY(!doc.modified);
    QVERIFY(!doc.fileLoaded);
    QVERIFY(!doc.canUndo());
    QVERIFY(!modifiedSpy.isEmpty());
    // Just the last emission counts, since the reset may report other states on its way.
    QCOMPARE(modifiedSpy.last().at(0).toBool(), false);
  }

  // Which libraries a reset reads for a folder holding the given files.
  void libraryOrder_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("builtInsRead");
    QTest::newRow("no folder") << QStringList() << allRegional;
    // Removing entries from a copy keeps the order of the others, which the comparison relies on.
    QStringList noGb = allRegional;
    noGb.removeAll(":/10-gb.lib.ormo");
    QTest::newRow("region in capitals") << QStringList{"my-GB.lib.ormo"} << noGb;
    QTest::newRow("region in small letters") << QStringList{"my-gb.lib.ormo"} << noGb;
    // Here the code opens the file name, with no separator in front of it.
    QTest::newRow("region first") << QStringList{"gb.lib.ormo"} << noGb;
    QTest::newRow("no region") << QStringList{"extra.lib.ormo"} << allRegional;
    // "africa." holds "ca." inside a word: no region is claimed.
    QTest::newRow("code inside a word") << QStringList{"africa.lib.ormo"} << allRegional;
    QStringList noUsCa = allRegional;
    noUsCa.removeAll(":/10-us.lib.ormo");
    noUsCa.removeAll(":/10-ca.lib.ormo");
    // The files are listed out of order on purpose, "b_CA" before "a-us", to show that the result
    // is sorted. The row also covers both "_" and "-" in front of a region code.
    QTest::newRow("two regions") << QStringList{"b_CA.lib.ormo", "a-us.lib.ormo"} << noUsCa;
  }
  void libraryOrder() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, builtInsRead);
    QTemporaryDir dir;
    QString folder = dir.path() + "/libraries/";
    if (!files.isEmpty()) {
      QVERIFY(QDir().mkpath(folder));
      for (const QString &f : files) {
        QFile file(folder + f);
        QVERIFY(file.open(QIODevice::WriteOnly));
      }
    } else {
      // This folder is never created, so the row covers a path that does not exist, not an empty
      // folder.
      folder = dir.path() + "/missing/";
    }
    const QStringList order = document::libraryReadingOrder(folder);
    QCOMPARE(order.first(), QString(":/base.lib.ormo"));
    QStringList users;
    QStringList builtIns;
    // Paths starting with ":/" are Qt resources, hence built in; the others come from the user's
    // folder. For the "two regions" row the users list becomes a-us, b_CA and the built-ins are
    // the regional list without us and ca. The base library, checked above, is skipped by mid(1).
    for (const QString &p : order.mid(1))
      (p.startsWith(":/") ? builtIns : users) << p;
    QCOMPARE(builtIns, builtInsRead);
    QStringList expectedUsers;
    QStringList sorted = files;
    // User files are expected in alphabetical order regardless of case, so a capital letter does
    // not move a file ahead.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
      return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    for (const QString &f : sorted)
      expectedUsers << QDir(folder).filePath(f);
    QCOMPARE(users, expectedUsers);
    // User libraries come before every built-in regional one.
    if (!users.isEmpty())
      QVERIFY(order.indexOf(users.last()) < order.indexOf(builtIns.first()));
  }

  void userLibraryIsReadByReset() {
    scriptedPresenter presenter;
    QTemporaryDir dir;
    const QString folder = dir.path() + "/libraries/";
    QVERIFY(QDir().mkpath(folder));
    {
      // The inner scope destroys the writer before the document under test is built.
      document writer;
      absMaterial *steel = writer.materialModel->createEntity(QStringLiteral("Library steel"));
      steel->link->flags = QStringLiteral("UL");
      QFile file(folder + "my-EU.lib.ormo");
      QVERIFY(writer.writeModelFile(&file, false, QRegularExpression(QStringLiteral("U"))));
    }
    document doc;
    // Set after construction, so the constructor cannot have read this folder and the material can
    // only come from the reset.
    doc.libraryFolder = folder;
    doc.reset();
    QVERIFY(doc.librariesRead.contains(folder + "my-EU.lib.ormo"));
    absMaterial *read = doc.materialModel->container.findByName(QStringLiteral("Library steel"));
    QVERIFY(read);
    // A library item, which a save leaves out.
    QCOMPARE(read->link->flags, QString("L"));
    // Reading a library counts neither as an edit nor as loading a model file, and it must not
    // show a message.
    QVERIFY(!doc.modified);
    QVERIFY(!doc.fileLoaded);
    QVERIFY(!doc.canUndo());
    QVERIFY(presenter.shown.isEmpty());
  }

  // A reset after a reset gives the same model as the first, which read
  // the library files: the same entities with the same values, names,
  // order and flags, made in the same order, with nothing to undo.
  void resetAfterResetIsTheSame_data() {
    QTest::addColumn<QString>("userLibrary");
    QTest::addColumn<bool>("withNode");
    QTest::newRow("built-in libraries") << QString() << false;
    QTest::newRow("user library replacing a region") << "my-GB.lib.ormo" << false;
    QTest::newRow("user library replacing every region")
        << "none.gb.eu.us.ca.au.jp.ru.sa.lib.ormo" << false;
    QTest::newRow("user library holding a node") << "extra.lib.ormo" << true;
  }
  void resetAfterResetIsTheSame() {
    QFETCH(QString, userLibrary);
    QFETCH(bool, withNode);
    scriptedPresenter presenter;
    QTemporaryDir dir;
    const QString folder = dir.path() + "/libraries/";
    QVERIFY(QDir().mkpath(folder));
    if (!userLibrary.isEmpty())
      writeLibrary(folder + userLibrary, QStringLiteral("Library steel"), 2.1e11, withNode);

    document first;
    first.libraryFolder = folder;
    // Called after the constructor, which has itself built the starting contents, so that the
    // reset below finds no kept copies and has to read the files.
    libraryCopies::forgetAll();
    first.reset();
    const QByteArray text = wholeText(first);
    const QStringList made = madeOrder(first);
    // An exclusive or: the British steel is present exactly when the user library's name does not
    // claim "gb". With "extra.lib.ormo" it must be there, with "my-GB.lib.ormo" it must be
    // missing, because the user's file replaces the built-in one and holds only its own steel.
    QVERIFY(text.contains("GB: S355") != userLibrary.contains("gb", Qt::CaseInsensitive));
    QCOMPARE(text.contains("Library steel"), !userLibrary.isEmpty());
    // A node is no library item: it is left out, with one remark.
    QCOMPARE(first.nodeModel->count(), 0);
    QCOMPARE(presenter.shown.size(), withNode ? 1 : 0);

    document second;
    second.libraryFolder = folder;
    // Covers both a repeated reset of the same document and the first reset of another one. The
    // extra node makes each of them modified, so the reset has real work to do.
    for (document *doc : {&first, &second}) {
      doc->nodeModel->createEntity(QStringLiteral("N99"));
      doc->reset();
      QCOMPARE(wholeText(*doc), text);
      QCOMPARE(madeOrder(*doc), made);
      QCOMPARE(doc->librariesRead, first.librariesRead);
      QCOMPARE(doc->styleModel->currentEntity, doc->styleModel->findByName("Default"));
      QVERIFY(!doc->canUndo());
      QVERIFY(!doc->modified);
      QVERIFY(!doc->fileLoaded);
    }
    // Still the count from the first reset: the later resets must not repeat the remark about the
    // node.
    QCOMPARE(presenter.shown.size(), withNode ? 1 : 0);
  }

  // A document's library entities are its own: what one edits, removes or
  // adds is not in the next new model.
  void libraryEditsStayInTheirDocument() {
    // Makes the pristine document start from the files, not from copies kept by an earlier test.
    libraryCopies::forgetAll();
    document pristine;
    const QByteArray text = wholeText(pristine);
    document edited;
    absSection *section =
        edited.sectionModel->container.findByName(QStringLiteral("GB-UB: UB 203x133x25"));
    QVERIFY(section);
    // The edits cover the different ways a copy could stay tied to its source: a plain value, a
    // reference to another entity, the flags, a container inside an entity, and a row removed from
    // or added to a table.
    section->Ixx *= 2;
    section->setMaterial(edited.materialModel->container.findByName(QStringLiteral("EU: S355")));
    section->link->flags = QStringLiteral("UL");
    edited.sectionShapeModel->container.findByName(QStringLiteral("I-section"))->surfaces.clear();
    edited.materialModel->container.findByName(QStringLiteral("GB: S355"))->E = 1;
    edited.styleModel->container.findByName(QStringLiteral("Default"))->inkWidth = 9;
    QVERIFY(edited.sectionModel->detachEntity(edited.sectionModel->entityAt(1)));
    edited.sectionModel->createEntity(QStringLiteral("GB: extra"));
    // Confirms that the edits show in the text; otherwise the equalities below would prove
    // nothing.
    QVERIFY(wholeText(edited) != text);

    // Two routes to a new model are checked: constructing another document, and resetting the
    // edited one itself.
    document next;
    QCOMPARE(wholeText(next), text);
    edited.reset();
    QCOMPARE(wholeText(edited), text);
  }

  // A user's library that changes on disk is read again at the next reset;
  // one that is gone is no longer read.
  void changedUserLibraryIsReadAgain() {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/libraries/";
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "extra.lib.ormo";
    writeLibrary(path, QStringLiteral("Library steel"), 2.1e11, false);
    document doc;
    doc.libraryFolder = folder;
    doc.reset();
    // The second reset can be served from kept copies, so the checks below also show that such
    // copies are dropped once the file changes.
    doc.reset();
    absMaterial *steel = doc.materialModel->container.findByName(QStringLiteral("Library steel"));
    QVERIFY(steel);
    QCOMPARE(steel->E, 2.1e11);

    rewriteLibrary(path, 2.2e11);
    doc.reset();
    // Looked up again because the reset rebuilt the table; the earlier pointer belongs to the
    // former contents.
    steel = doc.materialModel->container.findByName(QStringLiteral("Library steel"));
    QVERIFY(steel);
    QCOMPARE(steel->E, 2.2e11);

    QVERIFY(QFile::remove(path));
    doc.reset();
    QVERIFY(!doc.materialModel->container.findByName(QStringLiteral("Library steel")));
    QVERIFY(!doc.librariesRead.contains(path));
  }

  // A user's library that changes on disk while the libraries are read is
  // read again at the next reset: the read may have given the file as it
  // was before the change.
  void userLibraryChangedWhileReadIsReadAgain() {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/libraries/";
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "extra.lib.ormo";
    writeLibrary(path, QStringLiteral("Library steel"), 2.1e11, false);
    libraryCopies::forgetAll();
    // The library tables emptied and read again as a reset reads them; the
    // user's library is saved anew once read, before the read ends.
    document doc;
    // Dependents are cleared before what they refer to: planes before lines, lines before points,
    // and sections before shapes and materials.
    for (modelBaseclass_statics *m : std::initializer_list<modelBaseclass_statics *>{
             doc.planeModel, doc.lineModel, doc.pointModel, doc.styleModel, doc.sectionModel,
             doc.sectionShapeModel, doc.materialModel})
      m->clear();
    const QStringList order = document::libraryReadingOrder(folder);
    QVERIFY(order.contains(path));
    // The order of calls matters: the watch is made before the first file is opened, fileRead()
    // follows each file in reading order, and keep() comes last.
    libraryCopies::readWatch watch(doc, order);
    for (const QString &library : order) {
      QFile file(library);
      QVERIFY(file.open(QIODevice::ReadOnly));
      bool clean = false;
      QVERIFY(doc.readLibraryFile(&file, &clean));
      watch.fileRead(clean);
    }
    // The document now holds 2.1e11 while the file says 2.2e11, a difference that keep() must not
    // let pass into the next reset.
    rewriteLibrary(path, 2.2e11);
    watch.keep(doc, order);

    document next;
    next.libraryFolder = folder;
    next.reset();
    const absMaterial *steel =
        next.materialModel->container.findByName(QStringLiteral("Library steel"));
    QVERIFY(steel);
    // A value of 2.1e11 here would mean that the outdated copy had been used.
    QCOMPARE(steel->E, 2.2e11);
  }

  // The reference geometry: name, flags and definition of each object, in
  // model order.
  void resetBuildsTheParametricAxesAndPlanes_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QStringList>("definitions");
    QTest::newRow("point") << int(entityType::typePoint) << QStringList{"axis:origin"}
                           << QStringList{"L"} << QStringList{"point:I(0,0,0)"};
    QTest::newRow("lines") << int(entityType::typeLine) << QStringList{"axis:X", "axis:Y", "axis:Z"}
                           << QStringList{"L", "L", "L"}
                           << QStringList{"line:PI(point\"axis:origin\",1,0,0)",
                                          "line:PI(point\"axis:origin\",0,1,0)",
                                          "line:PI(point\"axis:origin\",0,0,1)"};
    // XZ is defined by Z and then X, not in the order of its name: Z times X gives +Y, while X
    // times Z would give -Y. resetGeometryIsTheCoordinateFrame checks the resulting normals.
    QTest::newRow("planes") << int(entityType::typePlane)
                            << QStringList{"plane:XY", "plane:XZ", "plane:YZ"}
                            << QStringList{"DL", "L", "L"}
                            << QStringList{"plane:LL(line\"axis:X\",line\"axis:Y\")",
                                           "plane:LL(line\"axis:Z\",line\"axis:X\")",
                                           "plane:LL(line\"axis:Y\",line\"axis:Z\")"};
  }
  void resetBuildsTheParametricAxesAndPlanes() {
    QFETCH(int, model);
    QFETCH(QStringList, names);
    QFETCH(QStringList, flags);
    QFETCH(QStringList, definitions);
    document doc;
    // A stray point in the table that holds the origin; the reset must leave "axis:origin" as its
    // only row.
    doc.pointModel->createEntity(QStringLiteral("P"));
    doc.reset();
    const std::vector<modelBaseclass_statics *> found = doc.modelsOfType(model);
    QCOMPARE(found.size(), std::size_t(1));
    // The "::" is needed because the fetched column, also called names, hides the helper function.
    QCOMPARE(::names(found[0]), names);
    auto *defaultStyle = doc.styleModel->findByName(QStringLiteral("Default"));
    QVERIFY(defaultStyle);
    for (int i = 0; i < names.size(); ++i) {
      auto *o = static_cast<objectParametric *>(found[0]->entityAt(i));
      QCOMPARE(o->link->flags, flags[i]);
      QCOMPARE(o->expressionText(), definitions[i]);
      // Cast to the base class so that both sides of QCOMPARE have the same type.
      QCOMPARE(static_cast<abstractEntity *>(o->style), defaultStyle);
      QVERIFY(o->planeText().isEmpty());
    }
  }

  void resetGivesTheAxesTheirParameters() {
    document doc;
    // No reset here: the geometry must already be in place after construction.
    auto *origin = doc.pointModel->container.at(0);
    QCOMPARE(origin->parameters().size(), std::size_t(1));
    QCOMPARE(origin->parameters()[0].formulaText(), QStringLiteral("0,0,0"));
    QCOMPARE(origin->parameters()[0].kind, 0x20);
    // A parameter holds either a formula or an entity. The origin has just a formula, while a line
    // has the origin as its first parameter and its direction formula as its second.
    QVERIFY(!origin->parameters()[0].entity);

    QStringList formulas;
    for (objLine *l : doc.lineModel->container.rows()) {
      QCOMPARE(l->parameters().size(), std::size_t(2));
      QCOMPARE(l->parameters()[0].entity, static_cast<abstractEntity *>(origin));
      QVERIFY(!l->parameters()[0].formula);
      QCOMPARE(l->parameters()[1].kind, 0x20);
      QVERIFY(!l->parameters()[1].entity);
      // Owned by the parameter, never a named expression of the model.
      QVERIFY(l->parameters()[1].formula->link->parametricOwned);
      // rowOf() gives -1 for an expression that is not in the table, so the formulas do not appear
      // among the user's expressions.
      QCOMPARE(doc.expressionModel->rowOf(l->parameters()[1].formula), -1);
      formulas << l->parameters()[1].formulaText();
    }
    QCOMPARE(formulas, QStringList({"1,0,0", "0,1,0", "0,0,1"}));
    QCOMPARE(doc.expressionModel->count(), 0);

    const std::vector<objLine *> &lines = doc.lineModel->container.rows();
    // Pairs of indexes into the lines X, Y, Z, one pair for each plane: {0, 1} is X and Y for
    // plane:XY, {2, 0} is Z and X for plane:XZ, {1, 2} is Y and Z for plane:YZ.
    const int cyclic[][2] = {{0, 1}, {2, 0}, {1, 2}};
    for (int i = 0; i < 3; ++i) {
      objPlane *p = doc.planeModel->container.at(unsigned(i));
      QCOMPARE(p->parameters().size(), std::size_t(2));
      QCOMPARE(p->parameters()[0].entity, static_cast<abstractEntity *>(lines[cyclic[i][0]]));
      QCOMPARE(p->parameters()[1].entity, static_cast<abstractEntity *>(lines[cyclic[i][1]]));
    }
    QCOMPARE(doc.planeModel->currentEntity, doc.planeModel->container.at(0));
    QVERIFY(!doc.canUndo());
    QVERIFY(!doc.modified);
  }

  // The reference geometry evaluates through the construction functions.
  void resetGeometryIsTheCoordinateFrame() {
    document doc;
    // The definitions are evaluated by the updater, so it has to run before positions, directions
    // and normals are read.
    entityUpdater().processPending();
    objPoint *origin = doc.pointModel->container.at(0);
    QVERIFY(origin->isValid());
    QCOMPARE(origin->pos, vector3(0, 0, 0));
    const vector3 directions[] = {vector3(1, 0, 0), vector3(0, 1, 0), vector3(0, 0, 1)};
    for (int i = 0; i < 3; ++i) {
      objLine *l = doc.lineModel->container.at(unsigned(i));
      // On failure the message shows the value text of the line's expression, which helps tell a
      // failed evaluation from a wrong direction.
      QVERIFY2(l->isValid(), qPrintable(l->expression()->valueText()));
      QCOMPARE(l->point, vector3(0, 0, 0));
      QCOMPARE(l->direction, directions[i]);
    }
    // Each normal is the first axis times the second: X Y, Z X, Y Z.
    const vector3 normals[] = {vector3(0, 0, 1), vector3(0, 1, 0), vector3(1, 0, 0)};
    for (int i = 0; i < 3; ++i) {
      objPlane *p = doc.planeModel->container.at(unsigned(i));
      QVERIFY2(p->isValid(), qPrintable(p->expression()->valueText()));
      QCOMPARE(p->origin, vector3(0, 0, 0));
      QCOMPARE(p->normal, normals[i]);
    }
    // Evaluating the starting geometry fills in derived values and must not count as an edit.
    QVERIFY(!doc.modified);
  }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc file has to be included here,
// after the class.
ORMO_TEST(tst_newmodel)
#include "tst_newmodel.moc"
