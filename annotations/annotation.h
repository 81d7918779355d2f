// The page object interface, IAnnotation4Base, with the kind codes, hit codes, request flags, lock
// bits and write modes that every holder of page objects speaks.
//
// Rules: every page object (ink, shapes, lines, text, pictures, groups, Flash) sits behind this one
// interface; the order of the operations is part of the contract. Nothing throws; operations answer
// HRESULTs, and an operation a kind does not support answers E_NOTIMPL with its out values emptied.
// Coordinates are page units as 32-bit floats (a page is 800 units wide); an object is its unrotated
// frame, a clockwise rotation in degrees about the frame centre and two mirror flags. Reference
// counts are plain (UI thread only).
#pragma once

#include <QString>
#include <vector>

#include "core/zd/zd_types.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

class TiXmlElement;
class ZDGraphicsContext;
class ZDRegion;
struct IKAVRAXMLWriter;
class CAnnProp;

// Kind codes, the answer of GetKind.
enum : LONG {
  ANNKIND_TEXT = 1,
  ANNKIND_PEN = 2,
  ANNKIND_SHAPE = 3,
  ANNKIND_LINE = 4,
  ANNKIND_GROUP = 5,
  ANNKIND_PICTURE = 6,
  ANNKIND_METAFILE = 7,
  ANNKIND_FLASH = 8,
  ANNKIND_HIGHLIGHTER = 9,
  ANNKIND_FANCY_PEN = 10,
  ANNKIND_FLASH_VIDEO = 11,
};
// One past the largest kind code, for tables indexed by kind.
inline constexpr LONG kAnnotationKindLimit = 12;

// Hit codes; a hit test asks for codes by the same bits.
enum : LONG {
  HIT_NONE = 1,
  HIT_BODY = 2,
  HIT_INTERIOR = 8,
  HIT_RESIZE_HANDLE = 16,
  HIT_ROTATE_HANDLE = 32,
  HIT_MENU_HANDLE = 64,
  HIT_LINK_ICON = 128,
  HIT_SOUND_ICON = 256,
  HIT_LIVE_CONTENT = 1024,
};

// Lock bits (ANNPROP_LOCK_FLAGS).
enum : LONG {
  LOCK_NO_SELECT = 2,
  LOCK_NO_RESIZE = 4,
  LOCK_NO_ROTATE = 8,
  LOCK_NO_MOVE = 16,
  LOCK_ALL = 30,
};

// Write modes of WriteSvg.
enum : int {
  SVGMODE_DOCUMENT = 0,  // document pages, clipboard, tools and clones
  SVGMODE_LEGACY_1 = 1,
  SVGMODE_LEGACY_2 = 2,
  SVGMODE_HTML = 4,       // the HTML export
  SVGMODE_THUMBNAIL = 5,  // thumbnails and gallery items
};

// Classification of a rectangle against an object (IsInsideRect, IntersectsRect).
enum : LONG {
  RECT_OUTSIDE = 1,
  RECT_MOSTLY_INSIDE = 2,
  RECT_TOUCHES = 4,
};

struct IAnnotation4Base : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{F7AE129F-7EFA-030A-1017-10309388EFAA}");

  virtual HRESULT SetProperty(const CAnnProp& value) = 0;
  virtual HRESULT GetProperty(CAnnProp& value) = 0;
  virtual HRESULT ReadSvg(const TiXmlElement* element) = 0;
  virtual HRESULT WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) = 0;
  virtual HRESULT SetInkStyle(LONG unused1, LONG unused2, LONG colour, float thickness, LONG transparency) = 0;
  virtual HRESULT GetBounds(RECT* bounds, bool withHandles, float zoom) = 0;
  virtual LONG HitTestPoint(LONG x, LONG y, float zoom, DWORD requestFlags, QString* text) = 0;
  virtual LONG IsInsideRect(const RECT& rect) = 0;
  virtual LONG IntersectsRect(const RECT& rect) = 0;
  virtual HRESULT EraseAtPoint(float x, float y, float radius, RECT* changed) = 0;
  virtual HRESULT EraseInRegion(const ZDRegion& region, RECT* changed) = 0;
  virtual HRESULT EraseInPolygon(const Gdiplus::PointF corners[4], RECT* changed) = 0;
  virtual HRESULT Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth, float clipHeight,
                       bool drawAlways, float zoom) = 0;
  virtual HRESULT DrawClipped(ZDGraphicsContext* context, const RECT* clip, bool drawAlways, float zoom) = 0;
  virtual HRESULT GetPoints(LONG selector, std::vector<Gdiplus::PointF>* points, LONG option) = 0;
  virtual HRESULT SetPoints(const std::vector<Gdiplus::PointF>& points) = 0;
  virtual HRESULT BeginCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG value2) = 0;
  virtual HRESULT ContinueCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG value2,
                                 RECT* repaint) = 0;
  virtual HRESULT EndCreate(ZDGraphicsContext* context, float x, float y, LONG value) = 0;
  virtual HRESULT SplitStrokes(bool* split, LONG option) = 0;
  virtual HRESULT Reserved24(LONG value1, LONG value2) = 0;
  virtual HRESULT Reserved25(LONG value) = 0;
  virtual HRESULT DrawSelection(ZDGraphicsContext* context, float zoom, DWORD handleFlags, bool active) = 0;
  virtual HRESULT DrawDecorations(ZDGraphicsContext* context, float zoom, DWORD animationStartTick) = 0;
  virtual HRESULT DrawHoverGlow(ZDGraphicsContext* context, float zoom) = 0;
  virtual HRESULT DragHandle(LONG hitCode, float zoom, float x, float y, bool keepAspect, float* distance) = 0;
  virtual HRESULT MapRect(float oldLeft, float oldTop, float oldRight, float oldBottom, float newLeft, float newTop,
                          float newRight, float newBottom, float rotation) = 0;
  virtual HRESULT GetRect(float* left, float* top, float* right, float* bottom) = 0;
  virtual HRESULT SetRect(float left, float top, float right, float bottom) = 0;
  virtual HRESULT Offset(float dx, float dy) = 0;
  virtual float GetRotation() = 0;
  virtual HRESULT SetRotation(float degrees) = 0;
  virtual HRESULT DrawLinkIcon(ZDGraphicsContext* context, float zoom) = 0;
  virtual HRESULT DrawSoundIcon(ZDGraphicsContext* context, float zoom) = 0;
  virtual LONG GetKind() = 0;
  virtual LONG ToggleOnClick(float x, float y) = 0;
  virtual void StopActiveContent() = 0;
  virtual void NotifyChildren(LONG value1, LONG value2, LONG value3) = 0;
  virtual LONG GetPictureIndex() = 0;
  virtual HRESULT Reserved43(LONG value1, LONG value2, LONG value3) = 0;
  virtual bool MustWriteAsPicture(int mode) = 0;
  virtual HRESULT GetLinkIconAnchor(Gdiplus::PointF anchor[2]) = 0;
  virtual HRESULT GetMinimumSize(float* width, float* height) = 0;
  virtual LONG HitTestHandles(float x, float y, float zoom, DWORD requestFlags) = 0;
  virtual LONG HitTestLinkIcon(DWORD requestFlags, float x, float y, float zoom, QString* text) = 0;
  virtual LONG HitTestSoundIcon(DWORD requestFlags, float x, float y, float zoom, QString* text) = 0;
  virtual LONG HitTestMenuHandle(float x, float y, float zoom, DWORD requestFlags) = 0;
  virtual LONG HitTestBody(float x, float y, float zoom, DWORD requestFlags) = 0;
  virtual void DeflateByStroke(Gdiplus::RectF* rect, float zoom) = 0;
  virtual HRESULT GetMenuHandlePos(Gdiplus::PointF* position, float zoom) = 0;
  virtual HRESULT GetLinkIconRect(Gdiplus::RectF* rect, float zoom) = 0;
  virtual HRESULT GetSoundIconRect(Gdiplus::RectF* rect, float zoom) = 0;
  virtual void InflateByStroke(Gdiplus::RectF* rect, float zoom) = 0;
};

// The identity of the group's child list, IAnnotation4List; the group kind declares the interface
// with this identity and answers it. No other kind does.
inline constexpr IID IID_IAnnotation4List = platform::MakeGuid("{F7AE129F-7EFA-DEAD-1017-3A309388EFAA}");
