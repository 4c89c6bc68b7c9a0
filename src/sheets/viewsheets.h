#pragma once
// The property windows of the drawing sheets' own tables: the sheet window
// (paper format, size and title block), the title window (the lines of a
// title block and its logo) and the style window (colours, font, ink width
// and dash pattern, dimension gap and arrow; applied to and removed from the
// selected drawing objects).

#include "views/viewbaseclass.h"

#include <QFont>
#include <array>
#include <functional>
#include <vector>

class QPushButton;
class QSortFilterProxyModel;
class absStyle;

class viewSheet : public viewBaseclass {
  Q_OBJECT
public:
  viewSheet(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
  QString settingsGroup() const override;

  QComboBox *sizeCombo = nullptr;
  QLineEdit *widthEdit = nullptr;
  QLineEdit *heightEdit = nullptr;
  QComboBox *titlesCombo = nullptr;
  QSortFilterProxyModel *titlesProxy = nullptr;
};

class viewTitle : public viewBaseclass {
  Q_OBJECT
public:
  viewTitle(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
  QString settingsGroup() const override;
  QSize sizeHint() const override { return QSize(512, 256); }

  widgetTableView *linesTable = nullptr;
  QComboBox *imageCombo = nullptr;
  QSortFilterProxyModel *imageProxy = nullptr;

  using viewBaseclass::slot_setCurrentIndex;

public slots:
  void slot_setCurrentIndex(int row) override;

private:
  // The table shows the line rows of the title the window stands on.
  void rootLinesTable();
};

// The font dialog of the style window; tests put a scripted one in. It
// returns the font to store (the initial one when the user cancels).
using fontDialog_t =
    std::function<QFont(const QFont &initial, QWidget *parent, const QString &title)>;
fontDialog_t &fontDialog();

class viewStyle : public viewBaseclass {
  Q_OBJECT
public:
  viewStyle(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
  QString settingsGroup() const override;

  // Every drawing object without a style: points, lines, circles, planes,
  // dimensions, inks and texts, each table in row order.
  std::vector<abstractEntity *> collectUnstyled() const;

  // Fixed, free, ink, dimension and text colour buttons.
  std::array<QPushButton *, 5> colourButtons{};
  QPushButton *fontButton = nullptr;
  QLineEdit *widthEdit = nullptr;
  QLineEdit *patternEdit = nullptr;
  QLineEdit *gapEdit = nullptr;
  QLineEdit *arrowEdit = nullptr;
  QAction *selectUnstyledAction = nullptr;
  QAction *deselectUnstyledAction = nullptr;

  using viewBaseclass::slot_setCurrentIndex;

public slots:
  void slot_setCurrentIndex(int row) override;
  void slot_constructionColourClicked();
  void slot_constructionEditColourClicked();
  void slot_inkColourClicked();
  void slot_dimensionColourClicked();
  void slot_textColourClicked();
  void slot_textFontClicked();
  void slot_addToSelection() override;
  void slot_removeFromSelection() override;
  void slot_applyToSelection() override;
  void slot_unapplyToSelection() override;
  void slot_addUnstyledToSelection();
  void slot_removeUnstyledFromSelection();

private:
  void chooseColour(int k, const QString &title);
};
