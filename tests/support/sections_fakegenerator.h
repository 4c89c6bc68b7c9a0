#pragma once
// A scriptable section property generator: answers with the chosen values
// and result, records the arguments each operation was given and the thread
// it ran on, and can hold a polygon job until it is released or cancelled
// (cancel is safe from any thread).

#include "entities/analysisinterface.h"
#include "entities/vectors.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <vector>

class fakeSectionGenerator : public analysis_interface {
public:
  enum operation_t { none, openSection, rectangularHollow, elliptical, polygons };

  bool isIdle() const override { return true; }
  bool isStopped() const override { return true; }
  void reset() override {}

  void cancelSectionGeneration() override {
    cancelThread = QThread::currentThread();
    ++cancels;
    cancelled = true;
  }
  bool generateOpenSection(section_generator_output_t &out, double a, double b, double c, double d,
                           double e, double f, double g, double h) override {
    return answer(openSection, out, {a, b, c, d, e, f, g, h});
  }
  bool generateRectangularHollowSection(section_generator_output_t &out, double a, double b,
                                        double c, double d) override {
    return answer(rectangularHollow, out, {a, b, c, d});
  }
  bool generateEllipticalSection(section_generator_output_t &out, double a, double b,
                                 double c) override {
    return answer(elliptical, out, {a, b, c});
  }
  // Holds the job for delayMs, or, with holdUntilReleased, until release
  // comes (never longer than a minute, so a faulty wait cannot hang a test);
  // a cancel ends the hold when honoursCancel is set. A cancelled job
  // answers cancelResult.
  bool generateFromPolygons(section_generator_output_t &out, const polygonList_t &list) override {
    receivedPolygons = list;
    QElapsedTimer t;
    t.start();
    auto holding = [&] {
      if (honoursCancel && cancelled.load())
        return false;
      if (holdUntilReleased)
        return !released.load() && t.elapsed() < 60000;
      return t.elapsed() < delayMs;
    };
    while (holding())
      QThread::msleep(1);
    const bool ok = cancelled.load() ? cancelResult : result;
    return answer(polygons, out, {}) && ok;
  }

  // The scripted answer.
  bool result = true;
  bool cancelResult = false;
  section_generator_output_t values;
  int delayMs = 0;
  bool holdUntilReleased = false;
  bool honoursCancel = true;
  std::atomic<bool> released{false};

  // What was asked.
  std::atomic<bool> cancelled{false};
  std::atomic<int> cancels{0};
  std::atomic<QThread *> cancelThread{nullptr};
  std::atomic<QThread *> callThread{nullptr};
  operation_t lastOperation = none;
  int calls = 0;
  std::vector<double> arguments;
  polygonList_t receivedPolygons;

private:
  bool answer(operation_t op, section_generator_output_t &out, std::vector<double> args) {
    callThread = QThread::currentThread();
    lastOperation = op;
    ++calls;
    arguments = std::move(args);
    out = values;
    return op == polygons || result;
  }
};
