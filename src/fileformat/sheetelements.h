#pragma once
// Element readers and writers of the drawing sheets and the cameras:
// "Sheet" (paper, title block, display settings as a token list, viewpoint
// as one comma-separated text) and "Camera".

#include "entities/abscamera.h"
#include "entities/abssheet.h"
#include "fileformat/xmlhandler.h"

#include <QTextStream>

class modelBaseclass_statics;
class modelCamera;
class modelGroup;
class modelNode;
class modelSheet;
class modelTitle;
struct viewpoint_t;

// The lists the sheet and camera readers create in and look names up in;
// the lists of a sheet's display settings in the settings' own order.
struct sheetModels_t {
  modelCamera *cameras = nullptr;
  modelSheet *sheets = nullptr;
  const modelNode *nodes = nullptr;
  const modelGroup *groups = nullptr;
  const modelTitle *titles = nullptr;
  QObject *notifier = nullptr; // the document, for the settings' refresh
  modelBaseclass_statics *displayLists[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
};

// The sheet's viewpoint names its camera only when the given list holds it.
QTextStream &writeElement(QTextStream &stream, const absSheet *sheet, const modelCamera *cameras);
QTextStream &writeElement(QTextStream &stream, const absCamera *camera);

// The viewpoint as 14 fields joined by ",": the camera's name (escaped for
// the list and for XML, "<none>" without a camera or when the camera is not
// one of the written list), the distance, the centre and the nine
// orientation entries row by row.
QString viewpointText(const viewpoint_t &viewpoint, const modelCamera *written);
// Fills the viewpoint from such a text; missing or unreadable numbers read
// as 0 (those present but unreadable or not finite listed in unread) and an
// unknown camera as none. False (with the name in missing) when the text
// names a camera the list does not hold.
bool readViewpointText(viewpoint_t &viewpoint, const QString &text, const modelCamera *cameras,
                       QString *missing = nullptr, QStringList *unread = nullptr);

class absSheet::xmlSubhandler : public genericXmlSubhandler {
public:
  explicit xmlSubhandler(const sheetModels_t &lists) : lists(lists) {}
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;

private:
  sheetModels_t lists;
  bool namedCustom = false; // the sheet's "paper-size" said "Custom"
};

class absCamera::xmlSubhandler : public genericXmlSubhandler {
public:
  explicit xmlSubhandler(const sheetModels_t &lists) : lists(lists) {}
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;

private:
  sheetModels_t lists;
};

// The element kinds of the camera and sheet lists present in the set.
std::vector<xmlElementKind> sheetElementKinds(const sheetModels_t &models);
