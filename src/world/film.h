#pragma once
// Films of camera flights: a fresh folder for the frames, and the outside
// program that makes the frames into a film. The program ("png2swf") is not
// part of ORMO: it is looked for beside ORMO's own program and run directly
// with an argument list, never through a shell.

#include <QString>
#include <QStringList>

// A new, empty folder for film frames in the temporary folder, only for the
// user, ending with the separator; empty when none could be made. A name
// that exists is never used again: making the folder is the test.
QString makeFilmFrameDirectory();

struct filmConverter {
  // Where the program is looked for.
  static QString programPath();
  // How long the program may take to start and to finish; then it is
  // stopped. Tests shorten them.
  static int startWaitMs;
  static int finishWaitMs;
  // Runs the program in the frame folder on the frames (file names in that
  // folder, in film order) to write the film. Empty when the film was made;
  // otherwise why not.
  static QString convert(const QString &frameDirectory, const QStringList &frames,
                         const QString &outputFile);
};
