#pragma once
// Keeps the settings of a test in a folder of its own, empty at the start.

#include <QSettings>
#include <QTemporaryDir>

struct scratchSettings {
  QTemporaryDir dir;
  scratchSettings() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings().clear();
  }
};
