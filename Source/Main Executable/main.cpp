// The viewer program: the Qt application, then the application object's start-up, message loop
// and shutdown.
#include <QApplication>

#include "Source/Main Executable/main_app.h"
#include "Source/Main Executable/running_viewer.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  CMainApp app;
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  app.arguments = ViewerArguments(arguments);
  return AfxWinMain(&app);
}
