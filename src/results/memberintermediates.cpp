// The member intermediates page of the Results Viewer: the chosen member's
// actions, stress and transverse displacements at five fixed points and at
// a picked point, asked of the analysis module, and a diagram of the chosen
// quantities along the member. Without a module the page stays empty.

#include "results/viewresult.h"

#include "document/analysisinterface.h"
#include "document/analysisthread.h"
#include "document/document.h"
#include "entities/groupresult.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/resultrows.h"
#include "entities/resulttable.h"
#include "models/modelvalues.h"
#include "models/structuremodels.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <cmath>

namespace {
// Fifty stations make 49 intervals. That is why fractions are i / 49.0 and why the curve, at 10
// pixels per interval, runs from x = 10 to x = 500.
constexpr int stations = 50;
// Columns 0 to 5 are forces, 6 is stress, 7 and 8 are displacements. The headers, the labels,
// shown and the drawing code all depend on this order.
constexpr int columns = 9;
constexpr int rows = 6;

const char *const headers[columns] = {" Axial\n(kN)",    " Shear-Y\n(kN)", " Shear-Z\n(kN)",
                                      " Torsion\n(kNm)", " My\n(kNm)",     " Mz\n(kNm)",
                                      " Stress",         " dy\n(mm)",      " dz\n(mm)"};
const char *const labels[columns] = {"Ax=%1", "Fy=%1", "Fz=%1", "Tx=%1", "My=%1",
                                     "Mz=%1", "S=%1",  "dy=%1", "dz=%1"};

// The answer for one point in the units of the module; shown converts it for display.
struct values_t {
  vector6 forces;
  double stress = 0.0;
  vector6 displacements;
};

// The value a column shows: kN and kN m, N/mm², and mm (the module answers
// in metres).
double shown(const values_t &v, int column) {
  // A force of 12500 N shows as 12.5, a stress of 2e8 as 200 and a displacement of 0.003 m as 3.
  // Columns 7 and 8 read displacement components 1 and 2, so the axial component 0 is not shown.
  if (column < 6)
    return v.forces[column] * 0.001;
  if (column == 6)
    return v.stress * 1e-6;
  return v.displacements[column - 6] * 1000.0;
}

QString fixed3(double v) {
  return fixedDecimalText(v, 3);
}

// The selected whole columns in the order the selection lists them.
QList<int> selectedColumns(QTableWidget *table) {
  QList<int> list;
  // Qt reports a column here only when all its rows are selected.
  for (const QModelIndex &i : table->selectionModel()->selectedColumns())
    list << i.column();
  return list;
}
} // namespace

bool viewResult::intermediatesAvailable() const {
  // The order matters: each pointer is tested before the next test uses it.
  return chosenCase && doc->analysisWorker && doc->analysisWorker->analysisModule() &&
         intermediateMemberForce && intermediateMemberForce->member &&
         intermediateMemberForce->member->isValid();
}

void viewResult::intermediateValuesAt(double fraction, vector6 &forces, double &stress,
                                      vector6 &displacements) const {
  // Nothing is checked here, so callers must first have had true from intermediatesAvailable.
  analysis_interface *module = doc->analysisWorker->analysisModule();
  chosenCase->memberResultsAt(module, module->memberIndex(intermediateMemberForce->member),
                              fraction, forces, stress, displacements);
}

void viewResult::lookUpIntermediateMember(const QString &name) {
  // Reset first, so that a failed lookup leaves no member chosen rather than the previous one.
  intermediateMemberForce = nullptr;
  if (!chosenCase || !chosenCase->memberForces)
    return;
  if (auto *m = static_cast<objMember *>(doc->memberModel->findByName(name)))
    intermediateMemberForce = chosenCase->memberForces->findByEntity(m);
}

void viewResult::slot_memberChosen(const QString &name) {
  if (!resultModels[0]) {
    intermediateMemberForce = nullptr;
  } else {
    lookUpIntermediateMember(name);
    if (intermediateMemberForce)
      for (int n : {0, 3})
        selectRowOfSubject(n, intermediateMemberForce->member);
  }
  slot_updateIntermediates();
}

void viewResult::slot_updateIntermediates() {
  // Clearing and reselecting below would otherwise fire a redraw at each step, with the table half
  // filled. One redraw follows at the end.
  disconnect(intermediateTable, &QTableWidget::itemSelectionChanged, this,
             &viewResult::slot_redrawIntermediates);
  // Read before the table is cleared, which loses the selection. An empty selection does not
  // replace savedColumns, so the user's choice survives a spell without results.
  const QList<int> selected = selectedColumns(intermediateTable);
  if (!selected.isEmpty())
    savedColumns = selected;
  intermediateTable->clearSelection();
  intermediateTable->clear();
  if (!intermediateMemberForce && resultModels[0])
    lookUpIntermediateMember(memberCombo->currentText());
  stationForces.resize(stations);
  stationStress.resize(stations);
  stationDisplacements.resize(stations);
  if (intermediatesAvailable()) {
    // Both ends are included: i = 0 gives 0 and i = 49 gives exactly 1. The three arrays are kept
    // for the redraws, which then need not ask the module for the curves again.
    for (int i = 0; i < stations; ++i)
      intermediateValuesAt(i / 49.0, stationForces[std::size_t(i)], stationStress[std::size_t(i)],
                           stationDisplacements[std::size_t(i)]);
    intermediateTable->setRowCount(rows);
    intermediateTable->setColumnCount(columns);
    QStringList columnHeaders;
    for (const char *h : headers)
      columnHeaders << QString::fromLatin1(h);
    intermediateTable->setHorizontalHeaderLabels(columnHeaders);
    const objMember *m = intermediateMemberForce->member;
    const double L = m->length;
    auto nodeName = [](const objNode *n) { return n ? n->name() : QString(); };
    // The number is padded to seven characters: with L = 6, a quarter reads as 1.500 after two
    // spaces.
    auto plus = [L](double f) { return QStringLiteral("+%1m").arg(L * f, 7, 'f', 3); };
    intermediateTable->setVerticalHeaderLabels(
        {QStringLiteral("%1m").arg(fixed3(L * diagramPosition)),
         QStringLiteral("Node %1").arg(nodeName(m->nodeA)), plus(0.25), plus(0.5), plus(0.75),
         QStringLiteral("Node %1").arg(nodeName(m->nodeB))});
    // Same order as the row headings above. Row 0 is the picked point, with a coloured background,
    // and is the row pickDiagramPoint rewrites.
    const double points[rows] = {diagramPosition, 0.0, 0.25, 0.5, 0.75, 1.0};
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        auto *item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        if (r == 0)
          item->setBackground(QColor(255, 211, 0));
        // The table owns the item from here on. Items must be in place before fillIntermediateRow,
        // which passes over missing ones.
        intermediateTable->setItem(r, c, item);
      }
      fillIntermediateRow(r, points[r], false);
    }
    intermediateTable->resizeRowsToContents();
    QItemSelection selection;
    // Without an earlier choice column 5, Mz, is selected. Ranges run over every row because
    // selectedColumns ignores partly selected columns.
    for (int c : savedColumns.isEmpty() ? QList<int>{5} : savedColumns)
      selection.select(intermediateTable->model()->index(0, c),
                       intermediateTable->model()->index(rows - 1, c));
    intermediateTable->selectionModel()->select(selection, QItemSelectionModel::Select |
                                                               QItemSelectionModel::Columns);
    // Connected again only after the selection is restored.
    connect(intermediateTable, &QTableWidget::itemSelectionChanged, this,
            &viewResult::slot_redrawIntermediates, Qt::UniqueConnection);
  }
  slot_redrawIntermediates();
}

// The header flag is for the picked row, whose heading states its position and has to follow the
// mouse; the other rows keep theirs.
void viewResult::fillIntermediateRow(int row, double fraction, bool header) {
  if (!intermediatesAvailable())
    return;
  values_t v;
  intermediateValuesAt(fraction, v.forces, v.stress, v.displacements);
  for (int c = 0; c < columns; ++c)
    if (QTableWidgetItem *item = intermediateTable->item(row, c))
      item->setText(fixed3(shown(v, c)));
  if (header)
    if (QTableWidgetItem *h = intermediateTable->verticalHeaderItem(row))
      h->setText(
          QStringLiteral("%1m").arg(fixed3(intermediateMemberForce->member->length * fraction)));
}

void viewResult::slot_redrawIntermediates() {
  // The new image takes the size of the pixmap already on the label, so the diagram keeps its size
  // from one redraw to the next.
  const QSize size = diagramLabel->pixmap().size();
  const int W = size.width(), H = size.height();
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::white);
  diagramLabel->setToolTip(QString());
  diagramText.clear();
  if (!intermediatesAvailable()) {
    diagramLabel->setPixmap(QPixmap::fromImage(image));
    return;
  }
  QPainter p(&image);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  const int mid = (H - 1) / 2;
  // Leaves about 20 pixels above and below for the two texts: H = 240 gives mid = 119 and band =
  // 100.
  const int band = (H - 40) / 2;
  const QList<int> chosen = selectedColumns(intermediateTable);
  for (int c : chosen) {
    double v[stations];
    for (int i = 0; i < stations; ++i) {
      const std::size_t k = std::size_t(i);
      v[i] = c < 6    ? stationForces[k][c]
             : c == 6 ? stationStress[k]
             : c < 9  ? stationDisplacements[k][c - 6]
                      : 0.0;
    }
    // Each curve is scaled to its own largest value, so heights of different columns cannot be
    // compared. With band = 100 and a maximum of 25000, s is 0.004 and the peak lies 100 pixels
    // from the axis.
    double m = 0.0;
    for (double x : v)
      m = std::max(m, std::fabs(x));
    // All zero: a flat curve on the axis.
    double s = m > 0 ? band / m : 0.0;
    // Pixel rows count downwards, so a positive value needs a negative factor to rise.
    if (c != 5)
      s = -s; // positive values above the axis, positive Mz below
    QPointF curve[stations];
    for (int i = 0; i < stations; ++i)
      curve[i] = QPointF(10 + 10 * i, mid + s * v[i]);
    // Hues run from 0 to 224 over the nine columns, and half transparency keeps overlapping areas
    // visible.
    QColor colour = QColor::fromHsv(c * 28, 255, 255, 128);
    if (c <= 6) {
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      // One quadrilateral per interval, between axis and curve. Where the sign changes it crosses
      // itself and fills a triangle on either side. Displacements are drawn as a line without
      // filling.
      for (int i = 0; i + 1 < stations; ++i) {
        const QPointF quad[4] = {QPointF(curve[i].x(), mid), curve[i], curve[i + 1],
                                 QPointF(curve[i + 1].x(), mid)};
        p.drawPolygon(quad, 4);
      }
    }
    colour.setAlpha(255);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 1, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    p.drawPolyline(curve, stations);
  }
  p.setPen(QPen(QColor(128, 128, 128, 128), 4, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
  p.drawLine(10, mid, 500, mid);

  const double L = intermediateMemberForce->member->length;
  // pickDiagramPoint inverts this formula, so 10 and 491 must be the same in both. A position of
  // 0.5 gives 255.5, rounded to 256.
  const int x = int(std::lround(10 + 491 * diagramPosition));
  const QString position = QStringLiteral("%1 m").arg(fixed3(L * diagramPosition));
  values_t at;
  // Asked of the module at the exact position, not interpolated between the stations of the curve.
  intermediateValuesAt(diagramPosition, at.forces, at.stress, at.displacements);
  QStringList parts;
  for (int c : chosen)
    if (c < columns)
      parts << QString::fromLatin1(labels[c]).arg(fixed3(shown(at, c)));
  const QString valueText = parts.join(QLatin1Char(' '));
  diagramText = valueText;

  QFont font(QStringLiteral("Helvetica"));
  font.setPixelSize(14);
  p.setFont(font);
  const QFontMetrics metrics(font);
  // Centres a text on the marker, then shifts it to stay inside the image, returning its width and
  // setting its left edge. With W = 510, x = 500 and a width of 60, the left edge moves from 470
  // to 450.
  auto box = [&](const QString &text, int &left) {
    const int w = metrics.boundingRect(text).width() + 2;
    left = x - w / 2;
    if (left < 0)
      left = 0;
    if (left > W - w)
      left = W - w;
    return w;
  };
  int lowLeft = 0, highLeft = 0;
  const int lowWidth = box(position, lowLeft);
  const int highWidth = box(valueText, highLeft);
  p.setPen(QPen(QColor(0, 0, 0, 128), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Each line runs under the value text, down beside the picked point and along the top of the
  // position text. The two stand one pixel either side of x, so the curve shows between them.
  const QPoint leftLine[4] = {QPoint(lowLeft, H - 18), QPoint(x - 1, H - 18), QPoint(x - 1, 17),
                              QPoint(highLeft, 17)};
  const QPoint rightLine[4] = {QPoint(lowLeft + lowWidth, H - 18), QPoint(x + 1, H - 18),
                               QPoint(x + 1, 17), QPoint(highLeft + highWidth, 17)};
  p.drawPolyline(leftLine, 4);
  p.drawPolyline(rightLine, 4);
  p.setPen(Qt::black);
  p.drawText(QRect(lowLeft, H - 18, lowWidth, 15), Qt::AlignHCenter, position);
  p.drawText(QRect(highLeft, 0, highWidth, 20), Qt::AlignHCenter, valueText);
  p.end();
  diagramLabel->setToolTip(intermediateMemberForce->member->entityInfoHtml(0));
  diagramLabel->setPixmap(QPixmap::fromImage(image));
}

// ------------------------------------------------------------ the diagram's mouse

bool viewResult::pickDiagramPoint(const QPoint &windowPosition) {
  // Mouse events arrive in the viewer's coordinates, the diagram is measured in the label's.
  const QPoint at = diagramLabel->mapFrom(this, windowPosition);
  if (!diagramLabel->rect().contains(at))
    return false;
  // Clicks in the margins pick the nearest end: x = 4 gives a negative fraction, which becomes 0.
  diagramPosition = std::clamp((at.x() - 10) / 491.0, 0.0, 1.0);
  fillIntermediateRow(0, diagramPosition, true);
  slot_redrawIntermediates();
  return true;
}

void viewResult::mousePressEvent(QMouseEvent *event) {
  // A drag starts only from a press on the diagram. The base class gets the event in either case.
  if (pickDiagramPoint(event->position().toPoint()))
    diagramDragging = true;
  viewBaseclass::mousePressEvent(event);
}

void viewResult::mouseMoveEvent(QMouseEvent *event) {
  // While the mouse is off the label the pick fails and the last position stays; the drag goes on
  // once it returns.
  if (diagramDragging)
    pickDiagramPoint(event->position().toPoint());
  viewBaseclass::mouseMoveEvent(event);
}

void viewResult::mouseReleaseEvent(QMouseEvent *event) {
  diagramDragging = false;
  viewBaseclass::mouseReleaseEvent(event);
}
