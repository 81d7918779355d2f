// CPageLayer: the base of every layer of a whiteboard page's chain, with one virtual operation
// per kind of event or query and the same default for each: pass the call on unchanged to the
// next layer, or, at the end of the chain, answer that nobody took it.
//
// Rules: a layer owns its next layer and deletes it with itself, so deleting the head deletes the
// chain, each layer once; the next layer never changes after construction. A layer that takes an
// event answers without calling the base, and the layers below never see it. Points reaching a
// layer below the head are page units. At the end of the chain HRESULT operations answer
// E_NOTIMPL, boolean ones false, counts 0, the drop position (0, 0). UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "core/files/path.h"
#include "page/interfaces/every_contact.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

class CAnnProp;
class ZDGraphicsContext;
class ZDImage;
struct IPlatformServices;

class CPageLayer {
 public:
  explicit CPageLayer(CPageLayer* next) : m_next(next) {}
  virtual ~CPageLayer();
  CPageLayer(const CPageLayer&) = delete;
  CPageLayer& operator=(const CPageLayer&) = delete;

  virtual bool CanDragOut(LONG x, LONG y);
  virtual HRESULT BeginDragOut(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y);
  // Layers paint the ones below them first, so the page is painted bottom-up.
  virtual void Paint(ZDGraphicsContext* context, const RECT& clip);
  // The caller has set *capture to 0: 1 captures the pointer and confines the cursor, 2 captures.
  virtual HRESULT OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG* capture);
  virtual HRESULT OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y);
  virtual void OnToolChanged(LONG toolKind, LONG contact);
  // A contact ends without its release: the view lost the pointer's capture, the application
  // went inactive, a touch was cancelled. Unlike the events it reaches every layer: each drops
  // what it keeps for the contact (kEveryContact: for all of them), reports the area that leaves
  // to repaint, and passes the call on. Whatever the contact had changed on the page stays.
  virtual void OnContactCancelled(LONG contact);
  virtual HRESULT OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y);
  // S_OK: taken; S_FALSE or E_NOTIMPL make the view treat it as a press.
  virtual HRESULT OnDoubleClick(LONG x, LONG y);
  virtual HRESULT OnSetCursor(IPlatformServices* cursors, LONG x, LONG y);
  virtual HRESULT OnContextMenu(UINT flags, LONG x, LONG y);
  // The layers take over the drag image only for the call.
  virtual void OnDragEnter(LONG dropKind, ZDImage* dragImage, BYTE copy, LONG x, LONG y);
  virtual HRESULT OnDrop(LONG dropKind, LONG x, LONG y, const std::vector<CFilePath>& files);
  virtual bool CanAcceptDrop(LONG dropKind, LONG x, LONG y);
  virtual POINT GetDropPosition(LONG x, LONG y);
  virtual bool OnDropMove(LONG x, LONG y);
  virtual void OnDragLeave();
  virtual bool OnDragOver(LONG dropKind, BYTE copy, LONG x, LONG y);
  virtual int GetSelectionCount();
  virtual bool SelectionHasLockFlags(LONG mask, BYTE exact);
  virtual bool SelectionIsInfiniteCloner();
  virtual bool TakeFlashDragFlag();
  virtual HRESULT GetSelectionProperty(CAnnProp& value);
  virtual HRESULT SetSelectionProperty(const CAnnProp& value);
  virtual void SelectByIdList(const std::vector<LONG>& ids);
  virtual HRESULT SetSelectionProperties(const std::vector<const CAnnProp*>& values);
  virtual HRESULT SetLink(const QString& target, LONG linkArea, LONG options);
  virtual HRESULT DeleteSelection();
  virtual HRESULT SelectAll();
  virtual HRESULT SelectAllLocked();
  // S_OK when a layer took the key; negative lets the page and the view apply their defaults.
  virtual HRESULT OnKeyDown(UINT key, UINT repeatAndFlags);
  virtual HRESULT OnKeyUp(UINT key, UINT repeatAndFlags);
  virtual HRESULT OnAppActivate(BYTE active);
  virtual HRESULT OnChar(LONG x, LONG y, UINT character);
  // True when a layer's own history answered (the text editor); else the document's undo.
  virtual bool Undo();
  virtual bool Redo();
  virtual bool CanUndo();
  virtual bool CanRedo();

 protected:
  CPageLayer* Next() const { return m_next; }

 private:
  CPageLayer* m_next;
};
