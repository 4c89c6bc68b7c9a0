// The generator record through the model file: every kind reads back as it
// was written, a Custom drawing left empty included.
#include "ormotest.h"
#include "scriptedpresenter.h"

#include "document/document.h"
#include "entities/abssectype.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/xmlhandler.h"
#include "models/modelsectiontype.h"

#include <QBuffer>

// Saves a document holding one section type and loads the bytes into a second document, then
// compares the generator records. The trip covers composing the XML, encoding it in compressed
// form and loading it from a buffer, and it must raise no message on the way.
class tst_generatorRecord : public QObject {
  Q_OBJECT
private slots:
  void readsBackAsWritten_data();
  void readsBackAsWritten();
};

void tst_generatorRecord::readsBackAsWritten_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("cad");
  QTest::newRow("custom without drawing") << int(absSecType::generator_t::kindCustom) << "";
  // The angle brackets are XML markup, so this text survives only if it is escaped on writing.
  QTest::newRow("custom with drawing") << int(absSecType::generator_t::kindCustom) << "a<b>";
  QTest::newRow("open") << int(absSecType::generator_t::kindOpen) << "";
  QTest::newRow("elliptical") << int(absSecType::generator_t::kindElliptical) << "";
}

void tst_generatorRecord::readsBackAsWritten() {
  QFETCH(int, kind);
  QFETCH(QString, cad);
  scriptedPresenter presenter;
  document source;
  absSecType *t = source.sectionTypeModel->createEntity(QStringLiteral("t"));
  t->generator.kind = kind;
  t->generator.cad = cad;
  // Values differ by index and have many digits, so swapped or shortened parameters would show.
  for (int i = 0; i < absSecType::generator_t::paramCount; ++i)
    t->generator.params[i] = (i + 1) * 0.0123456789;
  const QByteArray xml = composeModelText(modelElementKinds(&source), defaultFlagsFilter(), false);
  QByteArray bytes = encodeModelBytes(xml, storedForm_t::compressed);
  // The buffer reads from bytes directly, so bytes must outlive it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  document loaded;
  QVERIFY(loaded.loadFile(&buffer, true));
  QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.texts().join('\n')));
  auto *back = static_cast<absSecType *>(loaded.sectionTypeModel->findByName(QStringLiteral("t")));
  QVERIFY(back);
  QCOMPARE(back->generator.kind, kind);
  QCOMPARE(back->generator.cad, cad);
  // Parameters are compared only for the kinds other than Custom.
  if (kind != absSecType::generator_t::kindCustom)
    for (int i = 0; i < absSecType::generator_t::paramCount; ++i)
      QCOMPARE(back->generator.params[i], t->generator.params[i]);
}

ORMO_TEST(tst_generatorRecord)
#include "tst_generatorrecord.moc"
