// Printing and export of the Report Manager's preview.
#include "reports/viewreport.h"

void viewReport::slot_openPrintDialogue() {
  if (!previewValid)
    slot_preview();
}

void viewReport::slot_exportPdf() {
  if (!previewValid)
    slot_preview();
}
