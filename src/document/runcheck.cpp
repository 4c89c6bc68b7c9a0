/*
 * Shows a placeholder page as soon as the browser is built, then replaces it with the document's
 * model check report when the slot is called.
 */
#include "document/runcheck.h"

#include "document/document.h"

runCheck::runCheck(::document *d, QWidget *parent) : QTextBrowser(parent), doc(d) {
  // Here document() is the browser's own QTextDocument, not the model. The style sheet has to come
  // before setHtml, because Qt applies it only to HTML set afterwards.
  document()->setDefaultStyleSheet(QStringLiteral(
      " h1 { margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
      "-qt-block-indent:0; font-family:'SanSerif'; font-size:16pt; font-weight:600; }"
      " h2 { margin-top:16px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
      "-qt-block-indent:0; font-family:'SanSerif'; font-size:16pt; font-weight:600; }"
      " p { margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
      "-qt-block-indent:0; font-family:'Serif'; font-size:16px; }"
      " th { padding-left:8px; padding-right:8px; padding-top:8px; padding-bottom:8px; "
      "text-indent:0px; font-family:'SanSerif'; font-size:14pt; font-weight:600; }"
      " td { border-style:none; padding-left:8px; padding-right:8px; text-indent:0px; "
      "font-family:'SanSerif'; font-size:12pt; }"));
  setHtml(QStringLiteral(
      "<html><h1 align=\"center\">Model Check Report</h1><p align=\"center\">The model will be "
      "checked for various common errors and a report will appear here. It may take a few "
      "seconds.</p></html>"));
}

void runCheck::slot_run() {
  if (doc)
    setHtml(doc->modelCheckReport());
}

#include "moc_runcheck.cpp"
