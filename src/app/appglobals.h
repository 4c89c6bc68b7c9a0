#pragma once
// Process-wide texts and start directories of the program, set once at
// start-up and read everywhere else.

#include <QString>
#include <QStringList>

extern const QString appName;                  // title of every message box and the window
extern const QString buildId;                  // identifies this build to the update endpoint
extern const QString versionString;            // the version as shown: "v.1.152"
extern const QString applicationVersionNumber; // "1.152"
extern const QString organisationName;
extern const QString organisationDomain;
extern const QString newItemName; // the blank row that creates an item
extern const QString noneName;    // the choice of no item

// The OpenGL version found at start-up, for the about box.
extern QString openGLVersionText;
// Start directories of the file dialogs.
extern QString modelDirectory;
extern QString exportDirectory;
extern QString filmDirectory;

// The folder a file dialog opens in for a start folder: the folder, else the
// nearest folder above it that exists, else the home folder. A file dialog
// given a path that does not exist offers its last part as the file's name,
// so a missing start folder ("Documents") must never reach one.
QString dialogFolder(const QString &folder);

// The version text of the highest fixed-function level a context of the
// given version offers: "2.1" down to "1.1"; below 1.1 "Unsupported mode
// (major.minor)". Later versions count as 2.1, which holds every call the
// program makes.
QString openGLVersionTextFor(int major, int minor);

// A copy of the list with every empty item replaced by the filler, then
// filled up with the filler to at least n items (lists of names that must
// hold no empty item).
QStringList padStringList(const QStringList &list, int n, const QString &filler);
