// IPageParent: the host requests that every whiteboard page forwards to the view that shows it.
//
// Rules: points are in page units unless an operation says otherwise; menus answer the chosen
// entry's number, 0 for none. The page keeps the parent without a reference. UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "core/files/path.h"
#include "core/zd/zd_types.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct IAnnotation4Base;
struct IRichEditWrapper;
struct ISoundPlayer;
struct AnnotationMenuState;
class ZDImage;

struct IPageParent {
  virtual ~IPageParent() = default;

  // The locked-object menu; 1 to 5, 0 for none.
  virtual int ShowLockedObjectMenu(float x, float y) = 0;
  // The infinite-cloner menu; 1 when its entry is chosen.
  virtual int ShowClonerMenu(float x, float y) = 0;
  // The empty page's menu: 1 "Clear", 2 "Set Background Color...", 3 "Select All", else 0.
  virtual int ShowPageMenu(float x, float y) = 0;
  // The selection's menu, laid out by the state flags; the selection layer's choice number.
  virtual int ShowAnnotationMenu(const AnnotationMenuState& state, float x, float y) = 0;
  virtual void ShowSelectionProperties(const std::vector<IAnnotation4Base*>& objects) = 0;
  virtual void EditLinkOfSelection() = 0;
  virtual void AddSound() = 0;
  // An OLE drag of the objects out of the page; true only when they were moved elsewhere.
  virtual bool StartDragOut(const std::vector<IAnnotation4Base*>& objects) = 0;
  virtual void Reserved9() = 0;
  virtual void SetStoredIndex(LONG value) = 0;
  virtual void Reserved11() = 0;
  // False when none is stored.
  virtual bool GetStoredIndex(LONG* value) = 0;
  virtual void InvalidatePageRect(const RECT& rect) = 0;
  // The page shows another part of itself (scrolled, laid out again): the window shows it anew,
  // while nothing of the page's content changed.
  virtual void ShowVisiblePart() = 0;
  virtual void SetDisplayFlag(const RECT& pageRect, const RECT& visibleRect, bool horizontalScroll) = 0;
  virtual bool HasFocus() = 0;
  // True with the chosen 0x00BBGGRR colour, false when dismissed.
  virtual bool ChooseColorAtCursor(BYTE option, LONG currentColor, LONG* chosen) = 0;
  // True with the path of the new image file, false when cancelled.
  virtual bool ChooseTransparentColor(const CFilePath& image, CFilePath* newImage) = 0;
  // Called after every change of the selection; empty in the view.
  virtual void Reserved18() = 0;
  virtual void FollowLink(const QString& target) = 0;
  // Follows the link after the double-click time plus 100 ms unless a double click came first.
  virtual void DeferLinkClick(const QString& target) = 0;
  // A new player for the file (the caller owns it), or null when it cannot be opened.
  virtual ISoundPlayer* CreateSoundPlayer(const CFilePath& soundFile) = 0;
  // The in-place editor over the text object at the current zoom, with one reference for the
  // caller; null when none can be made.
  virtual IRichEditWrapper* CreateTextEditor(IAnnotation4Base* textObject) = 0;
  // 0 "Next Page", 1 "Previous Page", 2 "First Page", 3 "Last Page", translated.
  virtual void GetPageNavigationText(int code, QString* text) = 0;
  // 23 by 23 pixels; owned by the view.
  virtual ZDImage* GetCloseBoxImage() = 0;
  // 0 to 1 of the bar's range; 0 without a bar.
  virtual float GetScrollFraction(int index) = 0;
  virtual void SetScrollInfoFraction(float visibleFraction, float positionFraction, const RECT& bar, int index) = 0;
  virtual void OnPageDisplayed(const QString& pageName) = 0;
  // The view's implementation does nothing.
  virtual void CheckSpelling(const std::vector<LONG>& textObjectIds) = 0;
};
