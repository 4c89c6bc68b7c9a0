/*
 * A press on the icon runs a whole drag: the stored name and the press position are packed into
 * MIME data, handed to a QDrag, and announced by one signal before and one after. setItemName has
 * to supply a name first, since a press without one starts nothing.
 */
#include "views/draggablewidget.h"

#include <QDataStream>
#include <QDrag>
#include <QIODevice>
#include <QMimeData>
#include <QMouseEvent>

draggableWidget::draggableWidget(const QPixmap &picture, Qt::DropActions supportedActions,
                                 Qt::DropAction defaultAction, QWidget *parent)
    : QLabel(parent), supportedActions(supportedActions), defaultAction(defaultAction) {
  setPixmap(picture);
  setEnabled(false);
}

void draggableWidget::setItemName(const QString &name) {
  itemName = name;
  setEnabled(!name.isEmpty());
}

QByteArray draggableWidget::payload(const QString &name, const QPoint &pressPosition) {
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  // Receivers must read a QString, then a QPoint, in this order.
  stream << name << pressPosition;
  return bytes;
}

QMimeData *draggableWidget::makeMimeData(const QPoint &pressPosition) const {
  auto *data = new QMimeData;
  data->setData(mimeType(), payload(itemName, pressPosition));
  data->setText(itemName);
  return data;
}

void draggableWidget::mousePressEvent(QMouseEvent *event) {
  if (itemName.isEmpty())
    return;
  const QPoint at = event->position().toPoint();
  auto *drag = new QDrag(this);
  // The drag takes ownership of the MIME data.
  drag->setMimeData(makeMimeData(at));
  drag->setHotSpot(at);
  drag->setPixmap(pixmap());
  emit signal_dragStarted(this);
  // Blocks until the drag ends; Qt::IgnoreAction means that no target took the item.
  const Qt::DropAction action = drag->exec(supportedActions, defaultAction);
  emit signal_dragFinished(action);
}

#include "moc_draggablewidget.cpp"
