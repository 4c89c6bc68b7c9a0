#include "app/printers.h"

#include <QPrinterInfo>

namespace {
std::function<bool()> &probe() {
  static std::function<bool()> p;
  return p;
}
} // namespace

bool printerInstalled() {
  if (probe())
    return probe()();
  return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void setPrinterProbe(std::function<bool()> p) {
  probe() = std::move(p);
}
