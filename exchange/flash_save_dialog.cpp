// The hidden Flash-save dialog: its template, the state requests and the polls.
#include "exchange/flash_save_dialog.h"

#include "annotations/media/flash_annotation.h"
#include "core/lang/resource_manager.h"
#include "platform/ui/controls.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"

namespace {

// The template gives its controls these ids and the messages find them by the same ids.
constexpr int kProgress = 1488;
constexpr int kLabel = 1265;
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMilliseconds = 500;
constexpr int kMaxPolls = 10;
// Ten polls of ten points each fill the bar's range of 0 to 100 exactly; a change to kMaxPolls
// needs this one changed as well.
constexpr int kProgressPerPoll = 10;

// The object's Flash annotation interface (a new reference), or null.
IFlashAnnotation* FlashOf(IUnknown* object) {
  // The caller must release what it gets. Null covers both a null object and one that does not
  // know the interface.
  IFlashAnnotation* flash = nullptr;
  if (!object || FAILED(object->QueryInterface(IFlashAnnotation::kIID, reinterpret_cast<void**>(&flash))))
    return nullptr;
  return flash;
}

}  // namespace

// The lookup comes first, so a second call finds the registered template and returns without
// building it again.
void RegisterFlashSaveDialogTemplate() {
  HMODULE module = GetModuleHandleW(nullptr);
  if (FindResourceW(module, MAKEINTRESOURCEW(kFlashSaveDialogTemplateId), RT_DIALOG)) return;
  platform::ui::CDialogTemplate dialog;
  // WS_VISIBLE is left out on purpose of the dialog's own style; the controls have it, but show
  // only with their parent.
  dialog.style = WS_POPUP | DS_MODALFRAME;
  dialog.cx = 240;
  dialog.cy = 51;
  dialog.fontFace = u"MS Sans Serif";
  dialog.pointSize = 8;
  platform::ui::CDialogItem progress;
  progress.id = kProgress;
  progress.className = u"msctls_progress32";
  progress.style = WS_CHILD | WS_VISIBLE | WS_BORDER;
  progress.x = 7, progress.y = 23, progress.cx = 223, progress.cy = 17;
  platform::ui::CDialogItem label;
  label.id = kLabel;
  label.className = u"STATIC";
  label.style = WS_CHILD | WS_VISIBLE | SS_LEFT;
  label.x = 7, label.y = 10, label.cx = 172, label.cy = 12;
  dialog.items = {progress, label};
  platform::RegisterResource(module, RT_DIALOG, MAKEINTRESOURCEW(kFlashSaveDialogTemplateId), dialog.Serialize());
}

CFlashSaveDialog::CFlashSaveDialog(const std::vector<IUnknown*>& flashObjects, CWnd* parent)
    : CDialog(kFlashSaveDialogTemplateId, parent) {
  // The template must be registered before DoModal looks it up by its id.
  RegisterFlashSaveDialogTemplate();
  for (IUnknown* object : flashObjects) {
    // Null entries are dropped here, so m_objects holds only real objects, each with one reference
    // that the destructor gives back.
    if (!object) continue;
    object->AddRef();
    m_objects.push_back(object);
  }
}

CFlashSaveDialog::~CFlashSaveDialog() {
  for (IUnknown* object : m_objects) object->Release();
}

BOOL CFlashSaveDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(kLabel, GetResourceManager()->Translate("Destination Folder:"));
  m_timer = SetTimer(kPollTimer, kPollMilliseconds, nullptr);
  SendDlgItemMessageW(m_hWnd, kProgress, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  SendDlgItemMessageW(m_hWnd, kProgress, PBM_SETPOS, 0, 0);
  // The requests go out once, here. The polls only ask for the outcome, and the first one comes
  // through the message loop after this method has returned.
  for (IUnknown* object : m_objects) {
    if (IFlashAnnotation* flash = FlashOf(object)) {
      flash->RequestPersistence();
      flash->Release();
    }
  }
  return TRUE;
}

// Objects without the Flash interface are passed over, so an empty list or one without any movie
// answers true and the dialog closes at its first tick.
bool CFlashSaveDialog::AllWritten() {
  bool all = true;
  for (IUnknown* object : m_objects) {
    if (IFlashAnnotation* flash = FlashOf(object)) {
      // Once one movie has answered no, the short circuit stops asking the rest, but every
      // interface obtained is still released.
      all = all && flash->HasPersistence();
      flash->Release();
    }
  }
  return all;
}

void CFlashSaveDialog::OnTimer(UINT_PTR id) {
  CDialog::OnTimer(id);
  // The count goes up before it is used, so the first tick shows 10 and the tenth shows 100 and
  // meets the limit.
  ++m_ticks;
  SendDlgItemMessageW(m_hWnd, kProgress, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  SendDlgItemMessageW(m_hWnd, kProgress, PBM_SETPOS, static_cast<WPARAM>(m_ticks * kProgressPerPoll), 0);
  const bool done = AllWritten();
  // 0 means "keep waiting", so neither result constant may be 0. The order of the two tests
  // matters: when the movies finish exactly at the tenth poll, the second assignment replaces the
  // timeout.
  INT_PTR result = 0;
  if (m_ticks == kMaxPolls) result = kFlashSaveTimedOut;
  if (done) result = kFlashSaveAllWritten;
  if (result != 0) {
    KillTimer(m_timer);
    EndDialog(static_cast<int>(result));
  }
}

// Taking the show flag out of a pending position change keeps the window hidden even when the
// modal loop tries to show it.
void CFlashSaveDialog::OnWindowPosChanging(WINDOWPOS* position) {
  if (position) position->flags &= ~SWP_SHOWWINDOW;
}

LRESULT CFlashSaveDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The flags are changed before the base class handles the message, so it already sees the
  // request without the show flag.
  if (message == WM_WINDOWPOSCHANGING) {
    OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
    return CDialog::WindowProc(message, wParam, lParam);
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
