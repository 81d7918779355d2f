// The view's host services for its page.
#include "view/view_page_parent.h"

#include "annotations/annotation.h"
#include "annotations/annotation_base.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "core/lang/gui_lang.h"
#include "core/lang/resource_manager.h"
#include "core/zd/zd_image.h"
#include "document/attachment_files.h"
#include "document/attachments.h"
#include "document/pagora_document.h"
#include "document/undo_manager.h"
#include "flash/interfaces/script_service.h"
#include "page/interfaces/whiteboard_page3.h"
#include "platform/ui/winuser.h"
#include "platform/win/display_facts.h"
#include "view/text_editor_host.h"
#include "view/view_menus.h"
#include "view/whiteboard_view.h"

namespace {

// Carries out what the page asks of its surroundings: context menus, property and link dialogs,
// links, sounds, scrolling and repainting. Most requests pass straight to the view, its host or an
// optional service, and a service that is not there ends the request quietly. A menu choice is
// tried as a page action first, then as a command of the same id, and last through the remaining
// cases. The object itself keeps only a deferred link click and the close-box image. Menus and
// dialogs run their own message loops, so the page is fetched again after them.
constexpr UINT kInfiniteCloner = 20027;
// The ids of the four choices in LockingMenuItems. Its "Object fixed" entry, 20018, is not among
// them and therefore runs nothing.
constexpr UINT kLockCommands[] = {20023, 20021, 20020, 20019};
constexpr UINT kGroup = 30040, kUngroup = 30041;

bool ReadsRightToLeft() { return IsGUILangRightToLeft(); }

}  // namespace

CViewPageParent::CViewPageParent(CWhiteboardView* view) : m_view(view) {}
CViewPageParent::~CViewPageParent() = default;

// The page point is cut to whole units before the zoom is applied. Without a window the result
// stays in client coordinates.
POINT CViewPageParent::ScreenPointOf(float x, float y) const {
  POINT at = m_view->PageToClient(static_cast<LONG>(x), static_cast<LONG>(y));
  if (m_view->m_hWnd) m_view->ClientToScreen(&at);
  return at;
}

CommandStateQuery CViewPageParent::CommandStates() const {
  IWhiteboardCommandHelper* commands = m_view->m_commands;
  // Holds the helper pointer itself, not this object. Without a helper each code reports 3,
  // disabled, so Paste is greyed and no locking entry is marked.
  return [commands](int code) { return commands ? commands->GetCommandState(code) : 3; };
}

// Choices carried out by the view itself: the application command of the same id, once.
bool CViewPageParent::RunOwnChoice(UINT id) {
  // The comma expression returns true whatever becomes of the command: the answer means the id was
  // recognised, not that the command succeeded.
  for (UINT lock : kLockCommands)
    if (id == lock) return m_view->Host()->RunCommand(id), true;
  if (id == kInfiniteCloner || id == kGroup || id == kUngroup) return m_view->Host()->RunCommand(id), true;
  return false;
}

IKAVRAInkRecognizer* CViewPageParent::GetInkRecognizer() { return m_view->InkRecognizer(); }

int CViewPageParent::ShowLockedObjectMenu(float x, float y) {
  const UINT id = TrackViewMenu(LockingMenuItems(CommandStates()), m_view->m_hWnd, ScreenPointOf(x, y), false);
  // A dismissed menu gives 0, which RunOwnChoice does not recognise, so nothing runs.
  if (id != 20018) RunOwnChoice(id);
  return 0;
}

int CViewPageParent::ShowClonerMenu(float x, float y) {
  if (TrackViewMenu(ClonerMenuItems(), m_view->m_hWnd, ScreenPointOf(x, y), false) == kInfiniteCloner)
    RunOwnChoice(kInfiniteCloner);
  return 0;
}

int CViewPageParent::ShowPageMenu(float x, float y) {
  // Set only while the menu is built and tracked, and cleared before the choice is carried out, so
  // that a command does not run with the flag still on.
  m_view->m_busyCursor = true;
  const UINT id = TrackViewMenu(PageMenuItems(CommandStates(), m_view->Host()->IsShowAllLinksEnabled()), m_view->m_hWnd,
                                ScreenPointOf(x, y), ReadsRightToLeft());
  m_view->m_busyCursor = false;
  // The ids are resolved here and not by ObjectMenuCommand, since 30440 means something else in
  // the object menu. A result of 0 leaves the page nothing to do.
  switch (id) {
    case 20028: return 3;  // the page selects every object itself
    case 30546: m_view->Host()->ShowAllLinks(); break;
    case 30492: m_view->Host()->RunCommand(57637); break;
    case 20029: m_view->Host()->RunCommand(30038); break;
    case 30440: m_view->Host()->RunCommand(30457); break;
    default: break;
  }
  return 0;
}

int CViewPageParent::ShowAnnotationMenu(const AnnotationMenuState& state, float x, float y) {
  m_view->m_busyCursor = true;
  const UINT id =
      TrackViewMenu(ObjectMenuItems(state, CommandStates()), m_view->m_hWnd, ScreenPointOf(x, y), ReadsRightToLeft());
  m_view->m_busyCursor = false;
  // Page actions come first and are returned for the page to perform: Delete, 30030, returns 22.
  // The choices handled below return 0.
  if (const int action = ObjectMenuAction(id)) return action;
  // Fetched after the menu has closed, because the page may have changed while it was open.
  IWhiteboardPage3* page = m_view->GetWhiteboard();
  if (RunOwnChoice(id)) return 0;
  switch (id) {
    case 0: break;
    case 237:
      if (page) page->CloneSelection();
      break;
    case 20025: EditLinkOfSelection(); break;
    case 20026: AddSound(); break;
    case 30440:
      if (page) {
        std::vector<IAnnotation4Base*> objects;
        page->GetSelectedAnnotationList(&objects);
        ShowSelectionProperties(objects);
        // The list comes with references that are given up here, after the dialog.
        // ShowSelectionProperties only borrows the objects.
        for (IAnnotation4Base* object : objects) object->Release();
      }
      break;
    default:
      // Reached by entries such as Copy, where 238 becomes command 57634. An id without a row
      // gives 0 and runs nothing.
      if (const UINT command = ObjectMenuCommand(id)) m_view->Host()->RunCommand(command);
      break;
  }
  return 0;
}
void CViewPageParent::ShowSelectionProperties(const std::vector<IAnnotation4Base*>& objects) {
  const auto& edit = m_view->Services().editProperties;
  if (!edit || !m_view->GetWhiteboard()) return;
  // The dialog sits 20 pixels in from the main window's top-left corner.
  RECT place{0, 0, 0, 0};
  HWND main = m_view->Host()->MainWindow();
  // The view's own window stands in when there is no main window. With neither, the place stays at
  // the origin and ends up at 20, 20.
  if (main || m_view->m_hWnd) ::GetWindowRect(main ? main : m_view->m_hWnd, &place);
  place.left += 20;
  place.top += 20;
  std::vector<CAnnProp*> values;
  const bool changed = edit(objects, place, &values);
  // The page may have gone while the dialog ran (a script, a rebuild).
  if (changed && !values.empty() && m_view->GetWhiteboard())
    m_view->GetWhiteboard()->SetSelectionProperties(std::vector<const CAnnProp*>(values.begin(), values.end()));
  // The values belong to this method once the dialog returns, so they are deleted whether or not
  // they were applied.
  for (CAnnProp* value : values) delete value;
}

void CViewPageParent::EditLinkOfSelection() { EditSelectionLink(); }

// Returns false when the page, document or link dialog is missing, or when the dialog is
// cancelled. True means an answer was acted on, including the case where LinkCopiedFile had to
// report a failed copy.
bool CViewPageParent::EditSelectionLink() {
  IWhiteboardPage3* page = m_view->GetWhiteboard();
  CPagoraDocument* document = m_view->GetDocument();
  const auto& choose = m_view->Services().chooseLink;
  if (!page || !document || !choose) return false;
  CStringProp link(ANNPROP_LINK);
  // A failed read is replaced by a fresh property, so the dialog does not start from a half-filled
  // value.
  if (FAILED(page->GetSelectionProperty(link))) link = CStringProp(ANNPROP_LINK);
  CLongProp area(ANNPROP_LINK_AREA);
  if (FAILED(page->GetSelectionProperty(area))) area = CLongProp(ANNPROP_LINK_AREA);
  CLinkChoice now;
  now.link = link.Value();
  now.launchArea = area.Value();
  now.wholeObjectTaken =
      (page->SelectionContainsFlashVideo() && page->GetSelectionCount() != 0) || page->SelectionHasSoundOnObjectClick();
  const std::optional<CLinkChoice> answer = choose(now);
  // The dialog may outlast the page it was opened for, so the pointer from before it is not used
  // again.
  page = m_view->GetWhiteboard();
  if (!answer || !page) return false;
  IUndoRedoManager* undo = document->GetUndoRedoManager();
  // Groups the attachment and the link change into one undo step. Both branches below must reach
  // EndCompound, so neither may return early.
  if (undo) undo->BeginCompound(0);
  // Copying needs both a link and a file; an answer with an empty link goes to SetLink even if it
  // names a file.
  if (!answer->link.isEmpty() && !answer->fileToCopy.IsEmpty()) {
    LinkCopiedFile(*answer);
  } else {
    page->SetLink(answer->link, answer->launchArea, 0);
  }
  if (undo) undo->EndCompound();
  return true;
}

// The chosen file copied into the attachments, and the selection linked to the copy.
void CViewPageParent::LinkCopiedFile(const CLinkChoice& answer) {
  CPagoraDocument* document = m_view->GetDocument();
  CAttachmentsController* attachments = document->GetAttachmentsController();
  IAttachmentsModel* model = document->GetAttachmentsModel();
  const QString key = attachments ? attachments->AddFile(answer.fileToCopy, true) : QString();
  IPublicAttachmentInfo* info = nullptr;
  // The order of the tests matters: the model is asked only with a valid key, and info is read
  // only after the call has succeeded.
  if (!key.isEmpty() && model && SUCCEEDED(model->GetAttachmentInfo(key, &info)) && info) {
    CFilePath stored;
    info->GetFilePath(&stored);
    // The name comes from the stored attachment's path, not from the chosen file, so the link
    // matches the copy even if the two names differ.
    m_view->GetWhiteboard()->SetLink(QStringLiteral("file://attachments/") + stored.GetFileNamePart(),
                                     answer.launchArea, 0);
    return;
  }
  // Nothing added: fine when an attachment of that name is there already (the person kept it),
  // otherwise the copy failed and the person is told; the link stays as it was.
  QString existing;
  if (model) model->FindByDisplayName(&existing, answer.fileToCopy.GetFileNamePart());
  if (existing.isEmpty()) m_view->Host()->ShowAttachmentCopyFailed();
}
void CViewPageParent::AddSound() {
  IWhiteboardPage3* page = m_view->GetWhiteboard();
  if (page && page->GetSelectionCount() != 0)
    m_view->AttachSoundToSelection();
  else
    m_view->InsertSoundObject();
}
bool CViewPageParent::StartDragOut(const std::vector<IAnnotation4Base*>& objects) {
  return m_view->StartDragOut(objects);
}

void CViewPageParent::SetStoredIndex(LONG value) { m_view->m_storedIndex = value; }

bool CViewPageParent::GetStoredIndex(LONG* value) {
  *value = m_view->m_storedIndex;
  // -1 means that nothing is stored. The value is written out in either case, so callers go by the
  // result.
  return m_view->m_storedIndex != -1;
}

void CViewPageParent::InvalidatePageRect(const RECT& rect) { m_view->InvalidatePageRect(rect); }

void CViewPageParent::ShowVisiblePart() { m_view->ShowVisiblePart(); }

void CViewPageParent::SetDisplayFlag(const RECT&, const RECT&, bool horizontalScroll) {
  // Only the scroll direction is used; the two rectangles are ignored.
  m_view->SetHorizontalScrolling(horizontalScroll);
}

// The window test is needed because GetFocus returns null when no window of this thread has the
// focus, which would otherwise equal a null handle.
bool CViewPageParent::HasFocus() { return m_view->m_hWnd && ::GetFocus() == m_view->m_hWnd; }

bool CViewPageParent::ChooseColorAtCursor(BYTE option, LONG currentColor, LONG* chosen) {
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  return m_view->ShowColorPopup(cursor, currentColor, option, chosen);
}
bool CViewPageParent::ChooseTransparentColor(const CFilePath& image, CFilePath* newImage) {
  const auto& choose = m_view->Services().chooseTransparency;
  if (!choose) return false;
  const std::optional<CFilePath> chosen = choose(image);
  // An empty path counts as a cancelled choice, and newImage is left untouched.
  if (!chosen || chosen->IsEmpty()) return false;
  // The earlier image stays: the undo step of the change still names it, and the working
  // folder's clean-up removes it once nothing does.
  *newImage = *chosen;
  return true;
}

// The four page-moving link scripts run as scripts: a lesson's link may hold more script after
// the move ("nextPage();insertPage();"). Without the script service the document moves itself.
bool CViewPageParent::RequestLinkScript(const QString& target) {
  BYTE kind = 0;
  // The range test relies on the four page-moving kinds having consecutive values, from first page
  // to next page. Other targets return false, and FollowLink goes on with them.
  if (ClassifyLinkTarget(target, &kind) || kind < LINKKIND_FIRST_PAGE || kind > LINKKIND_NEXT_PAGE) return false;
  CComponentRef<IScriptService> scripts;
  if (!scripts.Bind(flash::kScriptServiceGuid) || !scripts.Get()) return false;
  scripts.Get()->RequestScript(target);
  return true;
}

void CViewPageParent::FollowLink(const QString& target) {
  // The order decides who acts: the script service, then the host, then the document. The first to
  // accept the target ends the search.
  if (target.isEmpty() || RequestLinkScript(target) || m_view->Host()->FollowLink(target)) return;
  CPagoraDocument* document = m_view->GetDocument();
  if (!document) return;
  bool remove = false;
  document->FollowLink(target, &remove);
}

void CViewPageParent::DeferLinkClick(const QString& target) {
  // A second click before the timer fires replaces the target, so only the latest link is
  // followed.
  m_deferredLink = target;
  m_linkPending = true;
  // The wait outlasts a double click by 100 ms: a double-click time of 500 ms gives a 600 ms
  // timer.
  if (m_view->m_hWnd) m_view->SetTimer(kLinkTimer, GetDoubleClickTime() + 100);
}

void CViewPageParent::OnLinkTimer() {
  if (!m_linkPending) return;
  // Cleared before the link is followed, so a further timer tick, even one arriving while the link
  // is being followed, does nothing.
  m_linkPending = false;
  FollowLink(m_deferredLink);
}

ISoundPlayer* CViewPageParent::CreateSoundPlayer(const CFilePath& soundFile) {
  const auto& create = m_view->Services().createSoundPlayer;
  return create ? create(soundFile) : nullptr;
}
IRichEditWrapper* CViewPageParent::CreateTextEditor(IAnnotation4Base* textObject) {
  return m_view->TextEditors()->CreateTextEditor(textObject);
}

void CViewPageParent::GetPageNavigationText(int code, QString* text) {
  // The order is tied to the codes: 0 is the next page and 3 the last. Codes outside 0 to 3 give
  // an empty text.
  static const char* const kTexts[] = {"Next Page", "Previous Page", "First Page", "Last Page"};
  *text = code >= 0 && code < 4 ? GetResourceManager()->Translate(kTexts[code]) : QString();
}

ZDImage* CViewPageParent::GetCloseBoxImage() {
  // Loaded on first use and kept. The member owns the image, so callers must not delete the
  // pointer they get.
  if (!m_closeBox) m_closeBox.reset(LoadPngResource(kCloseBoxResource));
  return m_closeBox.get();
}

float CViewPageParent::GetScrollFraction(int index) { return m_view->GetScrollFraction(index); }

void CViewPageParent::SetScrollInfoFraction(float visibleFraction, float positionFraction, const RECT& bar, int index) {
  m_view->SetScrollInfoFraction(visibleFraction, positionFraction, bar, index);
}

void CViewPageParent::OnPageDisplayed(const QString& pageName) { m_view->OnPageDisplayed(pageName); }
