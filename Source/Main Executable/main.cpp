// The viewer program: the Qt application, then the application object's start-up, message loop
// and shutdown.
#include <QApplication>

#include "Source/Main Executable/main_app.h"
#include "Source/Main Executable/running_viewer.h"
#include "exchange/interfaces/data_object_readers.h"
#include "exchange/interfaces/exchange_tables.h"
#include "exchange/interfaces/page_transfer_install.h"
#include "flash/interfaces/script_host.h"
#include "platform/print/printing.h"

int main(int argc, char** argv) {
  // The JavaScript engine of lessons' and movies' scripts, started once before anything else and
  // outliving the application object, whose view connects to its services.
  CScriptHost scripts;
  QApplication qt(argc, argv);
  // The print and save-as dialogs, the exporters and the converters the document commands call,
  // what the view's drops reach (the content importer and the drag data of other programs), the
  // clipboard's paste check of the command states and the scanner dialog. They live as long as
  // the program and go to the application object, which hands them on to the main window and its
  // view.
  const CExchangeTables exchange = ClipboardExchangeTables();
  // The readers of dragged and pasted data the pictures, the side bar and the view's drops use.
  InstallDataObjectReaders();
  // The page sorter's copies, drags and imports.
  InstallPageTransferServices();
  // A PDF printer for end-to-end tests, where the environment asks for one.
  platform::AddTestPrinterFromEnvironment();
  CMainApp app(exchange);
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  app.arguments = ViewerArguments(arguments);
  return AfxWinMain(&app);
}
