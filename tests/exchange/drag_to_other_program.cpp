// What another program gets of the program's drags on a real X display: a page (as the sorter
// drags it) and a picture object (as the page drags it) are dragged with xdotool onto a GTK
// window of the test's own (drop_target.py), which reads image/png and then text/uri-list well
// after the drop. The page arrives as its picture and its page file, the picture as its pixels and
// a PNG file of them. Needs a display: CTest runs it under an X server of its own. Exits 0 when everything
// arrived.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "annotations/annotation_factory.h"
#include "annotations/ink/annotation_pen.h"
#include "document/interfaces/temp_file_manager.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "exchange/pagora_data_object.h"
#include "platform/ui/ole.h"
#include "platform/ui/wnd.h"
#include "support/xclip_check.h"

namespace {

using testing_support::Check;

class CSource final : public CUnknownImpl<IDropSource> {
 public:
  HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// The GTK window at 300, 0; null when it does not come up.
std::unique_ptr<QProcess> StartDropTarget(QApplication& app) {
  auto target = std::make_unique<QProcess>();
  target->start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(PAGORA_TEST_SOURCE_DIR "/drop_target.py"), QStringLiteral("300"), QStringLiteral("0")});
  for (int i = 0; i < 1000 && !target->canReadLine(); ++i) {
    app.processEvents();
    target->waitForReadyRead(10);
  }
  if (target->readLine().trimmed() != "ready") return nullptr;
  // The window manager-less display maps it at once; a moment for it to take drops.
  for (int i = 0; i < 30; ++i) {
    app.processEvents();
    target->waitForReadyRead(10);
  }
  return target;
}

// Drags the data from the source window's middle onto the GTK window; answers its report. The
// event loop keeps running meanwhile, as the program answers the reads after the drop.
QJsonObject DragOut(QApplication& app, IDataObject* data) {
  std::unique_ptr<QProcess> target = StartDropTarget(app);
  Check(target != nullptr, "the GTK window is up");
  if (!target) return {};
  QStringList script{QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100"),
                     QStringLiteral("mousedown"), QStringLiteral("1"),   QStringLiteral("sleep"),
                     QStringLiteral("0.4")};
  for (int x : {150, 250, 350, 400, 405})
    script << QStringLiteral("mousemove") << QString::number(x) << QStringLiteral("100") << QStringLiteral("sleep")
           << QStringLiteral("0.2");
  script << QStringLiteral("mouseup") << QStringLiteral("1");
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), script);
  HRESULT result = E_FAIL;
  DWORD effect = DROPEFFECT_NONE;
  auto* source = new CSource();
  QTimer::singleShot(250, &app, [&] { result = DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect); });
  for (int i = 0; i < 2000 && target->state() != QProcess::NotRunning; ++i) {
    app.processEvents();
    target->waitForFinished(10);
  }
  source->Release();
  Check(result == DRAGDROP_S_DROP && effect == DROPEFFECT_COPY, "the GTK window takes the drop as a copy");
  const QByteArray line = target->readAllStandardOutput().trimmed();
  std::printf("the GTK window read: %s\n", line.constData());
  return QJsonDocument::fromJson(line).object();
}

bool Offers(const QJsonObject& report, const char* type) {
  return report.value(QStringLiteral("targets")).toArray().contains(QString::fromLatin1(type));
}

// The one file dropped, when it exists and has its suffix; else an empty text.
QString DroppedFile(const QJsonObject& report, const QString& suffix) {
  const QJsonArray files = report.value(QStringLiteral("files")).toArray();
  if (files.size() != 1) return QString();
  const QJsonArray file = files.at(0).toArray();
  const QString path = file.at(0).toString();
  return path.endsWith(suffix) && file.at(1).toInt() > 0 ? path : QString();
}

QString FirstPage(CPagoraDocument& document) {
  QString page;
  document.GetPageListModel()->GetPageNameAt(0, &page);
  return page;
}

void DragPage(QApplication& app, CPagoraDocument& document) {
  CNotePageModel* page = document.GetNotePageListModel()->GetNotePageModel(FirstPage(document));
  IAnnotation4Base* pen = CreatePenAnnotation(nullptr);
  pen->SetPoints({{10, 10}, {300, 200}});
  page->InsertAnnotationId(page->RegisterAnnotation(pen), -1);
  pen->Release();
  IDataObject* data = nullptr;
  Check(CreateDataObjectForPages(page, &data) == S_OK, "a page's drag data");
  if (!data) return;
  const QJsonObject report = DragOut(app, data);
  data->Release();
  Check(Offers(report, "image/png") && Offers(report, "text/uri-list"), "the page offers a picture and a file");
  const QJsonArray png = report.value(QStringLiteral("png")).toArray();
  Check(png.size() == 2 && png.at(0).toInt() > 0 && png.at(1).toInt() > 0, "the page arrives as its picture");
  Check(!DroppedFile(report, QStringLiteral(".galleryitem")).isEmpty(), "and as its page file");
}

void DragPicture(QApplication& app, CPagoraDocument& document) {
  const QString folder = QDir::tempPath() + QStringLiteral("/pagora-drag-picture");
  QDir().mkpath(folder);
  QImage pixels(64, 48, QImage::Format_RGB32);
  pixels.fill(qRgb(20, 120, 220));
  const QString file = folder + QStringLiteral("/sky.png");
  Check(pixels.save(file), "a picture file");
  ITempFileManager* files = document.GetTempFileManager();
  QString token;
  Check(files->AddFile(CFilePath(file), QStringLiteral("sky"), &token, true) == S_OK, "the picture in the document");
  QDir(folder).removeRecursively();
  IAnnotation4Base* picture = nullptr;
  const std::string svg =
      R"(<image x="10" y="20" width="160" height="120" xlink:href=")" + token.toStdString() + R"("/>)";
  Check(ParseAnnotationFromSvgText(svg, files, &picture) == S_OK && picture, "a picture object");
  if (!picture) return;
  IDataObject* data = nullptr;
  Check(CreateDataObjectForAnnotations({picture}, &data) == S_OK, "the picture's drag data");
  picture->Release();
  if (!data) return;
  const QJsonObject report = DragOut(app, data);
  data->Release();
  Check(Offers(report, "image/png") && Offers(report, "text/uri-list"), "the picture offers its pixels and a file");
  const QJsonArray png = report.value(QStringLiteral("png")).toArray();
  Check(png == QJsonArray({64, 48}), "the picture arrives with its own size");
  const QString dropped = DroppedFile(report, QStringLiteral(".png"));
  Check(!dropped.isEmpty() && QImage(dropped).size() == QSize(64, 48), "and as a PNG file a file manager keeps");
}

int Run(int argc, char** argv) {
  QApplication app(argc, argv);
  CWnd from;
  from.CreateEx(0, nullptr, u"From", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200}, nullptr, 0);
  for (int i = 0; i < 50; ++i) app.processEvents();
  CPagoraDocument document{QStringLiteral("Source"), nullptr, QString(), QString()};
  Check(document.InitializeNew() == S_OK, "a document to drag from");
  DragPage(app, document);
  DragPicture(app, document);
  from.DestroyWindow();
  return testing_support::Failures() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  char runtime[] = "/tmp/pagora-drag-out-XXXXXX";
  if (!mkdtemp(runtime)) return 2;
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  const int result = Run(argc, argv);
  QDir(QString::fromLocal8Bit(runtime)).removeRecursively();
  return result;
}
