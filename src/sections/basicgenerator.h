#pragma once
// The basic section generator: a view that shows one of the six shape pages
// and reads it back into a generator record, and the widget (the "Generator"
// tab of the section-type window) with the shape buttons, Generate and Reset.

#include "entities/abssectype.h"

#include <QGraphicsView>
#include <QWidget>

class basicGeneratorScene;
class basicGeneratorScenePlate;
class basicGeneratorSceneLT;
class basicGeneratorSceneUB;
class basicGeneratorSceneRHS;
class basicGeneratorSceneOval;
class basicGeneratorSceneOvalBar;

class basicGeneratorView : public QGraphicsView {
  Q_OBJECT
public:
  explicit basicGeneratorView(QWidget *parent = nullptr);
  ~basicGeneratorView() override;

  void showScene(QGraphicsScene *scene);
  // Loads every page from the record and shows the one that fits its kind.
  void setGenerator(const absSecType::generator_t &g);
  // The shown page read into the record, with its kind.
  absSecType::generator_t &generator();
  void clear();
  void advanceFocus(QWidget *widget, bool forward);
  // The page on show, or null.
  basicGeneratorScene *shownScene() const;

  absSecType::generator_t record;
  basicGeneratorScenePlate *scenePlate = nullptr;
  basicGeneratorSceneLT *sceneLT = nullptr;
  basicGeneratorSceneUB *sceneUB = nullptr;
  basicGeneratorSceneRHS *sceneRHS = nullptr;
  basicGeneratorSceneOval *sceneOval = nullptr;
  basicGeneratorSceneOvalBar *sceneOvalBar = nullptr;

public slots:
  void slot_pickPlate();
  void slot_pickLT();
  void slot_pickUB();
  void slot_pickRHS();
  void slot_pickOval();
  void slot_pickOvalBar();
};

class basicGeneratorWidget : public QWidget {
  Q_OBJECT
public:
  explicit basicGeneratorWidget(QWidget *parent = nullptr);
  ~basicGeneratorWidget() override;

  basicGeneratorView *view = nullptr;

signals:
  void signal_mouseEntering();
  void signal_mouseLeaving();
  void signal_reset();
  void signal_generate(const absSecType::generator_t &g);

private slots:
  void slot_reset();
  void slot_generator();

public slots:
  void slot_advanceFocus(QWidget *widget, bool forward);

protected:
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
};
