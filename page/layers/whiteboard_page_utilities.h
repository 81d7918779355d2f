// IWhiteboardPageUtilities: the services a whiteboard page offers the layers of its chain (zoom,
// page model and controller, selection, the dirty area and its batches, and the host requests it
// forwards to the view); with the two scope objects of the page, CPageRedrawGuard (a page
// controller's redraw batch) and CInvalidateBatchGuard (the page's invalidate batch).
//
// Rules: the page implements it and outlives its layers, which keep it as a plain pointer;
// nobody deletes the page through it. Rectangles are page units. Inside an invalidate batch dirty
// rectangles join into one, which reaches the view once when the outermost batch ends. UI
// thread only.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "annotations/annotation.h"
#include "core/files/path.h"
#include "document/page_controller.h"
#include "document/page_model.h"
#include "platform/com/com_ptr.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"
#include "view/interfaces/rich_edit_wrapper.h"

class IKAVRAInkRecognizer;
class ZDImage;
struct AnnotationMenuState;
struct IAnnotation4Base;
struct INotePageModel;
struct ISelectedAnnotations;
struct ITempFileManager;
struct IContentFolderRoots;

struct IWhiteboardPageUtilities {
  virtual float GetZoom() = 0;
  // The zoom objects are drawn in; the same as GetZoom on a single page.
  virtual float GetDrawingZoom() = 0;
  virtual void MapRectToHost(float* x, float* y, float* width, float* height) = 0;
  virtual void MapRectFromHost(float* x, float* y, float* width, float* height) = 0;
  virtual bool IsActivePage() = 0;
  virtual HRESULT ExtendPage(LONG amount, bool scroll) = 0;
  virtual INotePageController* GetPageController() = 0;
  virtual INotePageModel* GetPageModel() = 0;
  virtual ITempFileManager* GetTempFileManager() = 0;
  // The gallery's content folders, null while there is no gallery.
  virtual IContentFolderRoots* GetContentFolderRoots() { return nullptr; }
  // Null while the page has no selection layer.
  virtual ISelectedAnnotations* GetSelection() = 0;
  virtual bool ChooseTransparentColor(const CFilePath& image, CFilePath* newImage) = 0;
  virtual void AddDirtyRect(const RECT& rect) = 0;
  virtual void NotifyHost18() = 0;
  virtual bool StartDragOut(const std::vector<IAnnotation4Base*>& objects) = 0;
  virtual HRESULT SelectAll() = 0;
  virtual int ShowLockedObjectMenu(float x, float y) = 0;
  virtual int ShowClonerMenu(float x, float y) = 0;
  virtual int ShowPageMenu(float x, float y) = 0;
  virtual int ShowAnnotationMenu(const AnnotationMenuState& state, float x, float y) = 0;
  virtual bool HasFocus() = 0;
  virtual bool ChooseColorAtCursor(BYTE option, LONG currentColor, LONG* chosen) = 0;
  virtual void FollowLink(const QString& target) = 0;
  virtual void DeferLinkClick(const QString& target) = 0;
  // Pauses, resumes or starts the object's sound.
  virtual void ToggleObjectSound(LONG objectId, const CFilePath& soundFile) = 0;
  virtual bool PauseObjectSound(LONG objectId) = 0;
  // Puts the new text object in the old one's place with one undo step and answers its editor.
  virtual CComPtr<IRichEditWrapper> ReplaceWithTextObject(IAnnotation4Base* oldObject,
                                                          IAnnotation4Base* textObject) = 0;
  virtual CComPtr<IRichEditWrapper> CreateTextEditor(IAnnotation4Base* textObject) = 0;
  virtual void ShowSelectionProperties(const std::vector<IAnnotation4Base*>& objects) = 0;
  virtual void EditLinkOfSelection() = 0;
  virtual void AddSound() = 0;
  virtual void CheckSpelling(const std::vector<LONG>& textObjectIds) = 0;
  virtual void SetStoredIndex(LONG value) = 0;
  virtual bool GetStoredIndex(LONG* value) = 0;
  virtual bool FinishTextEditing() = 0;
  virtual bool IsEditingText() = 0;
  virtual void GetPageNavigationText(int code, QString* text) = 0;
  virtual ZDImage* GetCloseBoxImage() = 0;
  virtual void BeginInvalidateBatch() = 0;
  virtual void EndInvalidateBatch() = 0;
  // The view's handwriting recognizer (not owned), or null when there is none.
  virtual IKAVRAInkRecognizer* GetInkRecognizer() { return nullptr; }

 protected:
  ~IWhiteboardPageUtilities() = default;
};

// The page's invalidate batch for a scope.
class CInvalidateBatchGuard {
 public:
  explicit CInvalidateBatchGuard(IWhiteboardPageUtilities* page) : m_page(page) { m_page->BeginInvalidateBatch(); }
  ~CInvalidateBatchGuard() { m_page->EndInvalidateBatch(); }
  CInvalidateBatchGuard(const CInvalidateBatchGuard&) = delete;
  CInvalidateBatchGuard& operator=(const CInvalidateBatchGuard&) = delete;

 private:
  IWhiteboardPageUtilities* m_page;
};

// A page controller's redraw batch for a scope; its repaints are flushed when it ends, unless
// the flag says otherwise.
class CPageRedrawGuard {
 public:
  explicit CPageRedrawGuard(INotePageController* controller, bool flush = true)
      : m_controller(controller), m_flush(flush) {
    m_controller->BeginRedrawBatch();
  }
  ~CPageRedrawGuard() { m_controller->EndRedrawBatch(m_flush); }
  CPageRedrawGuard(const CPageRedrawGuard&) = delete;
  CPageRedrawGuard& operator=(const CPageRedrawGuard&) = delete;

 private:
  INotePageController* m_controller;
  bool m_flush;
};

// The whole page in page units, at the page's own height: what a layer repaints when it cannot
// tell what it covered.
inline RECT WholePageRect(IWhiteboardPageUtilities* page) {
  INotePageModel* model = page->GetPageModel();
  return RECT{0, 0, kPageWidth, model ? model->GetPageHeight() : 600};
}

// Holds a reference that a model call handed out (GetAnnotationAt, GetAnnotationById, hit tests).
inline CComPtr<IAnnotation4Base> TakeReference(IAnnotation4Base* annotation) {
  CComPtr<IAnnotation4Base> held;
  held.Attach(annotation);
  return held;
}
