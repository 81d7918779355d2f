// The OLE clipboard as another program reads it: puts files and a picture on the clipboard of a
// real X display through OleSetClipboard and has xclip read them back, as text/uri-list and as
// image/png, while this program answers the requests; text copied from a rich edit control read
// by a GTK program of the tests' own as a GTK editor pastes it, RTF with the size the Fonts box
// shows. Needs a display: CTest runs it under an X server of its own. Exits 0 when
// everything read back is what was put there.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/mime_data_object.h"
#include "platform/ui/controls.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/ole.h"
#include "support/xclip_check.h"

namespace {

using testing_support::Check;
using testing_support::ReadWithXclip;

QImage Picture() { return testing_support::DistinctPixelsPicture(); }

int Run(int argc, char** argv);
void CheckCopiedRichText(QApplication& app);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  // A runtime folder of its own (0700), so that Qt makes no fallback folder that stays behind.
  char runtime[] = "/tmp/pagora-clipboard-XXXXXX";
  if (!mkdtemp(runtime)) return 2;
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  const int result = Run(argc, argv);
  QDir(QString::fromLocal8Bit(runtime)).removeRecursively();
  return result;
}

namespace {

int Run(int argc, char** argv) {
  QApplication app(argc, argv);

  // The picture as the program's data objects carry it: a packed DIB.
  QMimeData picture;
  picture.setImageData(Picture());
  CComPtr<IDataObject> reader;
  reader.Attach(new CMimeDataObject(&picture));
  std::vector<BYTE> dib;
  Check(GetDataObjectBytes(reader, CF_DIB, &dib), "the picture becomes a DIB");

  CComPtr<CGlobalDataObject> data;
  data.Attach(new CGlobalDataObject());
  data->SetBytes(CF_DIB, dib.data(), dib.size());
  HGLOBAL files = CreateDropFilesBlock({QStringLiteral("/tmp/two words.txt"), QStringLiteral("/tmp/\u00fc.png")});
  STGMEDIUM medium{TYMED_HGLOBAL, files, nullptr};
  FORMATETC etc;
  etc.cfFormat = CF_HDROP;
  data->SetData(&etc, &medium, TRUE);
  Check(OleSetClipboard(data) == S_OK, "OleSetClipboard");
  app.processEvents();

  const QByteArray targets = ReadWithXclip(app, QStringLiteral("TARGETS"));
  Check(targets.contains("text/uri-list"), "files are offered as text/uri-list");
  Check(targets.contains("image/png"), "the picture is offered as image/png");

  const QByteArray uris = ReadWithXclip(app, QStringLiteral("text/uri-list"));
  std::printf("text/uri-list: %s\n", uris.constData());
  Check(uris == "file:///tmp/two%20words.txt\r\nfile:///tmp/%C3%BC.png\r\n", "xclip reads the files");

  const QByteArray png = ReadWithXclip(app, QStringLiteral("image/png"));
  Check(png.startsWith("\x89PNG"), "xclip reads a PNG");
  const QImage read = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
  Check(read == Picture(), "the PNG has the picture's pixels");

  // Flushed, the content stays without the data object.
  Check(OleFlushClipboard() == S_OK, "OleFlushClipboard");
  data = nullptr;
  Check(ReadWithXclip(app, QStringLiteral("text/uri-list")) == uris, "the flushed files stay");
  OleSetClipboard(nullptr);

  CheckCopiedRichText(app);
  return testing_support::Failures() == 0 ? 0 : 1;
}

// Text of 28 points (the Fonts box's number; 28 x 15 in the control's model) copied from a rich
// edit control: a GTK program pastes it as that text, and its RTF as 28 points (\fs56), not 21.
void CheckCopiedRichText(QApplication& app) {
  CWnd parent;
  CRichEditCtrl edit;
  Check(parent.CreateEx(0, nullptr, u"Parent", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0) &&
            edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, RECT{0, 0, 200, 100}, &parent, 155),
        "a rich edit control");
  edit.SetWindowText(QStringLiteral("big"));
  edit.SetSel(0, 3);
  CHARFORMAT2W size;
  size.dwMask = CFM_SIZE;
  size.yHeight = 28 * 15;
  edit.SetSelectionCharFormat(size);
  edit.Copy();
  app.processEvents();
  const QJsonObject gtk = testing_support::ReadWithGtkProgram(app, QStringLiteral(PAGORA_CLIPBOARD_READER));
  Check(gtk.value(QStringLiteral("text")).toString() == QStringLiteral("big"), "the GTK program pastes the text");
  const QString rtf = gtk.value(QStringLiteral("rtf")).toString();
  Check(rtf.contains(QStringLiteral("\\fs56")) && !rtf.contains(QStringLiteral("\\fs42")),
        "the GTK program reads RTF of 28 points");
  parent.DestroyWindow();
}

}  // namespace
