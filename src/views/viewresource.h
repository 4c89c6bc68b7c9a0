#pragma once
// The resource window: a named image kept in the model, shown as a 128 by
// 128 preview, loaded from a file chosen in a dialog or dropped from the
// desktop onto the preview (scaled down to fit 2048 pixels, read already
// scaled so that a huge picture is never decoded whole), and turned a
// quarter anticlockwise from the context menu.

#include "views/viewbaseclass.h"

#include <functional>

class QLabel;
class QPushButton;

class viewResource : public viewBaseclass {
  Q_OBJECT
public:
  viewResource(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
  QString settingsGroup() const override;

  // Reads the image file into the current resource (the blank row makes a
  // new one); an empty path does nothing, a file that is no image is
  // refused with a message.
  void loadImageFile(const QString &path);

  // The open-file dialog of "Load image..."; tests install their own. An
  // empty answer cancels.
  using fileChooser_t = std::function<QString(QWidget *parent, const QString &caption,
                                              const QString &folder, const QString &filter)>;
  static void setImageFileChooser(fileChooser_t chooser);

  QLabel *previewLabel = nullptr;
  QPushButton *loadImageButton = nullptr;
  QAction *rotateAction = nullptr;

  using viewBaseclass::slot_setCurrentIndex;

public slots:
  void slot_setCurrentIndex(int row) override;
  void slot_menuAboutToBeShown() override;

private slots:
  void slot_loadImageClicked();
  void slot_rotate();

protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  bool overPreview(const QPointF &position) const;
};
