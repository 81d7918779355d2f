// A page object that records what the view asks of it: the host objects it is initialised with,
// and each pointer call as "down 257 128 10,20" (a cancelled contact as "cancel 0"), with the
// selection edits, links, drops and selections the view makes. Everything else answers as a page
// that has nothing to do (E_NOTIMPL, nothing selected).
#pragma once

#include <QFileInfo>
#include <QString>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/font_info.h"
#include "annotations/font_info_prop.h"
#include "page/interfaces/whiteboard_page3.h"

// Stands in for a real page behind the view: a test sets the public answer fields, drives the
// view, then compares the lines that the calls appended to the test's own log. Initialisation
// leaves the host objects in init, where the test can reach them. The page deletes itself in
// Destroy, so it must be created with new, and the log must outlive it. Calls that only ask for a
// state answer from the fields or with a fixed value and leave no line, so a test's expected log
// holds actions only.
class CRecordingPage final : public IWhiteboardPage3 {
 public:
  // The arguments of the latest initialisation, null and false until one has happened. The
  // pointers are borrowed: nothing here adds a reference or frees them.
  struct CInit {
    bool multiPage = false;
    HWND window = nullptr;
    IPlatformServices* platform = nullptr;
    IPageParent* parent = nullptr;
    IToolManager* tools = nullptr;
    IDocumentUIState* uiState = nullptr;
    INotePageModel* model = nullptr;
    INotePageController* controller = nullptr;
    ITempFileManager* files = nullptr;
  };

  explicit CRecordingPage(std::vector<std::string>* log) : m_log(log) {}

  // The line is written before the delete because m_log is itself a member. Since the log lives
  // outside the page, a test can still read "destroy" afterwards, but must not touch the page's
  // fields again.
  void Destroy() override {
    m_log->push_back("destroy");
    delete this;
  }
  HRESULT Initialize(HWND window, IPlatformServices* platform, IPageParent* parent, IToolManager* tools,
                     IDocumentUIState* ui, INotePageModel* model, INotePageController* controller,
                     ITempFileManager* files) override {
    // The braces fill CInit by position, so a field added or moved there must be added or moved
    // here and in InitializeMultiPage too. Two neighbouring fields of the same type would be
    // swapped without a compile error.
    init = CInit{false, window, platform, parent, tools, ui, model, controller, files};
    m_log->push_back("initialize");
    return S_OK;
  }
  HRESULT InitializeMultiPage(HWND window, IPlatformServices* platform, IPageParent* parent, IToolManager* tools,
                              IDocumentUIState* ui, const std::vector<INotePageModel*>& models,
                              const std::vector<INotePageController*>& controllers, const std::vector<QString>&,
                              ITempFileManager* files) override {
    // Only the first model and the first controller are kept, and an empty list gives null for it.
    // A test that needs the second page's objects won't find them in init. The list of strings is
    // ignored.
    init = CInit{true,
                 window,
                 platform,
                 parent,
                 tools,
                 ui,
                 models.empty() ? nullptr : models.front(),
                 controllers.empty() ? nullptr : controllers.front(),
                 files};
    // A line different from that of Initialize, so that the log alone shows which of the two ways
    // the view chose.
    m_log->push_back("initialize dual");
    return S_OK;
  }
  void ShowPinImage(bool show, ZDImage*) override { m_log->push_back(show ? "pin" : "unpin"); }
  // The line is logged first, then the caller's capture value is set from captureAnswer, which
  // lets a test decide what the view is told about capturing. The capture pointer is written
  // without a test for null.
  HRESULT OnPointerDown(USHORT contact, ZDGraphicsContext*, UINT flags, LONG x, LONG y, LONG* capture) override {
    Record("down", contact, flags, x, y);
    *capture = captureAnswer;
    return S_OK;
  }
  HRESULT OnPointerUp(USHORT contact, ZDGraphicsContext*, UINT flags, LONG x, LONG y) override {
    Record("up", contact, flags, x, y);
    return S_OK;
  }
  HRESULT OnPointerMove(USHORT contact, ZDGraphicsContext*, UINT flags, LONG x, LONG y, DWORD) override {
    Record("move", contact, flags, x, y);
    return S_OK;
  }
  // A cancelled contact has neither flags nor a position, so it doesn't go through Record and its
  // line is shorter.
  void CancelContact(LONG contact) override { m_log->push_back("cancel " + std::to_string(contact)); }
  HRESULT OnDoubleClick(LONG, LONG) override {
    m_log->push_back("double click");
    // The line is logged whatever the answer is. With the default E_NOTIMPL the view sees a page
    // that did not handle the double click; a test sets S_OK for one that did.
    return doubleClickAnswer;
  }
  HRESULT OnContextMenu(UINT, LONG x, LONG y) override {
    m_log->push_back("context menu " + std::to_string(x) + "," + std::to_string(y));
    return S_OK;
  }
  // The character is logged as its decimal code: an A at 10,20 gives "char 65 at 10,20".
  HRESULT OnChar(LONG x, LONG y, UINT character) override {
    m_log->push_back("char " + std::to_string(character) + " at " + std::to_string(x) + "," + std::to_string(y));
    return S_OK;
  }
  HRESULT EndTextEditing() override {
    m_log->push_back("end text editing");
    return S_OK;
  }
  // Each value goes through SetSelectionProperty, so a list leaves the same lines, in the same
  // order, as single calls would. The pointers are dereferenced and must not be null.
  HRESULT SetSelectionProperties(const std::vector<const CAnnProp*>& values) override {
    for (const CAnnProp* value : values) SetSelectionProperty(*value);
    return S_OK;
  }
  // The property's type is found by trying the four known classes in turn, and the first that fits
  // writes the line. A property of another class leaves no line, yet the answer is still S_OK.
  // Text is logged as it is, while numbers and colours are logged in decimal. The font line ORs
  // bold, italic and underline together, so it tells that one of them is set but not which.
  HRESULT SetSelectionProperty(const CAnnProp& value) override {
    if (auto* text = dynamic_cast<const CStringProp*>(&value))
      m_log->push_back("property " + std::to_string(text->GetId()) + " " + text->Value().toStdString());
    else if (auto* number = dynamic_cast<const CLongProp*>(&value))
      m_log->push_back("property " + std::to_string(number->GetId()) + " " + std::to_string(number->Value()));
    else if (auto* colour = dynamic_cast<const CColorProp*>(&value))
      m_log->push_back("property " + std::to_string(colour->GetId()) + " " + std::to_string(colour->Value()));
    else if (auto* font = dynamic_cast<const CFontInfoProp*>(&value))
      m_log->push_back("font mask " + std::to_string(font->Value().mask) + " on " +
                       std::to_string(font->Value().bold | font->Value().italic | font->Value().underline));
    return S_OK;
  }
  HRESULT GetSelectionProperty(CAnnProp& value) override {
    // The link is the one property this page can give, and only while the link field is not empty.
    // An empty link answers E_NOTIMPL, the same as a property the page doesn't know, and leaves
    // the caller's value untouched.
    if (auto* text = dynamic_cast<CStringProp*>(&value); text && text->GetId() == ANNPROP_LINK && !link.isEmpty()) {
      *text = CStringProp(ANNPROP_LINK, link);
      return S_OK;
    }
    return E_NOTIMPL;
  }
  // Only the target and the area reach the log; the last argument is dropped, so a test can't
  // check it here.
  HRESULT SetLink(const QString& target, LONG area, LONG) override {
    m_log->push_back("link " + target.toStdString() + " " + std::to_string(area));
    return S_OK;
  }
  // Of the two texts only the second is logged.
  void SetTexts(const QString&, const QString& label) override { m_log->push_back("texts " + label.toStdString()); }
  // The page takes over the image and deletes it here, so the caller must not use or free it after
  // the call. A null image is allowed: the line then lacks " with image" and the delete does
  // nothing.
  void OnDragEnter(LONG kind, ZDImage* image, BYTE, LONG, LONG) override {
    m_log->push_back("drag enter " + std::to_string(kind) + (image ? " with image" : ""));
    delete image;
  }
  bool CanAcceptDrop(LONG, LONG, LONG) override { return acceptsContent; }
  // The files are looked up during the call, because a test that looked later could not tell
  // whether they were there when the page needed them. Two files of which one is missing, dropped
  // on kind 1, give "drop onto 1 packages 2 present 1".
  HRESULT OnDrop(LONG kind, LONG, LONG, const std::vector<CFilePath>& files) override {
    size_t present = 0;
    for (const CFilePath& file : files) present += QFileInfo::exists(file.ToString()) ? 1 : 0;
    m_log->push_back("drop onto " + std::to_string(kind) + " packages " + std::to_string(files.size()) + " present " +
                     std::to_string(present));
    return S_OK;
  }
  // Only the number of ids is logged, so a wrong id in a list of the right length does not show.
  void SelectByIdList(const std::vector<LONG>& ids) override {
    m_log->push_back("select " + std::to_string(ids.size()));
  }
  // This count is independent of the selected list. A test that needs both to agree must set both.
  int GetSelectionCount() override { return selectionCount; }
  // Each object is handed over with a reference of its own, which the caller must release; the
  // list held by the test keeps its objects alive only if the test does. The objects are appended,
  // and what the caller's list already held stays.
  void GetSelectedAnnotationList(std::vector<IAnnotation4Base*>* objects) override {
    for (IAnnotation4Base* object : selected) {
      object->AddRef();
      objects->push_back(object);
    }
  }
  HRESULT CheckSpellingOfSelection() override {
    m_log->push_back("spelling");
    return S_OK;
  }
  HRESULT MakeSelectionBackgroundTransparent() override {
    m_log->push_back("picture transparency");
    return S_OK;
  }
  // The colour is fixed at white, which is the same value in either channel order.
  // SetBackgroundColor only logs, so a colour set there is not read back here.
  LONG GetBackgroundColor(LONG* colour) override {
    *colour = 0xFFFFFF;
    return 0;
  }
  void SetBackgroundColor(LONG colour) override { m_log->push_back("background " + std::to_string(colour)); }
  void Relayout(bool) override { m_log->push_back("relayout"); }
  void SetClientSize(int, int) override {}

  // The calls from here on leave no line. An empty pair of braces as the answer means false, or 0
  // for a number, and E_NOTIMPL tells the view that the page did nothing. A test that needs one of
  // these calls to count must give it a line or a field.
  HRESULT OnAppActivate(BYTE) override { return E_NOTIMPL; }
  IWhiteboardPage3* GetActivePage() override { return nullptr; }
  void MapRectToView(float*, float*, float*, float*) override {}
  void Draw(ZDGraphicsContext*, const RECT&) override {}
  // With a content log the page draws its content apart (the view keeps an image of it), and
  // every content rectangle drawn is logged there.
  bool DrawsContentApart() override { return contentDrawn != nullptr; }
  // Writes through contentDrawn without a test for null, so it may be called only when
  // DrawsContentApart has answered true. The rectangle is recorded before the wait, so it can be
  // seen in the list as soon as its drawing starts, and the wait holds up the calling thread.
  void DrawContent(ZDGraphicsContext*, const RECT& rect) override {
    contentDrawn->push_back(rect);
    if (contentDelay.count() > 0) std::this_thread::sleep_for(contentDelay);
  }
  bool DrawsPassingMarks() override { return passingMarks; }
  bool CanDragOut(LONG, LONG) override { return {}; }
  HRESULT BeginDragOut(USHORT, ZDGraphicsContext*, UINT, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT OnSetCursor(LONG, LONG) override { return E_NOTIMPL; }
  void OnDragLeave() override {}
  bool OnDragOver(LONG, BYTE, LONG, LONG) override { return {}; }
  POINT GetDropPosition(LONG, LONG) override { return POINT{0, 0}; }
  bool OnDropMove(LONG, LONG) override { return {}; }
  HRESULT FlipSelection(LONG) override { return E_NOTIMPL; }
  HRESULT CloneSelection() override { return E_NOTIMPL; }
  HRESULT DeleteSelection() override { return E_NOTIMPL; }
  HRESULT SelectAll() override { return E_NOTIMPL; }
  HRESULT RecognizeSelectionAs(int, const QString&) override { return E_NOTIMPL; }
  HRESULT RecognizeSelection() override { return E_NOTIMPL; }
  HRESULT GroupSelection() override { return E_NOTIMPL; }
  HRESULT UngroupSelection() override { return E_NOTIMPL; }
  HRESULT MoveSelectionToFront() override { return E_NOTIMPL; }
  HRESULT MoveSelectionToBack() override { return E_NOTIMPL; }
  HRESULT MoveSelectionForward() override { return E_NOTIMPL; }
  HRESULT MoveSelectionBackward() override { return E_NOTIMPL; }
  HRESULT InvalidateSelection() override { return E_NOTIMPL; }
  HRESULT RefreshSelectionAndText() override { return E_NOTIMPL; }
  HRESULT SelectAllLocked() override { return E_NOTIMPL; }
  HRESULT ShowAllLinks(DWORD) override { return E_NOTIMPL; }
  HRESULT InvalidateLinkMarks() override { return E_NOTIMPL; }
  bool IsShowingLinks() override { return {}; }
  void EndDrag() override {}
  bool SelectionHasLockFlags(LONG, BYTE) override { return {}; }
  bool SelectionIsInfiniteCloner() override { return {}; }
  bool TakeFlashDragFlag() override { return {}; }
  void GetSelectionKinds(std::vector<LONG>*) override {}
  bool SelectionHasNoEditableProperties() override { return {}; }
  bool SelectionHasSoundOnObjectClick() override { return {}; }
  bool SelectionHasLinkOnObjectClick() override { return {}; }
  bool SelectionContainsFlash() override { return {}; }
  bool SelectionContainsFlashVideo() override { return {}; }
  bool SelectionContainsFlashObject() override { return {}; }
  bool PageHasLinks() override { return {}; }
  bool CanMoveSelectionForward() override { return {}; }
  bool CanMoveSelectionBackward() override { return {}; }
  bool CanMoveSelectionToBack() override { return {}; }
  bool CanMoveSelectionToFront() override { return {}; }
  bool CanGroupSelection() override { return {}; }
  bool CanUngroupSelection() override { return {}; }
  bool IsReadOnlyPage() override { return {}; }
  bool CanRecognizeSelection() override { return {}; }
  bool CanEditSelectionText() override { return {}; }
  bool CanEditSelectionProperties() override { return {}; }
  // Read afresh at each call, so a test can change the zoom between two actions of the view.
  float GetZoom() override { return zoom; }
  void OnVisibleRectChanged() override {}
  HRESULT OnKeyDown(UINT, UINT) override { return E_NOTIMPL; }
  HRESULT OnKeyUp(UINT, UINT) override { return E_NOTIMPL; }
  void InvalidateWholePage() override {}
  void InvalidatePageArea(const RECT*) override {}
  void OnToolChanged(LONG, LONG) override {}
  bool Undo() override { return {}; }
  bool Redo() override { return {}; }
  bool CanUndo() override { return {}; }
  bool CanRedo() override { return {}; }
  HRESULT NotifyHost9() override { return E_NOTIMPL; }
  HRESULT NotifyHost11() override { return E_NOTIMPL; }
  HRESULT ShowSelectionProperties() override { return E_NOTIMPL; }
  int GetTextEditorState() override { return {}; }
  void EditSelectedText() override {}
  bool FinishTextEditing() override { return {}; }
  bool IsEditingText() override { return {}; }
  HRESULT ExtendPage(LONG, bool) override { return E_NOTIMPL; }
  void DrawSnapGuides(ZDGraphicsContext*) override {}
  void DrawObjectComments(ZDGraphicsContext*) override {}
  bool PauseObjectSound(LONG) override { return {}; }

  // What follows is public so that tests can set the answers directly and read init back. The
  // defaults describe an idle page: nothing selected, no link, no drop accepted, zoom 1.
  CInit init;
  LONG captureAnswer = 0;
  HRESULT doubleClickAnswer = E_NOTIMPL;
  float zoom = 1.0f;
  QString link;  // the selection's link (property 8) when not empty
  bool acceptsContent = false;
  int selectionCount = 0;
  // The pointers must not be null, since GetSelectedAnnotationList calls AddRef on each of them.
  std::vector<IAnnotation4Base*> selected;    // not owned
  std::vector<RECT>* contentDrawn = nullptr;  // not owned
  std::chrono::milliseconds contentDelay{0};  // what each content rectangle takes to draw (a dense page)
  bool passingMarks = false;

 private:
  // One format for the three pointer calls: name, contact, flags, then the position, with the
  // numbers in decimal. Tests compare whole lines, so a change to a space or comma here breaks
  // their expected logs.
  void Record(const char* what, USHORT contact, UINT flags, LONG x, LONG y) {
    m_log->push_back(std::string(what) + " " + std::to_string(contact) + " " + std::to_string(flags) + " " +
                     std::to_string(x) + "," + std::to_string(y));
  }
  std::vector<std::string>* m_log;
};
