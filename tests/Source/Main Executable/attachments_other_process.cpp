// The attachments list's Copy and Cut as another program reads them: a kept attachment put on
// the clipboard of a real X display by the list, read back with xclip as text/uri-list, and the
// file it names opened. Needs a display: CTest runs it under an X server of its own. Exits 0 when every check
// held.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdlib>

#include "Source/Main Executable/file_page_view.h"
#include "document/attachments.h"
#include "document/pagora_document.h"
#include "platform/ui/pump.h"
#include "support/xclip_check.h"

namespace {

using testing_support::Check;
using testing_support::ReadWithXclip;

// The bytes of the one file the clipboard's uri-list names; empty when it names another count.
QByteArray FileOnClipboard(QApplication& app) {
  const QList<QByteArray> lines = ReadWithXclip(app, QStringLiteral("text/uri-list")).trimmed().split('\n');
  if (lines.size() != 1) return QByteArray();
  QFile file(QUrl(QString::fromUtf8(lines[0].trimmed())).toLocalFile());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int Run(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir folder;
  const QString source = folder.path() + QStringLiteral("/notes.txt");
  {
    QFile file(source);
    file.open(QIODevice::WriteOnly);
    file.write("kept bytes");
  }
  CPagoraDocument document(QStringLiteral("Untitled"), nullptr, QString(), QString());
  document.InitializeNew();
  document.GetAttachmentsController()->AddAttachments({CFilePath(source)}, false);
  QFile::remove(source);  // the attachment holds its own file

  CWnd parent;
  parent.CreateEx(0, nullptr, u"Attachments", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0);
  CFilePageView pane;
  pane.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 250}, &parent, 0);
  pane.SetDocument(&document);
  pane.List().Refresh();
  platform::ui::PumpWaitingMessages();
  Check(pane.List().GetItemCount() == 1, "the list shows the attachment");
  pane.List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);

  Check(pane.List().CopySelected() == S_OK, "Copy");
  app.processEvents();
  Check(FileOnClipboard(app) == "kept bytes", "another program reads the copied attachment as a file");

  Check(pane.List().CutSelected() == S_OK, "Cut");
  app.processEvents();
  Check(document.GetAttachmentsModel()->GetCount() == 0, "the cut attachment left the document");
  Check(FileOnClipboard(app) == "kept bytes", "another program reads the cut attachment as a file");

  pane.DestroyWindow();
  parent.DestroyWindow();
  return testing_support::Failures() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  // A runtime folder of its own (0700), so that Qt makes no fallback folder that stays behind.
  char runtime[] = "/tmp/pagora-attachments-XXXXXX";
  if (!mkdtemp(runtime)) return 2;
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  const int result = Run(argc, argv);
  QDir(QString::fromLocal8Bit(runtime)).removeRecursively();
  return result;
}
