// Every name field of every kind, typed an odd name: the name is refused
// with a message and stays, or the model saves and opens as the same model.

#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "model_sampler.h"
#include "models/modelbaseclass.h"
#include "scriptedpresenter.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
// Queued updates are flushed first so that the text shows the finished rename. It is composed in
// memory, with the same filter and results setting as the file that is written.
QByteArray savedText(document &doc) {
  entityUpdater().flushPendingUpdates();
  return composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), doc.resultsExist);
}

// The first row of the table that a save writes and whose name can be typed.
int nameRow(modelBaseclass_statics *m) {
  // Column 0 holds the name. A row the filter leaves out would never reach the file, so renaming
  // it would prove nothing. -1 makes the caller pass over the table.
  for (int row = 0; row < m->count(); ++row)
    if (selectedForWriting(m->entityAt(row), defaultFlagsFilter()) &&
        (m->flags(m->index(row, 0)) & Qt::ItemIsEditable))
      return row;
  return -1;
}
} // namespace

// Each data row is one odd name, carried through the tables one after another; failures of the
// QVERIFY2 checks name the kind of entity.
class tst_namesReadBack : public QObject {
  Q_OBJECT

private slots:
  void everyNameField_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("one space") << QStringLiteral(" ") << false;
    QTest::newRow("two spaces") << QStringLiteral("  ") << false;
    QTest::newRow("no-break space") << QStringLiteral("\u00a0") << false;
    QTest::newRow("ideographic space") << QStringLiteral("\u3000") << false;
    QTest::newRow("ogham space") << QStringLiteral("\u1680") << false;
    // XML 1.0 allows neither U+FFFE nor U+FFFF nor a lone surrogate. It does allow the
    // noncharacters of the two rows after these, but they are refused as names all the same.
    QTest::newRow("U+FFFE") << QStringLiteral("odd\ufffe") << false;
    QTest::newRow("U+FFFF") << QStringLiteral("\uffffodd") << false;
    QTest::newRow("lone surrogate") << QStringLiteral("odd") + QChar(0xd800) << false;
    QTest::newRow("other noncharacters") << QStringLiteral("odd\ufdd0\U0001fffe") << false;
    QTest::newRow("last plane's last") << QStringLiteral("odd\U0010ffff") << false;
    // U+10FFFD is the last code point before the two noncharacters that end the last plane, so it
    // must be taken where U+10FFFF is refused.
    QTest::newRow("private use and emoji") << QStringLiteral("\ue000\U0010fffd\U0001f600") << true;
    QTest::newRow("bidi marks") << QStringLiteral("\u202eodd\u200f\u2066x\u2069") << true;
    QTest::newRow("list separators") << QStringLiteral("a, b - c & d") << true;
    QTest::newRow("blanks around and inside") << QStringLiteral(" \u3000odd  \u00a0name ") << true;
    // 524288 characters of two UTF-8 bytes each, 1048576 bytes in the file.
    QTest::newRow("1 MB") << QString(1 << 19, QChar(0xe9)) << true;
  }
  void everyNameField() {
    QFETCH(QString, name);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    scriptedPresenter presenter;
    document d;
    fillEveryKind(d);
    addSampleViews(d);
    addSampleDynamics(d);
    addSampleResults(d);
    // Used again for each kind, so a load must also clear what the one before left, or the texts
    // would differ.
    document opened;
    int kinds = 0;
    for (modelBaseclass_statics *m : d.allModels) {
      const int row = nameRow(m);
      if (row < 0)
        continue;
      ++kinds;
      abstractEntity *e = m->entityAt(row);
      const QString before = e->name();
      // Emptied for each kind because the checks count the messages of one rename: one when the
      // name is refused, none up to the end of the reload when it is taken.
      presenter.shown.clear();
      const bool renamed = m->setData(m->index(row, 0), name, Qt::EditRole);
      const QString kind = m->typeName();
      QVERIFY2(renamed == taken, qPrintable(kind));
      if (!taken) {
        QCOMPARE(e->name(), before);
        QCOMPARE(presenter.shown.size(), 1);
        continue;
      }
      const QByteArray text = savedText(d);
      const QString path = dir.filePath("model.ormo");
      QFile file(path);
      QVERIFY2(d.writeModelFile(&file, d.resultsExist, defaultFlagsFilter()),
               qPrintable(kind + ": " + presenter.texts().join('\n')));
      QFile in(path);
      QVERIFY(in.open(QIODevice::ReadOnly));
      QVERIFY2(opened.loadFile(&in, true), qPrintable(kind + ": " + presenter.texts().join('\n')));
      QVERIFY2(presenter.shown.isEmpty(), qPrintable(kind + ": " + presenter.texts().join('\n')));
      // Compares the whole model, so a reference to the renamed entity that was lost or changed
      // would show as well.
      QVERIFY2(savedText(opened) == text, qPrintable(kind));
      // Puts the old name back so that only one entity at a time has the odd name. A refused name
      // needs no such step, as it was never set.
      QVERIFY(m->setData(m->index(row, 0), before, Qt::EditRole));
    }
    // Tables without a usable row are skipped, so this keeps the test from passing with hardly any
    // kind tried.
    QVERIFY2(kinds >= 20, qPrintable(QString::number(kinds)));
  }
};

ORMO_TEST(tst_namesReadBack)
#include "tst_namesreadback.moc"
