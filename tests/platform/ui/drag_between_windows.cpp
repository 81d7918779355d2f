// A real drag on an X display: DoDragDrop runs Qt's drag loop from one window of the layer while
// xdotool presses, moves and releases the mouse, and the drop lands in another window whose
// registered target chooses the effect from the keys (none: move; Ctrl: copy). Needs a display:
// CTest runs it under an X server of its own. Exits 0 when each drop arrived with its effect and its files.
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/ui/ole.h"
#include "platform/ui/wnd.h"
#include "support/data_objects.h"

namespace {

int g_failures = 0;

void Check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  std::fflush(stdout);
  if (!ok) ++g_failures;
}

class CTarget final : public CUnknownImpl<IDropTarget> {
 public:
  std::vector<QString> files;
  HRESULT DragEnter(IDataObject*, DWORD keys, POINTL, DWORD* effect) override { return Choose(keys, effect); }
  HRESULT DragOver(DWORD keys, POINTL, DWORD* effect) override { return Choose(keys, effect); }
  HRESULT DragLeave() override { return S_OK; }
  HRESULT Drop(IDataObject* data, DWORD keys, POINTL, DWORD* effect) override {
    files = testing_support::DroppedFiles(data);
    return Choose(keys, effect);
  }

 private:
  static HRESULT Choose(DWORD keys, DWORD* effect) {
    *effect &= (keys & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    return S_OK;
  }
};

class CSource final : public CUnknownImpl<IDropSource> {
 public:
  HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// One drag from the first window's middle to the second's, with the key held (empty: none).
DWORD Drag(QApplication& app, IDataObject* data, const QString& key) {
  QStringList script;
  if (!key.isEmpty()) script << QStringLiteral("keydown") << key;
  script << QStringLiteral("mousemove") << QStringLiteral("100") << QStringLiteral("100") << QStringLiteral("mousedown")
         << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.4");
  for (int x : {150, 250, 400, 405})
    script << QStringLiteral("mousemove") << QString::number(x) << QStringLiteral("100") << QStringLiteral("sleep")
           << QStringLiteral("0.2");
  script << QStringLiteral("mouseup") << QStringLiteral("1");
  if (!key.isEmpty()) script << QStringLiteral("keyup") << key;
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), script);
  DWORD effect = 0xFF;
  HRESULT result = E_FAIL;
  auto source = new CSource();
  // The drag starts once the button is down, as a press in a window would start it.
  QTimer::singleShot(250, &app, [&] { result = DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect); });
  for (int i = 0; i < 500 && (result == E_FAIL || xdotool.state() != QProcess::NotRunning); ++i) {
    app.processEvents();
    xdotool.waitForFinished(10);
  }
  source->Release();
  Check(result == DRAGDROP_S_DROP, "the drag ends in a drop");
  return effect;
}

int Run(int argc, char** argv) {
  QApplication app(argc, argv);
  CWnd from, to;
  from.CreateEx(0, nullptr, u"From", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200}, nullptr, 0);
  to.CreateEx(0, nullptr, u"To", WS_POPUP | WS_VISIBLE, RECT{300, 0, 600, 300}, nullptr, 0);
  CComPtr<CTarget> target;
  target.Attach(new CTarget());
  Check(RegisterDragDrop(to.GetSafeHwnd(), target) == S_OK, "RegisterDragDrop");
  for (int i = 0; i < 50; ++i) app.processEvents();

  CComPtr<CGlobalDataObject> data;
  data.Attach(new CGlobalDataObject());
  STGMEDIUM medium{TYMED_HGLOBAL, CreateDropFilesBlock({QStringLiteral("/tmp/dragged.png")}), nullptr};
  FORMATETC etc;
  etc.cfFormat = CF_HDROP;
  data->SetData(&etc, &medium, TRUE);

  Check(Drag(app, data, QString()) == DROPEFFECT_MOVE, "nothing held: the target moves");
  Check(target->files == std::vector<QString>{QStringLiteral("/tmp/dragged.png")}, "the dropped files arrive");
  Check(Drag(app, data, QStringLiteral("ctrl")) == DROPEFFECT_COPY, "Ctrl held: the target copies");
  RevokeDragDrop(to.GetSafeHwnd());
  from.DestroyWindow();
  to.DestroyWindow();
  return g_failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  char runtime[] = "/tmp/pagora-drag-XXXXXX";
  if (!mkdtemp(runtime)) return 2;
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  const int result = Run(argc, argv);
  QDir(QString::fromLocal8Bit(runtime)).removeRecursively();
  return result;
}
