#pragma once
// The display settings window: what the 3D view of the visible sheet draws,
// which groups, loadcases, combinations, natural modes and styles it shows,
// and its scales, fog, quality and animation speed. One window for the life
// of the main window, bound to one sheet's settings at a time (or none, when
// its pages are disabled); it is hidden when closed, not deleted.

#include "models/displaysettings.h"

#include <QPointer>
#include <QWidget>
#include <array>

class QCheckBox;
class QDataWidgetMapper;
class QLabel;
class QListView;
class QPushButton;
class QScrollArea;
class QSlider;
class QSortFilterProxyModel;
class document;

class viewDisplaySettings : public QWidget {
  Q_OBJECT
public:
  // The slider rows of the "Scales & Quality" page, and the hidden zoom.
  enum slider_t {
    sliderSections,
    sliderLoads,
    sliderSettlements,
    sliderDisplacements,
    sliderReactions,
    sliderShears,
    sliderMoments,
    sliderStress,
    sliderTime,
    sliderVisibility,
    sliderTransition,
    sliderQuality,
    sliderZoom,
    sliderCount
  };
  static constexpr int pageCount = 6;
  static constexpr int listCount = 5;
  static constexpr int boxCount = 29;

  viewDisplaySettings(document *doc, displaySettings *settings, QWidget *parent = nullptr,
                      Qt::WindowFlags flags = Qt::WindowFlags());
  ~viewDisplaySettings() override;
  QSize sizeHint() const override;

  displaySettings *settings() const { return model; }
  QCheckBox *checkBox(int row) const { return boxes[size_t(row)]; }
  QListView *listView(int list) const { return lists[size_t(list)]; }
  QSlider *slider(int which) const { return sliders[size_t(which)]; }
  QLabel *valueLabel(int which) const { return valueLabels[size_t(which)]; }
  QPushButton *pageButton(int page) const { return pageButtons[size_t(page)]; }
  QWidget *page(int index) const { return pages[size_t(index)]; }
  QScrollArea *scrollArea() const { return scroll; }

private slots:
  void slot_settingsChanged();
  void slot_reapplySettings();
  void slot_goToPage(int page);
  void slot_setQuality(int value);
  void slot_setFogDistance(int value);
  void slot_setFogCutoff(int value);
  void slot_setZoomScale(int value);
  void slot_setSectionScale(int value);
  void slot_setLoadScale(int value);
  void slot_setReactionScale(int value);
  void slot_setShearScale(int value);
  void slot_setBMScale(int value);
  void slot_setSettlementScale(int value);
  void slot_setDisplacementScale(int value);
  void slot_setStressScale(int value);
  void slot_setTimerScale(int value);

public slots:
  void slot_setDisplaySettings(displaySettings *settings);

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  void buildPages();
  void unbind();
  // Stores the change made and has the views follow.
  void changed();

  document *doc;
  QPointer<displaySettings> model;
  QDataWidgetMapper *mapper;
  QScrollArea *scroll;
  std::array<QSortFilterProxyModel *, listCount> proxies{};
  std::array<QCheckBox *, boxCount> boxes{};
  std::array<QListView *, listCount> lists{};
  std::array<QWidget *, pageCount> pages{};
  std::array<QPushButton *, pageCount> pageButtons{};
  std::array<QSlider *, sliderCount> sliders{};
  std::array<QLabel *, sliderCount> valueLabels{};
};
