/*
 * Asks a web endpoint for newer versions and shows a notice when one is offered. A check sends a
 * request or may reread the answer kept in the settings; both paths end in parseText, which stores
 * the text, picks a notice and shows it. The date, answer and program version in the settings
 * carry the state from one start to the next.
 */
#include "app/updater.h"

#include "app/appglobals.h"
#include "models/messagepresenter.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <QVersionNumber>
#include <algorithm>

const char *const Updater::addressKey = "UpdateCheckAddress";
const QString Updater::defaultAddress = QStringLiteral("http://www.lumbrix.com/ormo/");

namespace {
const QString dateKey = QStringLiteral("LastUpdateCheckDate");
const QString replyKey = QStringLiteral("LastUpdateCheckReply");
const QString versionKey = QStringLiteral("LastUpdateCheckVersion");

bool usable(const QDate &date) {
  return date.isValid() && date.year() >= 2010 && date.year() <= 2099;
}

// Only plain dotted numbers count as versions.
bool looksLikeVersion(const QString &text) {
  static const QRegularExpression pattern(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,5}$"));
  return pattern.match(text).hasMatch();
}

bool looksLikeWebAddress(const QString &text) {
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}
} // namespace

Updater::Updater() : manager(new QNetworkAccessManager(this)) {
  connect(manager, &QNetworkAccessManager::finished, this, &Updater::parseReply);
}

Updater::~Updater() = default;

QUrl Updater::requestUrl() {
  QSettings settings;
  QString base = settings.value(QLatin1String(addressKey), defaultAddress).toString();
  // Without the closing slash, resolving would replace the last folder: base/ormo would give
  // base/updates.php.
  if (!base.endsWith(QLatin1Char('/')))
    base += QLatin1Char('/');
  QString name = appName;
  name.replace(QLatin1Char(' '), QLatin1Char('-'));
  return QUrl(base).resolved(QUrl(QStringLiteral("updates.php?%1_%2").arg(name, buildId)));
}

bool Updater::check(const QDate &today) {
  QSettings settings;
  const QDate stored = settings.value(dateKey).toDate();
  const QString storedReply = settings.value(replyKey).toString();
  const QString storedVersion = settings.value(versionKey).toString();
  const QString running = QCoreApplication::applicationVersion();

  // A date stored two days ago sends nothing, one stored three days ago does. An unusable date on
  // either side also holds the request back here, but a changed program version below still sends
  // it.
  bool send = usable(today) && usable(stored) && stored.daysTo(today) > 2;
  if (!send) {
    if (storedVersion == running) {
      if (usable(stored))
        parseText(storedReply);
      // A future or unusable stored date would hold requests back for long or for good; today's
      // date restarts the count.
      if (today.isValid() && (!usable(stored) || stored > today))
        settings.setValue(dateKey, today);
    } else {
      send = true;
    }
  }
  if (send) {
    QNetworkRequest request(requestUrl());
    request.setRawHeader("User-Agent", "None");
    manager->get(request);
    // Stored on sending, not on an answer, so a failed request also waits out the interval.
    if (today.isValid())
      settings.setValue(dateKey, today);
  }
  settings.setValue(versionKey, running);
  return send;
}

void Updater::parseReply(QNetworkReply *reply) {
  // After a failure this stays empty and still goes to parseText, so the kept answer is replaced
  // by an empty one.
  QString text;
  // A failed request says nothing about versions: its error page is not
  // read as an answer.
  if (reply->error() == QNetworkReply::NoError)
    text = replyText(reply->read(replyLimit));
  reply->close();
  // The manager is still emitting finished for this reply, so it is deleted only once control is
  // back in the event loop.
  reply->deleteLater();
  parseText(text);
  emit signal_replyHandled();
}

QString Updater::replyText(QByteArray bytes) {
  bytes.truncate(int(std::min<qint64>(bytes.size(), replyLimit)));
  const int zero = bytes.indexOf('\0');
  if (zero >= 0)
    bytes.truncate(zero);
  return QString::fromLatin1(bytes);
}

QString Updater::noticeFor(const QString &text, const QString &runningVersion) {
  const QVersionNumber running = QVersionNumber::fromString(runningVersion);
  const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (const QString &line : lines) {
    const QStringList fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    const QString address = fields.value(0).trimmed();
    const QString version = fields.value(1).trimmed();
    if (!looksLikeVersion(version) || !looksLikeWebAddress(address))
      continue;
    // Compares number by number, so 1.10 is newer than 1.9.
    if (QVersionNumber::compare(QVersionNumber::fromString(version), running) <= 0)
      continue;
    // Both values come from the reply and go into HTML, hence the escaping.
    return QStringLiteral("<p>A new version is available for download: v.%1</p><p>Click <a "
                          "href=\"%2\">here</a> to go to the download site.</p>")
        .arg(version.toHtmlEscaped(), address.toHtmlEscaped());
  }
  return QString();
}

void Updater::parseText(QString text) {
  QSettings settings;
  settings.setValue(replyKey, text);
  const QString notice = noticeFor(text, QCoreApplication::applicationVersion());
  if (!notice.isEmpty())
    messagePresenter::instance().show(messagePresenter::information, appName, notice);
}

#include "moc_updater.cpp"
