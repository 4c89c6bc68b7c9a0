/*
 * Keeps the contents of the four library tables in memory and replays them into another document.
 * A readWatch records the state before a read, and its keep() turns the tables into a snapshot if
 * its conditions still hold; copyInto later finds the snapshot by reading order, compares file
 * stamps and recreates the entities. Snapshots name entities by table and row, so that references
 * can be rebuilt among the new entities. The list of snapshots is shared by the whole process and
 * guarded by one mutex, which is not held while files are examined or entities made.
 */
#include "document/librarycopies.h"

#include "document/document.h"
#include "document/groupingnotice.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/abssheet.h"
#include "models/modelmaterial.h"
#include "models/modelsection.h"
#include "models/modelsectionshape.h"
#include "models/modelsheetshells.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <algorithm>
#include <array>
#include <list>
#include <memory>

namespace {
// These values index the array from libraryTables and the current rows of a snapshot, so the three
// orders must agree. Sections come last because they refer to shapes and materials, which matters
// when creation numbers are equal.
enum table_t { tableStyles, tableShapes, tableMaterials, tableSections, tableCount };

std::array<modelBaseclass_statics *, tableCount> libraryTables(const document &doc) {
  return {doc.styleModel, doc.sectionShapeModel, doc.materialModel, doc.sectionModel};
}

// A missing table counts as not empty, and so does a table without rows whose current entity is
// set.
bool tablesEmpty(const document &doc) {
  for (modelBaseclass_statics *m : libraryTables(doc))
    if (!m || m->count() != 0)
      return false;
  return !doc.styleModel->currentEntity && !doc.sectionShapeModel->currentEntity &&
         !doc.materialModel->currentEntity && !doc.sectionModel->currentEntity;
}

using stamp_t = libraryCopies::fileStamp;

// Built-in paths, those starting with ":/", get no stamp. The result is therefore shorter than the
// order when it names such files, but two lists made from the same order still match position by
// position.
std::vector<stamp_t> stampsOf(const QStringList &order) {
  std::vector<stamp_t> stamps;
  for (const QString &path : order)
    if (!path.startsWith(QLatin1String(":/")))
      stamps.push_back(libraryCopies::stampOf(path));
  return stamps;
}

// What an entity carries in its link record.
struct linkValues_t {
  QString name;
  sharedText flags;
  QStringList keywords;
  QString annotation;

  explicit linkValues_t(const abstractEntity *e) : name(e->name()) {
    // Without a link record only the name is kept, and the other values stay empty.
    if (e->link) {
      flags = e->link->flags;
      keywords = e->link->keywords();
      annotation = e->link->annotation();
    }
  }
  void giveTo(abstractEntity *e) const {
    if (!e->link)
      return;
    e->link->flags = flags;
    if (!keywords.isEmpty())
      e->link->setKeywords(keywords);
    if (!annotation.isEmpty())
      e->link->setAnnotation(annotation);
  }
};

// The plain values of a style, read and given as one list.
constexpr glColour_t absStyle::*styleColours[] = {
    &absStyle::constructionColour, &absStyle::variableColour, &absStyle::inkColour,
    &absStyle::dimensionColour, &absStyle::textColour};
constexpr double absStyle::*styleSizes[] = {&absStyle::inkWidth, &absStyle::leaderGap,
                                            &absStyle::arrowSize};

// The constructor reads the values from a style and giveTo writes them to another; a new plain
// colour or size needs only an entry in the lists above, while any other field must be added in
// both places.
struct style_t : linkValues_t {
  explicit style_t(const absStyle *s)
      : linkValues_t(s), font(s->textFont), pattern(s->pattern), extras(s->extras) {
    for (std::size_t i = 0; i < std::size(styleColours); ++i)
      colours[i] = s->*styleColours[i];
    for (std::size_t i = 0; i < std::size(styleSizes); ++i)
      sizes[i] = s->*styleSizes[i];
  }
  void giveTo(absStyle *s) const {
    linkValues_t::giveTo(s);
    for (std::size_t i = 0; i < std::size(styleColours); ++i)
      s->*styleColours[i] = colours[i];
    for (std::size_t i = 0; i < std::size(styleSizes); ++i)
      s->*styleSizes[i] = sizes[i];
    s->setFont(font);
    s->setPattern(pattern);
    s->extras = extras;
  }
  // Sized from the member lists, so the arrays grow with them.
  glColour_t colours[std::size(styleColours)];
  double sizes[std::size(styleSizes)];
  QFont font;
  QList<double> pattern;
  QMap<QString, QVariant> extras;
};

struct shape_t : linkValues_t {
  explicit shape_t(const absSectionShape *s)
      : linkValues_t(s), surfaces(s->surfaces), cylinders(s->cylinders) {}
  void giveTo(absSectionShape *s) const {
    linkValues_t::giveTo(s);
    s->surfaces = surfaces;
    s->cylinders = cylinders;
  }
  std::vector<absSectionShape::surface_t> surfaces;
  std::vector<absSectionShape::cylinder_t> cylinders;
};

// A material's values, read and given as one list.
constexpr double absMaterial::*materialValues[] = {
    &absMaterial::E, &absMaterial::G, &absMaterial::density, &absMaterial::alpha, &absMaterial::Py};

struct material_t : linkValues_t {
  explicit material_t(const absMaterial *m) : linkValues_t(m) {
    for (std::size_t i = 0; i < std::size(materialValues); ++i)
      values[i] = m->*materialValues[i];
  }
  void giveTo(absMaterial *m) const {
    linkValues_t::giveTo(m);
    for (std::size_t i = 0; i < std::size(materialValues); ++i)
      m->*materialValues[i] = values[i];
  }
  double values[std::size(materialValues)];
};

// Has no giveTo for the whole section: the material and shape are known here only by row, and
// copySnapshot must turn those rows into the new document's entities.
struct section_t : linkValues_t {
  explicit section_t(const absSection *s) : linkValues_t(s), specialKind(s->specialKind) {
    for (int i = 0; i < absSection::valueCount; ++i)
      values[i] = s->value(i);
  }
  double values[absSection::valueCount];
  int specialKind;
  // Rows of the material and shape (-1: none), and whether the shape was
  // referenced first: the targets list their dependants in that order.
  int material = -1;
  int shape = -1;
  bool shapeFirst = false;
};

// Once kept, a snapshot is reached only through pointers to const, so several copies may read it
// at the same time without the lock.
struct snapshot_t {
  QStringList order;
  std::vector<stamp_t> stamps;
  QStringList read;
  std::vector<style_t> styles;
  std::vector<shape_t> shapes;
  std::vector<material_t> materials;
  std::vector<section_t> sections;
  // (table, row) of every entity in the order the read made them.
  std::vector<std::pair<int, int>> made;
  // The row of each table's current entity (-1: none).
  std::array<int, tableCount> current{{-1, -1, -1, -1}};
};

// A few reading orders are kept (most recently used first): a run uses one
// or two library folders, the tests some more.
constexpr std::size_t keptOrders = 4;
// Guards the list and its order, not the snapshots themselves; hold it for every access to the
// list.
QMutex keptMutex;
std::list<std::shared_ptr<const snapshot_t>> kept;

int currentRow(const modelBaseclass_statics *m, const abstractEntity *current) {
  return current ? m->rowOf(current) : -1;
}

// The snapshot of the document's library tables, or null when an entity
// refers to one the copy could not make before it.
std::shared_ptr<snapshot_t> snapshotOf(const document &doc) {
  auto s = std::make_shared<snapshot_t>();
  std::vector<std::pair<int, std::pair<int, int>>> byCreation;
  const auto tables = libraryTables(doc);
  // Collects all four tables and sorts by creation number, ties staying in table order. If a
  // material has number 3, a style 5 and a section 7, each in row 0, the result is (2,0), (0,0),
  // (3,0).
  for (int t = 0; t < tableCount; ++t)
    for (int row = 0, n = tables[std::size_t(t)]->count(); row < n; ++row)
      byCreation.push_back({tables[std::size_t(t)]->entityAt(row)->creationNumber, {t, row}});
  std::stable_sort(byCreation.begin(), byCreation.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  for (const auto &c : byCreation)
    s->made.push_back(c.second);

  for (absStyle *e : doc.styleModel->container.rows())
    s->styles.emplace_back(e);
  for (absSectionShape *e : doc.sectionShapeModel->container.rows())
    s->shapes.emplace_back(e);
  for (absMaterial *e : doc.materialModel->container.rows())
    s->materials.emplace_back(e);
  for (absSection *e : doc.sectionModel->container.rows()) {
    section_t c(e);
    c.material = e->material ? doc.materialModel->rowOf(e->material) : -1;
    c.shape = e->shape ? doc.sectionShapeModel->rowOf(e->shape) : -1;
    // The replay makes entities in creation order, so a material or shape must already exist when
    // its section is made. A section numbered 7 with a shape numbered 9 gives no snapshot, nor
    // does a reference to an entity outside the table. Equal numbers pass, since the stable sort
    // puts shapes and materials before sections.
    if ((e->material && (c.material < 0 || e->material->creationNumber > e->creationNumber)) ||
        (e->shape && (c.shape < 0 || e->shape->creationNumber > e->creationNumber)))
      return nullptr;
    // The order matters only when both are set; it is read from the first entry of the section's
    // references.
    c.shapeFirst = e->material && e->shape && e->link && e->link->references.items.size() > 0 &&
                   *e->link->references.items.begin() == e->shape;
    s->sections.push_back(std::move(c));
  }
  s->current = {currentRow(doc.styleModel, doc.styleModel->currentEntity),
                currentRow(doc.sectionShapeModel, doc.sectionShapeModel->currentEntity),
                currentRow(doc.materialModel, doc.materialModel->currentEntity),
                currentRow(doc.sectionModel, doc.sectionModel->currentEntity)};
  return s;
}

// Suspends undo recording for the copy, as a read does.
class undoSuspension {
public:
  // A count rather than a flag, so suspensions can nest and the destructor restores the outer
  // state on every way out.
  explicit undoSuspension(document &d) : doc(d) { ++doc.undoList.suspendCount; }
  ~undoSuspension() { --doc.undoList.suspendCount; }
  undoSuspension(const undoSuspension &) = delete;
  undoSuspension &operator=(const undoSuspension &) = delete;

private:
  document &doc;
};

// The table's current entity becomes the one at the row (-1: none).
template <typename M> void setCurrent(M *model, int row) {
  // A row outside the table gives no current entity instead of reading past the end.
  model->currentEntity =
      row >= 0 && row < model->count() ? model->container.rows()[std::size_t(row)] : nullptr;
}

// Expects the four tables to be empty, as copyInto checks: the saved rows of the current entities
// are applied to the new tables unchanged.
void copySnapshot(document &doc, const snapshot_t &s) {
  undoSuspension noUndo(doc);
  doc.beginBulkUpdateAll();
  // New entities by their old row, filled as the replay goes on, so that a section can find its
  // material and shape. An entity that could not be created stays null here.
  std::vector<absStyle *> styles(s.styles.size(), nullptr);
  std::vector<absSectionShape *> shapes(s.shapes.size(), nullptr);
  std::vector<absMaterial *> materials(s.materials.size(), nullptr);
  for (const auto &[table, row] : s.made) {
    const auto r = std::size_t(row);
    switch (table) {
    case tableStyles:
      // The assignment is also the test: values are given only when the table returned an entity.
      if ((styles[r] = doc.styleModel->createEntity(s.styles[r].name)))
        s.styles[r].giveTo(styles[r]);
      break;
    case tableShapes:
      if ((shapes[r] = doc.sectionShapeModel->createEntity(s.shapes[r].name)))
        s.shapes[r].giveTo(shapes[r]);
      break;
    case tableMaterials:
      if ((materials[r] = doc.materialModel->createEntity(s.materials[r].name)))
        s.materials[r].giveTo(materials[r]);
      break;
    case tableSections: {
      const section_t &c = s.sections[r];
      absSection *e = doc.sectionModel->createEntity(c.name);
      if (!e)
        break;
      c.linkValues_t::giveTo(e);
      for (int i = 0; i < absSection::valueCount; ++i)
        e->setValue(i, c.values[i]);
      e->specialKind = c.specialKind;
      absMaterial *material = c.material < 0 ? nullptr : materials[std::size_t(c.material)];
      absSectionShape *shape = c.shape < 0 ? nullptr : shapes[std::size_t(c.shape)];
      // Sets the shape ahead of the material when the source referenced it first, so that the
      // references arise in the same order. The setShape call after setMaterial then passes the
      // same shape again; without shapeFirst it is the only one.
      if (c.shapeFirst)
        e->setShape(shape);
      e->setMaterial(material);
      e->setShape(shape);
      break;
    }
    default:
      break;
    }
  }
  // Has to follow the loop, because the rows are looked up in the finished tables.
  setCurrent(doc.styleModel, s.current[tableStyles]);
  setCurrent(doc.sectionShapeModel, s.current[tableShapes]);
  setCurrent(doc.materialModel, s.current[tableMaterials]);
  setCurrent(doc.sectionModel, s.current[tableSections]);
  doc.endBulkUpdateAll(false);
  // What every library read leaves behind.
  markGroupingStale(doc);
  doc.postModelUpdate();
  doc.fileLoaded = true;
}
} // namespace

namespace libraryCopies {

fileStamp stampOf(const QString &path) {
  const QFileInfo info(path);
  fileStamp s;
  // A missing file keeps the default stamp (-1, 0, false). Missing both times therefore counts as
  // unchanged, while a file that appears or vanishes makes the stamps differ.
  if (info.exists()) {
    s.size = info.size();
    s.changed = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
    s.readable = info.isReadable();
  }
  return s;
}

readWatch::readWatch(const document &doc, const QStringList &order)
    : order(order), stamps(stampsOf(order)), startedEmpty(tablesEmpty(doc) && !doc.resultsExist) {
  // The row counts of the other tables are stored without names, in the order of allModels; keep()
  // walks the same list and compares by position.
  const auto tables = libraryTables(doc);
  for (modelBaseclass_statics *m : doc.allModels)
    if (std::find(tables.begin(), tables.end(), m) == tables.end())
      otherCounts.push_back(m->count());
}

void readWatch::keep(const document &doc, const QStringList &librariesRead) const {
  // One read reported as not clean, tables that were filled at the start or results in the
  // document rule the copy out.
  if (!allClean || !startedEmpty || doc.resultsExist)
    return;
  const auto tables = libraryTables(doc);
  std::size_t i = 0;
  for (modelBaseclass_statics *m : doc.allModels)
    if (std::find(tables.begin(), tables.end(), m) == tables.end())
      if (i >= otherCounts.size() || otherCounts[i++] != m->count())
        return;
  // Built before the lock is taken, so other threads wait only for the list work below.
  std::shared_ptr<snapshot_t> s = snapshotOf(doc);
  if (!s)
    return;
  s->order = order;
  s->stamps = stamps;
  s->read = librariesRead;
  QMutexLocker lock(&keptMutex);
  // Leaves at most one snapshot per reading order; the new one goes to the front, and the loop
  // then drops the least recently used. With four orders kept, a fifth pushes out the last.
  kept.remove_if([&](const std::shared_ptr<const snapshot_t> &k) { return k->order == order; });
  kept.push_front(std::move(s));
  while (kept.size() > keptOrders)
    kept.pop_back();
}

bool copyInto(document &doc, const QStringList &order) {
  // Each return of false comes before the first change to the document, so the caller can go on to
  // read the files.
  if (!tablesEmpty(doc))
    return false;
  std::shared_ptr<const snapshot_t> s;
  {
    QMutexLocker lock(&keptMutex);
    auto it =
        std::find_if(kept.begin(), kept.end(), [&](const auto &k) { return k->order == order; });
    if (it == kept.end())
      return false;
    // The shared pointer keeps the snapshot alive after the lock is released, even if another
    // thread drops it from the list meanwhile.
    s = *it;
    if (it != kept.begin())
      kept.splice(kept.begin(), kept, it);
  }
  // Compared outside the lock because it goes to the file system. An outdated snapshot stays in
  // the list until a keep() for the same order replaces it or it is pushed out.
  if (s->stamps != stampsOf(order))
    return false;
  // When no library was read there is nothing to replay: the tables, the undo state and fileLoaded
  // are left alone, yet the call succeeds and sets the empty list.
  if (!s->read.isEmpty())
    copySnapshot(doc, *s);
  doc.librariesRead = s->read;
  return true;
}

void forgetAll() {
  QMutexLocker lock(&keptMutex);
  kept.clear();
}
} // namespace libraryCopies
