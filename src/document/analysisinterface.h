#pragma once
// What the document asks of an analysis module. No module is present in
// this program: the analysis thread's interface pointer stays null, every
// wait for the analysis is skipped and requests complete at once.

class analysis_interface {
public:
  virtual ~analysis_interface() = default;
  // True when no analysis is running.
  virtual bool isIdle() const = 0;
  // True once a running analysis has come to rest.
  virtual bool isStopped() const = 0;
  // Called after stored results were cleared.
  virtual void reset() = 0;
};
