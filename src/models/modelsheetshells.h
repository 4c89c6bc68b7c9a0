#pragma once
// The tables of titles, sheets and styles.

#include "entities/abssheet.h"
#include "entities/entitytype.h"
#include "models/modelbaseclass.h"

template <> struct modelTypeInfo<absTitle> {
  static int typeCode() { return entityType::typeTitle; }
  static QString typeName() { return QStringLiteral("Title"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(absTitle);
template <> struct modelTypeInfo<absSheet> {
  static int typeCode() { return entityType::typeSheet; }
  static QString typeName() { return QStringLiteral("Sheet"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(absSheet);
template <> struct modelTypeInfo<absStyle> {
  static int typeCode() { return entityType::typeStyle; }
  static QString typeName() { return QStringLiteral("Style"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(absStyle);

// Title blocks: the name and the logo resource on the top row; below it one
// child row per line (label, text) and a trailing empty row into which a new
// line is typed.
class modelTitle : public modelBaseclass<containerPointer<absTitle>, absTitle> {
  Q_OBJECT
public:
  enum column_t { columnImage = 1 };

  modelTitle(undoRecorder *owner, QObject *parent);

  // Where logo names are looked up (the document's resource model).
  void setResourceModel(const modelBaseclass_statics *resources) { resourceModel = resources; }

  int topColumnCount() const override { return 2; }
  int childRowCount(const QModelIndex &parent) const override;
  int childColumnCount(const QModelIndex &parent) const override;
  bool hasChildRows() const override { return true; }
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override;
  QVariant cellData(const modelCell_t<absTitle> &cell) const override;
  bool setCell(cellEdit_t<absTitle> &edit, QList<cellRange_t> &refresh) override;

  // The child rows of a title with that many entries: every line holding an
  // entry, plus the empty row.
  static int lineRows(int entries) { return (entries + 1) / 2 + 1; }

private:
  const modelBaseclass_statics *resourceModel = nullptr;
};

// Drawing sheets: paper format, width and height in mm, title block.
class modelSheet : public modelBaseclass<containerPointer<absSheet>, absSheet> {
  Q_OBJECT
public:
  enum column_t { columnFormat = 1, columnWidth = 2, columnHeight = 3, columnTitle = 4 };

  modelSheet(undoRecorder *owner, QObject *parent);

  // Where title names are looked up (the document's title model).
  void setTitleModel(modelTitle *titles) { titleModel = titles; }

  int topColumnCount() const override { return 5; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override;
  QVariant cellData(const modelCell_t<absSheet> &cell) const override;
  QVariant blankCellData(const modelCell_t<absSheet> &cell) const override;
  bool setCell(cellEdit_t<absSheet> &edit, QList<cellRange_t> &refresh) override;

private:
  modelTitle *titleModel = nullptr;
};

// Drawing styles: five colours (packed 0xAARRGGBB), the text font, the ink
// width, leader gap and arrow size in mm and the ink dash pattern. Every
// column is looks only: an edit keeps stored results.
class modelStyle : public modelBaseclass<containerPointer<absStyle>, absStyle> {
  Q_OBJECT
public:
  enum column_t {
    columnConstruction = 1,
    columnVariable = 2,
    columnInk = 3,
    columnDimension = 4,
    columnText = 5,
    columnFont = 6,
    columnInkWidth = 7,
    columnLeaderGap = 8,
    columnArrowSize = 9,
    columnPattern = 10
  };

  modelStyle(undoRecorder *owner, QObject *parent);

  int topColumnCount() const override { return 11; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override;
  QVariant cellData(const modelCell_t<absStyle> &cell) const override;
  bool setCell(cellEdit_t<absStyle> &edit, QList<cellRange_t> &refresh) override;

  // A dash pattern typed as lengths in mm separated by commas: at most
  // eight, none negative, each rounded to 0.1 mm, adding up to more than
  // zero (a pattern of no length never advances). False when refused;
  // a length refused as too large to round is given in tooLarge.
  static bool parsePattern(const QString &text, QList<double> *lengths, double *tooLarge = nullptr);
  // The pattern as shown: each length with one decimal, joined by ", ".
  static QString patternText(const QList<double> &lengths);
};
