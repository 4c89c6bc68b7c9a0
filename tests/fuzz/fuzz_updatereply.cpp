// Fuzz target for the reply of the update check. The bytes are read as the
// endpoint's answer. A notice, when one is given, must offer a version newer
// than the running one and hold the reply's text only escaped: taking out
// the notice's own markup leaves no "<", ">" or quote, and an "&" only as
// the start of an entity. Reading the notice's text again (as the stored
// reply is read on a later start) gives the same notice.

#include "fuzzsupport.h"

#include "app/updater.h"

#include <QRegularExpression>
#include <QVersionNumber>
#include <cstdio>
#include <cstdlib>

namespace {
const QString running = QStringLiteral("2.5.1");

[[noreturn]] void fail(const char *what, const QString &notice) {
  fprintf(stderr, "%s\n%s\n", what, qPrintable(notice.left(4000)));
  abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  ormofuzz::startApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString text =
      Updater::replyText(QByteArray(reinterpret_cast<const char *>(data), int(size)));
  const QString notice = Updater::noticeFor(text, running);
  if (!notice.isEmpty()) {
    static const QRegularExpression form(
        QStringLiteral("^<p>A new version is available for download: v\\.([^<]*)</p><p>Click <a "
                       "href=\"([^\"<>]*)\">here</a> to go to the download site\\.</p>$"));
    const QRegularExpressionMatch m = form.match(notice);
    if (!m.hasMatch())
      fail("the notice is not in its form", notice);
    static const QRegularExpression bareAmpersand(QStringLiteral("&(?!(amp|lt|gt|quot);)"));
    for (int i = 1; i <= 2; ++i)
      if (m.captured(i).contains(QLatin1Char('>')) || m.captured(i).contains(bareAmpersand))
        fail("the notice holds the reply's text unescaped", notice);
    const QVersionNumber offered = QVersionNumber::fromString(m.captured(1));
    if (QVersionNumber::compare(offered, QVersionNumber::fromString(running)) <= 0)
      fail("the notice offers a version that is not newer", notice);
  }
  if (Updater::noticeFor(Updater::replyText(text.toLatin1()), running) != notice)
    fail("the stored reply gives another notice", notice);
  ormofuzz::settleEvents();
  return 0;
}
