/*
 * Implements drawing sheets, drawing styles and title blocks. A sheet's paper size sets the
 * proportions to which an area is fitted, and a zero side means no fixed paper. Sheet and
 * viewpoint point at each other, and the viewpoint's camera is registered as a reference of the
 * sheet, so setViewpoint(), setCamera() and the destructor keep both sides in step. Styles rebuild
 * their font metrics and pattern length whenever font or pattern is set through the setters.
 */
#include "entities/abssheet.h"

#include "entities/abscamera.h"
#include "entities/absresource.h"
#include "entities/entitytype.h"
#include "entities/viewpoint.h"

#include <QFontMetrics>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {
struct paperSize_t {
  const char *name;
  int width, height;
};
// setPaperFormatIndex() reads this table by position, so the order fixes what a format number
// means. Sizes are in millimetres; Window and Custom have none of their own.
const paperSize_t paperSizes[] = {{"Window", 0, 0},
                                  {"A4 Landscape", 297, 210},
                                  {"A3 Landscape", 420, 297},
                                  {"A2 Landscape", 594, 420},
                                  {"A1 Landscape", 840, 594},
                                  {"A0 Landscape", 1188, 840},
                                  {"A4 Portrait", 210, 297},
                                  {"A3 Portrait", 297, 420},
                                  {"A2 Portrait", 420, 594},
                                  {"A1 Portrait", 594, 840},
                                  {"A0 Portrait", 840, 1188},
                                  {"Letter", 216, 279},
                                  {"Custom", 0, 0}};

// A size's magnitude; the most negative int has none that fits, so the
// largest one stands in.
int magnitude(int millimetres) {
  return millimetres == INT_MIN ? INT_MAX : std::abs(millimetres);
}

// Nearest integer, ties to even.
int roundEven(double x) {
  return int(std::nearbyint(x));
}

// The area's width with the height of the aspect height/width; when that is
// too tall, the area's height with the width it allows.
QSize fitAspect(const QSize &area, double width, double height) {
  // For an area of 1000 by 600 and paper of 297 by 210, the full width needs a height of 707,
  // which is too tall; the width becomes 1000 * 600 / 707, so the result is 849 by 600.
  const int W = area.width(), H = area.height();
  const int h = roundEven(W * height / width);
  if (h <= H)
    return {W, h};
  // Reached only when the area's height is negative; returning here avoids a division by zero
  // below.
  if (h <= 0)
    return area;
  return {roundEven(double(W) * H / h), H};
}
} // namespace

// ---------------------------------------------------------------- sheet

absSheet::absSheet(const QString &name) : abstractEntity(name, entityType::typeSheet) {
  initFields();
}

absSheet::~absSheet() {
  // A viewpoint still shared by a view keeps no camera it cannot hold.
  if (view) {
    // The viewpoint is held by shared pointer and can outlive the sheet; its back pointer would
    // otherwise dangle.
    view->sheet = nullptr;
    view->cam = nullptr;
  }
}

QString absSheet::typeName() const {
  return QStringLiteral("Sheet");
}

QStringList absSheet::sanityMessages() const {
  return {};
}

void absSheet::forgetTarget(abstractEntity *gone) {
  if (gone == titleBlock)
    titleBlock = nullptr;
  if (view && gone == view->cam)
    view->cam = nullptr;
}

bool absSheet::canReplaceReferenceTo(const abstractEntity *from, const abstractEntity *to) const {
  // Only the camera can be exchanged this way, not the title block. The equal type codes make the
  // cast in replaceReferenceTo() valid.
  return from && to && view && from == view->cam && to->typeCode() == from->typeCode();
}

bool absSheet::replaceReferenceTo(abstractEntity *from, abstractEntity *to) {
  if (!canReplaceReferenceTo(from, to))
    return false;
  view->setCamera(static_cast<absCamera *>(to));
  return true;
}

void absSheet::clearReferences() {
  abstractEntity::clearReferences();
  titleBlock = nullptr;
  if (view)
    view->cam = nullptr;
}

void absSheet::setViewpoint(std::shared_ptr<viewpoint_t> viewpoint) {
  if (viewpoint == view)
    return;
  // The former holder drops its camera reference and clears the viewpoint's sheet pointer, so this
  // must come before this sheet enters itself below. The by-value parameter keeps the viewpoint
  // alive meanwhile.
  if (viewpoint && viewpoint->sheet && viewpoint->sheet != this)
    viewpoint->sheet->setViewpoint(nullptr); // one holder at a time
  if (view) {
    removeReference(view->cam);
    view->sheet = nullptr;
  }
  view = std::move(viewpoint);
  if (view) {
    view->sheet = this;
    addReference(view->cam);
  }
}

void viewpoint_t::setCamera(absCamera *camera) {
  // The exchange comes first because cam must still name the old camera. Without a sheet no
  // reference is registered, and only the pointer changes.
  if (sheet)
    sheet->replaceReference(cam, camera);
  cam = camera;
}

QStringList absSheet::paperFormatNames() {
  QStringList names;
  for (const paperSize_t &p : paperSizes)
    names << QLatin1String(p.name);
  return names;
}

void absSheet::setPaperFormat(const QString &name) {
  setPaperFormatIndex(paperFormatNames().indexOf(name));
}

void absSheet::setPaperFormatIndex(int index) {
  // An unknown name arrives as -1. It gives format 0, as Custom does, and keeps the current width
  // and height.
  if (index < 0 || index >= customFormat) {
    paperFormat = 0;
    return;
  }
  paperFormat = index;
  paperWidth = paperSizes[index].width;
  paperHeight = paperSizes[index].height;
}

void absSheet::setPaperWidth(int millimetres) {
  // Setting the same width keeps a named format. Changing A4 Landscape from 297 to 300 makes it
  // Custom, 300 by 210; -300 is stored as 300.
  if (millimetres == paperWidth)
    return;
  paperFormat = customFormat;
  paperWidth = magnitude(millimetres);
}

void absSheet::setPaperHeight(int millimetres) {
  if (millimetres == paperHeight)
    return;
  paperFormat = customFormat;
  paperHeight = magnitude(millimetres);
}

void absSheet::initFields() {
  // Only the paper and the position are reset; title block and viewpoint stay.
  paperFormat = 0;
  paperWidth = paperHeight = 0;
  position = -1;
}

void absSheet::setTitleBlock(absTitle *title) {
  setReferenceField(titleBlock, title);
  update();
}

QSize absSheet::fitSize(const QSize &area) const {
  if (paperWidth == 0 || paperHeight == 0)
    return area;
  return fitAspect(area, paperWidth, paperHeight);
}

QSize absSheet::fitSizeTo(const QSize &reference, const QSize &size) const {
  if (paperWidth != 0 && paperHeight != 0)
    return fitSize(size);
  // Without paper the reference lends its proportions: 1600 by 800 fits a size of 1000 by 1000 as
  // 1000 by 500. A valid QSize may still have zero width, which would be a divisor, hence the
  // second test.
  if (reference.isValid() && reference.width() > 0)
    return fitAspect(size, reference.width(), reference.height());
  return size;
}

// ---------------------------------------------------------------- style

absStyle::absStyle(const QString &name) : abstractEntity(name, entityType::typeStyle) {
  setDefaults();
}

absStyle::~absStyle() = default;

QString absStyle::typeName() const {
  return QStringLiteral("Style");
}

QStringList absStyle::sanityMessages() const {
  return {};
}

void absStyle::setDefaults() {
  constructionColour.setRgb(0, 170, 255, 160);
  variableColour.setRgb(255, 85, 127, 160);
  inkColour.setRgb(0, 0, 0, 255);
  dimensionColour.setRgb(0, 0, 0, 255);
  textColour.setRgb(0, 0, 0, 255);
  // Font and pattern go through their setters so that the metrics and the total length are set
  // with them.
  setFont(QFont(QStringLiteral("Helvetica"), 10));
  inkWidth = 0.5;
  leaderGap = 1.5;
  arrowSize = 3.0;
  setPattern({});
  extras.clear();
}

void absStyle::setFont(const QFont &font) {
  textFont = font;
  // Metrics belong to one font, so they are built anew with each change.
  textMetrics = std::make_unique<QFontMetrics>(textFont);
}

void absStyle::setPattern(const QList<double> &lengths) {
  pattern = lengths;
  // Summed afresh each time: lengths 4, 1, 0.5 and 1 give 6.5, and an empty pattern gives 0.
  patternLength = 0.0;
  for (double l : pattern)
    patternLength += l;
}

// ---------------------------------------------------------------- title

absTitle::absTitle(const QString &name) : abstractEntity(name, entityType::typeTitle) {
  initFields();
}

absTitle::~absTitle() = default;

QString absTitle::typeName() const {
  return QStringLiteral("Title");
}

QStringList absTitle::sanityMessages() const {
  return {};
}

void absTitle::forgetTarget(abstractEntity *gone) {
  if (gone == logo)
    logo = nullptr;
}

void absTitle::setImage(absResource *resource) {
  setReferenceField(logo, resource);
  update();
}

void absTitle::initFields() {
  entries.clear();
  // Bypasses setImage(), which would announce a change while the title is still being constructed.
  setReferenceField(logo, static_cast<absResource *>(nullptr));
}

void absTitle::clear() {
  entries.clear();
  setImage(nullptr);
  update();
}

void absTitle::appendEntry(const QString &text) {
  entries.append(text);
  update();
}
