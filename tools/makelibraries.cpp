// Makes the built-in section libraries from the dimension tables in
// data/sections/: the drawing shapes of resources/base.lib.ormo and one
// regional library per block of data/sections/libraries.txt. Every property
// is computed from the section's outline (fillets and tapers included) by
// the program's section-property module and written by the model-file
// writer, so a wrong dimension is mended in its table and the libraries made
// again:
//
//   ormo_makelibraries data/sections resources
//
// A table is a text file: "#" starts a comment, a line "#! key=value" sets
// one of the table's defaults (kind, label, units, and any column), the first other
// line names the columns, each further line is one section. Kinds and their
// columns (lengths in the table's units, "mm" or "in"):
//   I, channel   depth, width, web, flange, root [, toe, slope]
//   angle        depth, width, thickness, root [, toe]
//   rhs          depth, width, wall, outer, inner (corner radii)
//   chs          diameter, wall
// The section is named "<label>: <designation>".

#include "document/document.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/numeric.h"
#include "entities/sectionproperties.h"
#include "fileformat/modelreader.h"
#include "fileformat/xmlhandler.h"
#include "models/modelbaseclass.h"
#include "models/modelmaterial.h"
#include "models/modelsection.h"
#include "models/modelsectionshape.h"
#include "models/modelsheetshells.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {
struct table_t {
  QString kind, label, units = QStringLiteral("mm");
  QStringList columns;
  QHash<QString, QString> defaults;
  QList<QStringList> rows;
};

[[noreturn]] void fail(const QString &text) {
  std::fprintf(stderr, "ormo_makelibraries: %s\n", qPrintable(text));
  std::exit(1);
}

table_t readTable(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    fail(QStringLiteral("cannot read %1").arg(path));
  table_t t;
  int lineNumber = 0;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    ++lineNumber;
    if (line.startsWith(QLatin1String("#!"))) {
      // One default a line: "#! key=value", the value up to the line's end.
      const QString pair = line.mid(2).trimmed();
      const int eq = pair.indexOf(QLatin1Char('='));
      if (eq <= 0)
        fail(QStringLiteral("%1:%2: expected key=value").arg(path).arg(lineNumber));
      const QString key = pair.left(eq).trimmed(), value = pair.mid(eq + 1).trimmed();
      if (key == QLatin1String("kind"))
        t.kind = value;
      else if (key == QLatin1String("label"))
        t.label = value;
      else if (key == QLatin1String("units"))
        t.units = value;
      else
        t.defaults.insert(key, value);
      continue;
    }
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
      continue;
    QStringList cells = line.split(QLatin1Char(','));
    for (QString &c : cells)
      c = c.trimmed();
    if (t.columns.isEmpty()) {
      t.columns = cells;
      continue;
    }
    if (cells.size() != t.columns.size())
      fail(QStringLiteral("%1:%2: %3 cells, %4 columns")
               .arg(path)
               .arg(lineNumber)
               .arg(cells.size())
               .arg(t.columns.size()));
    t.rows << cells;
  }
  if (t.kind.isEmpty() || t.label.isEmpty() || t.columns.value(0) != QLatin1String("designation"))
    fail(QStringLiteral("%1: needs kind, label and a designation column").arg(path));
  if (t.units != QLatin1String("mm") && t.units != QLatin1String("in"))
    fail(QStringLiteral("%1: units are mm or in").arg(path));
  return t;
}

// One row's value of a column, or the table's default, in metres (lengths)
// or as written (a slope); `fallback` when neither is given.
struct row_t {
  const table_t *table;
  const QStringList *cells;
  double get(const QString &column, bool length = true, double fallback = NAN) const {
    const int i = table->columns.indexOf(column);
    QString text = i >= 0 ? cells->at(i) : table->defaults.value(column);
    if (text.isEmpty()) {
      if (std::isnan(fallback))
        fail(QStringLiteral("%1 %2: no %3").arg(table->label, cells->at(0), column));
      return fallback;
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || v < 0)
      fail(QStringLiteral("%1 %2: bad %3 '%4'").arg(table->label, cells->at(0), column, text));
    if (!length)
      return v;
    return v * (table->units == QLatin1String("in") ? 0.0254 : 0.001);
  }
};

// The fourteen values of a section from its table row.
struct values_t {
  double v[14] = {};
};

values_t computeSection(const table_t &t, const QStringList &cells) {
  namespace sp = sectionProperties;
  const row_t r{&t, &cells};
  sp::outline_t outline;
  double depthRatio = 0, widthRatio = 0;
  if (t.kind == QLatin1String("I") || t.kind == QLatin1String("channel")) {
    const double d = r.get("depth"), b = r.get("width"), tw = r.get("web"), tf = r.get("flange");
    const double root = r.get("root"), toe = r.get("toe", true, 0),
                 slope = r.get("slope", false, 0);
    outline = t.kind == QLatin1String("I") ? sp::iSection(d, b, tw, tf, root, toe, slope)
                                           : sp::channel(d, b, tw, tf, root, toe, slope);
    depthRatio = d / tf;
    widthRatio = b / tw;
  } else if (t.kind == QLatin1String("angle")) {
    const double d = r.get("depth"), b = r.get("width"), th = r.get("thickness");
    outline = sp::angle(d, b, th, r.get("root"), r.get("toe", true, 0));
    depthRatio = d / th;
    widthRatio = b / th;
  } else if (t.kind == QLatin1String("rhs")) {
    const double d = r.get("depth"), b = r.get("width"), w = r.get("wall");
    outline = sp::rectangularHollow(d, b, w, r.get("outer"), r.get("inner"));
    depthRatio = d / w;
    widthRatio = b / w;
  } else if (t.kind == QLatin1String("chs")) {
    const double d = r.get("diameter"), w = r.get("wall");
    outline = sp::circularHollow(d, w);
    depthRatio = widthRatio = d / w;
  } else {
    fail(QStringLiteral("%1: unknown kind %2").arg(t.label, t.kind));
  }
  sp::output_t out;
  if (!sp::compute(outline, out))
    fail(QStringLiteral("%1 %2: the outline encloses no area").arg(t.label, cells.at(0)));
  // Five figures, as a section type keeps them: the files stay short.
  values_t r5;
  const double all[14] = {out.Ixx, out.Iyy,    out.J,   out.area,   out.depth,  out.width, out.Zxx,
                          out.Zyy, out.flange, out.web, depthRatio, widthRatio, out.Sxx,   out.Syy};
  for (int i = 0; i < 14; ++i)
    r5.v[i] = roundSignificant(all[i], 5);
  return r5;
}

void setValues(absSection *s, const values_t &r) {
  double *fields[14] = {&s->Ixx, &s->Iyy,    &s->J,   &s->area, &s->dX,  &s->dY,  &s->Zxx,
                        &s->Zyy, &s->flange, &s->web, &s->D_t,  &s->B_t, &s->Sxx, &s->Syy};
  for (int i = 0; i < 14; ++i)
    *fields[i] = r.v[i];
}

QString shapeOfKind(const QString &kind) {
  static const QHash<QString, QString> shapes = {{"I", "I-section"},
                                                 {"channel", "Channel"},
                                                 {"angle", "Angle"},
                                                 {"rhs", "Rectangular hollow"},
                                                 {"chs", "Circular hollow"}};
  return shapes.value(kind);
}

// The drawing shapes: unit outlines (x across the width, y across the depth,
// both -0.5 to 0.5) drawn as the sides of their extrusion from z 0 to 1.
using outline2_t = std::vector<std::pair<double, double>>;

void addSides(absSectionShape *shape, const outline2_t &ring, bool hole) {
  // The ring runs anticlockwise; a hole's sides face its middle.
  const size_t n = ring.size();
  for (size_t i = 0; i < n; ++i) {
    const auto &p = ring[i];
    const auto &q = ring[(i + 1) % n];
    double nx = q.second - p.second, ny = p.first - q.first;
    const double length = std::hypot(nx, ny);
    if (length <= 0)
      continue;
    nx /= length;
    ny /= length;
    if (hole) {
      nx = -nx;
      ny = -ny;
    }
    absSectionShape::surface_t s;
    s.corner[0] = vector3(p.first, p.second, 0);
    s.corner[1] = vector3(p.first, p.second, 1);
    s.corner[2] = vector3(q.first, q.second, 1);
    s.corner[3] = vector3(q.first, q.second, 0);
    s.normal = vector3(nx, ny, 0);
    shape->surfaces.push_back(s);
  }
}

void makeShapes(document &doc) {
  absSectionShape *elliptical = doc.sectionShapeModel->createEntity(QStringLiteral("Elliptical"));
  elliptical->cylinders.push_back({0.5, 0.5, 1});
  elliptical->link->flags = QStringLiteral("L");
  const double f = 0.1, w = 0.04; // flange and web of the drawings
  struct shape_t {
    const char *name;
    const char *keywords;
    outline2_t ring, hole;
  };
  const std::vector<shape_t> shapes = {
      {"I-section",
       "UB,UC,I,H",
       {{-0.5, -0.5},
        {0.5, -0.5},
        {0.5, -0.5 + f},
        {w, -0.5 + f},
        {w, 0.5 - f},
        {0.5, 0.5 - f},
        {0.5, 0.5},
        {-0.5, 0.5},
        {-0.5, 0.5 - f},
        {-w, 0.5 - f},
        {-w, -0.5 + f},
        {-0.5, -0.5 + f}},
       {}},
      {"Channel",
       "RSC,PFC,C",
       {{-0.5, -0.5},
        {0.5, -0.5},
        {0.5, -0.5 + f},
        {-0.5 + 2 * w, -0.5 + f},
        {-0.5 + 2 * w, 0.5 - f},
        {0.5, 0.5 - f},
        {0.5, 0.5},
        {-0.5, 0.5}},
       {}},
      {"Zed",
       "ZED,Z",
       {{-2 * w, -0.5},
        {0.5, -0.5},
        {0.5, -0.5 + f},
        {2 * w, -0.5 + f},
        {2 * w, 0.5},
        {-0.5, 0.5},
        {-0.5, 0.5 - f},
        {-2 * w, 0.5 - f}},
       {}},
      {"Angle",
       "ANGLE,L",
       {{-0.5, -0.5},
        {0.5, -0.5},
        {0.5, -0.5 + f},
        {-0.5 + f, -0.5 + f},
        {-0.5 + f, 0.5},
        {-0.5, 0.5}},
       {}},
      {"Tee",
       "TEE,T",
       {{-w, -0.5},
        {w, -0.5},
        {w, 0.5 - f},
        {0.5, 0.5 - f},
        {0.5, 0.5},
        {-0.5, 0.5},
        {-0.5, 0.5 - f},
        {-w, 0.5 - f}},
       {}},
      {"Rectangular hollow",
       "RHS,SHS,HSS",
       {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}},
       {{-0.5 + f, -0.5 + f}, {0.5 - f, -0.5 + f}, {0.5 - f, 0.5 - f}, {-0.5 + f, 0.5 - f}}},
  };
  for (const shape_t &s : shapes) {
    absSectionShape *shape = doc.sectionShapeModel->createEntity(QString::fromLatin1(s.name));
    addSides(shape, s.ring, false);
    if (!s.hole.empty())
      addSides(shape, s.hole, true);
    shape->link->flags = QStringLiteral("L");
    shape->link->setKeywords(QString::fromLatin1(s.keywords).split(QLatin1Char(',')));
  }
  absSectionShape *tube = doc.sectionShapeModel->createEntity(QStringLiteral("Circular hollow"));
  tube->cylinders.push_back({0.5, 0.5, 1});
  tube->cylinders.push_back({0.5 - f, 0.5 - f, 1});
  tube->link->flags = QStringLiteral("L");
  tube->link->setKeywords({QStringLiteral("CHS"), QStringLiteral("PIPE")});
}

// Clears the flags of every entity, so that a write with the filter "L"
// takes only what is made after it.
void forgetEverything(document &doc) {
  for (modelBaseclass_statics *m : doc.allModels)
    for (int row = 0; row < m->count(); ++row)
      if (abstractEntity *e = m->entityAt(row); e && e->link)
        e->link->flags = QString();
}

void write(document &doc, const QString &path) {
  const QByteArray text =
      composeModelText(modelElementKinds(&doc), QRegularExpression(QStringLiteral("L")), false);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
    fail(QStringLiteral("cannot write %1").arg(path));
}

struct library_t {
  QString file;
  QString material; // name | key=value ...
  QStringList tables;
};

QList<library_t> readManifest(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    fail(QStringLiteral("cannot read %1").arg(path));
  QList<library_t> libraries;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
      continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      libraries.append({line.mid(1, line.size() - 2), QString(), {}});
    } else if (libraries.isEmpty()) {
      fail(QStringLiteral("%1: a library block must come first").arg(path));
    } else if (line.startsWith(QLatin1String("material:"))) {
      libraries.last().material = line.mid(9).trimmed();
    } else {
      libraries.last().tables << line;
    }
  }
  return libraries;
}

absMaterial *makeMaterial(document &doc, const QString &spec) {
  const QStringList parts = spec.split(QLatin1Char('|'));
  if (parts.size() != 2)
    fail(QStringLiteral("material '%1': name | values").arg(spec));
  absMaterial *m = doc.materialModel->createEntity(parts[0].trimmed());
  for (const QString &pair : parts[1].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString key = pair.section(QLatin1Char('='), 0, 0);
    const double v = pair.section(QLatin1Char('='), 1).toDouble();
    if (key == QLatin1String("E"))
      m->E = v;
    else if (key == QLatin1String("G"))
      m->G = v;
    else if (key == QLatin1String("density"))
      m->density = v;
    else if (key == QLatin1String("alpha"))
      m->alpha = v;
    else if (key == QLatin1String("Py"))
      m->Py = v;
    else
      fail(QStringLiteral("material '%1': unknown value %2").arg(spec, key));
  }
  m->link->flags = QStringLiteral("L");
  return m;
}
} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The files' header names the program that wrote them.
  QCoreApplication::setApplicationName(QStringLiteral("ORMO"));
  // On a shared machine ORMO_JOBS limits the threads, as it does the build.
  if (const int jobs = qEnvironmentVariableIntValue("ORMO_JOBS"); jobs > 0)
    QThreadPool::globalInstance()->setMaxThreadCount(jobs);
  if (argc != 3) {
    std::fprintf(stderr, "Usage: ormo_makelibraries DATA_FOLDER RESOURCE_FOLDER\n");
    return 2;
  }
  const QDir data(QString::fromLocal8Bit(argv[1])), out(QString::fromLocal8Bit(argv[2]));

  // A new model, without the libraries this program is about to replace.
  document doc;
  doc.sectionModel->clear();
  doc.materialModel->clear();
  doc.sectionShapeModel->clear();
  forgetEverything(doc);

  // The base library: the style "Default", "Elliptical" and the shapes.
  if (abstractEntity *style = doc.styleModel->findByName(QStringLiteral("Default")))
    style->link->flags = QStringLiteral("L");
  else
    fail(QStringLiteral("the base library has no style \"Default\""));
  makeShapes(doc);
  write(doc, out.filePath(QStringLiteral("base.lib.ormo")));
  forgetEverything(doc);

  int total = 0;
  for (const library_t &library : readManifest(data.filePath(QStringLiteral("libraries.txt")))) {
    absMaterial *steel = makeMaterial(doc, library.material);
    int count = 0;
    for (const QString &tableLine : library.tables) {
      // The table, then its options for this library.
      const QStringList words = tableLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      table_t t = readTable(data.filePath(words.value(0)));
      QString strip;
      for (const QString &option : words.mid(1)) {
        if (option.startsWith(QLatin1String("label=")))
          t.label = option.mid(6);
        else if (option.startsWith(QLatin1String("strip=")))
          strip = option.mid(6) + QLatin1Char(' ');
        else
          fail(QStringLiteral("%1: unknown option %2").arg(library.file, option));
      }
      auto *shape =
          static_cast<absSectionShape *>(doc.sectionShapeModel->findByName(shapeOfKind(t.kind)));
      // The sections are computed side by side, then made in table order.
      const QList<values_t> values = QtConcurrent::blockingMapped(
          t.rows, [&t](const QStringList &cells) { return computeSection(t, cells); });
      for (int i = 0; i < t.rows.size(); ++i) {
        QString designation = t.rows[i].at(0);
        if (!strip.isEmpty() && designation.startsWith(strip))
          designation = designation.mid(strip.size());
        const QString name = QStringLiteral("%1: %2").arg(t.label, designation);
        if (doc.sectionModel->findByName(name))
          fail(QStringLiteral("%1 is listed twice").arg(name));
        absSection *s = doc.sectionModel->createEntity(name);
        if (!s || s->name() != name)
          fail(QStringLiteral("cannot make %1").arg(name));
        setValues(s, values[i]);
        s->setMaterial(steel);
        s->setShape(shape);
        s->link->flags = QStringLiteral("L");
        ++count;
      }
    }
    write(doc, out.filePath(library.file + QStringLiteral(".lib.ormo")));
    forgetEverything(doc);
    std::printf("%s: %d sections\n", qPrintable(library.file), count);
    total += count;
  }
  std::printf("%d sections in all\n", total);
  return 0;
}
