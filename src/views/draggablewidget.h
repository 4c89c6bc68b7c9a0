#pragma once
// The small picture of an item that a property window carries: pressing it
// starts a drag of the item's name. The subclass fixes the MIME type, which
// tells every receiver what kind of item arrives.

#include <QLabel>

class QMimeData;

class draggableWidget : public QLabel {
  Q_OBJECT
public:
  draggableWidget(const QPixmap &picture, Qt::DropActions supportedActions,
                  Qt::DropAction defaultAction, QWidget *parent);
  // Stores the name; the icon is enabled exactly while it has one.
  void setItemName(const QString &name);
  virtual QString mimeType() const = 0;

  // The payload of a drag: the name and the press position, as QDataStream
  // writes them, under mimeType(), and the name as plain text.
  QMimeData *makeMimeData(const QPoint &pressPosition) const;
  static QByteArray payload(const QString &name, const QPoint &pressPosition);

  QString itemName;
  Qt::DropActions supportedActions;
  Qt::DropAction defaultAction;

signals:
  void signal_dragStarted(const draggableWidget *icon);
  void signal_dragFinished(Qt::DropAction action);

protected:
  void mousePressEvent(QMouseEvent *event) override;
};

// One class per kind of item; each only answers its MIME type.
class draggableNodeLoadWidget : public draggableWidget {
  Q_OBJECT
public:
  using draggableWidget::draggableWidget;
  QString mimeType() const override { return QStringLiteral("application/x-ormo-nodeload"); }
};

class draggableMemberLoadWidget : public draggableWidget {
  Q_OBJECT
public:
  using draggableWidget::draggableWidget;
  QString mimeType() const override { return QStringLiteral("application/x-ormo-memberload"); }
};

class draggableSettlementWidget : public draggableWidget {
  Q_OBJECT
public:
  using draggableWidget::draggableWidget;
  QString mimeType() const override { return QStringLiteral("application/x-ormo-settlement"); }
};

class draggableThermalWidget : public draggableWidget {
  Q_OBJECT
public:
  using draggableWidget::draggableWidget;
  QString mimeType() const override { return QStringLiteral("application/x-ormo-thermal"); }
};

class draggableLOFWidget : public draggableWidget {
  Q_OBJECT
public:
  using draggableWidget::draggableWidget;
  QString mimeType() const override { return QStringLiteral("application/x-ormo-lof"); }
};

class draggableDOFnodeWidget : public draggableWidget {
  Q_OBJECT
public:
  using draggableWidget::draggableWidget;
  QString mimeType() const override { return QStringLiteral("application/x-ormo-dof-node"); }
};

class draggableDOFmemberWidget : public draggableWidget {
  Q_OBJECT
public:
  using draggableWidget::draggableWidget;
  QString mimeType() const override { return QStringLiteral("application/x-ormo-dof-member"); }
};

class draggableSecTypeWidget : public draggableWidget {
  Q_OBJECT
public:
  using draggableWidget::draggableWidget;
  QString mimeType() const override { return QStringLiteral("application/x-ormo-sectype"); }
};
