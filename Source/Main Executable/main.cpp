// The viewer program: the Qt application, then the application object's start-up, message loop
// and shutdown.
#include <QApplication>

#include "Source/Main Executable/main_app.h"
#include "Source/Main Executable/running_viewer.h"
#include "exchange/interfaces/document_exports.h"
#include "exchange/interfaces/drop_import.h"
#include "platform/print/printing.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  // The print and save-as dialogs, the exporters and the converters the document commands call.
  InstallDocumentExports();
  // What the view's drops reach: the content importer and the drag data of other programs.
  InstallDropImportCalls();
  // A PDF printer for end-to-end tests, where the environment asks for one.
  platform::AddTestPrinterFromEnvironment();
  CMainApp app;
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  app.arguments = ViewerArguments(arguments);
  return AfxWinMain(&app);
}
