#pragma once
// The transfer and legacy binary formats join the program: the document's
// load and the main window's save reach them through the hooks this fills.

void installLegacyFormats();
