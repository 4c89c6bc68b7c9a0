#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("ORMO");
  QApplication::setOrganizationName("Lumbrix Ltd.");
  QMainWindow window;
  window.setWindowTitle("ORMO");
  window.resize(1024, 768);
  window.show();
  return app.exec();
}
