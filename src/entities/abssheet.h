#pragma once
// Sheets, styles and titles: plain entities of drawing and printing. A sheet
// is one view of the model with a nominal paper size and a title block; a
// style is the set of drawing attributes of the construction objects; a
// title is the text lines and logo of a title block.

#include "entities/abstractentity.h"
#include "entities/glcolour.h"

#include <QFont>
#include <QMap>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <memory>

class QFontMetrics;
class QObject;
class absResource;
class absTitle;
struct viewpoint_t;

class absSheet : public abstractEntity {
public:
  class xmlSubhandler;
  explicit absSheet(const QString &name);
  ~absSheet() override;

  QString typeName() const override;
  QStringList sanityMessages() const override;
  void forgetTarget(abstractEntity *gone) override;
  bool replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) override;
  bool canReplaceReferenceTo(const abstractEntity *oldEntity,
                             const abstractEntity *newEntity) const override;
  void clearReferences() override;

  // "Window", the A sizes landscape then portrait, "Letter", "Custom".
  static QStringList paperFormatNames();
  static constexpr int customFormat = 12;
  // A listed format other than "Custom" sets its sizes; any other name gives
  // format 0 and keeps the sizes.
  void setPaperFormat(const QString &name);
  void setPaperFormatIndex(int index);
  // The magnitude is stored and the format becomes "Custom", unless the
  // value is the stored one. Zero means the aspect follows the window.
  void setPaperWidth(int millimetres);
  void setPaperHeight(int millimetres);
  void initFields();
  void setTitleBlock(absTitle *title);
  // The size a view or print-out of the sheet takes inside the area.
  QSize fitSize(const QSize &area) const;
  // As fitSize with a paper size; otherwise fitted to the reference's
  // aspect when that is usable, else unchanged.
  QSize fitSizeTo(const QSize &reference, const QSize &size) const;

  int paperFormat = 0;
  int paperWidth = 0;
  int paperHeight = 0;
  int position = -1;
  absTitle *titleBlock = nullptr;
  // Created by the file reader or the view that shows the sheet; each
  // pointer carries its own deleter, so this layer needs neither type.
  std::shared_ptr<QObject> settings;
  // The viewpoint's camera is held as this sheet's reference while the
  // sheet holds the viewpoint.
  const std::shared_ptr<viewpoint_t> &viewpoint() const { return view; }
  void setViewpoint(std::shared_ptr<viewpoint_t> viewpoint);

private:
  friend struct viewpoint_t;
  std::shared_ptr<viewpoint_t> view;
};

class absStyle : public abstractEntity {
public:
  class xmlSubhandler;
  explicit absStyle(const QString &name);
  ~absStyle() override;

  QString typeName() const override;
  QStringList sanityMessages() const override;

  void setDefaults();
  void setFont(const QFont &font);
  // Replaces the dash pattern (millimetres) and its total length.
  void setPattern(const QList<double> &lengths);

  glColour_t constructionColour;
  glColour_t variableColour;
  glColour_t inkColour;
  glColour_t dimensionColour;
  glColour_t textColour;
  QFont textFont;
  std::unique_ptr<QFontMetrics> textMetrics;
  double inkWidth = 0.5;
  double leaderGap = 1.5;
  double arrowSize = 3.0;
  QList<double> pattern;
  double patternLength = 0.0;
  QMap<QString, QVariant> extras;
};

class absTitle : public abstractEntity {
public:
  class xmlSubhandler;
  explicit absTitle(const QString &name);
  ~absTitle() override;

  QString typeName() const override;
  QStringList sanityMessages() const override;
  void forgetTarget(abstractEntity *gone) override;

  void setImage(absResource *resource);
  void initFields();
  void clear();
  void appendEntry(const QString &text);

  QStringList entries;
  absResource *logo = nullptr;
};
