// The update check against a local endpoint: what is asked, what is kept in
// the settings, when nothing is asked, and what the notice may show.

#include "app/appglobals.h"
#include "app/updater.h"
#include "appsettings.h"
#include "ormotest.h"
#include "scriptedpresenter.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace {
// Answers every request with one fixed response and keeps the requests.
struct endpoint_t {
  QTcpServer server;
  QByteArray response;
  QList<QByteArray> requests;

  // The buffer belongs to one connection: the lambda holds it by shared pointer, so it lives until
  // the socket and its connection go.
  endpoint_t() {
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
      QTcpSocket *socket = server.nextPendingConnection();
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        // A request may arrive in several pieces. The empty line ends its headers, and a GET has
        // no body, so only then is it recorded and answered.
        if (!buffer->contains("\r\n\r\n"))
          return;
        requests << *buffer;
        socket->write(response);
        // The socket closes only after the pending bytes of the response are written.
        socket->disconnectFromHost();
      });
    });
  }
  void listen() {
    // With no port given the system picks a free one, so the address can be stored only after
    // listening has begun. The settings must already be the scratch ones, and the address must be
    // there before the check.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QSettings().setValue(Updater::addressKey,
                         QStringLiteral("http://127.0.0.1:%1/ormo").arg(server.serverPort()));
  }
  void answer(const QByteArray &status, const QByteArray &body) {
    response = "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }
};

const QDate today(2026, 6, 15);
} // namespace

// Each test starts with fresh scratch settings, which carry the endpoint's address to the Updater
// and the results back to the test. Notices are read from the scriptedPresenter, which therefore
// stands before the check is made.
class tst_updater : public QObject {
  Q_OBJECT
  std::unique_ptr<scratchSettings> scratch;

  // Runs a check that asks the endpoint and waits for its answer to be read.
  static void checkAndWait(endpoint_t &endpoint, Updater &updater) {
    // The spy has to exist before the check, or an early signal would be missed. The wait gives up
    // after ten seconds.
    QSignalSpy handled(&updater, &Updater::signal_replyHandled);
    QVERIFY(updater.check(today));
    QVERIFY(handled.wait(10000));
    QCOMPARE(endpoint.requests.size(), 1);
  }

private slots:
  // The checks store this version beside the date; the tests expect it to be 1.152.
  void initTestCase() { QCoreApplication::setApplicationVersion(applicationVersionNumber); }
  void init() { scratch = std::make_unique<scratchSettings>(); }
  void cleanup() { scratch.reset(); }

  void firstStartAsks() {
    scriptedPresenter presenter;
    endpoint_t endpoint;
    endpoint.listen();
    endpoint.answer("200 OK", "http://example.com/get\t1.153\n");
    Updater updater;
    checkAndWait(endpoint, updater);
    // Splitting at the line feed leaves a carriage return on each header line, hence the trimmed
    // first line and the "\r" in the User-Agent comparison.
    const QList<QByteArray> lines = endpoint.requests.first().split('\n');
    QCOMPARE(lines.first().trimmed(), QByteArray("GET /ormo/updates.php?ORMO_5fa557f01a HTTP/1.1"));
    QVERIFY(lines.contains("User-Agent: None\r"));
    QSettings settings;
    QCOMPARE(settings.value("LastUpdateCheckDate").toDate(), today);
    QCOMPARE(settings.value("LastUpdateCheckVersion").toString(), QString("1.152"));
    QCOMPARE(settings.value("LastUpdateCheckReply").toString(),
             QString("http://example.com/get\t1.153\n"));
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown.first().title, appName);
    QVERIFY(presenter.shown.first().text.contains("v.1.153"));
    QVERIFY(presenter.shown.first().text.contains("href=\"http://example.com/get\""));
  }

  // When the stored check was made, and by which version, against asking
  // again; the stored answer speaks when nothing is asked.
  void askingAgain_data() {
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QDate>("dateAfter");
    QTest::newRow("same day") << today << "1.152" << false << today;
    // With today at 15 June, a check of 13 June still counts and keeps its date, while one of 12
    // June is repeated and dated anew.
    QTest::newRow("two days before") << today.addDays(-2) << "1.152" << false << today.addDays(-2);
    QTest::newRow("three days before") << today.addDays(-3) << "1.152" << true << today;
    // A stored date of 20 June asks nothing but is set back to 15 June; left alone, it would put
    // off the next check by the extra days.
    QTest::newRow("in the future") << today.addDays(5) << "1.152" << false << today;
    QTest::newRow("other version") << today << "1.151" << true << today;
  }
  void askingAgain() {
    QFETCH(QDate, stored);
    QFETCH(QString, version);
    QFETCH(bool, asks);
    QFETCH(QDate, dateAfter);
    scriptedPresenter presenter;
    {
      // The block ends the life of this QSettings, so the values are written out before the
      // Updater starts.
      QSettings settings;
      settings.setValue("LastUpdateCheckDate", stored);
      settings.setValue("LastUpdateCheckVersion", version);
      settings.setValue("LastUpdateCheckReply", "http://example.com/x\t1.153\n");
      settings.setValue(Updater::addressKey, "http://127.0.0.1:9/");
    }
    Updater updater;
    // No answer is awaited here: the date and version must already be stored when check returns,
    // whether or not it asked.
    QCOMPARE(updater.check(today), asks);
    QSettings settings;
    QCOMPARE(settings.value("LastUpdateCheckDate").toDate(), dateAfter);
    QCOMPARE(settings.value("LastUpdateCheckVersion").toString(), QString("1.152"));
    // Only an unasked check reads the stored answer at once.
    QCOMPARE(presenter.shown.size(), asks ? 0 : 1);
  }

  void notice_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("expected"); // a part of the notice; empty: no notice
    QTest::newRow("newer") << "http://a.b/c\t1.153"
                           << "v.1.153";
    // The major number decides first: 2.0 is newer than 1.152 although 0 is less than 152.
    QTest::newRow("major before minor") << "http://a.b/c\t2.0"
                                        << "v.2.0";
    // The minor part counts as a whole number, not as a decimal fraction: 2 is less than 152, so
    // 1.2 is older than 1.152.
    QTest::newRow("fewer digits, older") << "http://a.b/c\t1.2"
                                         << "";
    QTest::newRow("same") << "http://a.b/c\t1.152"
                          << "";
    // The older line and the empty one are passed over, and 1.160 is taken because it comes first,
    // though 1.170 is higher.
    QTest::newRow("first newer line")
        << "http://a.b/old\t1.1\n\nhttp://a.b/one\t1.160\nhttp://a.b/two\t1.170"
        << "a.b/one";
    QTest::newRow("no tab") << "http://a.b/c 1.153"
                            << "";
    QTest::newRow("markup in version") << "http://a.b/c\t1.153<b>"
                                       << "";
    QTest::newRow("not a web address") << "javascript:alert(1)\t1.153"
                                       << "";
    // The closing quote in the expected text shows that the escaped address ends the link's
    // attribute right there.
    QTest::newRow("ampersand escaped") << "http://a.b/c?x=1&y=2\t1.153"
                                       << "x=1&amp;y=2\"";
  }
  void notice() {
    QFETCH(QString, reply);
    QFETCH(QString, expected);
    const QString notice = Updater::noticeFor(reply, "1.152");
    // Every string contains the empty string, so the rows without a notice need a test of their
    // own.
    if (expected.isEmpty())
      QVERIFY2(notice.isEmpty(), qPrintable(notice));
    else
      QVERIFY2(notice.contains(expected), qPrintable(notice));
  }

  // An error page is no answer, even when it reads like one.
  void errorReplyShowsNothing() {
    scriptedPresenter presenter;
    endpoint_t endpoint;
    endpoint.listen();
    // Version 9.0 would give a notice if the body were read, so the silence comes from the status
    // alone.
    endpoint.answer("404 Not Found", "http://example.com/get\t9.0\n");
    Updater updater;
    checkAndWait(endpoint, updater);
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(QSettings().value("LastUpdateCheckReply").toString(), QString());
  }

  // Only the start of an overlong reply is read.
  void replyIsBounded() {
    scriptedPresenter presenter;
    endpoint_t endpoint;
    endpoint.listen();
    QByteArray body;
    // The loop stops once the body is longer than the limit, so the line with 9.0 starts wholly
    // beyond it. The lines before it offer only 1.0, which is older and gives no notice.
    while (body.size() <= Updater::replyLimit)
      body += "http://example.com/old\t1.0\n";
    body += "http://example.com/new\t9.0\n";
    endpoint.answer("200 OK", body);
    Updater updater;
    checkAndWait(endpoint, updater);
    QVERIFY(presenter.shown.isEmpty());
    // The body is plain ASCII, one byte to a character, so the stored text is exactly as long as
    // the limit.
    QCOMPARE(QSettings().value("LastUpdateCheckReply").toString().size(), int(Updater::replyLimit));
  }
};

ORMO_TEST(tst_updater)
#include "tst_updater.moc"
