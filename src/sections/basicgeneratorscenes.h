#pragma once
// The six pages of the basic section generator: a fixed schematic of one
// shape family (not drawn to the entered proportions) with one value field
// beside each dimension line. Values are stored in metres in the generator
// record and shown in millimetres with one decimal.

#include "entities/abssectype.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <vector>

class QLineEdit;
class QPainterPath;

// One value field of a scene: a line edit embedded in the drawing.
class basicGeneratorLineEdit : public QGraphicsProxyWidget {
  Q_OBJECT
public:
  explicit basicGeneratorLineEdit(QGraphicsItem *parent = nullptr,
                                  Qt::WindowFlags wFlags = Qt::WindowFlags());
  ~basicGeneratorLineEdit() override;

  QLineEdit *lineEdit = nullptr;

protected:
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
};

// What the six scenes share: the fields in tab order, the drawing scale and
// the focus cycle.
class basicGeneratorScene : public QGraphicsScene {
  Q_OBJECT
public:
  ~basicGeneratorScene() override;

  virtual void loadFields(const absSecType::generator_t &g) = 0;
  virtual void readFields(absSecType::generator_t &g) = 0;
  // Moves the focus to the next or previous field, wrapping around.
  void cycleFocus(bool forward);
  // Why the fields' dimensions make no section (a thickness that is not
  // positive, flanges deeper than the section, a web off its flange, a wall
  // that fills the section); empty when they make one.
  virtual QString refusal() const;

  // In field (tab) order.
  std::vector<basicGeneratorLineEdit *> fields;

  // The field text of a value in metres, and the metres a field text reads as.
  static QString shownValue(double metres);
  static double readValue(const QString &text);

protected:
  basicGeneratorScene(QObject *parent, const QStringList &tooltips);
  // Adds the outline and dimension path (drawing units) and, for the open
  // sections, the centre line through the web; then places the fields
  // (scene units) and chains their tab order.
  void finishDrawing(const QPainterPath &path, bool centreLine,
                     const std::vector<QPointF> &positions);
  void loadField(int field, double metres);
  double fieldValue(int field) const;
  // The first of the fields whose value is below a tenth of a millimetre
  // (the least they show), named; empty when there is none.
  QString tooSmall(std::initializer_list<int> fieldIndices) const;
  // Whether a web of that thickness, its centre at the offset from the
  // flange's left end, meets a flange of that width.
  static bool webMeetsFlange(double offset, double web, double width);

  double S = 1; // scene units per drawing unit
  double w = 0; // field size, scene units
  double h = 0;
};

class basicGeneratorScenePlate : public basicGeneratorScene {
  Q_OBJECT
public:
  explicit basicGeneratorScenePlate(QObject *parent);
  ~basicGeneratorScenePlate() override;
  void loadFields(const absSecType::generator_t &g) override;
  void readFields(absSecType::generator_t &g) override;
  QString refusal() const override;
};

class basicGeneratorSceneLT : public basicGeneratorScene {
  Q_OBJECT
public:
  explicit basicGeneratorSceneLT(QObject *parent);
  ~basicGeneratorSceneLT() override;
  void loadFields(const absSecType::generator_t &g) override;
  void readFields(absSecType::generator_t &g) override;
  QString refusal() const override;
};

class basicGeneratorSceneUB : public basicGeneratorScene {
  Q_OBJECT
public:
  explicit basicGeneratorSceneUB(QObject *parent);
  ~basicGeneratorSceneUB() override;
  void loadFields(const absSecType::generator_t &g) override;
  void readFields(absSecType::generator_t &g) override;
  QString refusal() const override;
};

class basicGeneratorSceneRHS : public basicGeneratorScene {
  Q_OBJECT
public:
  explicit basicGeneratorSceneRHS(QObject *parent);
  ~basicGeneratorSceneRHS() override;
  void loadFields(const absSecType::generator_t &g) override;
  void readFields(absSecType::generator_t &g) override;
  QString refusal() const override;
};

class basicGeneratorSceneOval : public basicGeneratorScene {
  Q_OBJECT
public:
  explicit basicGeneratorSceneOval(QObject *parent);
  ~basicGeneratorSceneOval() override;
  void loadFields(const absSecType::generator_t &g) override;
  void readFields(absSecType::generator_t &g) override;
  QString refusal() const override;
};

class basicGeneratorSceneOvalBar : public basicGeneratorScene {
  Q_OBJECT
public:
  explicit basicGeneratorSceneOvalBar(QObject *parent);
  ~basicGeneratorSceneOvalBar() override;
  void loadFields(const absSecType::generator_t &g) override;
  void readFields(absSecType::generator_t &g) override;
  QString refusal() const override;
};
