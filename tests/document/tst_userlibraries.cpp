// A user's library in the "libraries" folder: it gives library items only,
// which a save leaves out; a library that cannot be read (damaged, endless,
// not a file) is left out with one message that names it, shown once while
// the file stays the same.
#include "ormotest.h"

#include "document/document.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelwriter.h"
#include "models/modelmaterial.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsection.h"
#include "models/modelsectiontype.h"
#include "scriptedpresenter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// A folder "libraries" of its own.
struct libraryFolder {
  QTemporaryDir dir;
  QString path = dir.path() + QStringLiteral("/libraries/");
  libraryFolder() { QDir().mkpath(path); }
};

bool writeFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A library as a user may save one from a model: a section of its own
// steel, both without the library flag, and two nodes joined by a member.
void writeModelAsLibrary(const QString &path) {
  document writer;
  absMaterial *steel = writer.materialModel->createEntity(QStringLiteral("Office steel"));
  steel->E = 2.05e11;
  absSection *box = writer.sectionModel->createEntity(QStringLiteral("Office: Box 1"));
  box->area = 1e-3;
  box->setMaterial(steel);
  objNode *a = writer.nodeModel->createEntity(QStringLiteral("L1"));
  objNode *b = writer.nodeModel->createEntity(QStringLiteral("L2"));
  b->setX(2);
  objMember *m = writer.memberModel->createEntity(QStringLiteral("LM"));
  m->setNodeA(a);
  m->setNodeB(b);
  QFile file(path);
  QVERIFY(writer.writeModelFile(&file, false, QRegularExpression(QStringLiteral("U"))));
}

QByteArray savedText(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? qUncompress(file.readAll()) : QByteArray();
}

// A library of one steel and one box of it, as a person keeps one.
void writeOfficeLibrary(const QString &path) {
  document writer;
  absMaterial *steel = writer.materialModel->createEntity(QStringLiteral("Office: S355"));
  steel->E = 2.1e11;
  steel->G = 8.1e10;
  steel->density = 7850;
  steel->alpha = 1.2e-5;
  steel->Py = 3.55e8;
  absSection *box = writer.sectionModel->createEntity(QStringLiteral("Office-Boxes: B1"));
  const double values[absSection::valueCount] = {
      2.6e-5, 8.7e-6, 2.3e-5, 5.4e-3, 0.2, 0.1, 2.6e-4, 1.7e-4, 0.01, 0.008, 20, 10, 3.3e-4, 2e-4};
  for (int i = 0; i < absSection::valueCount; ++i)
    box->setValue(i, values[i]);
  box->setMaterial(steel);
  QFile file(path);
  QVERIFY(writer.writeModelFile(&file, false, QRegularExpression(QStringLiteral("U"))));
}

bool hasSection(const document &doc, const char *name) {
  return doc.sectionModel->findByName(QString::fromUtf8(name)) != nullptr;
}
} // namespace

class tst_userLibraries : public QObject {
  Q_OBJECT
private slots:
  void libraryGivesLibraryItemsOnly();
  void newerLibraryIsReadQuietly();
  void unreadableLibraryIsToldOnce_data();
  void unreadableLibraryIsToldOnce();
  void endlessLibraryIsLeftOut_data();
  void endlessLibraryIsLeftOut();
  void missingLibraryKeepsTheTypesValues();
};

// The library's section and steel join every new model as library items;
// its nodes and member do not, and one remark names the file. A model of
// three nodes saved and opened again keeps three nodes, and its file
// carries nothing of the library.
void tst_userLibraries::libraryGivesLibraryItemsOnly() {
  scriptedPresenter presenter;
  libraryFolder folder;
  const QString library = folder.path + QStringLiteral("office.lib.ormo");
  writeModelAsLibrary(library);

  document doc;
  doc.libraryFolder = folder.path;
  doc.reset();
  QCOMPARE(doc.nodeModel->count(), 0);
  QCOMPARE(doc.memberModel->count(), 0);
  auto *box =
      static_cast<absSection *>(doc.sectionModel->findByName(QStringLiteral("Office: Box 1")));
  QVERIFY(box);
  QCOMPARE(box->link->flags, QString("L"));
  QVERIFY(box->material);
  QCOMPARE(box->material->name(), QString("Office steel"));
  QCOMPARE(box->material->link->flags, QString("L"));
  QVERIFY(doc.librariesRead.contains(library));
  QCOMPARE(presenter.shown.size(), 1);
  const QString remark = presenter.shown.first().text;
  QVERIFY2(remark.contains(QDir::toNativeSeparators(library)), qPrintable(remark));
  QVERIFY2(remark.contains("left out") && remark.contains("(nodes, members)"), qPrintable(remark));

  for (const char *name : {"N1", "N2", "N3"})
    doc.nodeModel->createEntity(QString::fromLatin1(name));
  const QString model = folder.dir.filePath(QStringLiteral("frame.ormo"));
  for (int cycle = 0; cycle < 2; ++cycle) {
    QFile out(model);
    QVERIFY(doc.writeModelFile(&out, false, defaultFlagsFilter()));
    const QByteArray text = savedText(model);
    QVERIFY(text.contains("<Node"));
    QVERIFY(!text.contains("Office"));
    QFile in(model);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QVERIFY(doc.loadFile(&in, true));
    QCOMPARE(doc.nodeModel->count(), 3);
    QCOMPARE(doc.memberModel->count(), 0);
    QVERIFY(doc.sectionModel->findByName(QStringLiteral("Office: Box 1")));
  }
  QCOMPARE(presenter.shown.size(), 1);
}

// A library in a newer format that this program reads gives what it knows,
// without a box at each new model.
void tst_userLibraries::newerLibraryIsReadQuietly() {
  scriptedPresenter presenter;
  libraryFolder folder;
  QVERIFY(writeFile(folder.path + QStringLiteral("future.lib.ormo"),
                    "<ormo version=\"9.5\">\n<Material name=\"Future steel\">\n"
                    "\t<hologram>1</hologram>\n</Material>\n</ormo>\n"));
  document doc;
  doc.libraryFolder = folder.path;
  doc.reset();
  doc.reset();
  QVERIFY(doc.materialModel->findByName(QStringLiteral("Future steel")));
  QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.texts().join('\n')));
}

void tst_userLibraries::unreadableLibraryIsToldOnce_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QByteArray>("otherContent");
  const QByteArray whole = compressBlock("<ormo version=\"0.20\">\n<Material name=\"M\">\n"
                                         "</Material>\n</ormo>\n");
  QTest::newRow("empty") << QByteArray() << QByteArray("x");
  QTest::newRow("garbage") << QByteArray("\x01\x02 no library") << QByteArray("\x01\x02 none");
  QTest::newRow("truncated") << whole.left(whole.size() / 2) << whole.left(whole.size() / 3);
  QTest::newRow("not a model") << QByteArray("<html><body/></html>") << QByteArray("<html></html>");
  QTest::newRow("unknown form") << QByteArray("\xFD\x01\x02\x03") << QByteArray("\xFD\x01\x02");
}

// A library that cannot be read is left out: the message names it, and is
// shown once while the file stays the same (at the next new model, the
// next opened model, and when only its time of change moves); a file
// changed again is told again. The other libraries are read.
void tst_userLibraries::unreadableLibraryIsToldOnce() {
  QFETCH(QByteArray, content);
  QFETCH(QByteArray, otherContent);
  scriptedPresenter presenter;
  libraryFolder folder;
  const QString library = folder.path + QStringLiteral("broken.lib.ormo");
  QVERIFY(writeFile(library, content));

  document doc;
  doc.libraryFolder = folder.path;
  doc.reset();
  QCOMPARE(presenter.shown.size(), 1);
  const QString message = presenter.shown.first().text;
  QVERIFY2(message.contains(QDir::toNativeSeparators(library)) && message.contains("left out"),
           qPrintable(message));
  QVERIFY(!doc.librariesRead.contains(library));
  QVERIFY(hasSection(doc, "EU-IPE: IPE 200"));

  doc.reset();
  document second;
  second.libraryFolder = folder.path;
  second.reset();
  const QString model = folder.dir.filePath(QStringLiteral("frame.ormo"));
  QFile out(model);
  QVERIFY(second.writeModelFile(&out, false, defaultFlagsFilter()));
  QFile in(model);
  QVERIFY(in.open(QIODevice::ReadOnly));
  QVERIFY(second.loadFile(&in, true));
  QCOMPARE(presenter.shown.size(), 1);

  {
    QFile touched(library);
    QVERIFY(touched.open(QIODevice::ReadWrite));
    QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                QFileDevice::FileModificationTime));
  }
  doc.reset();
  QCOMPARE(presenter.shown.size(), 1);

  QVERIFY(writeFile(library, otherContent));
  doc.reset();
  QCOMPARE(presenter.shown.size(), 2);
  QVERIFY(presenter.shown.last().text.contains(QDir::toNativeSeparators(library)));
}

void tst_userLibraries::endlessLibraryIsLeftOut_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("told");
#ifdef Q_OS_UNIX
  QTest::newRow("link to an endless device") << "zero" << true;
  QTest::newRow("link to a pipe") << "link to pipe" << true;
  // Not a file: never listed as a library, never opened.
  QTest::newRow("pipe") << "pipe" << false;
#endif
  QTest::newRow("over 256 MB") << "large" << true;
}

// A library that never ends, would block, or is too large to be one is
// left out with the message, and the program goes on to a new model.
void tst_userLibraries::endlessLibraryIsLeftOut() {
  QFETCH(QString, kind);
  QFETCH(bool, told);
  scriptedPresenter presenter;
  libraryFolder folder;
  const QString library = folder.path + QStringLiteral("z.lib.ormo");
  const QString pipe = folder.dir.filePath(QStringLiteral("pipe"));
#ifdef Q_OS_UNIX
  if (kind == "zero")
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), library));
  if (kind == "pipe")
    QCOMPARE(::mkfifo(QFile::encodeName(library).constData(), 0600), 0);
  if (kind == "link to pipe") {
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(QFile::link(pipe, library));
  }
#endif
  if (kind == "large") {
    // Sparse: no disk is used for it.
    QFile file(library);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(qint64(256) * 1024 * 1024 + 1));
  }
  document doc;
  doc.libraryFolder = folder.path;
  doc.reset();
  QVERIFY(hasSection(doc, "EU-IPE: IPE 200"));
  QVERIFY(!doc.librariesRead.contains(library));
  QCOMPARE(presenter.shown.size(), told ? 1 : 0);
  if (told) {
    const QString message = presenter.shown.first().text;
    QVERIFY2(message.contains(QDir::toNativeSeparators(library)) && message.contains("left out"),
             qPrintable(message));
  }
}

// A type of a section from the user's library, saved, opened where the
// library is missing (another machine) and saved again, opens with the
// library as it was saved: every value, the section and its steel by name.
// Without the library the type keeps its values and links, and one remark
// names both missing items.
void tst_userLibraries::missingLibraryKeepsTheTypesValues() {
  scriptedPresenter presenter;
  libraryFolder folder;
  libraryFolder elsewhere;
  writeOfficeLibrary(folder.path + QStringLiteral("office.lib.ormo"));
  document doc;
  doc.libraryFolder = folder.path;
  doc.reset();
  auto *box =
      static_cast<absSection *>(doc.sectionModel->findByName(QStringLiteral("Office-Boxes: B1")));
  QVERIFY(box && box->material);
  absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("boxes"));
  type->setSection(box);
  objNode *a = doc.nodeModel->createEntity(QStringLiteral("A"));
  objNode *b = doc.nodeModel->createEntity(QStringLiteral("B"));
  b->setX(3);
  objMember *m = doc.memberModel->createEntity(QStringLiteral("M"));
  m->setNodeA(a);
  m->setNodeB(b);
  m->setSectionType(type);
  std::vector<double> saved(std::begin(type->values), std::end(type->values));
  QCOMPARE(saved[absSecType::valueSxx], 3.3e-4);
  QVERIFY(presenter.shown.isEmpty());

  auto save = [&](const QString &name) {
    const QString path = folder.dir.filePath(name);
    QFile out(path);
    if (!doc.writeModelFile(&out, false, defaultFlagsFilter()))
      return QByteArray();
    return savedText(path);
  };
  auto open = [&](const QString &name, const QString &libraries) {
    doc.libraryFolder = libraries;
    QFile in(folder.dir.filePath(name));
    return in.open(QIODevice::ReadOnly) && doc.loadFile(&in, true);
  };
  auto opened = [&](bool libraryPresent) {
    auto *t = static_cast<absSecType *>(doc.sectionTypeModel->findByName(QStringLiteral("boxes")));
    QVERIFY(t && t->section && t->material);
    QCOMPARE(t->section->name(), QStringLiteral("Office-Boxes: B1"));
    QCOMPARE(t->material->name(), QStringLiteral("Office: S355"));
    QCOMPARE(t->section->material, t->material);
    QCOMPARE(
        static_cast<objMember *>(doc.memberModel->findByName(QStringLiteral("M")))->sectionType, t);
    for (int i = 0; i < absSecType::valueCount; ++i)
      QVERIFY2(t->values[i] == saved[std::size_t(i)], qPrintable(QString::number(i)));
    QCOMPARE(doc.librariesRead.contains(folder.path + QStringLiteral("office.lib.ormo")),
             libraryPresent);
  };

  const QByteArray first = save(QStringLiteral("lib1.ormo"));
  QVERIFY(first.contains("\t<section>Office&#45;Boxes: B1</section>\n"));
  QVERIFY(!first.contains("<Section ") && !first.contains("<Material "));

  QVERIFY(open(QStringLiteral("lib1.ormo"), elsewhere.path));
  opened(false);
  if (QTest::currentTestFailed())
    return;
  QCOMPARE(presenter.shown.size(), 1);
  const QString remark = presenter.shown.first().text;
  QVERIFY2(remark.contains("not present") && remark.contains("Section \"Office-Boxes: B1\"") &&
               remark.contains("Material \"Office: S355\""),
           qPrintable(remark));
  QCOMPARE(remark.count("Office-Boxes: B1"), 1);
  // The type is written as it was (an opened model also has a sheet).
  const QByteArray second = save(QStringLiteral("lib2.ormo"));
  auto typeElement = [](const QByteArray &text) {
    const qsizetype from = text.indexOf("<SectionType ");
    return from < 0 ? QByteArray() : text.mid(from, text.indexOf("</SectionType>") - from);
  };
  QVERIFY(!typeElement(first).isEmpty());
  QCOMPARE(typeElement(second), typeElement(first));
  QVERIFY(!second.contains("<Section ") && !second.contains("<Material "));

  QVERIFY(open(QStringLiteral("lib2.ormo"), folder.path));
  opened(true);
  if (QTest::currentTestFailed())
    return;
  auto *t = static_cast<absSecType *>(doc.sectionTypeModel->findByName(QStringLiteral("boxes")));
  QCOMPARE(t->section, doc.sectionModel->findByName(QStringLiteral("Office-Boxes: B1")));
  QCOMPARE(presenter.shown.size(), 1);
  QCOMPARE(save(QStringLiteral("lib3.ormo")), second);
}

ORMO_TEST(tst_userLibraries)
#include "tst_userlibraries.moc"
