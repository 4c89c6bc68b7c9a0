#pragma once
// The cross-section template window: reusable drawings of the advanced
// section generator, kept in the model without properties. Every change of
// the drawing is written to the template as one undoable change; a change
// of the template from elsewhere (an undo, a merge) reloads the drawing.

#include "views/viewbaseclass.h"

class advancedGeneratorWidget;

class viewASG : public viewBaseclass {
  Q_OBJECT
public:
  viewASG(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());

  QString settingsGroup() const override;
  QSize sizeHint() const override;

  advancedGeneratorWidget *drawing() const { return drawingWidget; }

  using viewBaseclass::slot_setCurrentIndex;

public slots:
  void slot_setCurrentIndex(int row) override;
  void slot_cadChanged(QString text);
  void slot_modelChanged();

private:
  advancedGeneratorWidget *drawingWidget = nullptr;
  // The text last loaded into the drawing or written from it: neither
  // echoes back.
  QString remembered;
};
