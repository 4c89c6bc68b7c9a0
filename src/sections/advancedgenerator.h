#pragma once
// The advanced section generator as one panel: the three drawing tools, the
// drawing view with its zoom about the pointer, the "Variables" table where
// named variables are created, renamed and given formulas, the undo button,
// the "Formula" field and, when the host wants them, Generate and Reset.
// The section-type window and the cross-section template window host it.

#include <QGraphicsView>
#include <QList>
#include <QMap>
#include <QPolygonF>
#include <QWidget>

class QGridLayout;
class QGroupBox;
class QLayout;
class QLineEdit;
class QPushButton;
class advancedGeneratorScene;

class advancedGeneratorView : public QGraphicsView {
  Q_OBJECT
public:
  explicit advancedGeneratorView(QWidget *parent = nullptr);
  ~advancedGeneratorView() override;

  void scrollBy(const QPoint &offset);

  advancedGeneratorScene *scene = nullptr;
  double zoom = 1;

public slots:
  void slot_tooltip(QString text);

protected:
  void wheelEvent(QWheelEvent *event) override;

private:
  // Wheel movement not yet making a whole notch, in eighths of a degree.
  int pendingDelta = 0;
};

class advancedGeneratorWidget : public QWidget {
  Q_OBJECT
public:
  struct variableRow_t {
    QLineEdit *nameEdit = nullptr;
    QLineEdit *valueEdit = nullptr;
  };

  advancedGeneratorWidget(QLayout *headerRow, bool withGenerateButtons, QWidget *parent = nullptr);
  ~advancedGeneratorWidget() override;

  // The drawing: its text, a stored drawing shown with no history, and a
  // drawing put in as an undoable change (empty: the default drawing).
  QString stateText() const;
  void loadState(const QString &text);
  void replaceDrawing(const QString &text);
  // Changes not yet generated or stored: an undo history, or one that has
  // overflowed.
  bool hasUnsavedChanges() const;
  // The drawing as it stands counts as stored.
  void markSaved();

  advancedGeneratorScene *scene() const;

  advancedGeneratorView *view = nullptr;
  QLineEdit *formulaEdit = nullptr;
  QGridLayout *grid = nullptr;
  QGroupBox *variablesBox = nullptr;
  QMap<QString, variableRow_t> variableRows;
  QList<QWidget *> tabChain;
  QLineEdit *newNameEdit = nullptr;
  QPushButton *undoButton = nullptr;
  QPushButton *generateButton = nullptr;
  QPushButton *resetButton = nullptr;

signals:
  void signal_mouseEntering();
  void signal_mouseLeaving();
  void signal_reset();
  void signal_generate(const QList<QPolygonF> &outlines);
  void signal_changed(QString text);
  void signal_memoryCreate(QString name, QString formula);
  void signal_memorySet(QString name, QString formula);
  void signal_memoryRenamed(QString oldName, QString newName);
  void signal_focusWidget(QWidget *widget);

public slots:
  void slot_reset();
  void slot_submitUserValue();
  void slot_memoryClear();
  void slot_memorySet(QString name, QString formula);
  void slot_memoryRenamed(QString oldName, QString newName);
  void slot_memoryCreated();
  void slot_memoryValueEdited();
  void slot_memoryNameEdited();
  void slot_memoryEvaluation(QString name, QString text);
  void slot_focusWidget(QWidget *widget);
  void slot_focusNext();
  void slot_generate(QList<QPolygonF> outlines);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  void updateTabOrder();
  QLineEdit *makeTableField();
  bool nameTaken(const QString &name, const QString &except) const;
};
