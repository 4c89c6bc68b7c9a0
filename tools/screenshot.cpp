// Makes docs/screenshot.png: builds a small frame through the document's
// table models, saves it, opens it in the main window the way start-up
// does, and grabs the window once the view has settled.
//
// Usage: ormo_screenshot OUTPUT.png (run under an X server, e.g. xvfb-run)

#include "app/appglobals.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "document/document.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {
bool buildFrame(const QString &fileName) {
  document doc;
  modelNode *nodes = doc.nodeModel;
  modelMember *members = doc.memberModel;
  auto node = [&](const QString &name, double x, double y, double z) {
    const int row = nodes->count();
    return nodes->setData(nodes->index(row, 0), name, Qt::EditRole) &&
           nodes->setData(nodes->index(row, modelNode::columnX), x, Qt::EditRole) &&
           nodes->setData(nodes->index(row, modelNode::columnY), y, Qt::EditRole) &&
           nodes->setData(nodes->index(row, modelNode::columnZ), z, Qt::EditRole);
  };
  auto member = [&](const QString &name, const QString &a, const QString &b) {
    const int row = members->count();
    return members->setData(members->index(row, 0), name, Qt::EditRole) &&
           members->setData(members->index(row, modelMember::columnNodeA), a, Qt::EditRole) &&
           members->setData(members->index(row, modelMember::columnNodeB), b, Qt::EditRole);
  };
  // Three bays of a two-storey frame, 6 m by 4 m, with ties between the
  // two frames 5 m apart.
  bool ok = true;
  int n = 0, m = 0;
  for (int frame = 0; frame < 2; ++frame)
    for (int level = 0; level <= 2; ++level)
      for (int column = 0; column <= 3; ++column)
        ok = ok && node(QStringLiteral("N%1").arg(++n), 6.0 * column, 5.0 * frame, 4.0 * level);
  auto at = [](int frame, int level, int column) {
    return QStringLiteral("N%1").arg(1 + frame * 12 + level * 4 + column);
  };
  for (int frame = 0; frame < 2; ++frame)
    for (int level = 0; level <= 2; ++level)
      for (int column = 0; column <= 3; ++column) {
        if (level < 2)
          ok = ok && member(QStringLiteral("M%1").arg(++m), at(frame, level, column),
                            at(frame, level + 1, column));
        if (level > 0 && column < 3)
          ok = ok && member(QStringLiteral("M%1").arg(++m), at(frame, level, column),
                            at(frame, level, column + 1));
        if (frame == 0 && level > 0)
          ok = ok &&
               member(QStringLiteral("M%1").arg(++m), at(0, level, column), at(1, level, column));
      }
  QFile file(fileName);
  return ok && doc.writeModelFile(&file, false, QRegularExpression(QStringLiteral("[UH]")));
}
} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  configureApplication();
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: ormo_screenshot OUTPUT.png\n");
    return 2;
  }
  detectOpenGL();
  setStartDirectories();
  QTemporaryDir dir;
  const QString model = dir.filePath(QStringLiteral("frame.ormo"));
  if (!buildFrame(model)) {
    std::fprintf(stderr, "could not build the frame model\n");
    return 1;
  }
  mainWindow window;
  window.resize(960, 640);
  window.show();
  QCoreApplication::postEvent(&window, new mainWindow::event_forceLoadFile(model),
                              Qt::LowEventPriority);
  int code = 1;
  // The view flies to the model in a few hundred milliseconds and makes its
  // thumbnail half a second after that.
  QTimer::singleShot(3000, &window, [&] {
    code = window.grab().save(args.at(1)) ? 0 : 1;
    window.doc->modified = false;
    window.close();
  });
  app.exec();
  return code;
}
