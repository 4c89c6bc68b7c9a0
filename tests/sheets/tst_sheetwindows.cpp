// The sheet, title and style windows, opened by the main window's commands
// and driven through their fields; the colour and font dialogs are scripted.
#include "ormotest.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/absresource.h"
#include "entities/abssheet.h"
#include "entities/objline.h"
#include "entities/objnode.h"
#include "entities/objpoint.h"
#include "models/modeldrawing.h"
#include "models/modelmiscshells.h"
#include "models/modelnode.h"
#include "models/modelsheetshells.h"
#include "scriptedpresenter.h"
#include "sheets/viewsheets.h"
#include "views/colourchooser.h"
#include "views/inputwidgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <memory>

namespace {
// A fresh main window with a new document for one test. The presenter is declared first, so it
// exists before the window is built in the constructor body and is destroyed after it, members
// being destroyed in reverse order.
struct shell_t {
  scriptedPresenter presenter;
  std::unique_ptr<mainWindow> shell;
  shell_t() {
    shell = std::make_unique<mainWindow>();
    shell->setOpener(windowKind::selection, nullptr);
    shell->slot_fileNew();
  }
  document *doc() const { return shell->doc; }
  // Tests take this count before and after an action to tell whether it recorded an undo step.
  std::size_t undoCount() const { return doc()->undoList.records.size(); }
};

// The row order is kept, so an index in the list is also the row in the combo; choose() relies on
// that.
QStringList comboTexts(const QComboBox *combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i)
    out << combo->itemText(i);
  return out;
}

// The window active with the focus in it, as when the user works in it.
void activate(QWidget *w) {
  w->show();
  w->activateWindow();
  QApplication::setActiveWindow(w);
  QTRY_VERIFY(w->isActiveWindow());
}

void choose(QComboBox *combo, const QString &text) {
  activate(combo->window());
  const int i = int(comboTexts(combo).indexOf(text));
  QVERIFY2(i >= 0, qPrintable(text));
  combo->setCurrentIndex(i);
  emit combo->activated(i);
}

// Selecting all makes the first key replace the old text instead of adding to it; Return then
// commits the entry.
void typeInto(QLineEdit *edit, const QString &text) {
  activate(edit->window());
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

// Renders the icon and reads its centre pixel, away from any edge. ARGB32 keeps the alpha apart
// from the colour channels, so a half transparent swatch gives back its colour and its alpha
// separately.
QRgb swatchColour(const QPushButton *button) {
  return button->icon()
      .pixmap(32, 32)
      .toImage()
      .convertToFormat(QImage::Format_ARGB32)
      .pixel(16, 16);
}

// Makes a line from 0,0,0 to 1,0,0, with its two points in place before the definition is set. A
// null style gives an unstyled line. The tests flush the pending updates after making their lines.
objLine *makeLine(document *doc, const QString &name, absStyle *style) {
  objLine *l = doc->lineModel->createEntity(name);
  l->appendParameter(QStringLiteral("0,0,0"), objectParametric::kindPoint);
  l->appendParameter(QStringLiteral("1,0,0"), objectParametric::kindPoint);
  l->setDefinition(l->constructionPrefix());
  l->setStyle(style);
  return l;
}
} // namespace

// Each test builds its own shell_t, so documents and windows are not shared between tests. What
// the class itself carries across them is the pair of dialog functions, which a test may replace
// and cleanup() puts back.
class tst_sheetWindows : public QObject {
  Q_OBJECT
private slots:
  // Runs once before the first test. Test mode points the standard writable locations at test
  // directories, away from the user's own files. The dialog functions must be saved here, before a
  // test replaces them.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    programColourDialog = colourDialog();
    programFontDialog = fontDialog();
  }
  // Runs after each test function and data row, even a failed one. styleButtons() installs lambdas
  // that refer to its local variables, so they must not stay installed once it has returned.
  void cleanup() {
    colourDialog() = programColourDialog;
    fontDialog() = programFontDialog;
  }
  void sheetFormats_data();
  void sheetFormats();
  void sheetSizesAndTitles();
  void sheetTabReachesEveryField();
  void titleLines();
  void newTitleTakesItsLines_data();
  void newTitleTakesItsLines();
  void titleLinesTypedOnByTab();
  void titleLibraryAndLogo();
  void styleButtons();
  void styleApplyAndUndo();
  void styleSelections();

private:
  colourDialog_t programColourDialog;
  fontDialog_t programFontDialog;
};

// Each row names the format to choose, the text the combo must then show, and the width and height
// expected in the fields. Sizes are strings because they are compared with the text of the line
// edits.
void tst_sheetWindows::sheetFormats_data() {
  QTest::addColumn<QString>("format");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("height");
  QTest::newRow("A3 Portrait") << "A3 Portrait"
                               << "A3 Portrait"
                               << "297"
                               << "420";
  // Both sides are twice those of A2 Landscape, 594 by 420.
  QTest::newRow("A0 Landscape") << "A0 Landscape"
                                << "A0 Landscape"
                                << "1188"
                                << "840";
  QTest::newRow("Letter") << "Letter"
                          << "Letter"
                          << "216"
                          << "279";
  // This format has no paper size: both fields read 0, and so does the width stored in the sheet.
  QTest::newRow("Window") << "Window"
                          << "Window"
                          << "0"
                          << "0";
  // "Custom" keeps the sizes as they stand.
  QTest::newRow("Custom") << "Custom"
                          << "Custom"
                          << "594"
                          << "420";
}

void tst_sheetWindows::sheetFormats() {
  QFETCH(QString, format);
  QFETCH(QString, shown);
  QFETCH(QString, width);
  QFETCH(QString, height);
  shell_t s;
  auto *w = qobject_cast<viewSheet *>(s.shell->slot_openSheetView());
  QVERIFY(w);
  QCOMPARE(w->windowTitle(), QStringLiteral("Sheet (%1) - %2")
                                 .arg(s.doc()->fileTitle, QCoreApplication::applicationName()));
  QCOMPARE(w->settingsGroup(), QStringLiteral("sheet"));
  // The order of the formats is checked along with their names.
  QCOMPARE(comboTexts(w->sizeCombo),
           QStringList({"Window", "A4 Landscape", "A3 Landscape", "A2 Landscape", "A1 Landscape",
                        "A0 Landscape", "A4 Portrait", "A3 Portrait", "A2 Portrait", "A1 Portrait",
                        "A0 Portrait", "Letter", "Custom"}));
  // The new document already holds a sheet in row 0, so none has to be created.
  absSheet *sheet = static_cast<absSheet *>(s.doc()->sheetModel->rowEntity(0));
  w->slot_setCurrentIndex(sheet->name());
  // Every row starts from the same known size, 594 by 420. The "Custom" row depends on it, as that
  // is the size it expects to find unchanged.
  choose(w->sizeCombo, QStringLiteral("A2 Landscape"));
  choose(w->sizeCombo, format);
  QCOMPARE(w->sizeCombo->currentText(), shown);
  QCOMPARE(w->widthEdit->text(), width);
  QCOMPARE(w->heightEdit->text(), height);
  // The fields alone could agree with each other while the sheet was never changed, so the stored
  // width is checked as well.
  QCOMPARE(QString::number(sheet->paperWidth), width);
}

// Tab from the name goes through the size, the width, the height and the
// titles, on the same sheet: a title typed there is the sheet's.
void tst_sheetWindows::sheetTabReachesEveryField() {
  shell_t s;
  s.doc()->titleModel->createEntity(QStringLiteral("Alpha"));
  auto *w = qobject_cast<viewSheet *>(s.shell->slot_openSheetView());
  QVERIFY(w);
  activate(w);
  absSheet *sheet = static_cast<absSheet *>(s.doc()->sheetModel->rowEntity(0));
  w->slot_setCurrentIndex(sheet->name());
  // A real click puts the focus in the name field, the start of the Tab chain.
  QTest::mouseClick(w->nameField()->lineEdit(), Qt::LeftButton);
  // The casts give the list one element type; the field classes differ, and a braced list in a
  // range-for needs a single type.
  for (QWidget *field :
       {static_cast<QWidget *>(w->sizeCombo), static_cast<QWidget *>(w->widthEdit),
        static_cast<QWidget *>(w->heightEdit), static_cast<QWidget *>(w->titlesCombo)}) {
    // The key goes to the window, not to a chosen widget, so it reaches whichever field really has
    // the focus.
    QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), field);
    // Leaving a field must not move the window on to another sheet.
    QCOMPARE(w->current(), static_cast<abstractEntity *>(sheet));
  }
  for (const char c : QByteArray("Alpha"))
    QTest::keyClick(w->windowHandle(), c);
  // Leaving the combo by Tab is what commits the typed name; Return is never pressed.
  QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
  QVERIFY(sheet->titleBlock && sheet->titleBlock->name() == QLatin1String("Alpha"));
}

void tst_sheetWindows::sheetSizesAndTitles() {
  shell_t s;
  auto *w = qobject_cast<viewSheet *>(s.shell->slot_openSheetView());
  absSheet *sheet = static_cast<absSheet *>(s.doc()->sheetModel->rowEntity(0));
  w->slot_setCurrentIndex(sheet->name());
  // Sets the height to 297, which must survive the change of width below.
  choose(w->sizeCombo, QStringLiteral("A4 Portrait"));
  // A negative width is stored as its size; the format becomes custom.
  typeInto(w->widthEdit, QStringLiteral("-500"));
  QCOMPARE(sheet->paperWidth, 500);
  // Waits for the field to be rewritten from the typed "-500" to the stored value.
  QTRY_COMPARE(w->widthEdit->text(), QStringLiteral("500"));
  QCOMPARE(w->sizeCombo->currentText(), QStringLiteral("Custom"));
  QCOMPARE(w->heightEdit->text(), QStringLiteral("297"));
  const std::size_t undo = s.undoCount();
  // Typing the value already stored must record no undo step.
  typeInto(w->widthEdit, QStringLiteral("500"));
  QCOMPARE(s.undoCount(), undo);

  // Titles made while the window is open appear sorted; never "<new>". An
  // editable combo shows the "<none>" row by its edit text, empty.
  s.doc()->titleModel->createEntity(QStringLiteral("Zulu"));
  s.doc()->titleModel->createEntity(QStringLiteral("Alpha"));
  QStringList titles = comboTexts(w->titlesCombo);
  QVERIFY(!titles.contains("<new>"));
  QCOMPARE(titles.count(QString()), 1);
  titles.removeAll(QString());
  QStringList sorted = titles;
  std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  QCOMPARE(titles, sorted);
  QVERIFY(titles.contains("Alpha") && titles.contains("Zulu"));
  choose(w->titlesCombo, QStringLiteral("Zulu"));
  // Without a title block this yields an empty name, so the comparison fails cleanly instead of
  // reading through a null pointer.
  QCOMPARE(sheet->titleBlock ? sheet->titleBlock->name() : QString(), QStringLiteral("Zulu"));
  choose(w->titlesCombo, QString());
  QVERIFY(!sheet->titleBlock);
}

// One empty line row; typing into it adds the next; an entry typed into
// column 1 alone keeps an empty entry before it.
void tst_sheetWindows::titleLines() {
  shell_t s;
  absTitle *t = s.doc()->titleModel->createEntity(QStringLiteral("Block"));
  QVERIFY(s.shell->slot_openTitleView());
  viewTitle *w = s.shell->findChild<viewTitle *>();
  QVERIFY(w);
  QCOMPARE(w->windowTitle(), QStringLiteral("Titles (%1) - %2")
                                 .arg(s.doc()->fileTitle, QCoreApplication::applicationName()));
  QCOMPARE(w->settingsGroup(), QStringLiteral("title"));
  w->slot_setCurrentIndex(QStringLiteral("Block"));
  QAbstractItemModel *m = w->linesTable->model();
  // The table is rooted at the title's own row in the model; the line rows are the children of
  // that index.
  const QModelIndex root = w->linesTable->rootIndex();
  QCOMPARE(m->data(root.siblingAtColumn(0)).toString(), QStringLiteral("Block"));
  QCOMPARE(m->rowCount(root), 1);
  QVERIFY(w->linesTable->isEnabled() && w->imageCombo->isEnabled());

  // Typed into the first cell with the keyboard.
  const QModelIndex first = m->index(0, 0, root);
  activate(w);
  w->linesTable->setFocus();
  w->linesTable->setCurrentIndex(first); // every trigger edits: the editor opens
  // The focus leaves the table for the cell editor once that has opened. Keys sent earlier would
  // go to the table itself.
  QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != w->linesTable);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Project"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // QStringList::value() gives an empty string for an index out of range, so polling is allowed
  // before the entry exists.
  QTRY_COMPARE(t->entries.value(0), QStringLiteral("Project"));
  QCOMPARE(m->rowCount(root), 2);
  // Column 1 of the empty row only.
  QVERIFY(m->setData(m->index(1, 1, root), QStringLiteral("Client")));
  // The entries are one flat list with two to a row, so row r, column c is entry 2r + c. Row 1,
  // column 1 is entry 3; entries 1 and 2 are filled with empty strings to reach it.
  QCOMPARE(t->entries, QStringList({"Project", "", "", "Client"}));
  // Four entries fill two rows, and the empty row for the next line makes three.
  QCOMPARE(m->rowCount(root), 3);
  QCOMPARE(m->data(m->index(1, 0, root)).toString(), QString());
}

// A title named on "<new>" with Return or Tab keeps the lines typed next:
// they make no further title, nor go into its name.
void tst_sheetWindows::newTitleTakesItsLines_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("Return") << int(Qt::Key_Return);
  QTest::newRow("Tab") << int(Qt::Key_Tab);
}

void tst_sheetWindows::newTitleTakesItsLines() {
  QFETCH(int, key);
  shell_t s;
  QVERIFY(s.shell->slot_openTitleView());
  viewTitle *w = s.shell->findChild<viewTitle *>();
  QVERIFY(w);
  activate(w);
  // Counted before typing, so that exactly one further title can be checked both after the name
  // and after the lines.
  const int titles = s.doc()->titleModel->count();
  QLineEdit *name = w->nameField()->lineEdit();
  name->setFocus();
  // Shift+PageDown takes the name field to the "<new>" row, where no title is current.
  QTest::keyClick(name, Qt::Key_PageDown, Qt::ShiftModifier);
  QVERIFY(!w->current()); // on "<new>"
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("TB1"));
  QTest::keyClick(name, Qt::Key(key));
  auto *made = static_cast<absTitle *>(s.doc()->titleModel->findByName(QStringLiteral("TB1")));
  QVERIFY(made);
  QCOMPARE(s.doc()->titleModel->count(), titles + 1);
  // The window stays on the title made, the caret in its lines.
  QCOMPARE(w->current(), static_cast<abstractEntity *>(made));
  QAbstractItemModel *m = w->linesTable->model();
  // The table must be rooted at the new title, or the lines typed next would belong elsewhere.
  QCOMPARE(m->data(w->linesTable->rootIndex().siblingAtColumn(0)).toString(),
           QStringLiteral("TB1"));
  // Both cases are needed: isAncestorOf() is false for the table itself and true for an open cell
  // editor inside it.
  QTRY_VERIFY(w->linesTable->isAncestorOf(QApplication::focusWidget()) ||
              QApplication::focusWidget() == w->linesTable);
  for (const char c : QByteArray("Project"))
    QTest::keyClick(QApplication::focusWidget(), c);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QTRY_COMPARE(made->entries, QStringList({"Project"}));
  QCOMPARE(s.doc()->titleModel->count(), titles + 1);
  // Tab past the lines reaches the logo, on the same title.
  for (int k = 0; k < 12 && QApplication::focusWidget() != w->imageCombo; ++k)
    QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
  // The loop above gives up after 12 Tabs, so a broken Tab order fails here instead of looping
  // forever.
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->imageCombo));
  QCOMPARE(w->current(), static_cast<abstractEntity *>(made));
}

// Lines typed with Tab between the cells run on into the row that appears
// as the last one is used, as the window's help says.
void tst_sheetWindows::titleLinesTypedOnByTab() {
  shell_t s;
  absTitle *t = s.doc()->titleModel->createEntity(QStringLiteral("Block"));
  QVERIFY(s.shell->slot_openTitleView());
  viewTitle *w = s.shell->findChild<viewTitle *>();
  QVERIFY(w);
  w->slot_setCurrentIndex(QStringLiteral("Block"));
  activate(w);
  QLineEdit *name = w->nameField()->lineEdit();
  name->setFocus();
  QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
  QTRY_VERIFY(w->linesTable->isAncestorOf(QApplication::focusWidget()));
  // Four texts fill two rows from left to right: "Project" and "Portal" in row 0, "Client" and
  // "ACME" in row 1. The Tab after each commits the cell and opens the next one.
  for (const char *text : {"Project", "Portal", "Client", "ACME"}) {
    for (const char c : QByteArray(text))
      QTest::keyClick(w->windowHandle(), c);
    QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
  }
  QTRY_COMPARE(t->entries, QStringList({"Project", "Portal", "Client", "ACME"}));
  const QModelIndex root = w->linesTable->rootIndex();
  // Two used rows and the fresh empty one.
  QCOMPARE(w->linesTable->model()->rowCount(root), 3);
  // The caret waits in the fresh row for the next line.
  QCOMPARE(w->linesTable->currentIndex(), w->linesTable->model()->index(2, 0, root));
  QCOMPARE(w->current(), static_cast<abstractEntity *>(t));
}

void tst_sheetWindows::titleLibraryAndLogo() {
  shell_t s;
  absTitle *lib = s.doc()->titleModel->createEntity(QStringLiteral("Library"));
  lib->appendEntry(QStringLiteral("Kept"));
  // The flag "L" on its link makes this a library title: its lines and logo are shown but cannot
  // be edited.
  lib->link->flags = QStringLiteral("L");
  absTitle *own = s.doc()->titleModel->createEntity(QStringLiteral("Own"));
  absResource *logo = s.doc()->resourceModel->createEntity(QStringLiteral("Logo"));
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(Qt::red);
  logo->setImage(image);
  own->setImage(logo);
  QVERIFY(s.shell->slot_openTitleView());
  viewTitle *w = s.shell->findChild<viewTitle *>();
  QVERIFY(w);
  w->slot_setCurrentIndex(QStringLiteral("Library"));
  QVERIFY(!w->linesTable->isEnabled());
  QVERIFY(!w->imageCombo->isEnabled());
  // Disabled does not mean empty: the library title's entry can still be read from the model.
  QCOMPARE(w->linesTable->model()
               ->data(w->linesTable->model()->index(0, 0, w->linesTable->rootIndex()))
               .toString(),
           QStringLiteral("Kept"));
  // Moving on to an ordinary title must enable the fields that the library title disabled.
  w->slot_setCurrentIndex(QStringLiteral("Own"));
  QVERIFY(w->linesTable->isEnabled() && w->imageCombo->isEnabled());
  QCOMPARE(w->imageCombo->currentText(), QStringLiteral("Logo"));
  const QStringList images = comboTexts(w->imageCombo);
  QVERIFY2(images.count(QString()) == 1 && !images.contains("<new>"), qPrintable(images.join('|')));
  choose(w->imageCombo, QString()); // the "<none>" row
  QVERIFY(!own->logo);
}

void tst_sheetWindows::styleButtons() {
  shell_t s;
  // The three windows joined the shell's openers, which enabled their commands.
  for (windowKind kind : {windowKind::sheet, windowKind::title, windowKind::style})
    QVERIFY(s.shell->openerAction(kind) && s.shell->openerAction(kind)->isEnabled());
  auto *w = qobject_cast<viewStyle *>(s.shell->slot_openStyleView());
  QVERIFY(w);
  QCOMPARE(w->windowTitle(), QStringLiteral("Style (%1) - %2")
                                 .arg(s.doc()->fileTitle, QCoreApplication::applicationName()));
  QCOMPARE(w->settingsGroup(), QStringLiteral("style"));
  // Nothing current yet: six disabled buttons, white swatches.
  w->slot_setCurrentIndex(w->nameField()->count() - 1);
  QVERIFY(!w->current());
  for (QPushButton *b : w->colourButtons) {
    QVERIFY(!b->isEnabled());
    QCOMPARE(swatchColour(b), qRgb(255, 255, 255));
  }
  QVERIFY(!w->fontButton->isEnabled());

  absStyle *style = s.doc()->styleModel->createEntity(QStringLiteral("Bold"));
  // Set on the style before it becomes current, so the swatch has to take its colour from the
  // style.
  style->inkColour.setColor(QColor(10, 20, 30));
  w->slot_setCurrentIndex(QStringLiteral("Bold"));
  for (QPushButton *b : w->colourButtons)
    QVERIFY(b->isEnabled());
  QCOMPARE(swatchColour(w->colourButtons[2]), qRgb(10, 20, 30));

  QStringList titles;
  // A default QColor is invalid, which stands for a cancelled dialog.
  QColor answer; // cancelled
  // The reply is captured by reference, so assigning to it later changes what the scripted dialog
  // returns without installing a new one.
  colourDialog() = [&](const QColor &, QWidget *, const QString &title) {
    titles << title;
    return answer;
  };
  const std::size_t undo = s.undoCount();
  QTest::mouseClick(w->colourButtons[2], Qt::LeftButton);
  // Cancelling must leave the undo list, the style and the swatch as they were.
  QCOMPARE(s.undoCount(), undo);
  QCOMPARE(style->inkColour.color.rgba(), QColor(10, 20, 30).rgba());
  QCOMPARE(swatchColour(w->colourButtons[2]), qRgb(10, 20, 30));
  // The alpha of 128 checks that transparency reaches the style and the swatch too.
  answer = QColor(200, 100, 50, 128);
  for (QPushButton *b : w->colourButtons)
    QTest::mouseClick(b, Qt::LeftButton);
  // Six titles for five buttons: the first comes from the cancelled click on button 2, the others
  // from the loop over buttons 0 to 4. Buttons 0 and 1 share the title "Construction colour".
  QCOMPARE(titles, QStringList({"ink colour", "Construction colour", "Construction colour",
                                "ink colour", "dimension colour", "text colour"}));
  QCOMPARE(style->dimensionColour.color.rgba(), answer.rgba());
  QCOMPARE(style->constructionColour.color.rgba(), answer.rgba());
  QCOMPARE(qAlpha(swatchColour(w->colourButtons[4])), 128);
  // A tolerance of one allows for rounding if the pixmap holds premultiplied colours: 200 at alpha
  // 128 is stored as 100, which converts back to 199.
  QVERIFY(std::abs(qRed(swatchColour(w->colourButtons[4])) - 200) <= 1);

  QString fontTitle;
  // Only the size of the font handed in is changed, so the result still derives from the style's
  // current font.
  fontDialog() = [&](const QFont &initial, QWidget *, const QString &title) {
    fontTitle = title;
    QFont f = initial;
    f.setPointSize(17);
    return f;
  };
  QTest::mouseClick(w->fontButton, Qt::LeftButton);
  QCOMPARE(fontTitle, QStringLiteral("Text font"));
  QCOMPARE(style->textFont.pointSize(), 17);
}

// Apply over nodes and lines changes only the lines, each recorded, so that
// one Undo gives every line its own former style; Unapply leaves objects in
// other styles alone.
void tst_sheetWindows::styleApplyAndUndo() {
  shell_t s;
  absStyle *a = s.doc()->styleModel->createEntity(QStringLiteral("A"));
  absStyle *b = s.doc()->styleModel->createEntity(QStringLiteral("B"));
  objLine *inA = makeLine(s.doc(), QStringLiteral("inA"), a);
  objLine *bare = makeLine(s.doc(), QStringLiteral("bare"), nullptr);
  objNode *node = s.doc()->nodeModel->createEntity(QStringLiteral("N1"));
  // Settles the updates queued by making the entities before the window is opened and the lines
  // are styled.
  entityUpdater().flushPendingUpdates();
  auto *w = qobject_cast<viewStyle *>(s.shell->slot_openStyleView());
  w->slot_setCurrentIndex(QStringLiteral("B"));
  // The node is selected along with the lines to show that Apply passes over it without disturbing
  // them.
  s.doc()->selectList({node, inA, bare});
  w->slot_applyToSelection();
  QCOMPARE(inA->style, b);
  QCOMPARE(bare->style, b);
  // Column 2 of the line model shows the name of the style, so the table must follow the change as
  // well as the entity.
  QCOMPARE(s.doc()->lineModel->index(s.doc()->lineModel->rowOf(bare), 2).data().toString(),
           QStringLiteral("B"));
  s.doc()->undo();
  // The two lines began differently, one in A and one unstyled, so a single shared former value
  // could not restore both.
  QCOMPARE(inA->style, a);
  QVERIFY(!bare->style);

  // Now only this line uses the window's style, B, while the other is back in A. Unapply must
  // clear the first and leave the second.
  bare->setStyle(b);
  w->slot_unapplyToSelection();
  QCOMPARE(inA->style, a);
  QVERIFY(!bare->style);
  s.doc()->undo();
  // One Undo takes back the Unapply alone, so the line returns to B and not to its earlier
  // unstyled state.
  QCOMPARE(bare->style, b);
}

void tst_sheetWindows::styleSelections() {
  shell_t s;
  absStyle *a = s.doc()->styleModel->createEntity(QStringLiteral("A"));
  objLine *inA = makeLine(s.doc(), QStringLiteral("inA"), a);
  objLine *bare = makeLine(s.doc(), QStringLiteral("bare"), nullptr);
  entityUpdater().flushPendingUpdates();
  auto *w = qobject_cast<viewStyle *>(s.shell->slot_openStyleView());
  w->slot_setCurrentIndex(QStringLiteral("A"));
  QMenu *menu = nullptr;
  for (QAction *act : w->itemMenu()->actions())
    if (act->menu() && act->text() == QStringLiteral("Selection"))
      menu = act->menu();
  // Stays null if no submenu has that text, so this check must come before its actions are read.
  QVERIFY(menu);
  QStringList entries;
  for (QAction *act : menu->actions())
    entries << act->text();
  // The empty text is the separator between the selection commands and the two style commands.
  QCOMPARE(entries, QStringList({"Select", "Deselect", "Select unstyled items",
                                 "Deselect unstyled items", "", "Apply", "Unapply"}));
  QCOMPARE(w->selectUnstyledAction->statusTip(),
           QStringLiteral("Add unstyled items to the current selection"));

  // Adds the items in the window's current style, A, so the unstyled line stays out of the
  // selection.
  w->slot_addToSelection();
  QVERIFY(s.doc()->isSelected(inA));
  QVERIFY(!s.doc()->isSelected(bare));
  const std::size_t undo = s.undoCount();
  w->selectUnstyledAction->trigger();
  QVERIFY(s.doc()->isSelected(bare));
  QCOMPARE(s.undoCount(), undo + 1); // one selection step
  w->deselectUnstyledAction->trigger();
  QVERIFY(!s.doc()->isSelected(bare));
  // Only the unstyled line is taken out; the line in style A keeps its place in the selection.
  QVERIFY(s.doc()->isSelected(inA));

  // Nothing unstyled: the selection stays as it was.
  for (abstractEntity *e : w->collectUnstyled())
    static_cast<objectParametric *>(e)->setStyle(a);
  // Counted after the remaining unstyled items were given style A, so the command below has
  // nothing to add.
  const int selected = int(s.doc()->selection.size());
  w->selectUnstyledAction->trigger();
  QCOMPARE(int(s.doc()->selection.size()), selected);
}

// The moc file is included below because the Q_OBJECT class is declared in this .cpp and not in a
// header.
ORMO_TEST(tst_sheetWindows)
#include "tst_sheetwindows.moc"
