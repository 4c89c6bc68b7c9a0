// The manual that Help > Manual opens: the PDF the build makes from the
// Markdown chapters, read back. Every chapter and section is in the contents
// with the page it starts on, every picture the chapters name is drawn, and
// every page carries its number. No page is left with a mere few lines, and
// a name in code type reads whole, never broken at a hyphen. The file names
// the sections chapter gives as examples of the user library rule are taken
// by the program as it says.

#include "document/document.h"
#include "entities/abssection.h"
#include "entities/absmaterial.h"
#include "models/modelsection.h"
#include "scriptedpresenter.h"
#include "ormotest.h"
#include "pdfreader.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
// The PDF's fonts join letters such as "fi" into one glyph; compare text as
// a reader searching the manual would.
QStringList plain(const QStringList &texts) {
  QStringList out;
  for (const QString &t : texts)
    out << t.normalized(QString::NormalizationForm_KC);
  return out;
}

struct sources_t {
  QStringList headings; // chapters and sections, in order
  QStringList chapters;
  QStringList code; // the inline code spans
  int pictures = 0;
  QStringList captions; // the pictures' texts, in order
};

sources_t readSources() {
  sources_t s;
  const QDir dir(QStringLiteral(ORMO_MANUAL_DIR));
  const QRegularExpression heading(QStringLiteral("^(#{1,2}) (.+)$"));
  const QRegularExpression picture(QStringLiteral("!\\[([^\\]]*)\\]\\(pictures/[^)]+\\.png\\)"));
  for (const QString &name : dir.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
      continue;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &line : text.split(QLatin1Char('\n'))) {
      const auto m = heading.match(line);
      if (!m.hasMatch())
        continue;
      s.headings << m.captured(2).trimmed();
      if (m.captured(1).size() == 1)
        s.chapters << m.captured(2).trimmed();
    }
    for (auto it = picture.globalMatch(text); it.hasNext();) {
      ++s.pictures;
      s.captions << it.next().captured(1).simplified();
    }
    static const QRegularExpression code(QStringLiteral("`([^`\n]+)`"));
    for (auto it = code.globalMatch(text); it.hasNext();)
      s.code << it.next().captured(1);
  }
  return s;
}
} // namespace

class tst_manual : public QObject {
  Q_OBJECT

private slots:
  void contentsPicturesAndPageNumbers() {
    const sources_t sources = readSources();
    QVERIFY(sources.chapters.size() >= 10);
    const pdfFile pdf(QStringLiteral(ORMO_MANUAL_PDF));
    QVERIFY(pdf.isPdf());
    QCOMPARE(pdf.pageCount, int(pdf.pages.size()));
    QVERIFY(pdf.pageCount > sources.chapters.size());

    // The contents: a title, then each heading followed by its page.
    QStringList contents;
    int page = 0;
    for (; page < pdf.pages.size(); ++page) {
      const QStringList texts = plain(pdf.pages.at(page).texts);
      if (texts.contains(sources.chapters.first()) && !texts.contains(QStringLiteral("Contents")))
        break;
      contents += texts;
    }
    QVERIFY(contents.contains(QStringLiteral("ORMO Manual")));
    QVERIFY(contents.contains(QStringLiteral("Contents")));
    int at = 0;
    for (const QString &heading : sources.headings) {
      at = int(contents.indexOf(heading, at));
      QVERIFY2(at >= 0 && at + 1 < contents.size(), qPrintable(heading));
      bool isNumber = false;
      const int number = contents.at(at + 1).toInt(&isNumber);
      QVERIFY2(isNumber, qPrintable(heading));
      // The heading stands on the page the contents give.
      QVERIFY2(number >= 1 && number <= pdf.pages.size(), qPrintable(heading));
      QVERIFY2(plain(pdf.pages.at(number - 1).texts).contains(heading),
               qPrintable(QStringLiteral("%1 not on page %2").arg(heading).arg(number)));
      ++at;
    }

    // Every picture is drawn, on the page and at a readable size.
    int pictures = 0;
    for (const pdfFile::page_t &p : pdf.pages) {
      for (const pdfFile::image_t &image : p.images) {
        ++pictures;
        QVERIFY(image.width >= 200);
        QVERIFY(image.height >= 100);
      }
    }
    QCOMPARE(pictures, sources.pictures);

    // Each caption stands whole on the page of its picture, after the
    // pictures before it.
    int captioned = 0;
    for (const pdfFile::page_t &p : pdf.pages) {
      const QString words = plain(p.texts).join(QLatin1Char(' ')).simplified();
      for (int k = 0; k < int(p.images.size()) && captioned < sources.captions.size(); ++k) {
        QVERIFY2(words.contains(sources.captions.at(captioned)),
                 qPrintable(sources.captions.at(captioned)));
        ++captioned;
      }
    }
    QCOMPARE(captioned, sources.captions.size());

    // The page number at the foot of every page.
    for (int i = 0; i < pdf.pages.size(); ++i)
      QVERIFY2(pdf.pages.at(i).texts.contains(QString::number(i + 1)),
               qPrintable(QStringLiteral("page %1").arg(i + 1)));

    // No page holds a mere few lines: each line is at least one text of
    // its page, beside the page number.
    for (int i = 0; i < pdf.pages.size(); ++i)
      QVERIFY2(pdf.pages.at(i).texts.size() - 1 >= 6 || !pdf.pages.at(i).images.isEmpty(),
               qPrintable(QStringLiteral("page %1 holds %2 texts")
                              .arg(i + 1)
                              .arg(pdf.pages.at(i).texts.size() - 1)));

    // A name in code type with a hyphen or a slash is never broken there: it
    // reads whole in one text of a page.
    QStringList all;
    for (const pdfFile::page_t &p : pdf.pages)
      all += plain(p.texts);
    for (const QString &name : sources.code) {
      if (name.contains(QLatin1Char(' ')) ||
          (!name.contains(QLatin1Char('-')) && !name.contains(QLatin1Char('/'))))
        continue;
      bool whole = false;
      for (const QString &t : all)
        whole = whole || t.contains(name);
      QVERIFY2(whole, qPrintable(name));
    }
  }

  // The sections chapter's examples of user library names, as the program
  // takes them.
  void userLibraryNames_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("claims"); // the region code, or empty
    QTest::newRow("office-gb") << QStringLiteral("office-gb.lib.ormo") << QStringLiteral("GB");
    QTest::newRow("10-GB") << QStringLiteral("10-GB.lib.ormo") << QStringLiteral("GB");
    QTest::newRow("gb") << QStringLiteral("gb.lib.ormo") << QStringLiteral("GB");
    QTest::newRow("gb-office") << QStringLiteral("gb-office.lib.ormo") << QString();
    QTest::newRow("africa") << QStringLiteral("africa.lib.ormo") << QString();
  }
  void userLibraryNames() {
    QFETCH(QString, fileName);
    QFETCH(QString, claims);
    QFile chapter(QStringLiteral(ORMO_MANUAL_DIR "/08-sections.md"));
    QVERIFY(chapter.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(chapter.readAll()).contains(QLatin1Char('`') + fileName + '`'));
    for (const char *code : {"GB", "EU", "US", "CA", "AU", "JP", "RU", "SA"})
      QCOMPARE(document::nameClaimsRegion(fileName, QString::fromLatin1(code)),
               claims == QLatin1String(code));
  }

  // The sections chapter's library file, placed in a libraries folder as
  // the chapter says: a new model lists its section with its values and
  // material, without a word.
  void userLibraryExampleReads() {
    QFile chapter(QStringLiteral(ORMO_MANUAL_DIR "/08-sections.md"));
    QVERIFY(chapter.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(chapter.readAll());
    const QRegularExpression example(QStringLiteral("`([a-z]+\\.lib\\.ormo)`:\\s*```\\n(.*?)```"),
                                     QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = example.match(text);
    QVERIFY(m.hasMatch());
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/libraries/");
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + m.captured(1));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(m.captured(2).toUtf8());
    file.close();

    scriptedPresenter presenter;
    document doc;
    doc.libraryFolder = folder;
    doc.reset();
    QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.texts().join('\n')));
    auto *box =
        static_cast<absSection *>(doc.sectionModel->findByName(QStringLiteral("Office-Boxes: B1")));
    QVERIFY(box);
    QVERIFY(box->material && box->material->name() == QStringLiteral("Office: S355"));
    QVERIFY(box->shape && box->shape->name() == QStringLiteral("Rectangular hollow"));
    QCOMPARE(box->area, 0.00055883);
    QCOMPARE(box->dX, 0.04);
    QCOMPARE(box->Sxx, 7.4388e-06);
    QCOMPARE(box->Syy, 7.4388e-06);
    QCOMPARE(box->material->link->flags, QStringLiteral("L"));
  }
};

ORMO_TEST(tst_manual)
#include "tst_manual.moc"
