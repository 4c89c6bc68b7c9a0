#pragma once
// The Report Manager: a property window over the document's reports whose
// current report's contents list (table names, instructions, page breaks)
// is built from eight source pages, edited in place and stored as a whole
// after every edit (one undo record each), and previewed as HTML in the
// window's own rich-text view.

#include "reports/reportpreviewpane.h"
#include "reports/reporttables.h"
#include "views/viewbaseclass.h"

#include <QListWidgetItem>
#include <QMap>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QListView;
class QListWidget;
class QPrinter;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTemporaryFile;
class absSheet;
class absTitle;
class mainWindow;
class worldWidget;

class viewReport : public viewBaseclass, public reportTableWriter {
  Q_OBJECT
public:
  // An item of the contents list: one stored string, coloured by its kind.
  class chosenListWidget : public QListWidgetItem {
  public:
    explicit chosenListWidget(const QString &text) : QListWidgetItem(text) {}
  };

  // Makes the picture of a sheet at a size and resolution (the preview's
  // small one, or a printed page's). The window renders through its world
  // widget unless another is set.
  using sheetRenderer_t = std::function<QImage(absSheet *sheet, const QSize &size, int dpi)>;
  // The export file dialog and the print dialog, replaceable so that tests
  // answer them; null brings back the program's own.
  using fileChooser_t = std::function<QString(QWidget *parent, const QString &folder)>;
  using printDialog_t = std::function<bool(QPrinter *printer, QWidget *parent)>;
  static void setExportFileChooser(fileChooser_t chooser);
  static void setPrintDialog(printDialog_t dialog);

  viewReport(document *doc, mainWindow *mainWin, worldWidget *world, QWidget *parent,
             Qt::WindowFlags flags = Qt::WindowFlags());
  ~viewReport() override;

  QSize sizeHint() const override { return QSize(640, 400); }
  QString settingsGroup() const override;

  // The preview style sheet.
  static QString previewStyleSheet();
  // A new sorted, filtered view of a table model (newTableProxy).
  static QSortFilterProxyModel *makeTableProxy(QAbstractItemModel *source, bool userOnly,
                                               bool byName, int column);
  // A temporary file template in the system's temporary folder.
  static QString tempImageName(const QString &suffix);
  // The background and text brushes of a contents item, from its text.
  static void colourItem(QListWidgetItem *item);
  // The kind of an instruction text by its first line: the index of its
  // verb among the seven (titles, loading, amplitudes, responses, results,
  // group filter, sheets), or -1 for a text that is none.
  enum instruction_t {
    instructionTitles,
    instructionLoading,
    instructionAmplitudes,
    instructionResponses,
    instructionResults,
    instructionGroups,
    instructionSheets
  };
  static int instructionKind(const QString &text);
  static QString instructionText(instruction_t kind, const QString &names);

  sheetRenderer_t sheetRenderer;

  // Lays the preview out on the page template and paints it on the
  // printer, building a stale preview first; false (after a message) when
  // the template cannot be read or the printer fails.
  bool printDocument(QPrinter *printer);
  // "%1" for "Page X", "%1 of %2" otherwise.
  QString pageNumberFormat() const;
  // The width in points of the text of the pages exported to PDF: an ODF
  // file's tables are as wide.
  qreal odfTextWidth() const;
  QString pageTemplatePath = QStringLiteral(":/report-default.svg");
  // What the last print run put on each page, in print order.
  struct printedPage_t {
    int number;      // of the page in the document, from 1
    absTitle *title; // the title block drawn
    absSheet *sheet; // the sheet rendered on it, or null
    bool turned;     // the sheet's picture turned a quarter
    QSize picture;   // the size it was rendered at
  };
  std::vector<printedPage_t> printedPages;
  // Printing lays the report out in slices of about this many table rows
  // (see reportPages); the last run used printedSlices.
  int printSliceRows = 2000;
  int printedSlices = 0;

  mainWindow *mainWin = nullptr;
  worldWidget *world = nullptr;
  QListWidget *tableList = nullptr;
  QListWidget *contentsList = nullptr;
  QStackedWidget *sourceStack = nullptr;
  QComboBox *sourceCombo = nullptr;
  QPushButton *upButton = nullptr, *downButton = nullptr, *removeButton = nullptr;
  QPushButton *tableButton = nullptr, *groupButton = nullptr, *loadcaseButton = nullptr,
              *naturalModeButton = nullptr, *footfallButton = nullptr, *combinationButton = nullptr,
              *sheetButton = nullptr, *titleButton = nullptr;
  QPushButton *clearSelectionBar = nullptr, *previewButton = nullptr;
  QPushButton *exportButton = nullptr, *printButton = nullptr;
  QComboBox *numberingCombo = nullptr;
  QSpinBox *firstPageSpin = nullptr;
  reportPreviewPane *previewText = nullptr;
  std::unique_ptr<QPrinter> printer, pdfPrinter;
  QSortFilterProxyModel *groupProxy = nullptr, *loadcaseProxy = nullptr,
                        *naturalModeProxy = nullptr, *footfallProxy = nullptr,
                        *combinationProxy = nullptr, *titleProxy = nullptr, *sheetProxy = nullptr;
  QListView *groupListView = nullptr, *loadcaseListView = nullptr, *naturalModeListView = nullptr,
            *footfallListView = nullptr, *combinationListView = nullptr, *titleListView = nullptr,
            *sheetListView = nullptr;
  QMap<QString, absSheet *> sheetImages;
  QMap<QString, absTitle *> titleMarkers;
  bool previewValid = false;
  // The HTML the latest preview set into the pane (printing lays it out).
  QString reportHtml;

  using viewBaseclass::slot_setCurrentIndex;

public slots:
  void slot_setCurrentIndex(int row) override;
  void slot_clearItems();
  void slot_setItem();
  void slot_setGroup();
  void slot_setLoadcase();
  void slot_setNaturalMode();
  void slot_setFootfall();
  void slot_setCombination();
  void slot_setSheet();
  void slot_setTitle();
  void slot_removeItem();
  void slot_itemUp();
  void slot_itemDown();
  bool slot_openPrintDialogue();
  bool slot_exportPdf();
  void slot_preview();
  void slot_invalidate();

protected:
  int insertionRow() const;
  void insertContentsItem(int *row, QListWidgetItem *item);
  void storeContents();
  void storeAndShow(int row);
  // The contents list as the current report holds it.
  void fillContents();

private:
  void buildSourcePages();
  QWidget *buildContentsTab();
  void addInstruction(QListView *list, QSortFilterProxyModel *proxy, instruction_t kind);
  QString storePicture(const QImage &image);
  bool writeHtml(const QString &name);
  absTitle *firstTitleBlock() const;

  // The picture files of the current preview; released with the next one.
  std::vector<std::unique_ptr<QTemporaryFile>> pictureFiles;
};

// Installs the Report Manager as the main window's report window.
void installReportManager(mainWindow &shell);
