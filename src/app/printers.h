#pragma once
// Whether the system offers a printer. Without one, Print... has nowhere
// to go: the commands offer a PDF file instead. Tests replace the probe.

#include <functional>

bool printerInstalled();
// Null puts back the system's answer.
void setPrinterProbe(std::function<bool()> probe);
