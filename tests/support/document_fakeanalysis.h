#pragma once
// A scriptable analysis module for the document tests: it answers the idle
// and stopped queries as told and counts resets and stopped queries.

#include "document/analysisinterface.h"

class fakeAnalysis : public analysis_interface {
public:
  bool isIdle() const override { return idle; }
  bool isStopped() const override {
    ++stoppedQueries;
    return stoppedQueries >= stopAfter;
  }
  void reset() override { ++resets; }

  bool idle = true;
  int stopAfter = 1;
  mutable int stoppedQueries = 0;
  int resets = 0;
};
