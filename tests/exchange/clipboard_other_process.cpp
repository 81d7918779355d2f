// What other programs read of the program's copies: the text of a copied text object, a copied
// file list, a copied picture and a copied page on the clipboard of a real X display, read back
// by xclip as text/plain, text/uri-list and image/png while this program answers, and the text
// and the page by a GTK program of the tests' own as GTK editors paste them; the page file
// another program reads comes back in as a page; and the text that stays once the program
// renders its clipboard on exit. Needs a display: CTest runs it under
// an X server of its own. Exits 0 when everything read back is what was put there.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QMimeData>
#include <QProcess>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Source/Main Executable/interfaces/page_transfer.h"
#include "annotations/font_info.h"
#include "annotations/ink/annotation_pen.h"
#include "annotations/text/text_annotation.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "exchange/clipboard_holder.h"
#include "exchange/co_data_object.h"
#include "exchange/co_fake_file_hdrop_data_object.h"
#include "exchange/data_object_formats.h"
#include "exchange/interfaces/page_transfer_install.h"
#include "exchange/pagora_data_object.h"
#include "platform/com/mime_data_object.h"
#include "platform/ui/ole.h"
#include "support/xclip_check.h"

namespace {

using testing_support::Check;
using testing_support::ReadWithXclip;

QImage Picture() { return testing_support::DistinctPixelsPicture(); }

QString FirstPage(CPagoraDocument& document) {
  QString page;
  document.GetPageListModel()->GetPageNameAt(0, &page);
  return page;
}

// A copied page with a pen stroke: other programs read its picture and its file, and the file
// another program hands back is a page again.
void CheckCopiedPage(QApplication& app) {
  InstallPageTransferServices();
  CPagoraDocument source{QStringLiteral("Source"), nullptr, QString(), QString()};
  Check(source.InitializeNew() == S_OK, "a document to copy from");
  CNotePageModel* page = source.GetNotePageListModel()->GetNotePageModel(FirstPage(source));
  IAnnotation4Base* pen = CreatePenAnnotation(nullptr);
  pen->SetPoints({{10, 10}, {300, 200}});
  page->InsertAnnotationId(page->RegisterAnnotation(pen), -1);
  pen->Release();
  IDataObject* copy = nullptr;
  Check(CreateDataObjectForPages(page, &copy) == S_OK, "a copy of the page");
  Check(SetClipboardDataObject(copy) == S_OK, "the page goes on the clipboard");
  copy->Release();
  app.processEvents();
  const QByteArray targets = ReadWithXclip(app, QStringLiteral("TARGETS"));
  Check(targets.contains("image/png") && targets.contains("text/uri-list"),
        "a page is offered as a picture and a file");
  const QImage picture = QImage::fromData(ReadWithXclip(app, QStringLiteral("image/png")), "PNG");
  Check(picture.size() == QSize(800, 600), "xclip reads the page's 800 x 600 picture");
  const QByteArray uris = ReadWithXclip(app, QStringLiteral("text/uri-list"));
  std::printf("text/uri-list: %s\n", uris.constData());
  const QUrl url(QString::fromUtf8(uris.trimmed()));
  Check(url.isLocalFile() && url.toLocalFile().endsWith(QStringLiteral(".galleryitem")) &&
            QFileInfo::exists(url.toLocalFile()),
        "xclip reads the page's file");
  // A GTK editor pastes the page as its picture, never as the scratch file's address.
  const QJsonObject gtk = testing_support::ReadWithGtkProgram(app, QStringLiteral(PAGORA_CLIPBOARD_READER));
  Check(gtk.value(QStringLiteral("png")).toArray() == QJsonArray({800, 600}),
        "the GTK program reads the 800 x 600 picture");
  Check(gtk.value(QStringLiteral("text")).isNull(), "the GTK program reads no text of a page");
  Check(gtk.value(QStringLiteral("uris")).toArray() == QJsonArray({url.toString()}),
        "the GTK program reads the page's file");

  // The file as another program drops it on another document comes in as a page.
  CPagoraDocument target{QStringLiteral("Target"), nullptr, QString(), QString()};
  Check(target.InitializeNew() == S_OK, "a document to import into");
  QMimeData dropped;
  dropped.setUrls({url});
  IDataObject* data = new CMimeDataObject(&dropped);
  Check(PageTransferServices().importAsPages(&target, data, 16, POINT{0, 0}, 0, nullptr, CPageImportSetup()) == S_OK,
        "the page file is imported");
  data->Release();
  Check(target.GetPageListModel()->GetPageCount() == 2, "as a page of its own");
  QString imported;
  target.GetPageListModel()->GetPageNameAt(1, &imported);
  INotePageModel* importedPage = target.GetPageListModel()->GetPageModel(imported);
  Check(importedPage && importedPage->GetAnnotationCount() == 1, "with the copied stroke");
  OleSetClipboard(nullptr);
  SetClipboardDataObject(nullptr);
}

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
  Check(testing_support::ReadWithGtkProgram(app, QStringLiteral(PAGORA_CLIPBOARD_READER))
                .value(QStringLiteral("text"))
                .toString() == QStringLiteral("Grüße"),
        "the GTK program pastes the copied text");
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

  CheckCopiedPage(app);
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
