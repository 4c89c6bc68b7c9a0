#include "ormotest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

// Xvfb resets itself when its last client leaves; a test that starts in that
// instant cannot connect to the display. Every script that starts the
// virtual server for the suite (the test command, its sanitizer form, CI,
// the screenshot) must keep it from resetting.
class tst_testDisplay : public QObject {
  Q_OBJECT
private slots:
  void everyVirtualServerNeverResets() {
    const QString root = QStringLiteral(ORMO_SOURCE_DIR);
    QStringList files;
    for (const QString &folder : {QStringLiteral("/tools"), QStringLiteral("/.ci")}) {
      QDirIterator it(root + folder, QDir::Files);
      while (it.hasNext())
        files << it.next();
    }
    QVERIFY(files.contains(root + "/tools/test"));
    static const QRegularExpression start(QStringLiteral("xvfb-run\\s+[^\\n]*-s\\s+\"([^\"]*)\""));
    int servers = 0;
    QStringList resetting;
    for (const QString &path : files) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QString text = QString::fromUtf8(f.readAll());
      for (auto m = start.globalMatch(text); m.hasNext();) {
        const QString args = m.next().captured(1);
        ++servers;
        if (!args.split(' ', Qt::SkipEmptyParts).contains(QStringLiteral("-noreset")))
          resetting << QDir(root).relativeFilePath(path) + ": " + args;
      }
    }
    QVERIFY(servers >= 2); // the test command and the screenshot
    QVERIFY2(resetting.isEmpty(), qPrintable(resetting.join('\n')));
  }
};

ORMO_TEST(tst_testDisplay)
#include "tst_testdisplay.moc"
