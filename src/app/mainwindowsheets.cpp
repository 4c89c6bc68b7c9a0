// The sheet tabs of the main window: one tab per drawing sheet in the order
// of the sheets' tab positions, each with a live 3D view and a thumbnail of
// it as the tab's picture.

#include "app/mainwindow.h"
#include "app/heapsettle.h"
#include "world/scene.h"
#include "document/document.h"
#include "entities/abssheet.h"
#include "models/displaysettings.h"
#include "models/modelsheetshells.h"
#include "world/worldwidget.h"

#include <QPainter>
#include <QScrollArea>
#include <QTabBar>
#include <QTransform>
#include <algorithm>

namespace {
displaySettings *settingsOf(const absSheet *sheet) {
  return sheet ? static_cast<displaySettings *>(sheet->settings.get()) : nullptr;
}
} // namespace

worldWidget *mainWindow::currentWorldWidget() const {
  const int index = sheetTabs->currentIndex();
  if (index < 0 || index >= int(sheetEntries.size()))
    return nullptr;
  return sheetEntries[size_t(index)].world;
}

QSize mainWindow::currentWorldSize() const {
  const worldWidget *view = currentWorldWidget();
  return view ? view->size() : QSize(-1, -1);
}

displaySettings *mainWindow::currentDisplaySettings() const {
  const int index = sheetTabs->currentIndex();
  if (index < 0 || index >= int(sheetEntries.size()))
    return nullptr;
  return settingsOf(sheetEntries[size_t(index)].sheet);
}

void mainWindow::disconnectSheetSignals() {
  disconnect(sheetTabs->tabBar(), &QTabBar::tabMoved, this, nullptr);
  disconnect(sheetTabs, &QTabWidget::currentChanged, this, nullptr);
}

void mainWindow::connectSheetSignals() {
  connect(sheetTabs, &QTabWidget::currentChanged, this, &mainWindow::slot_sheetChanged);
  connect(sheetTabs, &QTabWidget::currentChanged, this, &mainWindow::slot_restoreFocus);
  connect(sheetTabs->tabBar(), &QTabBar::tabMoved, this, &mainWindow::slot_sheetMoved);
}

void mainWindow::slot_sheetsChanged() {
  disconnectSheetSignals();
  std::vector<absSheet *> sheets;
  if (doc && doc->sheetModel)
    sheets = doc->sheetModel->container.rows();

  // Tabs of sheets that have gone first: such a sheet may be freed already
  // (an undone creation), so nothing of it or its view is read again.
  for (auto it = sheetEntries.begin(); it != sheetEntries.end();) {
    if (std::find(sheets.begin(), sheets.end(), it->sheet) != sheets.end()) {
      ++it;
      continue;
    }
    disconnectWorldWidget(it->world);
    it->world->retire();
    if (currentSheetPage == it->page)
      currentSheetPage = nullptr;
    sheetTabs->removeTab(sheetTabs->indexOf(it->page));
    it->world->setParent(nullptr);
    it->world->deleteLater();
    delete it->page;
    it = sheetEntries.erase(it);
  }

  for (absSheet *sheet : sheets) {
    auto shown = std::find_if(sheetEntries.begin(), sheetEntries.end(),
                              [sheet](const sheetTab_t &e) { return e.sheet == sheet; });
    if (shown != sheetEntries.end()) {
      // The paper may have changed since the tab was made.
      shown->world->setPaper(sheet->paperWidth, sheet->paperHeight, sheet->name());
      continue;
    }
    int at = sheetTabs->count();
    if (sheet->position >= 0)
      for (int i = 0; i < sheetTabs->count(); ++i) {
        auto it = std::find_if(sheetEntries.begin(), sheetEntries.end(),
                               [&](const sheetTab_t &e) { return e.page == sheetTabs->widget(i); });
        if (it != sheetEntries.end() && it->sheet->position > sheet->position) {
          at = i;
          break;
        }
      }
    sheetEntries.emplace_back(doc, sheet, sheetTabs);
    sheetTabs->insertTab(at, sheetEntries.back().page, QString());
    connectWorldWidget(sheetEntries.back().world);
  }

  std::vector<sheetTab_t> ordered;
  for (int i = 0; i < sheetTabs->count(); ++i) {
    auto it = std::find_if(sheetEntries.begin(), sheetEntries.end(),
                           [&](const sheetTab_t &e) { return e.page == sheetTabs->widget(i); });
    if (it == sheetEntries.end())
      continue;
    const QString name = it->sheet->name();
    sheetTabs->setTabToolTip(i, name);
    sheetTabs->setTabWhatsThis(i,
                               QStringLiteral("This is a thumbnail view of sheet \"%1\". Click "
                                              "on it to view the sheet in the pane on the right.")
                                   .arg(name));
    it->sheet->position = i;
    ordered.push_back(*it);
  }
  sheetEntries.swap(ordered);
  for (int i = 0; i < int(sheetEntries.size()); ++i)
    drawThumbnailIcon(i, sheetEntries[size_t(i)].thumbnail);

  QWidget *current = sheetTabs->currentWidget();
  for (sheetTab_t &entry : sheetEntries) {
    entry.world->active = entry.page == current;
    if (entry.world->active)
      setFocusProxy(entry.world);
  }
  connectSheetSignals();
  // The current tab may be another one now: its view takes over the
  // document's signals and its settings are the chosen ones.
  slot_sheetChanged(sheetTabs->currentIndex());
}

void mainWindow::slot_sheetChanged(int) {
  if (doc && currentSheetPage && !sheetEntries.empty()) {
    for (sheetTab_t &entry : sheetEntries) {
      if (entry.page == currentSheetPage) {
        disconnect(doc, &document::signal_takeMeThere, entry.world, nullptr);
        disconnect(doc, &document::signal_badClick, entry.world, nullptr);
        entry.world->active = false;
      }
    }
  }
  emit signal_displaySettingsChosen(currentDisplaySettings());
  showCameraOfView();
  currentSheetPage = sheetTabs->currentWidget();
  for (int i = 0; i < int(sheetEntries.size()); ++i)
    drawThumbnailIcon(i, sheetEntries[size_t(i)].thumbnail);
  worldWidget *view = currentWorldWidget();
  if (view && doc) {
    connect(doc, &document::signal_takeMeThere, view,
            qOverload<vector3>(&worldWidget::slot_takeMeThere), Qt::UniqueConnection);
    connect(doc, &document::signal_badClick, view, &worldWidget::slot_badClick,
            Qt::UniqueConnection);
    view->active = true;
    // Lists that still hold what the sheet shows (nothing changed while its
    // tab was away) are only painted again; otherwise they are compiled.
    if (view->showsCurrentLists())
      view->slot_updateGL();
    else
      view->slot_forceRegenerate();
  }
}

void mainWindow::slot_setSheet(int index) {
  if (index == sheetTabs->currentIndex())
    slot_sheetChanged(index);
  else
    sheetTabs->setCurrentIndex(index);
}

void mainWindow::slot_sheetMoved(int, int) {
  // The order of the tabs is a view of the model, not a change to it: the
  // positions follow without marking the document modified.
  std::vector<sheetTab_t> ordered;
  for (int i = 0; i < sheetTabs->count(); ++i) {
    auto it = std::find_if(sheetEntries.begin(), sheetEntries.end(),
                           [&](const sheetTab_t &e) { return e.page == sheetTabs->widget(i); });
    if (it == sheetEntries.end())
      continue;
    it->sheet->position = i;
    ordered.push_back(*it);
  }
  sheetEntries.swap(ordered);
  slot_sheetChanged(sheetTabs->currentIndex());
}

void mainWindow::slot_newThumbnail(const worldWidget *view) {
  auto it = std::find_if(sheetEntries.begin(), sheetEntries.end(),
                         [view](const sheetTab_t &e) { return e.world == view; });
  if (it == sheetEntries.end())
    return;
  const int tab = sheetTabs->indexOf(it->page);
  if (tab < 0)
    return;
  // A copy of the sheet's settings draws it: the sheet's own stay as they
  // are. A view whose lists hold what it shows draws it from them; one
  // about to compile them on screen makes it after that paint; any other
  // waits until its view's own timer asks (an earlier request waits for
  // that timer, which the changes that come with a new view start anyway).
  // Then a view that drew before (its tab was shown once) compiles its own
  // lists in its own context and draws it from them, so that showing its
  // sheet again compiles nothing; a view that never drew is drawn by the
  // hidden view, which compiles lists of its own for it.
  worldWidget *own = it->world;
  QPixmap image;
  if (own->hasCurrentLists()) {
    image = own->renderThumbnail(view->settings(), nullptr, thumbnailSide);
  } else if (own->thumbnailAfterPaint()) {
    return;
  } else {
    if (!own->thumbnailIsPending()) {
      own->scheduleThumbnail();
      if (own->thumbnailIsPending())
        return;
    }
    image =
        own->compileOwnLists()
            ? own->renderThumbnail(view->settings(), nullptr, thumbnailSide)
            : offscreenWorld->renderThumbnail(view->settings(), view->viewpoint(), thumbnailSide);
  }
  if (image.isNull())
    return;
  // A quarter turn clockwise at half the size: the tabs stand on the left.
  const QTransform turn(0.0, 0.5, -0.5, 0.0, 0.0, 0.0);
  it->thumbnail = image.transformed(turn, Qt::SmoothTransformation);
  drawThumbnailIcon(tab, it->thumbnail);
  heapSettle::requestIfLarge();
}

void mainWindow::slot_viewWorked() {
  heapSettle::requestIfLarge();
}

void mainWindow::drawThumbnailIcon(int tab, const QPixmap &thumbnail) {
  if (thumbnail.isNull())
    return;
  QPixmap icon = thumbnail;
  QPainter painter(&icon);
  if (tab == sheetTabs->currentIndex()) {
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, icon.width() - 2, icon.height() - 2);
  } else {
    painter.fillRect(icon.rect(), QColor(0, 0, 0, 96));
  }
  painter.end();
  sheetTabs->setTabIcon(tab, QIcon(icon));
}

void mainWindow::clearSheetTabs() {
  disconnectSheetSignals();
  while (sheetTabs->count() > 0)
    sheetTabs->removeTab(0);
  for (sheetTab_t &entry : sheetEntries) {
    disconnectWorldWidget(entry.world);
    entry.world->retire();
    entry.world->setParent(nullptr);
    entry.world->deleteLater();
    delete entry.page;
  }
  sheetEntries.clear();
  connectSheetSignals();
}

void mainWindow::connectWorldWidget(worldWidget *view) {
  if (connectSnapper)
    connectSnapper(view);
  connect(view, &worldWidget::signal_newThumbnail, this, &mainWindow::slot_newThumbnail,
          Qt::UniqueConnection);
  connect(view, &worldWidget::signal_worldGenerateRender, this, &mainWindow::slot_viewWorked,
          Qt::UniqueConnection);
  connect(view, &worldWidget::signal_worldRenderRealtime, this, &mainWindow::slot_viewWorked,
          Qt::UniqueConnection);
  connect(view, &worldWidget::signal_restoreFocus, this, &mainWindow::slot_restoreFocus,
          Qt::UniqueConnection);
  // The view fills the window: a file dropped anywhere lands on it.
  connect(view, &worldWidget::signal_importDrop, this, &mainWindow::slot_importDrop,
          Qt::UniqueConnection);
  if (doc) {
    scene->detach(view);
    scene->attach(view);
    connect(doc, &document::signal_worldTooltip, view, &worldWidget::slot_worldTooltip);
    connect(doc, &document::signal_ensureUpdate, view, &worldWidget::slot_ensureRegenerate);
    for (auto change : {&document::signal_modelChanged, &document::signal_sheetsChanged,
                        &document::signal_analysisResultsChanged, &document::signal_rerender})
      connect(doc, change, view, &worldWidget::slot_forceRegenerate);
    connect(doc, &document::signal_redrawViewHighlights, view,
            &worldWidget::slot_regenerateHighlights);
    connect(doc, &document::signal_redrawRealTime, view, &worldWidget::slot_updateGL);
    connect(view, &worldWidget::signal_worldApproximateMousePos, doc,
            &document::slot_worldApproximateMousePos, Qt::UniqueConnection);
    connect(view, &worldWidget::signal_mobileLinkActivated, doc,
            &document::slot_mobileLinkActivated, Qt::UniqueConnection);
  }
  connectSelectionWindow(view);
  slot_newThumbnail(view);
  emit signal_worldWidgetAdded(view);
}

void mainWindow::disconnectWorldWidget(worldWidget *view) {
  disconnect(view, nullptr, this, nullptr);
  disconnect(this, nullptr, view, nullptr);
  scene->detach(view);
  if (doc) {
    disconnect(view, nullptr, doc, nullptr);
    disconnect(doc, nullptr, view, nullptr);
  }
  if (selectionWindow) {
    disconnect(view, nullptr, selectionWindow, nullptr);
    disconnect(selectionWindow, nullptr, view, nullptr);
  }
}
