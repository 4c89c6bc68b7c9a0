// Runs a fuzz target over files and folders of inputs once, as libFuzzer
// does with -runs=0, for builds without libFuzzer. Options ("-...") are
// accepted and ignored, so one command line serves both builds.

#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

static int replay(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    fprintf(stderr, "cannot read %s\n", qPrintable(path));
    return 1;
  }
  const QByteArray bytes = f.readAll();
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()),
                         size_t(bytes.size()));
  return 0;
}

int main(int argc, char **argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  int failures = 0, inputs = 0;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-')
      continue;
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (QFileInfo(arg).isDir()) {
      const QDir dir(arg);
      for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        failures += replay(dir.filePath(name));
        ++inputs;
      }
    } else {
      failures += replay(arg);
      ++inputs;
    }
  }
  printf("replayed %d inputs\n", inputs);
  return failures == 0 && inputs > 0 ? 0 : 1;
}
