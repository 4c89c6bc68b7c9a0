/*
 * Keeps a drawing panel and the current template's text in step in both directions. A change of
 * row loads the text into the panel, an edit in the panel is written to column 1, and a change in
 * the model reloads the panel. All three paths record the text in remembered, and comparing with
 * it keeps one side's change from returning as another.
 */
#include "sections/viewasg.h"

#include "document/document.h"
#include "entities/absreport.h"
#include "models/modelasg.h"
#include "sections/advancedgenerator.h"
#include "views/inputwidgets.h"

#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QLabel>

viewASG::viewASG(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewBaseclass(doc, doc ? doc->asgModel : nullptr, parent, flags) {
  setWindowTitle(tr("Cross-sections (%1) - %2")
                     .arg(doc ? doc->fileTitle : QString(), QCoreApplication::applicationName()));
  setWhatsThis(tr("Cross-sections can be drawn and used with the advanced section generator."));

  drawingWidget = new advancedGeneratorWidget(nullptr, false, this);
  connect(drawingWidget, &advancedGeneratorWidget::signal_changed, this, &viewASG::slot_cadChanged);
  if (doc && doc->asgModel)
    connect(doc->asgModel, &modelBaseclass_statics::signal_modelChanged, this,
            &viewASG::slot_modelChanged);

  layout->addWidget(makeLabel(tr("Name"), Qt::AlignRight | Qt::AlignVCenter), 0, 0);
  if (headerLayout)
    layout->addLayout(headerLayout, 0, 1);
  layout->addWidget(drawingWidget, 1, 0, 1, 2);
  editors.append(drawingWidget);
  finishView();
  if (nameCombo)
    nameCombo->setFocus(Qt::OtherFocusReason);
  // Repeated here because the base constructor cannot reach this override, which also needs
  // drawingWidget to exist.
  slot_setCurrentIndex(mapper ? mapper->currentIndex() : -1);
}

QString viewASG::settingsGroup() const {
  return QStringLiteral("asg");
}

QSize viewASG::sizeHint() const {
  return QSize(480, 480);
}

void viewASG::slot_setCurrentIndex(int row) {
  viewBaseclass::slot_setCurrentIndex(row);
  const auto *shown = static_cast<const absASG *>(currentEntity);
  remembered = shown ? shown->content : QString();
  drawingWidget->loadState(remembered);
  // Without a template, as on the blank row, the panel stays enabled so that a drawing can start
  // one.
  drawingWidget->setEnabled(!shown || !shown->link ||
                            !shown->link->flags.contains(QLatin1Char('L')));
}

void viewASG::slot_cadChanged(QString text) {
  if (currentEntity && text == remembered)
    return;
  // Set before the write: if the model signals during it, slot_modelChanged finds equal texts and
  // does not reload the panel under the user.
  remembered = text;
  // On "<new>" the write makes the template first.
  setCurrentData(1, text);
}

void viewASG::slot_modelChanged() {
  const auto *shown = static_cast<const absASG *>(currentEntity);
  if (!shown || shown->content == remembered)
    return;
  remembered = shown->content;
  drawingWidget->loadState(remembered);
}

#include "moc_viewasg.cpp"
