// The preview of the Report Manager: the contents list read from top to
// bottom into one HTML document. Instructions set the group filter, the
// arrangement lists and the title block or insert sheet pictures; tables
// call their generators; an arranged table and the items after it up to the
// next item that breaks the run are produced once per case of the run.
#include "reports/viewreport.h"

#include "document/document.h"
#include "entities/abssheet.h"
#include "entities/groupgroup.h"
#include "models/messagepresenter.h"
#include "models/modelbaseclass.h"
#include "models/modelcombination.h"
#include "models/modelfootfall.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelnaturalmode.h"
#include "models/modelsheetshells.h"
#include "reports/reportgenerators.h"

#include <QDir>
#include <QListWidget>
#include <QSortFilterProxyModel>
#include <QTemporaryFile>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

namespace {

// The arranged kinds of table; each has its own list and cursor.
enum arrangement_t { notArranged = -1, byLoadcase, byCombination, byMode, byFootfall, kinds };

// Displacements, reactions and member end forces follow the last case choice
// before them: loadcases hold results as combinations do.
arrangement_t arrangementOf(int table, arrangement_t resultsBy) {
  if (table >= 6 && table <= 8)
    return byLoadcase;
  if (table >= 16 && table <= 18)
    return resultsBy;
  if (table == 19)
    return byMode;
  if (table == 20)
    return byFootfall;
  return notArranged;
}

// The entities a source list shows, in its order.
QList<abstractEntity *> listedEntities(QSortFilterProxyModel *proxy) {
  QList<abstractEntity *> out;
  auto *source = proxy ? qobject_cast<modelBaseclass_statics *>(proxy->sourceModel()) : nullptr;
  if (!source)
    return out;
  for (int row = 0; row < proxy->rowCount(); ++row) {
    const QModelIndex index = proxy->mapToSource(proxy->index(row, 0));
    if (abstractEntity *e = index.isValid() ? source->rowEntity(index.row()) : nullptr)
      out << e;
  }
  return out;
}

// The names of an instruction: the lines after its verb.
QStringList instructionNames(const QString &text) {
  const int lineEnd = text.indexOf(QLatin1Char('\n'));
  if (lineEnd < 0)
    return {};
  QStringList names;
  for (const QString &piece :
       text.mid(lineEnd + 1).trimmed().split(QStringLiteral("\n  +"), Qt::SkipEmptyParts))
    names << piece.trimmed();
  return names;
}

const QString pageBreak = QStringLiteral("<p style=\"page-break-after:always;\">&nbsp;</p>");
const QString pictureDiv =
    QStringLiteral("<div style=\"%1\"><img align=\"center\" src=\"%2\"/></div>");
const QString breakBefore = QStringLiteral("page-break-before:always;");
const QString breakAfter = QStringLiteral("page-break-after:always;");

} // namespace

QString viewReport::tempImageName(const QString &suffix) {
  QString path = QDir::tempPath();
  if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QDir::separator()))
    path += QDir::separator();
  return path + QStringLiteral("ormo.XXXXXX") + suffix;
}

QString viewReport::storePicture(const QImage &image) {
  auto file = std::make_unique<QTemporaryFile>(tempImageName(QStringLiteral(".png")));
  if (file->open())
    image.save(file.get(), "PNG", 50);
  // Unique while the file lives; a file that could not be made still gets
  // a name of its own.
  QString name = file->fileName();
  if (name.isEmpty())
    name = QStringLiteral("ormo-picture-%1.png").arg(pictureFiles.size());
  file->close();
  previewText->document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
  pictureFiles.push_back(std::move(file));
  return name;
}

void viewReport::slot_invalidate() {
  previewText->clear();
  previewText->setHtml(QStringLiteral(
      "<html><h1 align=\"center\">Preview appears here</h1><p align=\"center\">After creating a "
      "contents list for the report, click on the <b>Preview</b> button at the top-right.</p>"
      "</html>"));
  previewValid = false;
  reportHtml.clear();
}

void viewReport::slot_preview() {
  waitCursorScope wait;
  previewText->document()->clear();
  previewText->clear();
  sheetImages.clear();
  titleMarkers.clear();
  // Only this preview's pictures stay on disk.
  pictureFiles.clear();

  const QList<abstractEntity *> listedGroups = listedEntities(groupProxy);
  const QList<abstractEntity *> listedSheets = listedEntities(sheetProxy);
  QList<abstractEntity *> listed[kinds] = {
      listedEntities(loadcaseProxy), listedEntities(combinationProxy),
      listedEntities(naturalModeProxy), listedEntities(footfallProxy)};
  QList<abstractEntity *> arranged[kinds] = {listed[0], listed[1], listed[2], listed[3]};
  int cursor[kinds] = {-1, -1, -1, -1}; // -1: at end
  auto toGroups = [](const QList<abstractEntity *> &list) {
    QList<groupGroup *> groups;
    groups.reserve(list.size());
    for (abstractEntity *e : list)
      groups << static_cast<groupGroup *>(e);
    return reportGroupFilter(groups);
  };
  reportGroupFilter groupFilter = toGroups(listedGroups);
  reportTableContext context(doc);

  modelBaseclass_statics *arrangedModels[kinds] = {
      doc ? doc->loadcaseModel : nullptr, doc ? doc->combinationModel : nullptr,
      doc ? doc->naturalModeModel : nullptr, doc ? doc->footfallModel : nullptr};
  // The entities an instruction names among a table ("<all>": the listed).
  auto lookUp = [](const QString &text, modelBaseclass_statics *model,
                   const QList<abstractEntity *> *all) {
    QList<abstractEntity *> found;
    const QStringList names = instructionNames(text);
    if (all && !names.isEmpty() &&
        names.first().compare(QLatin1String("<all>"), Qt::CaseInsensitive) == 0)
      return *all;
    if (!model)
      return found;
    for (const QString &name : names)
      if (abstractEntity *e = model->findByName(name))
        found << e;
    return found;
  };

  const int count = contentsList->count();
  auto textAt = [this](int i) {
    const QListWidgetItem *item = contentsList->item(i);
    return item ? item->text() : QString();
  };
  // The case choice that result tables follow: combinations until a
  // loadcase choice.
  arrangement_t resultsBy = byCombination;
  // Whether the item ends a run of the kind.
  auto breaksRun = [&resultsBy](const QString &text, arrangement_t run) {
    const int kind = instructionKind(text);
    if (text.startsWith(QLatin1String("-->")))
      return kind != -1 && kind != instructionGroups && kind != instructionTitles;
    const int table = reportTableIndex(text);
    if (table < 0 || table == reportPageBreakIndex)
      return false;
    return arrangementOf(table, resultsBy) != run;
  };

  QString html;
  bool atPageStart = true;
  int runStart = -1;
  arrangement_t runKind = notArranged;
  int index = 0;
  while (index < count) {
    const QListWidgetItem *item = contentsList->item(index);
    const QString text = item ? item->text() : QString();
    if (!item) {
      // A missing item is skipped.
    } else if (text.startsWith(QLatin1String("-->"))) {
      switch (instructionKind(text)) {
      case instructionGroups:
        groupFilter = toGroups(lookUp(text, doc ? doc->groupModel : nullptr, &listedGroups));
        break;
      case instructionLoading:
      case instructionResults:
      case instructionAmplitudes:
      case instructionResponses: {
        const int kind = instructionKind(text);
        const arrangement_t a = kind == instructionLoading      ? byLoadcase
                                : kind == instructionResults    ? byCombination
                                : kind == instructionAmplitudes ? byMode
                                                                : byFootfall;
        arranged[a] = lookUp(text, arrangedModels[a], &listed[a]);
        cursor[a] = -1;
        if (a == byLoadcase || a == byCombination)
          resultsBy = a;
        break;
      }
      case instructionTitles: {
        const QList<abstractEntity *> titles =
            lookUp(text, doc ? doc->titleModel : nullptr, nullptr);
        if (titles.isEmpty())
          break;
        QImage marker(1, 1, QImage::Format_ARGB32);
        marker.fill(QColor(255, 255, 255, 0));
        const QString name = storePicture(marker);
        html += pictureDiv.arg(atPageStart ? QString() : breakBefore, name.toHtmlEscaped());
        titleMarkers.insert(name, static_cast<absTitle *>(titles.first()));
        atPageStart = true;
        break;
      }
      case instructionSheets: {
        const QList<abstractEntity *> sheets =
            lookUp(text, doc ? doc->sheetModel : nullptr, &listedSheets);
        const int side = previewText->width() / 2;
        const int dpi = previewText->logicalDpiX();
        QString pieces;
        for (int k = 0; k < sheets.size(); ++k) {
          auto *sheet = static_cast<absSheet *>(sheets[k]);
          const QImage picture =
              sheetRenderer ? sheetRenderer(sheet, QSize(side, side), dpi) : QImage();
          const QString name = storePicture(picture);
          const bool lastOfAll = k == sheets.size() - 1 && index == count - 1;
          pieces += QStringLiteral("<div style=\"%1%2\"><img align=\"center\" src=\"%3\"/></div>")
                        .arg(atPageStart ? QString() : breakBefore,
                             lastOfAll ? QString() : breakAfter, name.toHtmlEscaped());
          sheetImages.insert(name, sheet);
          atPageStart = true;
        }
        html += pieces;
        break;
      }
      default:
        break;
      }
    } else if (const int table = reportTableIndex(text); table == reportPageBreakIndex) {
      if (!atPageStart) {
        html += pageBreak;
        atPageStart = true;
      }
    } else if (table >= 0) {
      const arrangement_t a = arrangementOf(table, resultsBy);
      if (a != notArranged) {
        for (int k = 0; k < kinds; ++k)
          if (k != a)
            cursor[k] = -1;
        if (runStart < 0) {
          cursor[a] = arranged[a].isEmpty() ? -1 : 0;
          runStart = index;
          runKind = a;
        }
      }
      abstractEntity *caseEntity =
          a != notArranged && cursor[a] >= 0 ? arranged[a][cursor[a]] : nullptr;
      if (const reportTableGenerator generator = reportTableGeneratorAt(table)) {
        const QString piece = generator(context, caseEntity, groupFilter);
        if (!piece.isEmpty()) {
          html += piece;
          atPageStart = false;
        }
      }
    }

    ++index;
    if (runStart < 0 || (index < count && !breaksRun(textAt(index), runKind)))
      continue;
    int &c = cursor[runKind];
    if (c >= 0 && c + 1 < arranged[runKind].size()) {
      ++c;
      index = runStart;
    } else {
      c = -1;
      runStart = -1;
      runKind = notArranged;
    }
  }

  reportHtml = html;
  // A vertical scroll bar that appears only after the text is laid out
  // narrows the pane and has the whole text laid out again, tables and all:
  // the bar stays while the text goes in and leaves again only when the text
  // fits (a short text laid out once more at the full width).
  const Qt::ScrollBarPolicy bar = previewText->verticalScrollBarPolicy();
  previewText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  previewText->showReport(html);
  previewText->setVerticalScrollBarPolicy(bar);
  previewValid = true;
}
