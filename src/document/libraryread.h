#pragma once
// Reading one section library for a reset: a library gives library items
// only (styles, section shapes, materials, sections), each flagged "L" and
// never "U" or "H", so that a save leaves it out unless a model item uses
// it; any other element of the file is left out whole. The reader's own
// boxes are not shown: what went wrong comes back in the notes, for the one
// notice of the reset that names the file.

#include <QString>
#include <QStringList>

class document;
class QIODevice;

struct libraryReadNotes_t {
  QString problem;     // why the file could not be read; empty when it was
  QStringList leftOut; // the tags of the elements left out, each once
};

// Reads a library into the document's open model, as
// document::readLibraryFile does, and fills the notes (when given).
// Defined with the document's file operations.
bool readLibrary(document &doc, QIODevice *device, bool *clean, libraryReadNotes_t *notes);
