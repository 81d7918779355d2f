// What other programs read of the program's copies: the text of a copied text object, a copied
// file list and a copied picture on the clipboard of a real X display, read back by xclip as
// text/plain, text/uri-list and image/png while this program answers; and the text that stays
// once the program renders its clipboard on exit. Needs a display: CTest runs it under
// xvfb-run. Exits 0 when everything read back is what was put there.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "annotations/text/font_info.h"
#include "annotations/text/text_annotation.h"
#include "exchange/clipboard_holder.h"
#include "exchange/co_data_object.h"
#include "exchange/co_fake_file_hdrop_data_object.h"
#include "exchange/data_object_formats.h"
#include "exchange/pagora_data_object.h"
#include "platform/com/mime_data_object.h"
#include "platform/ui/ole.h"
#include "support/xclip_check.h"

namespace {

using testing_support::Check;
using testing_support::ReadWithXclip;

QImage Picture() { return testing_support::DistinctPixelsPicture(); }

int Run(int argc, char** argv) {
  QApplication app(argc, argv);

  // A copied text object.
  IAnnotation4Base* text =
      CreateTextAnnotation(QStringLiteral("Grüße"), CFontInfo(QStringLiteral("Arial"), 0, 20, false, false, false, 0),
                           nullptr, 200, 50, true);
  IDataObject* copy = nullptr;
  Check(CreateDataObjectForAnnotations({text}, &copy) == S_OK, "a copy of a text object");
  text->Release();
  Check(SetClipboardDataObject(copy) == S_OK, "the copy goes on the clipboard");
  copy->Release();
  app.processEvents();
  Check(ReadWithXclip(app, QStringLiteral("TARGETS")).contains("text/plain"), "the text is offered as text/plain");
  const QByteArray plain = ReadWithXclip(app, QStringLiteral("UTF8_STRING"));
  std::printf("text/plain: %s\n", plain.constData());
  Check(QString::fromUtf8(plain) == QStringLiteral("Grüße"), "xclip reads the copied text");
  // On exit the text stays without the program's object.
  RenderClipboardOnExit(nullptr);
  Check(ClipboardHolder() == nullptr, "the object is let go");
  Check(QString::fromUtf8(ReadWithXclip(app, QStringLiteral("UTF8_STRING"))) == QStringLiteral("Grüße"),
        "the rendered text stays");

  // Copied attachment files.
  IDataObject* files = nullptr;
  CreateFakeFileHDropDataObject(&files, {QStringLiteral("/tmp/two words.txt"), QStringLiteral("/tmp/\u00fc.png")});
  Check(SetClipboardDataObject(files) == S_OK, "the file list goes on the clipboard");
  files->Release();
  app.processEvents();
  const QByteArray uris = ReadWithXclip(app, QStringLiteral("text/uri-list"));
  std::printf("text/uri-list: %s\n", uris.constData());
  Check(uris == "file:///tmp/two%20words.txt\r\nfile:///tmp/%C3%BC.png\r\n", "xclip reads the files");

  // A copied picture, as a packed DIB in a general data object.
  QMimeData picture;
  picture.setImageData(Picture());
  IDataObject* reader = new CMimeDataObject(&picture);
  HGLOBAL dib = GetDibFromDataObject(reader);
  reader->Release();
  auto* data = new CoDataObject();
  Check(dib && data->AddFormat(CF_DIB, TYMED_HGLOBAL, dib) == S_OK, "the picture as a DIB");
  Check(SetClipboardDataObject(data) == S_OK, "the picture goes on the clipboard");
  data->Release();
  app.processEvents();
  const QByteArray png = ReadWithXclip(app, QStringLiteral("image/png"));
  Check(png.startsWith("\x89PNG"), "xclip reads a PNG");
  Check(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32) == Picture(), "the PNG has the pixels");
  OleSetClipboard(nullptr);
  return testing_support::Failures() == 0 ? 0 : 1;
}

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
