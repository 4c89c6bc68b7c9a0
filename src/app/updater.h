#pragma once
// Tells the user of a newer version. One GET to the update endpoint at most
// every three days per program version; the last answer is kept in the
// settings and read on the starts in between.

#include <QDate>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class Updater : public QObject {
  Q_OBJECT
public:
  // Settings key of the endpoint's base address (the folder of
  // "updates.php"), and its value when none is set.
  static const char *const addressKey;
  static const QString defaultAddress;
  // Replies longer than this are cut here: the answer is a few short lines.
  static constexpr qint64 replyLimit = 64 * 1024;

  Updater();
  ~Updater() override;

  // today: the date to check against (invalid or outside 2010..2099 asks
  // nothing new); the program passes the current date. True when a request
  // was sent.
  bool check(const QDate &today = QDate::currentDate());

  // The URL the request goes to, from the address setting.
  static QUrl requestUrl();
  // The text of a reply's bytes: at most replyLimit of them, up to the
  // first zero byte, in Latin-1.
  static QString replyText(QByteArray bytes);
  // The notice for the first line of the answer that offers a version newer
  // than the running one; empty when none does.
  static QString noticeFor(const QString &text, const QString &runningVersion);

signals:
  // The request's reply has been handled.
  void signal_replyHandled();

private slots:
  void parseReply(QNetworkReply *reply);
  void parseText(QString text);

private:
  QNetworkAccessManager *manager;
};
