#pragma once
// A page's painting recorded on one thread and drawn later on another, onto
// a device of the resolution it was recorded for (a report's pages are
// recorded by the workers that lay them out, and drawn by the printing
// thread). QPicture would do, but it places replayed text by the rounded
// ascent of its font, a pixel off the laid out line: text is kept here at
// its baseline and drawn there again.

#include <QPainter>
#include <QString>
#include <QVariant>
#include <vector>

class pageRecording {
public:
  // Painting recorded with a painter on the recorder ends up in the
  // recording; the recorder reports the metrics of the device given.
  class recorder;

  // Draws the page in the painter's present coordinates; the painter's
  // state is as before afterwards.
  void play(QPainter *painter) const;
  // The bytes the recording holds, about.
  qint64 bytes() const;
  bool isEmpty() const { return ops.empty(); }

private:
  friend class recordingEngine;
  struct op_t {
    quint8 kind = 0;
    int arg = 0;    // an operation, mode, flag or count
    int from = -1;  // of the text in texts, or the payload's index (-1: none)
    int length = 0; // of the text
    QPointF at;
  };
  std::vector<op_t> ops;
  QString texts;
  std::vector<QVariant> payloads;
};

class pageRecording::recorder : public QPaintDevice {
public:
  recorder(pageRecording &into, const QPaintDevice *like);
  ~recorder() override;
  QPaintEngine *paintEngine() const override;

protected:
  int metric(PaintDeviceMetric metric) const override;

private:
  const QPaintDevice *like;
  QPaintEngine *engine;
};
