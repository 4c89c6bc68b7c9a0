/*
 * Shows the results of one chosen case in thirteen tables, with sorting, highlighting of the rows'
 * subjects and CSV export. A chosen source sets the case list and the page; a chosen case or time
 * step runs slot_dynamicTimeChanged, which points the proxies at the case's own result tables. The
 * viewer only borrows the case and those tables, so it must let go of chosenCase and resultModels
 * before they are deleted; the list's removal and reset signals and the step-table notice serve
 * for that. Tables, proxies, result tables and sort boxes share one index n, which slots find
 * through sender().
 */
#include "results/viewresult.h"

#include "app/appglobals.h"
#include "document/analysisthread.h"
#include "document/document.h"
#include "entities/entitytype.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/groupresult.h"
#include "entities/objresults.h"
#include "entities/resultrows.h"
#include "models/csvfields.h"
#include "models/memberforceproxy.h"
#include "models/messagepresenter.h"
#include "models/modelbaseclass.h"
#include "models/modelcombination.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelloadcase.h"
#include "models/modelnaturalmode.h"
#include "models/modelswaycase.h"
#include "models/structuremodels.h"
#include "models/modelroles.h"
#include "models/rankedsortproxy.h"
#include "views/inputwidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QAbstractProxyModel>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

namespace {
// Composes blocks 0 to count - 1 on the calling thread and free threads of
// the global pool, and hands each to deliver(i) on the calling thread in
// order, while later blocks are still being composed; deliver answers false
// to stop (the blocks not begun are then skipped). Returns when every block
// taken is done, true when every block was delivered.
// The caller never waits for a thread that has not begun: when the block
// due next is not done, it composes the next block nobody has taken. A
// thread is started only where the pool has one free (never queued behind
// other work), and one that comes late finds the blocks taken and leaves
// without touching the caller's data (its state is shared, not borrowed).
template <typename Compose, typename Deliver>
bool runBlocksInOrder(std::size_t count, const Compose &compose, const Deliver &deliver) {
  // next hands out the block numbers, and done marks the blocks that are finished or skipped; the
  // caller waits on done alone.
  struct state_t {
    std::size_t count = 0;
    std::function<void(std::size_t)> compose;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    std::mutex lock;
    std::condition_variable doneOne;
    std::vector<char> done; // under the lock
    // Composes block i unless stopped, and tells the caller.
    void run(std::size_t i) {
      // A skipped block is marked done as well: the caller goes through the blocks in turn and
      // would wait for ever on one left unmarked.
      if (!stopped.load(std::memory_order_relaxed))
        compose(i);
      {
        // Marking under the lock keeps the caller from testing done[i], missing the change and
        // then sleeping through the notice. The same lock makes the composed data visible to the
        // caller once it reads the mark.
        std::lock_guard<std::mutex> hold(lock);
        done[i] = 1;
      }
      doneOne.notify_one();
    }
    bool takeOne() {
      // Each number goes to one taker only. With three blocks and four calls the numbers are 0, 1,
      // 2 and 3: the last is refused, and next stays past count, which is why the tests use >= and
      // not equality.
      const std::size_t i = next.fetch_add(1);
      if (i >= count)
        return false;
      run(i);
      return true;
    }
  };
  if (count == 0)
    return true;
  auto s = std::make_shared<state_t>();
  s->count = count;
  s->done.assign(count, 0);
  // This holds a reference to the caller's function, so it may run only for a number below count.
  // The caller stays until each of those blocks is done; a late thread gets a higher number and
  // never comes here.
  s->compose = [&compose](std::size_t i) { compose(i); };
  // Every thread wanted is woken at once (a wake-up can take as long as a
  // block): as many as blocks beside the caller's, while the pool has some
  // free.
  QThreadPool *pool = QThreadPool::globalInstance();
  // With 10 blocks and a pool of 8 threads, min(9, 7) asks for 7 helpers. With a single block none
  // is asked for, and the caller does it alone.
  const std::size_t wanted =
      std::min<std::size_t>(count - 1, std::size_t(std::max(0, pool->maxThreadCount() - 1)));
  // tryStart answers false when no thread is free. The loop then ends, and the caller and the
  // helpers already started share the work.
  for (std::size_t k = 0; k < wanted; ++k)
    if (!pool->tryStart([s] {
          while (s->takeOne()) {
          }
        }))
      break;
  for (std::size_t i = 0; i < count; ++i) {
    // Leaves when block i is done. While numbers are left, the caller composes one, perhaps a
    // later block than i. Once none is left, block i is either done or in a helper's hands, so the
    // wait is sure to end. The test inside the wait sends the caller back to sleep when the notice
    // was for another block.
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(s->lock);
        if (s->done[i])
          break;
        if (s->next.load() >= count) {
          s->doneOne.wait(hold, [&] { return s->done[i] != 0; });
          break;
        }
      }
      s->takeOne();
    }
    // After a stop the loop still goes through the remaining blocks without delivering them, so
    // that no thread is inside the caller's function when this returns.
    if (!s->stopped.load(std::memory_order_relaxed) && !deliver(i))
      s->stopped = true;
  }
  return !s->stopped.load();
}

// Titles by table number, for the head of an exported file. The order must be that of
// modelsOfCase: 0 to 3 static, 4 natural modes, 5 to 10 forced dynamics, 11 and 12 footfall.
const char *const tableTitles[viewResult::tableCount] = {"Member end forces (local)",
                                                         "Nodal reactions",
                                                         "Nodal displacements",
                                                         "Member end forces (global)",
                                                         "Natural modes, mode shape",
                                                         "Forced dynamics, perception",
                                                         "Forced dynamics, RMS response",
                                                         "Forced dynamics, maxima",
                                                         "Forced dynamics, displacements",
                                                         "Forced dynamics, velocities",
                                                         "Forced dynamics, accelerations",
                                                         "Footfall, transient response",
                                                         "Footfall, resonance response"};

// An empty string means that nothing was chosen; slot_exportCSV then leaves without a message.
QString defaultChooser(QWidget *parent, const QString &folder) {
  QFileDialog dialog(parent, QStringLiteral("Export"), folder, QStringLiteral("CSV (*.csv)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The suffix joins the name before the dialog asks about replacing a
  // file, so the question is about the file that is written.
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  return dialog.selectedFiles().constFirst();
}

// One chooser serves every viewer of the program. It is made at the first call and returned by
// reference, so that setExportFileChooser can replace it.
viewResult::fileChooser_t &exportChooser() {
  static viewResult::fileChooser_t chooser = &defaultChooser;
  return chooser;
}

// Sets the proxy's role and sorts by the column, in one sort: every table's
// proxy ranks its rows.
void sortByRole(QAbstractProxyModel *proxy, int column, Qt::SortOrder order, int role) {
  // The cast goes across from the Qt proxy class to the ranking interface. It gives null for a
  // null proxy or one without that interface, and the order then stays as it is.
  if (auto *ranking = dynamic_cast<rowRanking *>(proxy))
    ranking->sortByRole(column, order, role);
}

// The Qt model of a result table. A missing table gives null, and a proxy that is given null as
// its source shows no rows.
QAbstractItemModel *itemModel(resultTable *table) {
  return table ? qobject_cast<QAbstractItemModel *>(table->tableObject()) : nullptr;
}

// A text field of the CSV file: quoted, inner quotes doubled so that the
// file reads back field by field.
QString quoted(const QString &text) {
  QString t = text;
  // The text 2" pipe becomes "2"" pipe" in the file. The doubling must come before the outer
  // quotes are added, or they would be doubled too.
  t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + t + QLatin1Char('"');
}

// Makes the shown-entity changes made while it lives one step.
struct viewedChanges_t {
  document *doc;
  explicit viewedChanges_t(document *d) : doc(d) {
    if (doc)
      doc->beginViewedChanges();
  }
  // Runs on each way out of the scope, so the early return in slot_setSelectionHighlight still
  // ends the step. Scopes nest, as that slot holds one while takeBackHighlights opens another, and
  // each end matches its own begin.
  ~viewedChanges_t() {
    if (doc)
      doc->endViewedChanges();
  }
  // A copy would end the step a second time for a single begin.
  viewedChanges_t(const viewedChanges_t &) = delete;
  viewedChanges_t &operator=(const viewedChanges_t &) = delete;
};

QLabel *centred(const QString &text) {
  auto *l = new QLabel(text);
  l->setAlignment(Qt::AlignCenter);
  return l;
}
} // namespace

// An empty function brings the default dialog back, so slot_exportCSV can call the chooser without
// testing it.
void viewResult::setExportFileChooser(fileChooser_t chooser) {
  exportChooser() = chooser ? std::move(chooser) : fileChooser_t(&defaultChooser);
}

// The tables, pages and connections are made first, and only the last line chooses a source, whose
// slot then fills them. The document must exist, as its title and models are read at once.
viewResult::viewResult(document *d, int m, QWidget *parent, Qt::WindowFlags flags)
    : viewBaseclass(d, nullptr, parent, flags), mode(m) {
  setWindowTitle(QStringLiteral("Results Viewer (%1) - %2").arg(doc->fileTitle, appName));
  setWhatsThis(QStringLiteral("<p>After a model has been successfully analysed, the results can "
                              "be browsed in this window.</p>"));
  exportFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

  // The case box sees the list through this proxy: only rows whose flags text contains U, ordered
  // by the sort key without regard to case. Row numbers of the box are therefore not those of the
  // list and must be mapped back.
  caseProxy = new QSortFilterProxyModel(this);
  caseProxy->setDynamicSortFilter(true);
  caseProxy->setFilterRole(roleFlags);
  caseProxy->setFilterFixedString(QStringLiteral("U"));
  caseProxy->setSortRole(roleSortKey);
  caseProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
  caseProxy->sort(0, Qt::AscendingOrder);

  // Each mapper shows one row of its case table in the read-only fields of a page;
  // slot_dynamicTimeChanged moves it to the chosen case's row.
  naturalModeMapper = new QDataWidgetMapper(this);
  naturalModeMapper->setModel(static_cast<QAbstractItemModel *>(doc->naturalModeModel));
  forcingMapper = new QDataWidgetMapper(this);
  forcingMapper->setModel(static_cast<QAbstractItemModel *>(doc->forcingModel));
  footfallMapper = new QDataWidgetMapper(this);
  footfallMapper->setModel(static_cast<QAbstractItemModel *>(doc->footfallModel));
  // The fields only show: nothing goes back into the case tables.
  for (QDataWidgetMapper *m : {naturalModeMapper, forcingMapper, footfallMapper})
    m->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);

  caseCombo = new QComboBox(this);
  caseCombo->setModel(caseProxy);
  caseCombo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);

  sourceCombo = new QComboBox(this);
  QString first;
  if (mode == 0) {
    // The first source that holds cases is chosen first.
    sourceCombo->addItems(staticSources());
    first = sourceCombo->itemText(0);
  } else {
    // slot_sourceChosen finds the case list by a word in these texts (natural, forcings,
    // footfalls), so a changed text needs a matching key there.
    first = mode == 1   ? QStringLiteral("Natural modes:")
            : mode == 2 ? QStringLiteral("Forcings:")
                        : QStringLiteral("Footfalls:");
    sourceCombo->addItem(first);
  }
  // Adding items to an empty box has chosen the first one already. It is unset before the slot is
  // connected, so that the last line of the constructor makes a real change of text and
  // slot_sourceChosen runs when all the tables exist.
  sourceCombo->setCurrentIndex(-1);
  connect(sourceCombo, &QComboBox::currentTextChanged, this, &viewResult::slot_sourceChosen);

  // From here on the four vectors have tableCount entries, so loops may index them by table number
  // and test an entry for null.
  resultModels.assign(tableCount, nullptr);
  tableProxies.assign(tableCount, nullptr);
  tables.assign(tableCount, nullptr);
  sortCombos.assign(tableCount, nullptr);

  sortStack = new QStackedWidget(this);
  for (int n = 0; n < tableCount; ++n) {
    // The blank page shifts the ones after it: tables 0 to 3 have sort pages 0 to 3, page 4 is
    // blank, and tables 4 to 12 have pages 5 to 13. slot_setSortStack and firstSortPage count on
    // this.
    if (n == 4)
      sortStack->addWidget(new QWidget); // the "Member intermediates" tab sorts nothing
    auto *chooser = new QComboBox;
    chooser->addItem(QStringLiteral("By column only"));
    // Only the two member-force tables offer grouping. slot_sortByColumn and sortMemberForces both
    // read index 1 as grouped, so the order of the two entries matters.
    if (n == 0 || n == 3)
      chooser->addItem(QStringLiteral("Grouped by section type"));
    chooser->setCurrentIndex(0);
    sortCombos[n] = chooser;
    sortStack->addWidget(chooser);
  }

  for (int n = 0; n < tableCount; ++n) {
    // The member-force tables place their rows by their ranks themselves;
    // neither kind sorts by itself.
    auto setUp = [](auto *proxy) {
      // The parameter is auto because the sort role and the case setting are not part of
      // QAbstractProxyModel, the type under which the proxies are kept afterwards.
      proxy->setSortRole(roleSortAscending);
      proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
      return proxy;
    };
    // The table proxies have no parent: the destructor deletes them, after the views have let go
    // of them.
    QAbstractProxyModel *proxy = nullptr;
    if (n == 0 || n == 3) {
      proxy = setUp(new modelMemberForceSortFilterProxy);
    } else {
      auto *ranked = new rankedSortProxy;
      ranked->setDynamicSortFilter(false);
      proxy = setUp(ranked);
    }
    tableProxies[n] = proxy;

    auto *table = new QTableView;
    // With the view's own sorting on, a click would sort by whatever role the proxy holds. The
    // clicks go through sortIndicatorChanged to slot_sortByColumn instead, which picks the role
    // together with the column.
    table->setSortingEnabled(false);
    QHeaderView *h = table->horizontalHeader();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    h->setSectionsMovable(true);
    h->setCascadingSectionResizes(true);
    h->setMinimumSectionSize(80);
    h->setDefaultSectionSize(80);
    // Tables 5 to 7 keep their column widths and let the user drag them; in the others the columns
    // share the width of the view. Tables 6 and 7 may show 20 columns, which at 80 pixels each
    // need 1600.
    h->setSectionResizeMode(n >= 5 && n <= 7 ? QHeaderView::Interactive : QHeaderView::Stretch);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    table->verticalHeader()->hide();
    table->setModel(proxy);
    tables[n] = table;
  }

  // Member intermediates page: built now, its tab disabled.
  auto *intermediates = new QWidget;
  {
    auto *grid = new QGridLayout(intermediates);
    grid->addWidget(new QLabel(QStringLiteral("Member")), 0, 0);
    auto *memberProxy = new rankedSortProxy(this);
    memberProxy->setSourceModel(static_cast<QAbstractItemModel *>(doc->memberModel));
    memberProxy->setDynamicSortFilter(true);
    memberProxy->setFilterRole(roleFlags);
    memberProxy->setFilterFixedString(QStringLiteral("U"));
    memberProxy->setSortRole(roleSortKey);
    memberProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    memberProxy->sort(0, Qt::AscendingOrder);
    memberCombo = makeComboBox(true, 0, memberProxy, 0);
    memberCombo->setToolTip(QStringLiteral("The member to be viewed"));
    // Nothing is chosen yet, and the box's change signal is connected only further down, so
    // building the box sets off no slot.
    memberCombo->setCurrentIndex(-1);
    grid->addWidget(memberCombo, 1, 0);
    diagramLabel = new QLabel;
    QPixmap pixmap(511, 95);
    pixmap.fill(Qt::white);
    diagramLabel->setPixmap(pixmap);
    grid->addWidget(diagramLabel, 0, 1, 2, 1);
    intermediateTable = new QTableWidget;
    intermediateTable->setSelectionBehavior(QAbstractItemView::SelectColumns);
    intermediateTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    intermediateTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    intermediateTable->setTextElideMode(Qt::ElideNone);
    grid->addWidget(intermediateTable, 2, 0, 1, 2);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
  }

  // A row of labels and read-only fields over a mapper's columns.
  auto fieldRow = [this](QDataWidgetMapper *mapper, const QList<QPair<QString, int>> &items) {
    auto *row = new QHBoxLayout;
    for (const auto &item : items) {
      // An item is a gap, a plain label when its column is negative, or a field with an optional
      // label before it. Frequency with 5 followed by Hz with -1 gives a label, a field that shows
      // column 5 and the unit behind it.
      if (item.first == QLatin1String("gap")) {
        row->addSpacing(16);
      } else if (item.second < 0) {
        row->addWidget(makeLabel(item.first, Qt::AlignCenter));
      } else {
        if (!item.first.isEmpty())
          row->addWidget(makeLabel(item.first, Qt::AlignCenter), 0, Qt::AlignRight);
        QLineEdit *field = makeReadOnlyLineEdit(0, Qt::AlignRight);
        mapper->addMapping(field, item.second);
        row->addWidget(field, 1);
      }
    }
    return row;
  };
  using item = QPair<QString, int>;

  auto *modePage = new QWidget;
  {
    auto *grid = new QGridLayout(modePage);
    grid->addLayout(fieldRow(naturalModeMapper,
                             {item("Mode", 2), item("gap", -1), item("Self-weight factor", 3),
                              item(" + Mass-case", 4), item("=> Total mass", 7), item("kg", -1)}),
                    0, 0);
    grid->addLayout(
        fieldRow(naturalModeMapper, {item("Frequency", 5), item("Hz", -1), item("gap", -1),
                                     item("Effective mass X", 8), item("%", -1), item(" Y", 9),
                                     item("%", -1), item(" Z", 10), item("%", -1)}),
        1, 0);
    grid->addWidget(tables[4], 2, 0);
    grid->setRowStretch(2, 1);
  }

  auto *forcedPage = new QWidget;
  forcedTabs = new QTabWidget;
  {
    auto *grid = new QGridLayout(forcedPage);
    timeStepSpin = new widgetSpinList({}, this);
    auto *row0 = new QHBoxLayout;
    row0->addWidget(makeLabel(QStringLiteral("Time"), Qt::AlignCenter), 0, Qt::AlignRight);
    row0->addWidget(timeStepSpin, 1);
    row0->addWidget(makeLabel(QStringLiteral("s"), Qt::AlignCenter), 0, Qt::AlignLeft);
    row0->addSpacing(16);
    row0->addLayout(fieldRow(forcingMapper,
                             {item("Mode range", 9), item("~", -1), item("", 10), item("Hz", -1)}));
    grid->addLayout(row0, 0, 0);
    grid->addLayout(fieldRow(forcingMapper, {item("Damping", 2), item("Self-weight factor", 4),
                                             item(" + Mass-case", 3)}),
                    1, 0);
    const char *tabs[] = {"Perception",    "R.M.S.",     "Maximums",
                          "Displacements", "Velocities", "Accelerations"};
    // The tabs take tables 5 to 10 in order; tableOnShow adds 5 to the tab's index to find the
    // table again.
    for (int i = 0; i < 6; ++i)
      forcedTabs->addTab(tables[5 + i], QString::fromLatin1(tabs[i]));
    grid->addWidget(forcedTabs, 2, 0);
    grid->setRowStretch(2, 1);
    // The box holds a step number and not seconds. The slot ignores the argument, because
    // modelsOfCase reads the number from the box itself.
    connect(timeStepSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &viewResult::slot_dynamicTimeChanged);
  }

  auto *footfallPage = new QWidget;
  footfallTabs = new QTabWidget;
  {
    auto *grid = new QGridLayout(footfallPage);
    grid->addLayout(fieldRow(footfallMapper,
                             {item("Type", 1), item("gap", -1), item("Footfall rate", 2),
                              item("~", -1), item("", 3), item("Hz", -1), item("gap", -1),
                              item("Cut-off", 5), item("Hz", -1), item("gap", -1),
                              item("Mode range", 10), item("~", -1), item("", 11), item("Hz", -1)}),
                    0, 0);
    grid->addLayout(
        fieldRow(footfallMapper,
                 {item("Pace count", 4), item("gap", -1), item("Damping", 6), item("gap", -1),
                  item("Self-weight factor", 8), item(" + Mass-case", 7)}),
        1, 0);
    // The type is a name, read from its start: its field fits the longest.
    if (QWidget *typeField = footfallMapper->mappedWidgetAt(1)) {
      // The field made for column 1 is found again through the mapper. It becomes as wide as the
      // longest name in its own font, plus two average characters that leave room for the frame.
      int widest = 0;
      for (const QString &type : groupFootfall::footfallTypeNames())
        widest = std::max(widest, typeField->fontMetrics().horizontalAdvance(type));
      typeField->setMinimumWidth(widest + 2 * typeField->fontMetrics().averageCharWidth());
    }
    footfallTabs->addTab(tables[11], QStringLiteral("Transient response"));
    footfallTabs->addTab(tables[12], QStringLiteral("Resonance response"));
    grid->addWidget(footfallTabs, 2, 0);
    grid->setRowStretch(2, 1);
  }

  staticTabs = new QTabWidget;
  // The index of the first four tabs is their table number, which tableOnShow returns unchanged.
  // The fifth tab has no such number and falls on the blank sort page.
  staticTabs->addTab(tables[0], QStringLiteral("Local Member forces"));
  staticTabs->addTab(tables[1], QStringLiteral("Nodal reactions"));
  staticTabs->addTab(tables[2], QStringLiteral("Nodal displacements"));
  staticTabs->addTab(tables[3], QStringLiteral("Global Member forces"));
  staticTabs->addTab(intermediates, QStringLiteral("Member intermediates"));
  // The page asks the analysis module for its values: without one it
  // would stay empty.
  staticTabs->setTabEnabled(4, doc->analysisWorker && doc->analysisWorker->analysisModule());

  modeStack = new QStackedWidget;
  modeStack->addWidget(staticTabs);
  modeStack->addWidget(modePage);
  modeStack->addWidget(forcedPage);
  modeStack->addWidget(footfallPage);
  for (QTabWidget *t : {staticTabs, forcedTabs, footfallTabs})
    t->setCurrentIndex(0);
  // The sort page of each mode's first table, with the blank page counted: table 11, the first of
  // mode 3, has page 12. It is set by hand, since the tab signals are connected only below.
  const int firstSortPage[4] = {0, 5, 6, 12};
  sortStack->setCurrentIndex(firstSortPage[std::clamp(mode, 0, 3)]);
  modeStack->setCurrentIndex(std::clamp(mode, 0, 3));
  for (QTabWidget *t : {staticTabs, forcedTabs, footfallTabs})
    connect(t, &QTabWidget::currentChanged, this, &viewResult::slot_setSortStack);
  connect(modeStack, &QStackedWidget::currentChanged, this, &viewResult::slot_setSortStack);

  exportButton = new QPushButton(QStringLiteral("Export..."), this);
  connect(exportButton, &QPushButton::clicked, this, &viewResult::slot_exportCSV);
  auto *loadingBox = new QGroupBox(QStringLiteral("Choose a loading"), this);
  {
    auto *row = new QHBoxLayout(loadingBox);
    row->addWidget(sourceCombo);
    row->addWidget(caseCombo, 1);
  }
  auto *sortingBox = new QGroupBox(QStringLiteral("Data sorting"), this);
  (new QHBoxLayout(sortingBox))->addWidget(sortStack);
  rafPanel = new QWidget(this);
  {
    auto *row = new QHBoxLayout(rafPanel);
    row->addWidget(centred(QStringLiteral("RAF:")));
    rafEdit = new QLineEdit;
    rafEdit->setReadOnly(true);
    rafEdit->setAlignment(Qt::AlignRight);
    row->addWidget(rafEdit);
    rafPanel->setToolTip(QStringLiteral(
        "Relative Amplification Factor, the amplification of static results due to vibration"));
    rafPanel->hide();
  }

  layout->addWidget(loadingBox, 0, 0);
  layout->addWidget(exportButton, 0, 1, Qt::AlignLeft);
  layout->addWidget(rafPanel, 0, 2, Qt::AlignCenter);
  layout->addWidget(sortingBox, 0, 3);
  layout->addWidget(modeStack, 1, 0, 1, 4);
  remarkLabel = new QLabel(this);
  remarkLabel->setWordWrap(true);
  remarkLabel->hide();
  layout->addWidget(remarkLabel, 2, 0, 1, 4);
  layout->setRowStretch(0, 0);
  layout->setRowStretch(1, 1);
  const int stretches[4] = {3, 0, 1, 0};
  for (int c = 0; c < 4; ++c)
    layout->setColumnStretch(c, stretches[c]);

  for (int n = 0; n < tableCount; ++n) {
    QTableView *t = tables[n];
    // Without mouse tracking, entered would come only while a button is pressed, and
    // slot_highlightObject would not follow the pointer. These connections last as long as the
    // viewer; the double-click and selection signals are switched by connectTable.
    t->setMouseTracking(true);
    connect(t, &QTableView::entered, this, &viewResult::slot_highlightObject);
    connect(t->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &viewResult::slot_sortByColumn);
    connect(t, &QTableView::clicked, this, &viewResult::slot_selectItem);
  }
  connect(memberCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int) { slot_memberChosen(memberCombo->currentText()); });
  connect(sortCombos[0], qOverload<int>(&QComboBox::currentIndexChanged), this,
          &viewResult::slot_sortLocalMemberForces);
  connect(sortCombos[3], qOverload<int>(&QComboBox::currentIndexChanged), this,
          &viewResult::slot_sortGlobalMemberForces);

  // Step tables go when a case's results are cleared: let go of them first.
  connect(resultNotifier::instance(), &resultNotifier::signal_stepTablesRemoved, this,
          [this](groupResult *, const QList<QObject *> &gone) {
            // The notifier speaks to every open viewer, whichever case it shows. Only a table
            // whose object is in the list lets go; the others keep their source and their rows.
            for (int n = 0; n < tableCount; ++n)
              if (resultModels[n] && gone.contains(resultModels[n]->tableObject())) {
                tableProxies[n]->setSourceModel(nullptr);
                resultModels[n] = nullptr;
              }
          });

  finishView();

  // This is a change from -1 to the first source, so slot_sourceChosen runs here and loads the
  // first case.
  sourceCombo->setCurrentIndex(sourceCombo->findText(first));
}

// The highlights are taken back first, while this object can still emit signals. Each view lets go
// of its proxy before the proxies are deleted; the views are child widgets and go later, with the
// base class.
viewResult::~viewResult() {
  takeBackHighlights();
  for (int n = 0; n < tableCount; ++n)
    if (tables[n])
      tables[n]->setModel(nullptr);
  for (QAbstractProxyModel *p : tableProxies)
    delete p;
}

QSize viewResult::sizeHint() const {
  return QSize(720, 400);
}

QString viewResult::settingsGroup() const {
  return QStringLiteral("result");
}

// Once the pointer is out of the window no row is pointed at, so 0 goes out in place of an
// identity.
void viewResult::leaveEvent(QEvent *event) {
  emit signal_objectPicked(0);
  viewBaseclass::leaveEvent(event);
}

// ------------------------------------------------------------ sources, cases

QStringList viewResult::staticSources() const {
  // The order is one of preference, since the first entry is chosen at the start: with loadcases
  // but no combinations or swaycases the box lists Loadcases and Specials and begins with
  // Loadcases. The list always has an entry, which refreshSourceCombo needs when it falls back to
  // index 0.
  auto holds = [](modelBaseclass_statics *list) { return list && list->count() > 0; };
  QStringList offered;
  if (holds(doc->combinationModel))
    offered << QStringLiteral("Combinations:");
  if (holds(doc->loadcaseModel))
    offered << QStringLiteral("Loadcases:");
  if (holds(doc->swaycaseModel))
    offered << QStringLiteral("Swaycases:");
  offered << QStringLiteral("Specials:"); // the gravity loadcases are always there
  return offered;
}

// Brings the static sources up to date. True means that the source on show had gone and another
// was chosen, whose slot has already rebuilt the tables; false means that the caller must still
// look at the case itself.
bool viewResult::refreshSourceCombo() {
  if (mode != 0)
    return false;
  const QStringList offered = staticSources();
  QStringList listed;
  for (int i = 0; i < sourceCombo->count(); ++i)
    listed << sourceCombo->itemText(i);
  if (offered == listed)
    return false;
  const QString current = sourceCombo->currentText();
  {
    // Blocked so that clearing and filling the box choose no source on the way. indexOf gives -1
    // when the old source is gone, which leaves the box unset for the test below.
    const QSignalBlocker block(sourceCombo);
    sourceCombo->clear();
    sourceCombo->addItems(offered);
    sourceCombo->setCurrentIndex(int(offered.indexOf(current)));
  }
  if (sourceCombo->currentIndex() >= 0)
    return false;
  sourceCombo->setCurrentIndex(0); // chooses it, with its cases
  return true;
}

// Swaps the case list: it lets go of the old case and its tables, finds the new list and its page,
// follows that list's removals, refills the case box and shows the case the box settled on.
void viewResult::slot_sourceChosen(const QString &text) {
  dropCase();
  caseList = nullptr;
  disconnect(caseCombo, qOverload<int>(&QComboBox::activated), this, &viewResult::slot_caseChosen);
  // The first key contained in the text wins, without regard to case: "Natural modes:" holds
  // natural and leads to the natural-mode list and page 1. A text without a key, such as that of
  // an unset box, leaves caseList null and the tables empty.
  struct source_t {
    const char *key;
    QAbstractItemModel *list;
    int page;
  };
  const source_t sources[] = {
      {"combination", static_cast<QAbstractItemModel *>(doc->combinationModel), 0},
      {"loadcase", static_cast<QAbstractItemModel *>(doc->loadcaseModel), 0},
      {"swaycase", static_cast<QAbstractItemModel *>(doc->swaycaseModel), 0},
      {"special", static_cast<QAbstractItemModel *>(doc->specialLoadcaseModel), 0},
      {"natural", static_cast<QAbstractItemModel *>(doc->naturalModeModel), 1},
      {"forcings", static_cast<QAbstractItemModel *>(doc->forcingModel), 2},
      {"footfalls", static_cast<QAbstractItemModel *>(doc->footfallModel), 3}};
  for (const source_t &s : sources)
    if (text.contains(QLatin1String(s.key), Qt::CaseInsensitive)) {
      caseList = s.list;
      modeStack->setCurrentIndex(s.page);
      break;
    }
  connectCaseList();
  refreshCaseCombo();
  // The box emits activated only when the user picks an entry, so the row left by the refill is
  // handed over by a direct call.
  slot_caseChosen(caseCombo->currentIndex());
  connect(caseCombo, qOverload<int>(&QComboBox::activated), this, &viewResult::slot_caseChosen,
          Qt::UniqueConnection);
}

// Only the present list is followed. The old connections are cut first, or removals in the former
// list would reach these functions, which look the case up in caseList.
void viewResult::connectCaseList() {
  for (const QMetaObject::Connection &c : std::as_const(caseListConnections))
    disconnect(c);
  caseListConnections.clear();
  if (!caseList)
    return;
  // The chosen case may go with rows removed or a reset: let go of it and
  // of its tables before it is deleted.
  caseListConnections << connect(caseList, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                 [this](const QModelIndex &parent, int first, int last) {
                                   // The signal comes before the rows go, so rowOf still finds the
                                   // case. With the case on row 3, removing rows 2 to 4 drops it,
                                   // while removing rows 5 to 6 leaves it alone.
                                   if (parent.isValid() || !chosenCase)
                                     return;
                                   auto *list = static_cast<modelBaseclass_statics *>(caseList);
                                   const int row = list->rowOf(chosenCase);
                                   if (row >= first && row <= last)
                                     dropCase();
                                 });
  caseListConnections << connect(caseList, &QAbstractItemModel::modelAboutToBeReset, this,
                                 [this]() { dropCase(); });
}

// Leaves no case, no source under any proxy and only nulls in resultModels, without deleting
// anything. A second call finds nothing more to do.
void viewResult::dropCase() {
  chosenCase = nullptr;
  intermediateMemberForce = nullptr;
  for (int n = 0; n < tableCount; ++n) {
    // The slots are cut off before the proxy loses its source, so that nothing the change does to
    // the selection reaches slot_setSelectionHighlight.
    connectTable(n, false);
    if (tableProxies[n])
      tableProxies[n]->setSourceModel(nullptr);
    resultModels[n] = nullptr;
  }
}

// Attaches the proxy to the present list and keeps the row number, not the case: after a removal
// the same row can hold another case, and slot_analysisResultsChanged compares the two. A row past
// the end leaves the box unset, and the first row is then taken if there is one. Signals are
// blocked, so the caller must act on the outcome.
void viewResult::refreshCaseCombo() {
  const int row = caseCombo->currentIndex();
  const QSignalBlocker block(caseCombo);
  caseProxy->setSourceModel(caseList);
  caseCombo->setModel(caseProxy);
  caseCombo->setCurrentIndex(row);
  if (caseCombo->currentIndex() < 0 && caseProxy->rowCount() > 0)
    caseCombo->setCurrentIndex(0);
}

// The row counts in the filtered and sorted box, so it is mapped to the list's own row before the
// entity is asked for. A negative row, no list or an entity that is no groupResult leaves
// chosenCase null, and the rebuild then empties the tables.
void viewResult::slot_caseChosen(int row) {
  chosenCase = nullptr;
  if (row >= 0 && caseList) {
    const QModelIndex index = caseProxy->index(row, 0);
    const QModelIndex source = index.isValid() ? caseProxy->mapToSource(index) : QModelIndex();
    if (source.isValid())
      chosenCase = dynamic_cast<groupResult *>(
          static_cast<modelBaseclass_statics *>(caseList)->entityAt(source.row()));
  }
  slot_dynamicTimeChanged(0);
}

// One entry per viewer table, null where the case has none. Tables 0 and 3 read the same member
// forces, and 5 and 6 the same responses; columnShown tells them apart by their columns. Tables 8
// to 10 depend on the step in the time box, so the box must be set for the case before this is
// called. It changes nothing, which lets slot_analysisResultsChanged call it just to compare.
std::vector<resultTable *> viewResult::modelsOfCase() const {
  std::vector<resultTable *> m(tableCount, nullptr);
  groupResult *c = chosenCase;
  if (!c)
    return m;
  m[0] = m[3] = c->memberForces;
  m[1] = c->reactions;
  m[2] = c->displacements;
  m[4] = c->oscillations;
  m[5] = m[6] = c->rmsResponses;
  m[7] = c->maximumResponses;
  const int step = timeStepSpin->value();
  m[8] = c->stepDisplacements.value(step, nullptr);
  m[9] = c->stepVelocities.value(step, nullptr);
  m[10] = c->stepAccelerations.value(step, nullptr);
  m[11] = c->transientFootfall;
  m[12] = c->resonanceFootfall;
  return m;
}

// Switches the double-click and selection slots of one table. A rebuild turns them off for its
// whole length and on again at the end; the unique connections keep a repeated switching on from
// running a slot twice for one signal.
void viewResult::connectTable(int n, bool on) {
  QTableView *t = tables[n];
  if (!t)
    return;
  if (on) {
    connect(t, &QTableView::doubleClicked, this, &viewResult::slot_doubleClicked,
            Qt::UniqueConnection);
    if (t->selectionModel())
      connect(t->selectionModel(), &QItemSelectionModel::selectionChanged, this,
              &viewResult::slot_setSelectionHighlight, Qt::UniqueConnection);
  } else {
    disconnect(t, &QTableView::doubleClicked, this, &viewResult::slot_doubleClicked);
    if (t->selectionModel())
      disconnect(t->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                 &viewResult::slot_setSelectionHighlight);
  }
}

// Tables that share a source differ here: column 12 of the member forces is shown in table 3 and
// hidden in table 0, while columns 1 to 3 appear in both. Column 0 is hidden in every table.
bool viewResult::columnShown(int n, int column) const {
  if (column <= 0)
    return false;
  switch (n) {
  case 0:
    return column <= 11;
  case 3:
    return column <= 3 || (column >= 12 && column <= 17);
  case 5:
    return column <= 2 || (column >= 21 && column <= 25);
  case 6:
  case 7:
    return column <= 20;
  case 12:
    return column != 6;
  default:
    return true;
  }
}

namespace {
// What the case's sum could not do as asked (a combination's remarks), below
// the tables; hidden when there is nothing to say.
void showRemarks(QLabel *label, const groupResult *chosen) {
  QStringList remarks;
  // The cast gives null for no case and for a case that is no combination; the list then stays
  // empty and the label is hidden. Each line is a copy, so taking off the leading mark leaves the
  // combination's own remark as it is.
  if (const auto *c = dynamic_cast<const groupCombination *>(chosen))
    for (QString line : c->remarks())
      remarks << line.remove(QRegularExpression(QStringLiteral("^ERR:")));
  label->setText(remarks.join(QLatin1Char('\n')));
  label->setVisible(!remarks.isEmpty());
}
} // namespace

// Rebuilds every table for the chosen case and time step, and is also the last part of
// slot_caseChosen. It remembers the sorting, cuts the selection slots, sets the time box, points
// the proxies at their sources, hides columns, puts the sorting back and connects the slots again.
// Without a case it leaves the tables empty.
void viewResult::slot_dynamicTimeChanged(int) {
  struct sort_t {
    int column;
    Qt::SortOrder order;
  };
  intermediateMemberForce = nullptr;
  std::vector<sort_t> remembered(tableCount);
  for (int n = 0; n < tableCount; ++n) {
    QHeaderView *h = tables[n]->horizontalHeader();
    // A column of -1 marks a header that shows no indicator; such a table stays sorted by column
    // 1.
    remembered[n] = {h->isSortIndicatorShown() ? h->sortIndicatorSection() : -1,
                     h->sortIndicatorOrder()};
    connectTable(n, false);
    tables[n]->clearSelection();
  }
  if (chosenCase) {
    setupTimeSpinBox(timeStepSpin,
                     QList<double>(chosenCase->timeSteps.begin(), chosenCase->timeSteps.end()));
  } else {
    setupTimeSpinBox(timeStepSpin, {});
  }
  // Taken after the time box settled, so that a nested rebuild for a new
  // step and this one agree.
  resultModels = modelsOfCase();
  for (int n = 0; n < tableCount; ++n) {
    QAbstractProxyModel *proxy = tableProxies[n];
    QAbstractItemModel *source = itemModel(resultModels[n]);
    // A source already in place is not set again, which spares the proxy and its view a reset.
    if (proxy->sourceModel() != source)
      proxy->setSourceModel(source);
    // Each table starts from column 1, ascending. The remembered sorting can return only at the
    // end, when the new columns exist and it is known which of them are hidden.
    sortByRole(proxy, 1, Qt::AscendingOrder, roleSortAscending);
    if (tables[n]->model() != proxy)
      tables[n]->setModel(proxy);
  }
  // Grouping does not carry over to the next case or step. For tables 0 and 3 the change runs
  // sortMemberForces, which orders the rows by column 1.
  for (int n = 0; n < tableCount; ++n)
    if (sortCombos[n]->currentIndex() != 0)
      sortCombos[n]->setCurrentIndex(0);
  {
    waitCursorScope wait;
    for (int n = 0; n < tableCount; ++n) {
      QTableView *t = tables[n];
      t->setColumnHidden(0, true);
      {
        // The proxy is sorted so already: the indicator follows without a
        // second sort of every row.
        const QSignalBlocker sorted(t->horizontalHeader());
        t->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
      }
      // Every row takes the height of row 0: one measure, not one per row.
      if (tableProxies[n]->rowCount() > 0) {
        t->resizeRowToContents(0);
        t->verticalHeader()->setDefaultSectionSize(t->rowHeight(0));
      }
      t->setAlternatingRowColors(true);
    }
    if (chosenCase) {
      const std::pair<QDataWidgetMapper *, QAbstractItemModel *> mappers[] = {
          {naturalModeMapper, static_cast<QAbstractItemModel *>(doc->naturalModeModel)},
          {forcingMapper, static_cast<QAbstractItemModel *>(doc->forcingModel)},
          {footfallMapper, static_cast<QAbstractItemModel *>(doc->footfallModel)}};
      for (const auto &m : mappers) {
        // Only a table that holds the chosen case moves its mapper; the others keep the row they
        // had.
        const int row = static_cast<modelBaseclass_statics *>(m.second)->rowOf(chosenCase);
        if (row >= 0)
          m.first->setCurrentIndex(row);
      }
      for (int n = 0; n < tableCount; ++n)
        for (int c = 2; c < tableProxies[n]->columnCount(); ++c)
          tables[n]->setColumnHidden(c, !columnShown(n, c));
    }
    for (int n = 0; n < tableCount; ++n) {
      // The sorting returns only where its column still exists and is shown: column 14 is passed
      // over when the new table has 10 columns. The header is not blocked here, so a changed
      // indicator also sorts the rows, through slot_sortByColumn.
      const sort_t &s = remembered[n];
      QHeaderView *h = tables[n]->horizontalHeader();
      if (s.column >= 0 && s.column < h->count() && !h->isSectionHidden(s.column))
        h->setSortIndicator(s.column, s.order);
    }
  }
  for (int n = 0; n < tableCount; ++n)
    connectTable(n, true);
  const double f = chosenCase ? chosenCase->amplificationFactor() : 1.0;
  // A factor within 2 to the power -40 of one, about 9e-13, counts as no amplification and hides
  // the panel; 1.25 is shown as 1.25.
  if (chosenCase && std::fabs(f - 1.0) >= std::ldexp(1.0, -40)) {
    rafEdit->setText(QStringLiteral("%1").arg(f, 0, 'f', 2));
    rafPanel->show();
  } else {
    rafPanel->hide();
  }
  showRemarks(remarkLabel, chosenCase);
  slot_updateIntermediates();
}

void viewResult::setupTimeSpinBox(widgetSpinList *box, const QList<double> &times) {
  // The time on show is kept as text before the list changes, because its step number can differ
  // between cases: 0.2 s is step 2 of 0, 0.1, 0.2 but step 1 of 0, 0.2. The prefix and suffix are
  // cut off, so that only the number is read back.
  const QString shown = box->text();
  const QString prefix = box->prefix(), suffix = box->suffix();
  QString bare = shown;
  if (bare.startsWith(prefix))
    bare.remove(0, prefix.size());
  if (bare.endsWith(suffix))
    bare.chop(suffix.size());
  box->values = times;
  box->setMinimum(0);
  // Three times give the range 0 to 2. An empty list gives 0 to 0, as for no case or a case
  // without time steps.
  box->setMaximum(times.isEmpty() ? 0 : int(times.size()) - 1);
  box->setValue(times.isEmpty() ? 0 : box->valueFromText(bare));
}

// Ends in one of three ways: refreshSourceCombo has chosen another source and rebuilt the tables;
// the same case with the same tables is only repainted; anything else goes through
// slot_caseChosen. The highlights are taken back before any of them, while the list still names
// the entities shown.
void viewResult::slot_analysisResultsChanged() {
  takeBackHighlights();
  // A source whose last case went is no longer offered; the first that
  // remains is chosen, with its tables.
  if (refreshSourceCombo())
    return;
  // A change that leaves the case and its tables as they are (an edit that
  // kept the results) needs no rebuild: the tables repaint what they show.
  groupResult *before = chosenCase;
  refreshCaseCombo();
  // The case on which the refilled box stands, found without changing chosenCase. The earlier case
  // is only compared by its address here and not read until the two are known to be the same.
  groupResult *now = nullptr;
  const QModelIndex index = caseProxy->index(caseCombo->currentIndex(), 0);
  if (index.isValid() && caseList)
    now = dynamic_cast<groupResult *>(static_cast<modelBaseclass_statics *>(caseList)->entityAt(
        caseProxy->mapToSource(index).row()));
  // The table lists are compared pointer by pointer: a case that got a new reactions table is
  // rebuilt although the case itself is the same.
  if (before && now == before && modelsOfCase() == resultModels) {
    for (QTableView *t : tables)
      t->viewport()->update();
    // A combination summed again may have summed unlike stations or no
    // longer do so.
    showRemarks(remarkLabel, chosenCase);
    return;
  }
  slot_caseChosen(caseCombo->currentIndex());
}

// ------------------------------------------------------------ sorting

void viewResult::slot_setSortStack() {
  // The numbers count the blank page: static tab 4 falls on it, forced tab 2 gives page 8, which
  // belongs to table 7, and footfall tab 1 gives page 13, which belongs to table 12.
  switch (modeStack->currentIndex()) {
  case 0:
    sortStack->setCurrentIndex(staticTabs->currentIndex());
    break;
  case 1:
    sortStack->setCurrentIndex(5);
    break;
  case 2:
    sortStack->setCurrentIndex(6 + forcedTabs->currentIndex());
    break;
  case 3:
    sortStack->setCurrentIndex(12 + footfallTabs->currentIndex());
    break;
  default:
    break;
  }
}

// The number of the table whose view, header or selection model sent the signal now being handled.
// sender() is null outside a slot run by a signal, and the answer is then -1. A table without
// results gives -1 too, so callers can use resultModels[n] without a further test.
int viewResult::senderTable() const {
  const QObject *s = sender();
  for (int n = 0; n < tableCount; ++n) {
    QTableView *t = tables[n];
    if ((s == t || s == t->horizontalHeader() || s == t->selectionModel()) && tableProxies[n] &&
        resultModels[n])
      return n;
  }
  return -1;
}

void viewResult::slot_sortByColumn(int column, Qt::SortOrder order) {
  const int n = senderTable();
  if (n < 0)
    return;
  // Grouping and direction together pick one of four roles; descending order has roles of its own.
  // The boxes of tables without the grouped entry stay at index 0, so those tables use the plain
  // roles.
  const bool grouped = sortCombos[n]->currentIndex() == 1;
  const bool ascending = order == Qt::AscendingOrder;
  sortByRole(tableProxies[n], column, order,
             grouped ? (ascending ? roleGroupedAscending : roleGroupedDescending)
                     : (ascending ? roleSortAscending : roleSortDescending));
}

// n must be 0 or 3, the only tables whose proxy has the class named in the cast.
void viewResult::sortMemberForces(int n, int choice) {
  auto *proxy = static_cast<modelMemberForceSortFilterProxy *>(tableProxies[n]);
  proxy->sortByRole(1, Qt::AscendingOrder, roleSortAscending);
  QHeaderView *h = tables[n]->horizontalHeader();
  if (choice == 1) {
    // The rows are in the order of column 1 before column 2 is sorted. When the indicator then
    // moves to column 2, slot_sortByColumn runs as well and reads the grouped choice from the box.
    proxy->sort(2, Qt::AscendingOrder);
    h->setSortIndicator(2, Qt::AscendingOrder);
    proxy->setSortRole(roleGroupedAscending);
  } else {
    h->setSortIndicator(1, Qt::AscendingOrder);
  }
}

void viewResult::slot_sortLocalMemberForces(int choice) {
  sortMemberForces(0, choice);
}

void viewResult::slot_sortGlobalMemberForces(int choice) {
  sortMemberForces(3, choice);
}

// ------------------------------------------------------------ selection

void viewResult::slot_selectItem(const QModelIndex &index) {
  const int n = senderTable();
  if (n >= 0)
    selectRowInTable(n, index);
}

// Makes one row the table's whole selection, for a click in the table and for selectRowOfSubject.
// An invalid index clears the selection.
void viewResult::selectRowInTable(int n, const QModelIndex &index) {
  if (n < 0 || n >= tableCount)
    return;
  QTableView *t = tables[n];
  // The tables select in the multiple mode, so a click has already toggled its row. If that row is
  // now the only one, nothing is left to do. With rows 2 and 5 selected after a click on 5, both
  // are cleared and 5 alone is selected again.
  const QModelIndexList rows = t->selectionModel()->selectedRows();
  if (index.isValid() && rows.size() == 1 && rows.first().row() == index.row())
    return;
  t->clearSelection();
  if (!index.isValid())
    return;
  t->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  t->scrollTo(t->model()->index(index.row(), index.column()), QAbstractItemView::EnsureVisible);
  // A row of member forces also chooses its member in the box of the intermediates page, by the
  // exact name in column 1. A name not listed there leaves the box alone.
  if (n == 0 || n == 3) {
    const QString member = t->model()->index(index.row(), 1).data().toString();
    const int at = memberCombo->findText(member, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
      memberCombo->setCurrentIndex(at);
  }
}

// Goes from the view's row through the proxy to the source row, then to the result row and its
// subject. Null for table -1, a table without results, a row past the end and each kind of row not
// listed below; such rows are neither highlighted nor located.
abstractEntity *viewResult::rowSubject(int n, const QModelIndex &index) const {
  if (n < 0 || !index.isValid() || !resultModels[n])
    return nullptr;
  const QModelIndex source = tableProxies[n]->mapToSource(index);
  if (!source.isValid() || source.row() >= resultModels[n]->count())
    return nullptr;
  abstractResultRow *row = resultModels[n]->rowAt(source.row());
  if (!row)
    return nullptr;
  switch (row->typeCode()) {
  case entityType::typeDisplacement:
  case entityType::typeReaction:
  case entityType::typeMemberForce:
  case entityType::typeOscillation:
    return row->subject();
  default:
    return nullptr;
  }
}

// Sends false for each entity that the last selection showed and empties the list, so a second
// call does nothing. With an empty list it leaves before a step of viewed changes is begun.
void viewResult::takeBackHighlights() {
  if (highlighted.items.empty())
    return;
  const viewedChanges_t oneStep(doc);
  for (abstractEntity *e : highlighted.items)
    emit signal_currentEntity(e, false);
  highlighted.items.clear();
}

void viewResult::slot_setSelectionHighlight(const QItemSelection &selected,
                                            const QItemSelection &) {
  // Taking back and showing many rows is one change of the document's shown
  // entities: one pass and one redraw.
  const viewedChanges_t oneStep(doc);
  // Done before the sender is looked up, so the old highlights go even when the table that sent
  // the signal has no results any more.
  takeBackHighlights();
  const int n = senderTable();
  if (n < 0)
    return;
  // One entry per selected row, not per cell.
  for (const QItemSelectionRange &range : selected)
    for (int row = range.top(); row <= range.bottom(); ++row)
      if (abstractEntity *e = rowSubject(n, tableProxies[n]->index(row, range.left())))
        highlighted.items.push_back(e);
  // Sorting by address brings equal pointers together, as unique drops only neighbours. An entity
  // that several rows share is then shown by one signal and later taken back by one.
  std::sort(highlighted.items.begin(), highlighted.items.end());
  highlighted.items.erase(std::unique(highlighted.items.begin(), highlighted.items.end()),
                          highlighted.items.end());
  for (abstractEntity *e : highlighted.items)
    emit signal_currentEntity(e, true);
}

void viewResult::slot_highlightObject(const QModelIndex &index) {
  if (!index.isValid())
    return;
  const int n = senderTable();
  if (n < 0)
    return;
  const QModelIndex source = tableProxies[n]->mapToSource(index);
  if (!source.isValid())
    return;
  bool ok = false;
  // The number is asked of the source table, not of the proxy. A row that gives no number leaves
  // ok false, and nothing is sent; the object picked before stays until the next row or
  // leaveEvent.
  const uint identity = source.data(roleIdentity).toUInt(&ok);
  if (ok)
    emit signal_objectPicked(identity);
}

void viewResult::slot_doubleClicked(const QModelIndex &index) {
  const int n = senderTable();
  // rowSubject gives null for table -1, so the result of senderTable needs no test here.
  if (abstractEntity *e = rowSubject(n, index))
    emit signal_locateCurrentEntity(e);
}

// The number of the table in front, or -1 when there is none, as on the Member intermediates tab.
// On the forced page the Velocities tab has index 4, and 5 + 4 gives table 9. Export and
// objectClickedReference both work on this table.
int viewResult::tableOnShow() const {
  switch (modeStack->currentIndex()) {
  case 0: {
    const int tab = staticTabs->currentIndex();
    return tab >= 0 && tab <= 3 ? tab : -1;
  }
  case 1:
    return 4;
  case 2:
    return forcedTabs->currentIndex() < 0 ? -1 : 5 + forcedTabs->currentIndex();
  case 3:
    return footfallTabs->currentIndex() < 0 ? -1 : 11 + footfallTabs->currentIndex();
  default:
    return -1;
  }
}

// Turns a clicked entity into a selected row of the table in front. A node or member is looked up
// directly, while a drawn result leads first to the subject of its result row. False when the kind
// is not handled, the table has no results or no row belongs to the subject.
bool viewResult::objectClickedReference(QWidget *, const mouseClicked_t *,
                                        const nearestObject_t *nearest, bool *advance) {
  if (advance)
    *advance = false;
  abstractEntity *clicked = nearest ? nearest->entity : nullptr;
  if (!clicked)
    return false;
  abstractEntity *subject = nullptr;
  const int type = clicked->typeCode();
  switch (type) {
  case entityType::typeNode:
  case entityType::typeMember:
    subject = clicked;
    break;
  case entityType::typeDisplacementObject:
    if (auto *o = static_cast<objDisplacement *>(clicked); o->result)
      subject = o->result->subject();
    break;
  case entityType::typeMemberForceObject:
    if (auto *o = static_cast<objFEM *>(clicked); o->result)
      subject = o->result->subject();
    break;
  case entityType::typeOscillationObject:
    if (auto *o = static_cast<objOscillation *>(clicked); o->result)
      subject = o->result->subject();
    break;
  case entityType::typeReactionObject:
    if (auto *o = static_cast<objReaction *>(clicked); o->result)
      subject = o->result->subject();
    break;
  default:
    return false;
  }
  if (!subject)
    return false;
  const int n = tableOnShow();
  if (n < 0 || !resultModels[n])
    return false;
  if (!selectRowOfSubject(n, subject))
    return false;
  if (n <= 3 && (type == entityType::typeMember || type == entityType::typeMemberForceObject)) {
    const int at =
        memberCombo->findText(subject->name(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
      memberCombo->setCurrentIndex(at);
  }
  return true;
}

bool viewResult::selectRowOfSubject(int n, abstractEntity *subject) {
  QAbstractItemModel *source = itemModel(resultModels[n]);
  if (!source)
    return false;
  // The row is found by the entity's address, which the table is asked for as a 64-bit number, so
  // two entities with the same name are told apart. The search stops at the first match, so there
  // is one hit or none.
  const QModelIndexList hits = source->match(
      source->index(0, 0), roleEntity, QVariant(quint64(quintptr(subject))), 1, Qt::MatchExactly);
  if (hits.size() != 1)
    return false;
  // The hit is a row of the source table. Selecting needs the proxy's row, which is another one as
  // soon as the table is sorted.
  const QModelIndex proxyIndex = tableProxies[n]->mapFromSource(hits.first());
  if (!proxyIndex.isValid())
    return false;
  selectRowInTable(n, proxyIndex);
  return true;
}

// ------------------------------------------------------------ CSV export

QStringList viewResult::parameterRecords(int n) const {
  // The lines between the title and the table in an exported file: the parameters that the page
  // shows in its fields. The static tables 0 to 3 get none. Numbers go out as displayed and
  // without quotes; names and labels pass through quoted.
  QStringList records;
  auto cell = [](QDataWidgetMapper *mapper, int column) {
    QAbstractItemModel *m = mapper->model();
    // A mapper without a current row gives an empty text, so the record keeps its number of
    // fields.
    const int row = mapper->currentIndex();
    if (!m || row < 0)
      return QString();
    return m->index(row, column).data(Qt::DisplayRole).toString();
  };
  auto value = [&](QDataWidgetMapper *mapper, int column) { return cell(mapper, column); };
  auto name = [&](QDataWidgetMapper *mapper, int column) { return quoted(cell(mapper, column)); };
  auto q = [](const char *text) { return quoted(QString::fromLatin1(text)); };
  if (n == 4) {
    QDataWidgetMapper *m = naturalModeMapper;
    records << QStringList{q("Mode:"), value(m, 2)}.join(',')
            << QStringList{q("Self-weight factor:"),
                           value(m, 3),
                           q("+ mass-case:"),
                           name(m, 4),
                           q("=> total mass:"),
                           value(m, 7),
                           q("kg")}
                   .join(',')
            << QStringList{q("Effective masses, X, Y, Z:"), value(m, 8), value(m, 9), value(m, 10),
                           q("%")}
                   .join(',')
            << QStringList{q("Frequency:"), value(m, 5), q("Hz")}.join(',');
  } else if (n >= 5 && n <= 10) {
    QDataWidgetMapper *m = forcingMapper;
    // The unit has a field of its own, so the time loses the box's prefix and suffix:
    // "Time:",0.25,"s".
    QString time = timeStepSpin->text();
    if (time.startsWith(timeStepSpin->prefix()))
      time.remove(0, timeStepSpin->prefix().size());
    if (time.endsWith(timeStepSpin->suffix()))
      time.chop(timeStepSpin->suffix().size());
    records << QStringList{q("Mode range:"), value(m, 9), q("~"), value(m, 10), q("Hz")}.join(',')
            << QStringList{q("Self-weight factor:"), value(m, 4), q("+ mass-case:"), name(m, 3)}
                   .join(',')
            << QStringList{q("Damping:"), value(m, 2)}.join(',')
            << QStringList{q("Time:"), time, q("s")}.join(',');
  } else if (n >= 11) {
    QDataWidgetMapper *m = footfallMapper;
    // The empty strings make blank fields that part two groups of values on one line.
    records
        << QStringList{q("Type:"), name(m, 1)}.join(',')
        << QStringList{q("Footfall range:"), value(m, 2), q("~"), value(m, 3), q("Hz"), QString(),
                       q("Pace count:"),     value(m, 4)}
               .join(',')
        << QStringList{q("Mode range:"), value(m, 10), q("~"),      value(m, 11), q("Hz"),
                       QString(),        q("Cut-off"), value(m, 5), q("Hz")}
               .join(',')
        << QStringList{q("Self-weight factor:"), value(m, 8), q("+ mass-case:"), name(m, 7)}.join(
               ',')
        << QStringList{q("Damping:"), value(m, 6)}.join(',');
  }
  return records;
}

QByteArray viewResult::csvText(int n) const {
  QByteArray bytes;
  // The receiver always answers true, so the text is never cut short.
  writeCsv(n, [&bytes](QByteArrayView piece) {
    bytes += piece;
    return true;
  });
  return bytes;
}

// Writes a table as it is on show: the visible rows in their sorted order and the visible columns
// in the model's order, below a head with file, table, case and parameters. write gets the pieces
// in order on the calling thread; a false from it ends the work and is passed on. A table number
// out of range writes nothing and gives true.
bool viewResult::writeCsv(int n, const std::function<bool(QByteArrayView)> &write) const {
  if (n < 0 || n >= tableCount || !tables[n])
    return true;
  QTableView *t = tables[n];
  QAbstractItemModel *model = t->model();
  QString out;
  out.reserve(1 << 16);
  out += quoted(doc->fileTitle) + QStringLiteral(",,") + quoted(QLatin1String(tableTitles[n])) +
         QStringLiteral(",,") + quoted(chosenCase ? chosenCase->name() : QString()) +
         QStringLiteral("\n\n");
  for (const QString &record : parameterRecords(n))
    out += record + QLatin1Char('\n');
  std::vector<int> columns;
  for (int c = 0; model && c < model->columnCount(); ++c)
    if (!t->isColumnHidden(c))
      columns.push_back(c);
  QStringList header;
  for (int c : columns) {
    const QVariant h = model->headerData(c, Qt::Horizontal, Qt::DisplayRole);
    header << (h.isValid() ? quoted(h.toString()) : QString());
  }
  out += header.join(',') + QLatin1Char('\n');
  // The records are composed field by field in place, in UTF-8: a cell's
  // first line goes to the output, its second line to the row's second
  // record, which follows when any cell has one.
  // A proxy over the case's own table: its records are asked of the table
  // directly, by the row the proxy maps to.
  auto *proxy = qobject_cast<QAbstractProxyModel *>(model);
  const resultTable *table = std::size_t(n) < resultModels.size() ? resultModels[n] : nullptr;
  const auto *direct = dynamic_cast<const csvRecordSource *>(table);
  // The direct way holds only while the view shows this very table through a proxy, because the
  // mapped rows are rows of that table. Otherwise each cell is read through the model.
  if (!proxy || !direct || proxy->sourceModel() != itemModel(resultModels[n]))
    direct = nullptr;
  // The rows shown, and the case table's row behind each.
  // A view with no hidden row is not asked about each.
  std::vector<int> shown, sourceRows;
  const int rows = model ? model->rowCount() : 0;
  const bool someHidden = t->verticalHeader()->hiddenSectionCount() > 0;
  shown.reserve(std::size_t(rows));
  if (direct)
    sourceRows.reserve(std::size_t(rows));
  for (int r = 0; r < rows; ++r) {
    if (someHidden && t->isRowHidden(r))
      continue;
    shown.push_back(r);
    // Mapped here, on the calling thread, so that the composing threads work from plain row
    // numbers and never touch the proxy.
    if (direct)
      sourceRows.push_back(proxy->mapToSource(proxy->index(r, 0)).row());
  }
  // Composes the rows from up to but not including to, and touches no other row's text. Each
  // record ends with a line break, so blocks can be written one after another with nothing between
  // them.
  auto compose = [&](std::size_t from, std::size_t to, csvBuffer &text) {
    // A row's second record, its room kept from row to row.
    csvBuffer second;
    for (std::size_t i = from; i < to; ++i) {
      second.clear();
      bool twoLines;
      if (direct) {
        twoLines = direct->appendCsvRecord(sourceRows[i], columns, text, second);
      } else {
        const int r = shown[i];
        twoLines =
            composeCsvRecord(columns, text, second, [&](int c, csvBuffer &first, csvBuffer &next) {
              return appendCsvCell(first, next,
                                   model->index(r, c).data(Qt::DisplayRole).toString());
            });
      }
      text.put('\n');
      if (twoLines) {
        text.put(second);
        text.put('\n');
      }
    }
  };
  // The bytes need a name: write receives only a view of them, and they must live through the
  // call.
  const QByteArray head = out.toUtf8();
  if (!write(head))
    return false;
  // Cells read through the Qt model stay on the calling thread and are written in one piece. The
  // extra line break ends the table with a blank line, as the last line of the other way does.
  if (!direct) {
    csvBuffer text;
    compose(0, shown.size(), text);
    text.put('\n');
    const QByteArray bytes = text.take();
    return write(bytes);
  }
  // The case's own table reads its rows without changing anything: blocks
  // of rows are composed side by side, each to bytes of its own, and
  // written in turn while later ones are being composed. The bytes of a
  // written block are reused for one not yet begun.
  struct block_t {
    std::size_t from, to;
    csvBuffer text;
  };
  // A few blocks a thread, so that threads that start late or run slow
  // still share the work, and the first block is soon ready to be written.
  const std::size_t blockRows = std::clamp<std::size_t>(
      shown.size() / std::size_t(4 * std::max(1, QThread::idealThreadCount())), 256, 2048);
  // With 8 threads, 40000 rows give 40000 / 32 = 1250 rows a block and 32 blocks; 3000 rows would
  // give 93, which is raised to 256 and makes 12 blocks. The list is complete before any thread
  // starts and does not grow later, so references into it stay good.
  std::vector<block_t> blocks;
  for (std::size_t from = 0; from < shown.size(); from += blockRows)
    blocks.push_back({from, std::min(shown.size(), from + blockRows), csvBuffer()});
  // Buffers are taken by the composing threads and given back by the calling thread, so both sides
  // hold this lock around the list.
  std::mutex spareLock;
  std::vector<csvBuffer> spare;
  const bool written = runBlocksInOrder(
      blocks.size(),
      [&](std::size_t i) {
        block_t &b = blocks[i];
        {
          std::lock_guard<std::mutex> hold(spareLock);
          if (!spare.empty()) {
            b.text = std::move(spare.back());
            spare.pop_back();
          }
        }
        // About two numbers of eight characters a field (two lines a row).
        b.text.reserve(qsizetype(b.to - b.from) * qsizetype(columns.size()) * 16);
        compose(b.from, b.to, b.text);
      },
      [&](std::size_t i) {
        block_t &b = blocks[i];
        // The answer is kept until the buffer has gone back to the spare ones. The view must not
        // be used after the clear that follows.
        const bool ok = write(b.text.view());
        b.text.clear();
        std::lock_guard<std::mutex> hold(spareLock);
        spare.push_back(std::move(b.text));
        return ok;
      });
  // The closing line break goes out only when every block did. A table without rows has no blocks,
  // which counts as written, so its file ends in the same way.
  return written && write(QByteArrayView("\n", 1));
}

// Exports the table in front for the chosen case. A missing case, a page without a table and a
// failed write each get a message; a cancelled dialog does not.
void viewResult::slot_exportCSV() {
  if (!chosenCase) {
    messagePresenter::inform(QStringLiteral("There are no results to export"), appName);
    return;
  }
  const int n = tableOnShow();
  if (n < 0 || n >= tableCount || !tables[n]) {
    messagePresenter::inform(QStringLiteral("The current table cannot be exported."), appName);
    return;
  }
  QString fileName = exportChooser()(this, dialogFolder(exportFolder));
  if (fileName.isEmpty())
    return;
  // A chooser set through setExportFileChooser may return a name without the suffix, so it is
  // added here too. A name ending in .CSV is left as it is.
  if (!fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
    fileName += QLatin1String(".csv");
  bool ok = false;
  {
    waitCursorScope wait;
    // Written whole or not at all: an earlier file stays when the write fails.
    // The last bytes leave the buffer only at the flush, and a failure there
    // (a full disc) is not one that commit() reports: it is asked for first.
    QSaveFile file(fileName);
    // The chain fixes the order: open, write each piece, flush, look at the error, commit. The
    // first failure skips the rest and leaves ok false.
    if (file.open(QIODevice::WriteOnly | QIODevice::Text))
      ok = writeCsv(n,
                    [&file](QByteArrayView piece) {
                      // Fewer bytes taken than offered count as a failure, which stops writeCsv at
                      // that piece.
                      return file.write(piece.data(), piece.size()) == piece.size();
                    }) &&
           file.flush() && file.error() == QFileDevice::NoError && file.commit();
    if (!ok)
      file.cancelWriting();
  }
  // The folder is remembered even after a failed write, so the next export begins from the folder
  // the user chose last.
  exportFolder = QFileInfo(fileName).absolutePath();
  if (!ok)
    messagePresenter::warn(QStringLiteral("The table could not be exported."), appName);
}

#include "moc_viewresult.cpp"
