// CRichEditWrapper: the in-place rich-text editor. While a text object is edited a real rich edit
// control (CPagoraRichEditCtrl, control id 155) lies over the object's place in the view at the
// page's zoom, framed by a hatched border with round handles (CPagoraRectTracker), with the
// "Fonts" toolbar (CRichEditToolBar) floating beside it. The page's text editing layer drives
// it through IRichEditWrapper and at the end takes the edited text back as a new rich text.
//
// Rules: counted — the creator holds the first reference and the editor deletes itself at the
// last Release, destroying its toolbar and control and telling the host to forget it. The
// frame rectangle always equals the control's window rectangle (view client coordinates). The
// box widens itself to its longest line (never narrower) until its size is fixed: by the user's
// resize, by wrapping text, by centred or anchored alignment, or by a fixed-size text. Inserting
// text (symbols) goes in at the selection directly; the user's clipboard is never touched.
// UI thread only.
#pragma once

#include <QString>

#include "core/win/library_loader.h"
#include "platform/ui/controls/rich_edit.h"
#include "view/interfaces/rich_edit_wrapper.h"
#include "view/pagora_rect_tracker.h"
#include "view/pagora_rich_edit_ctrl.h"
#include "view/rich_edit_toolbar.h"

struct IAnnotation4Base;
class ZDGraphicsContext;

// What the editor asks of the window that hosts it.
struct IRichEditHost {
  virtual POINT PageToClient(LONG x, LONG y) = 0;
  virtual POINT ClientToPage(LONG x, LONG y) = 0;
  // Two pages side by side: the box may widen past the first page's right edge.
  virtual bool IsDualDisplay() = 0;
  // The editor is going: the host drops its pointer.
  virtual void ForgetTextEditor(CRichEditWrapper* editor) = 0;
  // The toolbar was closed from its caption: text editing ends and the host takes the focus.
  virtual void EndTextEditingFromToolbar() = 0;
  // The text colour popup at a screen point; true with the chosen colour.
  virtual bool ChooseTextColor(CWnd* parent, POINT screenPoint, COLORREF current, COLORREF* chosen) = 0;

 protected:
  ~IRichEditHost() = default;
};

class CRichEditWrapper final : public IRichEditWrapper {
 public:
  static constexpr UINT kControlId = 155;

  explicit CRichEditWrapper(IRichEditHost* host);

  // IUnknown.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // IRichEditWrapper.
  bool HandleMouseDown(int x, int y, bool track, RECT* pageRect) override;
  HRESULT GetSelectionProperty(CAnnProp& value) override;
  HRESULT SetSelectionProperty(const CAnnProp& value) override;
  void SelectAll() override;
  bool CanUndo() override;
  bool CanRedo() override;
  bool Undo() override;
  bool Redo() override;
  void DeleteSelection() override;
  void ReplaceTextWithChar(char16_t character) override;
  CTextProperties* EndEdit(RECT* pageRect, float* scale) override;
  BOOL UpdateCursor() override;
  void MoveTo(int x, int y) override;
  void FlashToolbar() override;
  void SetFocus() override;
  void Show() override;

  // Prepares the editor for one text object at the page zoom; E_UNEXPECTED, with nothing shown,
  // when the control window cannot be made.
  HRESULT BeginEdit(CWnd* view, UINT id, IAnnotation4Base* textObject, float pageZoom);
  bool HasFocus() const;
  POINT GetPagePosition() const { return POINT{m_pageX, m_pageY}; }
  // The frame into the back buffer, while the control shows.
  void DrawOverlay(ZDGraphicsContext* context) const;
  // Widens the box to its longest line; on every change of the text.
  void AutoWiden();
  // The control's window and the frame go to the client rectangle.
  void SetEditorRect(const RECT& rect, bool repaint);
  // EN_REQUESTRESIZE: a taller content makes the box taller, never shorter.
  void OnRequestResize(const RECT& requested);

  // For the toolbar.
  LRESULT ApplyCharFormat(CHARFORMAT2W& format);
  DWORD GetSelectionCharFormat(CHARFORMAT2W& format);
  DWORD GetParaFormat(PARAFORMAT2& format);
  BOOL SetParaFormat(PARAFORMAT2& format);
  bool IsSuperscript();
  bool IsSubscript();
  void CenterText();
  // Inserts the text at the selection as one undo step, in the selection's format.
  void PasteText(const QString& text);
  // The edit context menu at a screen point.
  void ShowContextMenu(int screenX, int screenY);

  CPagoraRichEditCtrl& Control() { return m_control; }
  CRichEditToolBar& Toolbar() { return m_toolbar; }
  const CPagoraRectTracker& Tracker() const { return m_tracker; }
  IRichEditHost* Host() const { return m_host; }
  float Scale() const { return m_scale; }
  int ZoomPercent() const { return m_zoomPercent; }
  bool IsSizeFixed() const { return m_sizeFixed; }
  bool IsCentred() const { return m_centredText; }

 private:
  ~CRichEditWrapper() override;
  CRect WindowRectInView() const;

  CPagoraRichEditCtrl m_control;
  int m_lastTextLength = -1;
  bool m_centredText = false;
  CWnd* m_view = nullptr;
  CPagoraRectTracker m_tracker;
  CRichEditToolBar m_toolbar;
  ULONG m_refs = 1;
  bool m_sizeFixed = false;
  bool m_growsLeft = false;
  int m_pageX = 0, m_pageY = 0;
  float m_scale = 1.0f;
  int m_zoomPercent = 100;
  CUser32Loader m_user32;
  IRichEditHost* m_host;
};
