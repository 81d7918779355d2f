// CTextEditingLayer: in-place text editing on a page. While a text object is edited the view's
// rich-text editor (IRichEditWrapper) shows over it, and this layer routes clicks, typing,
// property changes, undo and redo to the editor; ending the edit writes the text back, places
// the object where the editor ended, or removes it when it was emptied (framed text leaves its
// shape). It also creates text: with the text tool, and by typing a character on the page.
//
// Rules: "editing" means an editor is held; EndEdit is the one path that ends it (a click or a
// right-click outside the text, a tool change of the mouse, undo or redo past the editor's own
// history, the page, the layer's end, a change of the object the editor does not take). The
// editor's own history answers undo first. A click
// outside the text while editing only ends the edit. A text being created with the tool is
// held from pointer down to pointer up of the mouse only. Typing is not reentrant: a character
// that comes back while one is being put into the editor is dropped, and neither a space nor a
// control character (DEL and the C1 controls too) makes a text. UI thread only.
#pragma once

#include <memory>

#include "page/layers/layer_hosts.h"
#include "page/layers/page_layer.h"
#include "platform/com/com_ptr.h"
#include "view/interfaces/rich_edit_wrapper.h"

struct IAnnotation4Base;
struct IToolManager;
struct IWhiteboardPageUtilities;

class CTextEditingLayer final : public CPageLayer {
 public:
  CTextEditingLayer(const CLayerHosts& hosts, CPageLayer* next);
  ~CTextEditingLayer() override;

  void BeginEdit(CComPtr<IRichEditWrapper> editor, IAnnotation4Base* object);
  // The object that was edited (a reference held), or null when nothing was.
  CComPtr<IAnnotation4Base> EndEdit();
  // Ends the edit and selects the text object it wrote back, so a change of the object itself
  // (a flip, a lock) reaches it; false when nothing was edited or the emptied text went away.
  bool EndEditIntoSelection();
  bool IsEditing() const { return m_editor != nullptr; }
  void ShowToolbarHint();
  void FocusEditor();

  bool CanDragOut(LONG x, LONG y) override;
  void Paint(ZDGraphicsContext* context, const RECT& clip) override;
  HRESULT OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG* capture) override;
  HRESULT OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  void OnToolChanged(LONG toolKind, LONG contact) override;
  HRESULT OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  HRESULT OnDoubleClick(LONG x, LONG y) override;
  HRESULT OnSetCursor(IPlatformServices* cursors, LONG x, LONG y) override;
  HRESULT OnContextMenu(UINT flags, LONG x, LONG y) override;
  int GetSelectionCount() override;
  HRESULT GetSelectionProperty(CAnnProp& value) override;
  HRESULT SetSelectionProperty(const CAnnProp& value) override;
  HRESULT SetSelectionProperties(const std::vector<const CAnnProp*>& values) override;
  HRESULT SetLink(const QString& target, LONG linkArea, LONG options) override;
  HRESULT DeleteSelection() override;
  HRESULT SelectAll() override;
  HRESULT OnChar(LONG x, LONG y, UINT character) override;
  bool Undo() override;
  bool Redo() override;
  bool CanUndo() override;
  bool CanRedo() override;

 private:
  void StartEditing(IAnnotation4Base* object, UINT character);
  void Place(IAnnotation4Base* object, float scale, const RECT& rect, bool anchored);
  void RemoveEmptied(IAnnotation4Base* object);
  bool EditorClaims(LONG x, LONG y);
  void ClearSelection();
  HRESULT FrameShapeText(IAnnotation4Base* shape);
  LONG ZoomPercent();

  IToolManager* m_tools;
  IWhiteboardPageUtilities* m_page;
  CComPtr<IRichEditWrapper> m_editor;
  CComPtr<IAnnotation4Base> m_edited;
  LONG m_savedOpacity = 255;
  CComPtr<IAnnotation4Base> m_creating;
  // Set while a character is handed to the editor: one the editor passes back meanwhile is dropped.
  bool m_typing = false;
};
