#pragma once
// The outside film converter stood in for by a small shell script that the
// tests write beside the test program, where the recorder looks for it.

#include "world/film.h"

#include <QFile>
#include <QtTest>

inline void writeConverter(const QByteArray &body) {
  QFile f(filmConverter::programPath());
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("#!/bin/sh\n" + body);
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
