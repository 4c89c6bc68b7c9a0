#include "ormotest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

// The folders of src/ form layers; a file may include headers of its own
// layer or a lower one only, so that each layer builds and tests without the
// ones above it.
namespace {
struct layer_t {
  const char *folder;
  int level;
};
// Lowest first. Entities and expressions are one layer (formulas name
// entities, entities hold formulas).
const layer_t layers[] = {
    {"entities", 0}, {"expressions", 0}, {"models", 1}, {"document", 2}, {"fileformat", 3},
    {"world", 3},    {"app", 4},         {"views", 5},  {"editing", 6},  {"sections", 6},
    {"sheets", 6},   {"results", 6},     {"legacy", 6}, {"reports", 7},
};
// Folders of one level that still must not include each other.
const char *const apart[][2] = {{"fileformat", "world"}};

int levelOf(const QString &folder) {
  for (const layer_t &l : layers)
    if (folder == QLatin1String(l.folder))
      return l.level;
  return -1;
}

// Whether a file in folder `from` may include a header in folder `to`. A
// folder missing from the table may do nothing: it has to be placed first.
bool mayInclude(const QString &from, const QString &to) {
  if (from == to)
    return levelOf(from) >= 0;
  const int f = levelOf(from), t = levelOf(to);
  if (f < 0 || t < 0 || t > f)
    return false;
  for (const auto &pair : apart)
    if ((from == QLatin1String(pair[0]) && to == QLatin1String(pair[1])) ||
        (from == QLatin1String(pair[1]) && to == QLatin1String(pair[0])))
      return false;
  return true;
}

// Every include in the files under src/ (below the root src/ itself, whose
// main.cpp stands above all layers) that breaks the order, as
// "src/<file> -> <included path>".
QStringList upwardIncludes(const QString &sourceRoot) {
  static const QRegularExpression includeLine(
      QStringLiteral("^\\s*#\\s*include\\s*(?:\"([^\"]+)\"|<([^>]+)>)"));
  const QDir src(sourceRoot + QStringLiteral("/src"));
  QStringList found;
  QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = src.relativeFilePath(path);
    const QString from = relative.section('/', 0, 0);
    if (!relative.contains('/'))
      continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
      continue;
    while (!file.atEnd()) {
      const QString line = QString::fromUtf8(file.readLine());
      const QRegularExpressionMatch m = includeLine.match(line);
      if (!m.hasMatch())
        continue;
      const bool quoted = !m.captured(1).isEmpty();
      const QString included = quoted ? m.captured(1) : m.captured(2);
      // A quoted include is first looked for beside the file.
      QString target;
      const QString beside = QDir::cleanPath(QFileInfo(path).path() + '/' + included);
      if (quoted && QFileInfo::exists(beside))
        target = src.relativeFilePath(beside);
      else
        target = QDir::cleanPath(included);
      if (!target.contains('/'))
        continue; // a system or library header
      const QString to = target.section('/', 0, 0);
      if (!quoted && levelOf(to) < 0)
        continue; // <QtCore/...> and the like
      if (!mayInclude(from, to))
        found << QStringLiteral("src/%1 -> %2").arg(relative, target);
    }
  }
  found.sort();
  return found;
}


void writeFile(const QString &path, const QByteArray &text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(text);
}
} // namespace

class tst_layers : public QObject {
  Q_OBJECT
private slots:
  void ruleFollowsTheLayerOrder_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("own folder") << "models"
                                << "models" << true;
    QTest::newRow("entities with expressions") << "entities"
                                               << "expressions" << true;
    QTest::newRow("expressions with entities") << "expressions"
                                               << "entities" << true;
    QTest::newRow("models down to entities") << "models"
                                             << "entities" << true;
    QTest::newRow("fileformat down to document") << "fileformat"
                                                 << "document" << true;
    QTest::newRow("world down to document") << "world"
                                            << "document" << true;
    QTest::newRow("app down to world") << "app"
                                       << "world" << true;
    QTest::newRow("views down to app") << "views"
                                       << "app" << true;
    QTest::newRow("reports down to sheets") << "reports"
                                            << "sheets" << true;
    QTest::newRow("entities up to models") << "entities"
                                           << "models" << false;
    QTest::newRow("expressions up to document") << "expressions"
                                                << "document" << false;
    QTest::newRow("models up to document") << "models"
                                           << "document" << false;
    QTest::newRow("document up to fileformat") << "document"
                                               << "fileformat" << false;
    QTest::newRow("fileformat beside world") << "fileformat"
                                             << "world" << false;
    QTest::newRow("world beside fileformat") << "world"
                                             << "fileformat" << false;
    QTest::newRow("document up to app") << "document"
                                        << "app" << false;
    QTest::newRow("app up to views") << "app"
                                     << "views" << false;
    QTest::newRow("unplaced folder") << "gadgets"
                                     << "entities" << false;
    QTest::newRow("into an unplaced folder") << "app"
                                             << "gadgets" << false;
  }
  void ruleFollowsTheLayerOrder() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, allowed);
    QCOMPARE(mayInclude(from, to), allowed);
  }

  // A small tree with one include of each form: only the upward ones are
  // reported, however they are spelled.
  void scanFindsUpwardIncludesInATree() {
    QTemporaryDir dir;
    const QString src = dir.filePath("src");
    writeFile(src + "/main.cpp", "#include \"app/shell.h\"\n");
    writeFile(src + "/app/shell.h", "#pragma once\n#include \"world/view.h\"\n");
    writeFile(src + "/world/view.h", "#include \"fileformat/reader.h\"\n");
    writeFile(src + "/fileformat/reader.h", "#include <QString>\n#include \"document/doc.h\"\n");
    writeFile(src + "/document/doc.h", "#pragma once\n");
    writeFile(src + "/models/table.h", "#include \"table2.h\"\n"
                                       "// #include \"app/shell.h\" in a comment is no include\n"
                                       "  #  include \"../document/doc.h\"\n"
                                       "#include <app/shell.h>\n"
                                       "#include <QtCore/QObject>\n");
    writeFile(src + "/models/table2.h", "#include \"entities/node.h\"\n");
    writeFile(src + "/entities/node.h", "#include \"expressions/f.h\"\n");
    writeFile(src + "/expressions/f.h", "#include \"entities/node.h\"\n");
    QCOMPARE(upwardIncludes(dir.path()), QStringList({
                                             "src/models/table.h -> app/shell.h",
                                             "src/models/table.h -> document/doc.h",
                                             "src/world/view.h -> fileformat/reader.h",
                                         }));
  }

  void sourceTreeKeepsTheLayerOrder() {
    const QString root = QStringLiteral(ORMO_SOURCE_DIR);
    QVERIFY(QFileInfo::exists(root + "/src/entities"));
    const QStringList found = upwardIncludes(root);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
  }
};

ORMO_TEST(tst_layers)
#include "tst_layers.moc"
