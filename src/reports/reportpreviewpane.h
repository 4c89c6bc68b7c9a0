#pragma once
// The Report Manager's preview pane, a text browser. A long report (tens of
// thousands of table rows) takes minutes to go into one document and be
// laid out, so the pane then holds only a few slices of it (its tables cut
// into runs of rows) around what is shown, each where the whole text puts
// it: margins above and below stand for the rest, so the scroll bar, the
// wheel and the keys move over the whole report, and the slices held follow
// what is shown. The height of a slice not laid out yet is estimated from
// those that were and replaced by its own once it is laid out.

#include <QTextBrowser>
#include <map>
#include <memory>
#include <vector>

struct reportHtmlTable;

class reportPreviewPane : public QTextBrowser {
  Q_OBJECT
public:
  explicit reportPreviewPane(QWidget *parent = nullptr);
  ~reportPreviewPane() override;

  // Shows the report's HTML: whole when it makes at most wholeSlices
  // slices, else in slices. Setting any other text ends the slices.
  void showReport(const QString &html);
  // The whole report with the pane's look and pictures, when the pane holds
  // only slices of it; null when the pane's own document holds it all.
  std::unique_ptr<QTextDocument> wholeDocument() const;

  // A table is cut every sliceRows rows (a multiple of the five rows a
  // report groups, so that the slices of a table look alike).
  int sliceRows = 100;
  int wholeSlices = 8;
  int sliceCount() const { return int(slices.size()); }
  // The slices the pane's document holds: from heldFirst() up to, not
  // including, heldEnd().
  int heldFirst() const { return first; }
  int heldEnd() const { return end; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  struct slice_t {
    qsizetype from = 0; // its piece of the text reaches the next one's
    int table = -1;     // the table it starts in, at the row (after the head)
    int row = 0;
    double height = 0; // its own once laid out (exact)
    bool exact = false;
  };
  struct learnt_t {
    double chars = 0, height = 0;
  };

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
  void showWhole();
  void follow();

  QString text;
  std::vector<reportHtmlTable> tables;
  std::vector<slice_t> slices;
  std::vector<double> tops;          // of each slice, and the end
  std::map<int, learnt_t> learnt;    // heights by characters, by table
  std::map<int, double> headOffsets; // of a table's first row after its head
  int first = 0, end = 0;
  int laidWidth = -1;
  bool composing = false;
};
