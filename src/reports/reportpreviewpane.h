#pragma once
// The Report Manager's preview pane, a text browser. A long report (tens of
// thousands of table rows) takes minutes to go into one document and be
// laid out, so the pane then holds only a few slices of it (its tables cut
// into runs of rows) around what is shown, each where the whole text puts
// it: margins above and below stand for the rest, so the scroll bar, the
// wheel and the keys move over the whole report, and the slices held follow
// what is shown. The height of a slice not laid out yet is estimated from
// those that were and replaced by its own once it is laid out; a new width
// or font lays them out afresh. The cursor and a selection keep their place
// in the report while other slices come to be held, and a copy (also of
// Ctrl+A) takes the whole selection, making the slices it reaches again.
// The words of the table cells are kept whole on the screen as on the
// printed pages (setReportHtml); what is written from the pane has no marks.

#include <QTextBrowser>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTextFrame;
struct reportHtmlTable;

class reportPreviewPane : public QTextBrowser {
  Q_OBJECT
public:
  explicit reportPreviewPane(QWidget *parent = nullptr);
  ~reportPreviewPane() override;

  // Shows the report's HTML: whole when it makes at most wholeSlices
  // slices, else in slices. Any other text put into the pane ends them.
  void showReport(const QString &html);
  // The whole report with the pane's look and pictures, when the pane holds
  // only slices of it; null when the pane's own document holds it all.
  std::unique_ptr<QTextDocument> wholeDocument() const;
  // What is written from the pane (a file, the clipboard): the whole report,
  // or a copy of the pane's own document without the marks that keep the
  // words of its cells whole on the screen.
  std::unique_ptr<QTextDocument> documentToWrite() const;

  // A table is cut every sliceRows rows (a multiple of the five rows a
  // report groups, so that the slices of a table look alike).
  int sliceRows = 100;
  int wholeSlices = 8;
  int sliceCount() const { return holdsSlices() ? int(slices.size()) : 0; }
  // The slices the pane's document holds: from heldFirst() up to, not
  // including, heldEnd().
  int heldFirst() const { return first; }
  int heldEnd() const { return end; }

protected:
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  QMimeData *createMimeDataFromSelection() const override;

private:
  struct slice_t {
    qsizetype from = 0; // its piece of the text reaches the next one's
    int table = -1;     // the table it starts in, at the row (after the head)
    int row = 0;
    double height = 0; // its own once laid out (exact)
    bool exact = false;
  };
  // A place in the report: a held slice and the characters after the
  // start of its first row.
  struct mark_t {
    int slice = 0;
    int offset = 0;
  };
  struct learnt_t {
    double chars = 0, height = 0;
  };

  bool holdsSlices() const;
  // The pane's document as its HTML made it.
  std::unique_ptr<QTextDocument> unmarkedCopy() const;
  void forget();
  qsizetype charsOf(int slice) const;
  void learn(int slice, double height);
  void placeSlices();
  int sliceAt(double y) const;
  // Moves the slices held to show y at the top (the top or the end when
  // the view stands there).
  void holdAround(double y, bool atEnd);
  // The document holds the slices from a up to b, placed; false when the
  // text did not come out as cut (it is then shown whole).
  bool hold(int a, int b);
  // Where the slice's first row starts in the document (0 for the report's
  // start), -1 when it is not held.
  int startOf(int slice) const;
  // The same in a document holding the slices from the given one on.
  int startIn(const QTextDocument &doc, int from, int slice) const;
  // The text of the slices from a up to b.
  QString partOf(int a, int b) const;
  mark_t markOf(int position) const;
  int placeOf(const mark_t &mark) const;
  // Marks where the cursor and its anchor are in the report.
  void markCursor();
  // Puts the cursor where the marks say, at the edge of what is held for
  // a mark outside it.
  void placeCursor();
  bool marksHeld() const;
  // The marks hold a selection (which may lie wholly outside what is held).
  bool selects() const;
  void showWhole();
  void follow();
  // Where the view stands: a slice and the share of it above the view's
  // top, or the end.
  struct spot_t {
    int slice = 0;
    double share = 0;
    bool atEnd = false;
  };
  spot_t spot() const;
  // Makes the change (a resize, a font change), then holds the slices at
  // the spot the view stood on before it.
  void keepingTheSpot(bool applies, const std::function<void()> &change);

  QString text;
  std::vector<reportHtmlTable> tables;
  std::vector<slice_t> slices;
  std::vector<double> tops;          // of each slice, and the end
  std::map<int, learnt_t> learnt;    // heights by characters, by table
  std::map<int, double> headOffsets; // of a table's first row after its head
  int first = 0, end = 0;
  int laidWidth = -1;
  QFont laidFont;
  const QTextFrame *heldRoot = nullptr;
  int heldCharacters = 0;
  mark_t anchorMark, positionMark;
  // Where far ends were put, at the edge of what is held.
  int placedAnchor = -1, placedPosition = -1;
  bool composing = false;
};
