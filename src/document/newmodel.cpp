// What every model starts from: the gravity cases, the built-in images, the
// section libraries and the rigid-link section.

#include "document/document.h"
#include "document/librarycopies.h"
#include "document/libraryread.h"

#include "entities/absresource.h"
#include "entities/abssection.h"
#include "entities/grouploadcase.h"
#include "models/modeldrawing.h"
#include "models/modelloadcase.h"
#include "models/modelmiscshells.h"
#include "models/modelsection.h"
#include "models/modelsectionshape.h"
#include "models/modelsheetshells.h"

#include "models/messagepresenter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QRegularExpression>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Region codes in the order a user's library may claim them, and the
// built-in library of each region in the order they are read.
const char *const regionCodes[] = {"GB", "EU", "US", "CA", "AU", "JP", "RU", "SA"};
const char *const builtInRegional[] = {":/10-gb.lib.ormo", ":/10-eu.lib.ormo", ":/10-us.lib.ormo",
                                       ":/10-ca.lib.ormo", ":/10-au.lib.ormo", ":/10-sa.lib.ormo",
                                       ":/10-jp.lib.ormo", ":/10-ru.lib.ormo"};

// The built-in images, decoded once for the whole run: every new model
// (and every reset before a read) shares them instead of decoding them again.
QImage builtInImage(const QString &path) {
  static QHash<QString, QImage> decoded;
  auto it = decoded.constFind(path);
  if (it == decoded.constEnd())
    it = decoded.insert(path, QFile::exists(path) ? QImage(path) : QImage()); // missing: null
  return *it;
}

void markLibrary(abstractEntity *e, const QString &flags) {
  if (e && e->link)
    e->link->flags = flags;
}

// A library read stops here: no built-in library comes near it, and a file
// that never ends (a link to a device) must not hold up the start.
constexpr qint64 maxLibraryBytes = 256 * 1024 * 1024;

// The bytes of a user's library, or why there are none. Only a regular
// file (its links followed) is read, and only up to the limit: a pipe
// could block the start and a device never end.
bool userLibraryBytes(const QString &path, QByteArray &bytes, QString &problem) {
  const QString unreadable = QStringLiteral("The file cannot be read.");
  QFile file;
#ifdef Q_OS_UNIX
  // Opened without waiting for a writer, then asked what it is.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = unreadable;
    return false;
  }
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    problem = QStringLiteral("It is not a regular file.");
    return false;
  }
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    problem = unreadable;
    return false;
  }
#else
  if (!QFileInfo(path).isFile()) {
    problem = QStringLiteral("It is not a regular file.");
    return false;
  }
  file.setFileName(path);
  if (!file.open(QIODevice::ReadOnly)) {
    problem = unreadable;
    return false;
  }
#endif
  const QString tooLarge =
      QStringLiteral("The file is larger than %1 MB.").arg(maxLibraryBytes / (1024 * 1024));
  if (file.size() > maxLibraryBytes) {
    problem = tooLarge;
    return false;
  }
  // Read in pieces up to one byte past the limit: a file that grows while
  // it is read is stopped there too.
  constexpr qint64 piece = 1024 * 1024;
  bytes.clear();
  for (;;) {
    const qint64 at = bytes.size();
    const qint64 want = std::min(piece, maxLibraryBytes + 1 - at);
    if (want <= 0)
      break;
    bytes.resize(qsizetype(at + want));
    const qint64 got = file.read(bytes.data() + at, want);
    bytes.resize(qsizetype(at + std::max<qint64>(0, got)));
    if (got <= 0)
      break;
  }
  if (bytes.size() > maxLibraryBytes) {
    bytes.clear();
    problem = tooLarge;
    return false;
  }
  return true;
}

// What each library file was last told about, as it stood then, so that
// a notice is shown once while its file stays the same: the same size and
// time of change, or the same content.
struct toldNotice_t {
  libraryCopies::fileStamp stamp;
  QByteArray hash;
};
QHash<QString, toldNotice_t> toldNotices;

// What a left-out element holds, in the words of the Edit menu's windows:
// a person knows "section types", not the file's "SectionType".
QString leftOutKind(const QString &tag) {
  static const QHash<QString, QString> kinds = [] {
    QHash<QString, QString> k;
    const char *const pairs[][2] = {{"Expression", "expressions"},
                                    {"Point", "drawing objects"},
                                    {"Line", "drawing objects"},
                                    {"Circle", "drawing objects"},
                                    {"Plane", "drawing objects"},
                                    {"Dimension", "drawing objects"},
                                    {"Ink", "drawing objects"},
                                    {"Text", "drawing objects"},
                                    {"Resource", "images"},
                                    {"Title", "titles"},
                                    {"DOF", "DOFs"},
                                    {"asg", "cross-sections"},
                                    {"SectionType", "section types"},
                                    {"Node", "nodes"},
                                    {"Member", "members"},
                                    {"Node-load", "node loads"},
                                    {"Distributed-load", "member loads"},
                                    {"Settlement", "settlements"},
                                    {"Lack-of-fit", "lacks of fit"},
                                    {"Thermal-effect", "thermal effects"},
                                    {"Loadcase", "loadcases"},
                                    {"Swaycase", "swaycases"},
                                    {"Masscase", "mass-cases"},
                                    {"Natural-mode", "natural modes"},
                                    {"Combination", "combinations"},
                                    {"Group", "groups"},
                                    {"Forcing", "forced dynamics"},
                                    {"Footfall", "footfall"},
                                    {"Camera", "cameras"},
                                    {"Sheet", "sheets"},
                                    {"Report", "reports"},
                                    {"Results", "stored results"}};
    for (const auto &p : pairs)
      k.insert(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
    return k;
  }();
  const auto it = kinds.constFind(tag);
  return it != kinds.constEnd() ? *it : QStringLiteral("\"%1\" items").arg(tag.toHtmlEscaped());
}

// The notice of a library that could not be read or held more than
// library items, unless this file as it stands has been told about.
// The content is the file's bytes when they were read.
void tellOnce(const QString &path, const QByteArray *content, const libraryReadNotes_t &notes) {
  if (notes.problem.isEmpty() && notes.leftOut.isEmpty()) {
    toldNotices.remove(path);
    return;
  }
  toldNotice_t now;
  now.stamp = libraryCopies::stampOf(path);
  if (content)
    now.hash = QCryptographicHash::hash(*content, QCryptographicHash::Sha256);
  const auto it = toldNotices.constFind(path);
  const bool told = it != toldNotices.constEnd() &&
                    (it->stamp == now.stamp || (!now.hash.isEmpty() && it->hash == now.hash));
  toldNotices.insert(path, now);
  if (told)
    return;
  const QString name = QDir::toNativeSeparators(path).toHtmlEscaped();
  if (!notes.problem.isEmpty()) {
    messagePresenter::warn(
        QStringLiteral("The library file \"%1\" cannot be read, so it has been left out.<br>%2")
            .arg(name, notes.problem));
    return;
  }
  QStringList kinds;
  for (const QString &tag : notes.leftOut) {
    const QString kind = leftOutKind(tag);
    if (!kinds.contains(kind))
      kinds << kind;
  }
  messagePresenter::inform(
      QStringLiteral("The library file \"%1\" holds more than sections, section shapes, "
                     "materials and styles: its other items (%2) have been left out.")
          .arg(name, kinds.join(QStringLiteral(", "))));
}
} // namespace

QString document::defaultLibraryFolder() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/libraries/");
}

bool document::nameClaimsRegion(const QString &fileName, const QString &code) {
  // The code must stand as a token of its own ("my-GB.lib.ormo", "gb.x.lib.ormo"),
  // so that "africa.lib.ormo" does not claim "CA".
  // Each code's expression is made once: every reset asks for every file.
  static QMutex made;
  static QHash<QString, QRegularExpression> tokens;
  QMutexLocker lock(&made);
  auto it = tokens.constFind(code);
  if (it == tokens.constEnd())
    it = tokens.insert(
        code, QRegularExpression(
                  QStringLiteral("(^|[^A-Za-z0-9])%1\\.").arg(QRegularExpression::escape(code)),
                  QRegularExpression::CaseInsensitiveOption));
  const QRegularExpression token = *it;
  lock.unlock();
  return token.match(fileName).hasMatch();
}

QStringList document::libraryReadingOrder(const QString &folder) {
  QStringList paths;
  paths << QStringLiteral(":/base.lib.ormo");
  bool claimed[8] = {false, false, false, false, false, false, false, false};
  QDir dir(folder);
  if (!folder.isEmpty() && dir.exists()) {
    // The name pattern is matched here, as the listing would match it, with
    // an expression made once: the listing made it again at every reset.
    static const QRegularExpression libraryName =
        QRegularExpression::fromWildcard(QStringLiteral("*.lib.ormo"), Qt::CaseInsensitive);
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
      if (!libraryName.match(name).hasMatch())
        continue;
      for (int r = 0; r < 8; ++r)
        if (!claimed[r] && nameClaimsRegion(name, QString::fromLatin1(regionCodes[r])))
          claimed[r] = true;
      paths << dir.filePath(name);
    }
  }
  // The built-in list is in its own order; each is skipped when a user's
  // library has claimed its region.
  for (const char *path : builtInRegional) {
    const QString p = QString::fromLatin1(path);
    const QString code = p.mid(5, 2).toUpper();
    bool isClaimed = false;
    for (int r = 0; r < 8; ++r)
      if (code == QLatin1String(regionCodes[r]))
        isClaimed = claimed[r];
    if (!isClaimed)
      paths << p;
  }
  return paths;
}

groupLoadcase *document::gravityX() const {
  return specialLoadcaseModel->gravityLoadcase(0);
}

groupLoadcase *document::gravityY() const {
  return specialLoadcaseModel->gravityLoadcase(1);
}

groupLoadcase *document::gravityZ() const {
  return specialLoadcaseModel->gravityLoadcase(2);
}

void document::createDefaultContents() {
  specialLoadcaseModel->createGravityLoadcases();

  static const char *const images[][2] = {{"Texture: timber", ":/texture-timber.png"},
                                          {"Texture: marble", ":/texture-marble.png"},
                                          {"Texture: leather", ":/texture-leather.png"},
                                          {"Lumbrix logo", ":/large-lumbrix.png"}};
  for (const auto &image : images) {
    absResource *r = resourceModel->createEntity(QString::fromLatin1(image[0]));
    if (!r)
      continue;
    r->setImage(builtInImage(QString::fromLatin1(image[1])));
    markLibrary(r, QStringLiteral("L"));
  }

  // The libraries are read once per run for each reading order; later
  // resets copy what the read gave while their files stay the same.
  const QStringList order = libraryReadingOrder(libraryFolder);
  if (!libraryCopies::copyInto(*this, order)) {
    libraryCopies::readWatch watch(*this, order);
    librariesRead.clear();
    for (const QString &path : order) {
      bool clean = false;
      libraryReadNotes_t notes;
      QByteArray bytes;
      bool userBytes = false;
      if (path.startsWith(QLatin1String(":/"))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
          continue; // a built-in library that is not there is no fault
        readLibrary(*this, &file, &clean, &notes);
      } else if ((userBytes = userLibraryBytes(path, bytes, notes.problem))) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        readLibrary(*this, &buffer, &clean, &notes);
      }
      watch.fileRead(clean);
      if (notes.problem.isEmpty())
        librariesRead << path;
      tellOnce(path, userBytes ? &bytes : nullptr, notes);
    }
    watch.keep(*this, librariesRead);
  }

  if (absSection *link = sectionModel->createEntity(QStringLiteral("Special: Rigid Link"))) {
    link->setSpecialKind(absSection::kindRigidLink);
    link->setShape(sectionShapeModel->container.findByName(QStringLiteral("Elliptical")));
    link->dX = 0.01;
    link->dY = 0.01;
    markLibrary(link, QStringLiteral("L"));
  }

  createReferenceGeometry();
}

void document::createReferenceGeometry() {
  auto *defaultStyle = static_cast<absStyle *>(styleModel->findByName(QStringLiteral("Default")));
  // The library's "Default" style is what new drawing objects take.
  if (defaultStyle && !styleModel->currentEntity)
    styleModel->currentEntity = defaultStyle;
  // Each object takes the default style and its definition from its
  // parameters, with no working plane.
  auto finish = [defaultStyle](objectParametric *o, const QString &flags) {
    markLibrary(o, flags);
    o->planeText().clear();
    o->setStyle(defaultStyle);
    o->setDefinition(o->constructionPrefix());
  };

  objPoint *origin = pointModel->createEntity(QStringLiteral("axis:origin"));
  if (origin) {
    origin->appendParameter(QStringLiteral("0,0,0"), objectParametric::kindDerived);
    finish(origin, QStringLiteral("L"));
  }

  static const char *const axes[][2] = {
      {"axis:X", "1,0,0"}, {"axis:Y", "0,1,0"}, {"axis:Z", "0,0,1"}};
  objLine *axisLines[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i) {
    objLine *line = lineModel->createEntity(QString::fromLatin1(axes[i][0]));
    if (!line)
      continue;
    line->appendEmptyParameter(origin);
    line->appendParameter(QString::fromLatin1(axes[i][1]), objectParametric::kindDerived);
    finish(line, QStringLiteral("L"));
    axisLines[i] = line;
  }

  // Each plane takes its two axes in cyclic order: X Y, Z X, Y Z.
  static const char *const planes[] = {"plane:XY", "plane:XZ", "plane:YZ"};
  static const int planeAxes[][2] = {{0, 1}, {2, 0}, {1, 2}};
  for (int i = 0; i < 3; ++i) {
    objPlane *plane = planeModel->createEntity(QString::fromLatin1(planes[i]));
    if (!plane)
      continue;
    plane->appendEmptyParameter(axisLines[planeAxes[i][0]]);
    plane->appendEmptyParameter(axisLines[planeAxes[i][1]]);
    // "plane:XY" is also the working plane a drawing view starts from.
    finish(plane, QLatin1String(i == 0 ? "DL" : "L"));
    if (i == 0)
      planeModel->currentEntity = plane;
  }
}
