// The grouping notice: after each burst of model changes the document
// looks for nodes and members outside exactly one group, and for removed
// ones that a group still holds, and shows them in its notice window. The
// window comes forward only when the notice changed.

#include "document/groupingnotice.h"

#include "document/document.h"

#include "entities/groupgroup.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelgroup.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace {
constexpr int pollIntervalMs = 250;
// Held on the document as a property: the notice is all that reads it.
// A document without it has never been checked, so its notice is due.
constexpr const char *currentProperty = "groupingNoticeCurrent";

QString listed(const QString &heading, const QStringList &nodes, const QStringList &members) {
  return heading + QStringLiteral("<h1>Nodes</h1><p>") + nodes.join(QStringLiteral(", ")) +
         QStringLiteral("</p><hr><h1>Members</h1><p>") + members.join(QStringLiteral(", ")) +
         QStringLiteral("</p>");
}

// The notice's text above a row with its Close button.
class noticeWindow : public QTextBrowser {
public:
  noticeWindow() {
    // A dialog to the window system: it can then belong to the window in
    // use and open above it, as a box does.
    setWindowFlags(Qt::Dialog);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Grouping notice - %1").arg(QCoreApplication::applicationName()));
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    setViewportMargins(0, 0, 0, rowHeight());
    // Return, Space or Escape dismiss the notice once it has the keyboard.
    closeButton->setFocus(Qt::OtherFocusReason);
    resize(480, 320);
  }

protected:
  void resizeEvent(QResizeEvent *e) override {
    QTextBrowser::resizeEvent(e);
    const QSize button = closeButton->sizeHint();
    const QRect inside = contentsRect();
    closeButton->setGeometry(inside.right() + 1 - margin - button.width(),
                             inside.bottom() + 1 - margin - button.height(), button.width(),
                             button.height());
  }
  void keyPressEvent(QKeyEvent *e) override {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
      close();
      return;
    }
    QTextBrowser::keyPressEvent(e);
  }
  void showEvent(QShowEvent *e) override {
    QTextBrowser::showEvent(e);
    if (QWindow *handle = windowHandle())
      handle->installEventFilter(this);
  }
  // A window shown without taking the keyboard is placed by some window
  // managers below the active window as they map it: raised once it is on
  // screen, it comes to the front.
  bool eventFilter(QObject *watched, QEvent *e) override {
    if (e->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, &QWidget::raise);
    }
    return QTextBrowser::eventFilter(watched, e);
  }

private:
  static constexpr int margin = 8;
  int rowHeight() const { return closeButton->sizeHint().height() + 2 * margin; }
  QPushButton *closeButton = nullptr;
};

template <typename T> QStringList notInOneGroup(modelBaseclass_statics *model) {
  QStringList names;
  if (!model)
    return names;
  for (int i = 0, n = model->count(); i < n; ++i) {
    const T *e = static_cast<const T *>(model->entityAtByName(i));
    if (e && e->groups.items.size() != 1)
      names << e->name().toHtmlEscaped();
  }
  return names;
}
} // namespace

QTextBrowser *newGroupingNoticeWindow() {
  auto *window = new noticeWindow;
  window->hide();
  return window;
}

void noteGroupingChange(document &doc, const QObject *from) {
  if (!from || from == doc.nodeModel || from == doc.memberModel || from == doc.groupModel ||
      std::find(doc.allModels.begin(), doc.allModels.end(), from) == doc.allModels.end())
    markGroupingStale(doc);
}

void markGroupingStale(document &doc) {
  doc.setProperty(currentProperty, false);
}

QString document::groupingNotice() const {
  QString text;
  QStringList nodes = notInOneGroup<objNode>(nodeModel);
  QStringList members = notInOneGroup<objMember>(memberModel);
  if (!nodes.isEmpty() || !members.isEmpty())
    text += listed(QStringLiteral("<p>&nbsp;</p><hr><h2>GROUPING NOTICE</h2><p>The following "
                                  "items are either ungrouped or in more than one group. Often "
                                  "this is intended, but sometimes it may be a modelling "
                                  "error.</p>"),
                   nodes, members);

  nodes.clear();
  members.clear();
  if (groupModel)
    for (int i = 0, n = groupModel->count(); i < n; ++i) {
      const abstractEntity *group = groupModel->entityAtByName(i);
      if (!group || !group->link)
        continue;
      group->link->dependants.forEach([&](abstractEntity *d) {
        if (d->typeCode() == entityType::typeNode) {
          if (!nodeModel || nodeModel->rowOf(d) < 0)
            nodes << d->name().toHtmlEscaped();
        } else if (d->typeCode() == entityType::typeMember) {
          if (!memberModel || memberModel->rowOf(d) < 0)
            members << d->name().toHtmlEscaped();
        }
      });
    }
  if (!nodes.isEmpty() || !members.isEmpty())
    text += listed(QStringLiteral("<p>&nbsp;</p><hr><h2>OUT OF GROUP</h2><p>The following items "
                                  "do not exist but are in a group.</p>"),
                   nodes, members);
  return text;
}

bool document::runGroupingCheck(qint64 now) {
  // Once per burst: the deadline is set when a burst begins and cleared here.
  if (updateDeadline.isForever() || updateDeadline.deadline() >= now)
    return false;
  const QString text = property(currentProperty).toBool() ? groupingNoticeText : groupingNotice();
  setProperty(currentProperty, true);
  if (text != groupingNoticeText) {
    groupingNoticeText = text;
    if (logWindow) {
      logWindow->setHtml(text);
      if (text.isEmpty()) {
        // Nothing left to tell: an empty notice is not brought up.
        logWindow->hide();
      } else {
        // Brought forward with the keyboard, so that Escape dismisses it.
        logWindow->show();
        logWindow->raise();
        logWindow->activateWindow();
      }
    }
  }
  updateDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
  return true;
}

void document::slot_sanityCheck() {
  if (!logWindow)
    return;
  runGroupingCheck(QDeadlineTimer::current().deadline());
  QTimer::singleShot(pollIntervalMs, this, &document::slot_sanityCheck);
}
