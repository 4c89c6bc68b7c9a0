// The built-in section libraries that every new model reads: each region's
// series with its steel and drawing shapes, values against the published
// tables, a user's library that replaces a region's, and a saved model that
// carries nothing of them it does not use.
#include "ormotest.h"

#include "document/document.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "models/modelmaterial.h"
#include "models/modelsection.h"
#include "models/modelsectionshape.h"
#include "models/modelsectiontype.h"
#include "scriptedpresenter.h"
#include <memory>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

namespace {
absSection *section(const document &doc, const QString &name) {
  return static_cast<absSection *>(doc.sectionModel->findByName(name));
}

// The labels (the part before ": ") of the library sections, each once.
QStringList labels(const document &doc) {
  QStringList out;
  for (int row = 0; row < doc.sectionModel->count(); ++row) {
    const QString label = doc.sectionModel->entityAt(row)->name().section(QLatin1Char(':'), 0, 0);
    if (!out.contains(label))
      out << label;
  }
  return out;
}

constexpr double squareInch = 6.4516;    // cm^2
constexpr double quarticInch = 41.62314; // cm^4

// Within the tolerance (a fraction) of the published value.
bool near(double value, double published, double tolerance) {
  return std::abs(value - published) <= tolerance * published;
}
} // namespace

class tst_regionalLibraries : public QObject {
  Q_OBJECT
private slots:
  void eachRegionHasItsSeries_data();
  void eachRegionHasItsSeries();
  void publishedValues_data();
  void publishedValues();
  void americanShapesClosely_data();
  void americanShapesClosely();
  void areaGivesTheNominalMass();
  void userLibraryReplacesItsRegion();
  void savedModelCarriesOnlyWhatItUses();
  void cleanupTestCase() { shared.reset(); }

private:
  // One document with the libraries read, for the look-ups of every row; it
  // ends with the test, while the application and its windows still stand.
  document &sharedDocument() {
    if (!shared)
      shared = std::make_unique<document>();
    return *shared;
  }
  std::unique_ptr<document> shared;
};

void tst_regionalLibraries::eachRegionHasItsSeries_data() {
  QTest::addColumn<QStringList>("series");
  QTest::addColumn<QString>("material");
  QTest::newRow("GB") << QStringList{"GB-UB",  "GB-UC",  "GB-PFC", "GB-L",
                                     "GB-SHS", "GB-RHS", "GB-CHS"}
                      << "GB: S355";
  QTest::newRow("EU") << QStringList{"EU-IPE", "EU-HEA", "EU-HEB", "EU-HEM", "EU-IPN",
                                     "EU-UPN", "EU-L",   "EU-SHS", "EU-RHS", "EU-CHS"}
                      << "EU: S355";
  QTest::newRow("US") << QStringList{"US-W", "US-HP", "US-HSS"} << "US: A992";
  QTest::newRow("CA") << QStringList{"CA-W", "CA-HSS"} << "CA: 350W";
  QTest::newRow("AU") << QStringList{"AU-UB", "AU-UC", "AU-CHS"} << "AU: Grade 300";
  QTest::newRow("SA") << QStringList{"SA-I", "SA-H", "SA-PFC", "SA-CHS"} << "SA: S355JR";
  QTest::newRow("JP") << QStringList{"JP-H wide", "JP-H medium", "JP-H narrow", "JP-L", "JP-STK"}
                      << "JP: SS400";
  QTest::newRow("RU") << QStringList{"RU-Б", "RU-Ш", "RU-К", "RU-Уголок", "RU-Труба"} << "RU: C255";
}

// Every section of a region's series is a library section of the region's
// steel, drawn with a shape, its values complete.
void tst_regionalLibraries::eachRegionHasItsSeries() {
  QFETCH(QStringList, series);
  QFETCH(QString, material);
  document doc;
  const QStringList found = labels(doc);
  for (const QString &s : series)
    QVERIFY2(found.contains(s), qPrintable(s));
  auto *steel = static_cast<absMaterial *>(doc.materialModel->findByName(material));
  QVERIFY(steel);
  QCOMPARE(steel->link->flags, QString("L"));
  QVERIFY(steel->E >= 2.0e11 && steel->E <= 2.1e11 && steel->density == 7850);
  int count = 0;
  for (int row = 0; row < doc.sectionModel->count(); ++row) {
    auto *s = static_cast<absSection *>(doc.sectionModel->entityAt(row));
    if (!series.contains(s->name().section(QLatin1Char(':'), 0, 0)))
      continue;
    ++count;
    QCOMPARE(s->material, steel);
    QVERIFY2(s->shape, qPrintable(s->name()));
    QCOMPARE(s->link->flags, QString("L"));
    for (double v : {s->Ixx, s->Iyy, s->J, s->area, s->dX, s->dY, s->Zxx, s->Zyy, s->Sxx, s->Syy})
      QVERIFY2(v > 0 && std::isfinite(v), qPrintable(s->name()));
    QVERIFY(s->Sxx > s->Zxx && s->Ixx >= s->Iyy * 0.99);
  }
  QVERIFY(count >= 5 * series.size());
}

void tst_regionalLibraries::publishedValues_data() {
  // Area in cm^2, Ixx and J in cm^4 as the region's tables give them.
  QTest::addColumn<QString>("name");
  QTest::addColumn<double>("area");
  QTest::addColumn<double>("Ixx");
  QTest::addColumn<double>("J");
  auto row = [](const char *name, double a, double i, double j) {
    QTest::newRow(name) << QString::fromUtf8(name) << a << i << j;
  };
  auto inches = [&](const char *name, double a, double i, double j) {
    row(name, a * squareInch, i * quarticInch, j * quarticInch);
  };
  row("GB-UB: UB 203x133x25", 32.0, 2340, 5.96);
  row("GB-UB: UB 305x165x40", 51.3, 8500, 14.7);
  row("GB-UB: UB 457x191x67", 85.5, 29400, 37.1);
  row("GB-UC: UC 203x203x46", 58.7, 4570, 22.2);
  row("GB-UC: UC 305x305x97", 123, 22200, 91.2);
  row("GB-CHS: CHS 168.3x10", 49.7, 1560, 3130);
  row("GB-L: L 50x50x5", 4.80, 11.0, -1);
  row("GB-L: L 100x100x10", 19.2, 177, -1);
  row("GB-L: L 150x150x15", 43.0, 898, -1);
  row("GB-L: L 150x90x10", 23.2, 533, -1);
  row("GB-L: L 200x100x15", 43.0, 1758, -1);

  row("EU-IPE: IPE 200", 28.5, 1943, 6.98);
  row("EU-IPE: IPE 300", 53.8, 8356, 20.1);
  row("EU-HEA: HEA 200", 53.8, 3692, 21.0);
  row("EU-HEB: HEB 300", 149.1, 25170, 186);
  row("EU-HEM: HEM 200", 131.3, 10640, 259);
  row("EU-IPN: IPN 100", 10.6, 171, -1);
  row("EU-IPN: IPN 200", 33.4, 2140, -1);
  row("EU-IPN: IPN 400", 118, 29210, -1);
  row("EU-UPN: UPN 100", 13.5, 206, 2.81);
  row("EU-UPN: UPN 200", 32.2, 1910, 11.9);
  row("EU-UPN: UPN 300", 58.8, 8030, 37.4);
  row("EU-L: L 80x80x8", 12.3, 72.2, -1);
  row("EU-L: L 200x200x24", 90.6, 3330, -1);
  row("EU-L: L 100x65x7", 11.2, 113, -1);

  inches("US-W: W8x31", 9.13, 110, 0.536);
  inches("US-W: W12x26", 7.65, 204, 0.300);
  inches("US-W: W14x90", 26.5, 999, 4.06);
  inches("US-W: W18x35", 10.3, 510, 0.506);
  inches("US-W: W24x55", 16.2, 1350, 1.18);
  inches("US-HSS: HSS6x6x1/4", 5.24, 28.6, 45.6);
  inches("US-HSS: HSS6.625x0.280", 5.20, 26.4, 52.9);

  row("CA-W: W200x46", 58.9, 4580, 22.3);
  row("CA-W: W250x49", 62.6, 7120, 24.3);
  row("CA-W: W310x97", 123, 22200, 90.7);
  row("CA-W: W360x134", 171, 41600, 169);
  row("CA-W: W460x52", 66.5, 21200, 21.1);
  row("CA-HSS: HSS 168x6.4", 32.3, 1061, 2122);

  row("AU-UB: 200UB25.4", 32.3, 2360, 6.27);
  row("AU-UB: 310UB40.4", 52.1, 8640, 15.7);
  row("AU-UB: 460UB74.6", 95.2, 33500, 53.0);
  row("AU-UC: 200UC46.2", 59.0, 4590, 22.2);
  row("AU-UC: 310UC96.8", 123, 22200, 91.9);

  row("SA-I: 203x133x25", 32.0, 2340, 5.96);
  row("SA-I: 305x165x40", 51.3, 8500, 14.7);
  row("SA-I: 457x191x67", 85.5, 29400, 37.1);
  row("SA-H: 203x203x46", 58.7, 4570, 22.2);
  row("SA-H: 305x305x97", 123, 22200, 91.2);
  row("SA-CHS: 168.3x10", 49.7, 1560, 3130);

  row("JP-H wide: H-200x200x8x12", 63.53, 4720, -1);
  row("JP-H wide: H-300x300x10x15", 118.5, 20200, -1);
  row("JP-H medium: H-588x300x12x20", 187.2, 114000, -1);
  row("JP-H narrow: H-300x150x6.5x9", 46.78, 7210, -1);
  row("JP-H narrow: H-400x200x8x13", 83.37, 23500, -1);
  row("JP-STK: φ165.2x5.0", 25.16, 808, 1616);
  row("JP-L: L-65x65x6", 7.527, 29.4, -1);
  row("JP-L: L-100x100x10", 19.00, 175, -1);
  row("JP-L: L-200x200x20", 76.00, 2820, -1);
  row("JP-L: L-125x75x10", 19.00, 299, -1);
  row("JP-L: L-150x100x15", 35.25, 786, -1);

  row("RU-Б: 20Б1", 28.49, 1943, 6.92);
  row("RU-Б: 30Б1", 41.92, 6328, -1);
  row("RU-Б: 40Б1", 61.25, 15750, -1);
  row("RU-Ш: 30Ш1", 68.31, 10400, -1);
  row("RU-К: 20К1", 52.69, 3820, -1);
  row("RU-Труба: 159x6", 28.84, 845.2, 1690);
  row("RU-Уголок: 63x63x6", 7.28, 27.06, -1);
  row("RU-Уголок: 100x100x10", 19.24, 179.46, -1);
  row("RU-Уголок: 200x200x16", 62.0, 2363.07, -1);
}

// Area and Ixx within 1 %, J within 5 % (where the table gives one).
void tst_regionalLibraries::publishedValues() {
  QFETCH(QString, name);
  QFETCH(double, area);
  QFETCH(double, Ixx);
  QFETCH(double, J);
  document &doc = sharedDocument();
  const absSection *s = section(doc, name);
  QVERIFY2(s, qPrintable(name));
  QVERIFY2(near(s->area * 1e4, area, 0.01), qPrintable(QString::number(s->area * 1e4)));
  QVERIFY2(near(s->Ixx * 1e8, Ixx, 0.01), qPrintable(QString::number(s->Ixx * 1e8)));
  if (J > 0)
    QVERIFY2(near(s->J * 1e8, J, 0.05), qPrintable(QString::number(s->J * 1e8)));
}

void tst_regionalLibraries::americanShapesClosely_data() {
  // Area in in^2, Ixx and Iyy in in^4 as the tables give them.
  QTest::addColumn<QString>("name");
  QTest::addColumn<double>("area");
  QTest::addColumn<double>("Ixx");
  QTest::addColumn<double>("Iyy");
  QTest::newRow("HP12x53") << "US-HP: HP12x53" << 15.5 << 393.0 << 127.0;
  QTest::newRow("HP10x42") << "US-HP: HP10x42" << 12.4 << 210.0 << 71.7;
  QTest::newRow("W10x49") << "US-W: W10x49" << 14.4 << 272.0 << 93.4;
  QTest::newRow("W14x90") << "US-W: W14x90" << 26.5 << 999.0 << 362.0;
  QTest::newRow("W8x31") << "US-W: W8x31" << 9.13 << 110.0 << 37.1;
}

// Made from the published dimensions (not widths rounded to the inch's
// tenth), the US shapes agree with the tables within 0.5 %, Iyy too.
void tst_regionalLibraries::americanShapesClosely() {
  QFETCH(QString, name);
  QFETCH(double, area);
  QFETCH(double, Ixx);
  QFETCH(double, Iyy);
  document &doc = sharedDocument();
  const absSection *s = section(doc, name);
  QVERIFY2(s, qPrintable(name));
  QVERIFY2(near(s->area * 1e4 / squareInch, area, 0.005), qPrintable(QString::number(s->area)));
  QVERIFY2(near(s->Ixx * 1e8 / quarticInch, Ixx, 0.005), qPrintable(QString::number(s->Ixx)));
  QVERIFY2(near(s->Iyy * 1e8 / quarticInch, Iyy, 0.005), qPrintable(QString::number(s->Iyy)));
}

// Where the designation gives the mass per metre (UB 203x133x25: 25 kg/m,
// W14x90: 90 lb/ft, 200UB25.4: 25.4 kg/m), the area of steel agrees with it:
// every dimension of those series is checked this way.
void tst_regionalLibraries::areaGivesTheNominalMass() {
  document doc;
  const QRegularExpression metric(
      QStringLiteral("^(GB|SA)-(UB|UC|I|H): (?:U[BC] )?\\d+x\\d+x(\\d+)$"));
  const QRegularExpression australian(QStringLiteral("^AU-U[BC]: \\d+U[BC]([\\d.]+)$"));
  const QRegularExpression american(QStringLiteral("^(US|CA)-(W|HP): (?:W|HP)\\d+x(\\d+)$"));
  int checked = 0;
  for (int row = 0; row < doc.sectionModel->count(); ++row) {
    const auto *s = static_cast<const absSection *>(doc.sectionModel->entityAt(row));
    double nominal = 0;
    if (auto m = metric.match(s->name()); m.hasMatch())
      nominal = m.captured(3).toDouble();
    else if (auto a = australian.match(s->name()); a.hasMatch())
      nominal = a.captured(1).toDouble();
    else if (auto u = american.match(s->name()); u.hasMatch())
      nominal = u.captured(3).toDouble() * (u.captured(1) == QLatin1String("US") ? 1.488164 : 1);
    else
      continue;
    ++checked;
    const double mass = s->area * 7850;
    QVERIFY2(std::abs(mass - nominal) <= 0.03 * nominal,
             qPrintable(QStringLiteral("%1: %2 kg/m").arg(s->name()).arg(mass)));
  }
  QVERIFY(checked > 150);
}

// A library in the user's folder whose name holds "GB" takes the place of
// the built-in one; the other regions stay.
void tst_regionalLibraries::userLibraryReplacesItsRegion() {
  scriptedPresenter presenter;
  QTemporaryDir dir;
  const QString folder = dir.path() + "/libraries/";
  QVERIFY(QDir().mkpath(folder));
  {
    document writer;
    absSection *own = writer.sectionModel->createEntity(QStringLiteral("GB-Own: Box 1"));
    own->link->flags = QStringLiteral("UL");
    own->area = 1e-3;
    QFile file(folder + "office-gb.lib.ormo");
    QVERIFY(writer.writeModelFile(&file, false, QRegularExpression(QStringLiteral("U"))));
  }
  document doc;
  doc.libraryFolder = folder;
  doc.reset();
  QVERIFY(section(doc, QStringLiteral("GB-Own: Box 1")));
  QVERIFY(!section(doc, QStringLiteral("GB-UB: UB 203x133x25")));
  QVERIFY(!doc.materialModel->findByName(QStringLiteral("GB: S355")));
  QVERIFY(section(doc, QStringLiteral("EU-IPE: IPE 200")));
  QVERIFY(section(doc, QStringLiteral("RU-Б: 20Б1")));
  QVERIFY(presenter.shown.isEmpty());
}

// A model that uses one library section saves its section type alone and
// finds the section again when it is read.
void tst_regionalLibraries::savedModelCarriesOnlyWhatItUses() {
  scriptedPresenter presenter;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("frame.ormo"));
  {
    document doc;
    absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("beam"));
    absSection *ub = section(doc, QStringLiteral("GB-UB: UB 203x133x25"));
    QVERIFY(ub);
    type->setSection(ub);
    type->setMaterial(ub->material);
    QFile file(path);
    QVERIFY(doc.writeModelFile(&file, false, QRegularExpression(QStringLiteral("[UH]"))));
  }
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray text = qUncompress(file.readAll());
  file.close();
  QVERIFY(text.contains("<SectionType"));
  QVERIFY(!text.contains("<Section "));
  QVERIFY(!text.contains("<Material "));
  QVERIFY(!text.contains("<SectionShape "));
  QVERIFY(text.size() < 6000);

  document doc;
  QVERIFY(file.open(QIODevice::ReadOnly));
  QVERIFY(doc.loadFile(&file, true));
  auto *type = static_cast<absSecType *>(doc.sectionTypeModel->findByName(QStringLiteral("beam")));
  QVERIFY(type);
  QCOMPARE(type->section, section(doc, QStringLiteral("GB-UB: UB 203x133x25")));
  QCOMPARE(type->material->name(), QStringLiteral("GB: S355"));
  QVERIFY(presenter.shown.isEmpty());
}

ORMO_TEST(tst_regionalLibraries)
#include "tst_regionallibraries.moc"
