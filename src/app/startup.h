#pragma once
// The steps of start-up that come before the main window: the application's
// names, the OpenGL check and the command line.

#include <QString>
#include <QStringList>

class QApplication;

// What the command line asks for: a model file (empty for a new model), or
// a refusal with the message to show.
struct commandLine_t {
  bool accepted = true;
  QString message;
  QString fileName;
};

// Reads the arguments after the program name: at most one file name, no
// switches. A missing file is dropped when read, so a later existing one
// may still take its place; a file name seen but none held is refused.
commandLine_t readCommandLine(const QStringList &arguments);

// Version, organisation and application name, which place the settings.
void configureApplication();

// Whether a compatibility-profile context can be made; sets
// openGLVersionText from the version found.
bool detectOpenGL();

// Sets the three start directories to the user's documents folder.
void setStartDirectories();
