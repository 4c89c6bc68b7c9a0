#pragma once
// What the model file benchmarks share: a presenter that shows nothing, the
// median of warm runs, the load floor (read, unpack and tokenise a file,
// building nothing) and the peak memory of one load in a process of its
// own.

#include "models/messagepresenter.h"

#include <QString>
#include <functional>

class document;

// No boxes or cursors while timing; a message goes to stderr.
class silentPresenter : public messagePresenter {
public:
  answer_t show(kind_t, const QString &, const QString &text, buttons_t, answer_t a,
                QWidget *) override;
  void pushWaitCursor() override {}
  void popCursor() override {}
};

// Fills the document with 50,000 nodes in a grid and 100,000 members between
// neighbours in one bulk update (or half as many nodes as the members asked
// for), with nothing to undo afterwards.
void fillFrame(document &doc, int members = 100000);

// Nodes on a grid nx by ny in plan and nz storeys (spacing along x, up and
// across), members between neighbours until there are `members`, all in one
// group, and as many node loads in one loadcase, taking the nodes in turn;
// nothing to undo afterwards.
struct loadedGrid_t {
  int nx, ny, nz;
  double dx, dy, dz;
  int members;
  QString group, loadcase;
};
void fillLoadedGrid(document &doc, const loadedGrid_t &grid);

// Reads the model file at path into the document; false when it fails.
bool loadInto(document &doc, const QString &path);

// Runs the step once to warm up, then n times; the median in seconds. The
// preparation before each run is not timed. A failing step clears ok.
double medianSeconds(int n, const std::function<void()> &prepare, const std::function<bool()> &step,
                     bool *ok);

// The load floor: reads the file, unpacks it and passes its XML through
// QXmlStreamReader. False on a damaged file.
struct floorCount_t {
  qint64 xmlBytes = 0;
  qint64 tokens = 0;
};
bool tokeniseModelFile(const QString &path, floorCount_t *count);

// A field of /proc/self/status in kB, -1 when it cannot be read.
long long statusKb(const char *field);
// Gives freed memory back and resets the peak ("VmHWM") to the present
// size; false where the peak cannot be reset.
bool resetPeakMemory();

// One load into a fresh document, in this process: the peak resident memory
// over the start and what the loaded model keeps, printed against the size
// of the text (a model file's unpacked text, or the whole of a transfer or
// legacy file, which loads through the foreign-file import). Returns the
// process exit code.
int measureLoadPeak(const QString &path);
// Runs this program again as "program --peak path" and waits for it.
int runPeakProcess(const QString &path);
// Whether the arguments ask for measureLoadPeak.
bool isPeakRun(int argc, char **argv);
