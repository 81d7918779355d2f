// CAnnotationBase: the part of every page object that all kinds share — reference counting, the
// common properties, the frame, rotation and mirror flags, the shared geometry of handles and hit
// tests, and the default answer of every operation a kind does not support.
//
// Rules: a kind is a small class over this base (directly or through an intermediate base); it
// implements WriteSvg, Draw and GetKind and overrides what it needs. Its own property ids go into
// GetKindProperty / SetKindProperty, which the base asks first, after checking the property table
// (annotation_props.h). The object is kept small: the rarely used texts (scripts, comment, link,
// sound, foreign data, metadata, snap hint) live in one block made on first use. The working-folder
// service is kept without a reference and may be null. UI thread only; the count is plain.
// Rotations below 0.0001 degree in magnitude are not applied to points or to the graphics context;
// the transforms that turn points and contexts are made where they are used, not kept per object.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "core/zd/zd_types.h"

struct ITempFileManager;

// Link kinds, decided when the link is set.
enum : BYTE {
  LINKKIND_WEB = 0,
  LINKKIND_FILE = 1,
  LINKKIND_FIRST_PAGE = 2,
  LINKKIND_LAST_PAGE = 3,
  LINKKIND_PREVIOUS_PAGE = 4,
  LINKKIND_NEXT_PAGE = 5,
  LINKKIND_PAGE = 6,
};

// SetRotation's marker for "keep the current rotation".
inline constexpr float kKeepRotation = 1e8f;

// The "none" point of GetMenuHandlePos.
inline constexpr float kNoMenuHandle = -9999.9f;

class CAnnotationBase : public IAnnotation4Base {
 public:
  // IUnknown
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // IAnnotation4Base: the shared answers.
  HRESULT SetProperty(const CAnnProp& value) override;
  HRESULT GetProperty(CAnnProp& value) override;
  HRESULT ReadSvg(const TiXmlElement* element) override;
  HRESULT SetInkStyle(LONG unused1, LONG unused2, LONG colour, float thickness, LONG transparency) override;
  HRESULT GetBounds(RECT* bounds, bool withHandles, float zoom) override;
  LONG HitTestPoint(LONG x, LONG y, float zoom, DWORD requestFlags, QString* text) override;
  LONG IsInsideRect(const RECT& rect) override;
  LONG IntersectsRect(const RECT& rect) override;
  HRESULT EraseAtPoint(float x, float y, float radius, RECT* changed) override;
  HRESULT EraseInRegion(const ZDRegion& region, RECT* changed) override;
  HRESULT EraseInPolygon(const Gdiplus::PointF corners[4], RECT* changed) override;
  HRESULT DrawClipped(ZDGraphicsContext* context, const RECT* clip, bool drawAlways, float zoom) override;
  HRESULT GetPoints(LONG selector, std::vector<Gdiplus::PointF>* points, LONG option) override;
  HRESULT SetPoints(const std::vector<Gdiplus::PointF>& points) override;
  HRESULT BeginCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG value2) override;
  HRESULT ContinueCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG value2,
                         RECT* repaint) override;
  HRESULT EndCreate(ZDGraphicsContext* context, float x, float y, LONG value) override;
  HRESULT SplitStrokes(bool* split, LONG option) override;
  HRESULT Reserved24(LONG value1, LONG value2) override;
  HRESULT Reserved25(LONG value) override;
  HRESULT DrawSelection(ZDGraphicsContext* context, float zoom, DWORD handleFlags, bool active) override;
  HRESULT DrawDecorations(ZDGraphicsContext* context, float zoom, DWORD animationStartTick) override;
  HRESULT DrawHoverGlow(ZDGraphicsContext* context, float zoom) override;
  HRESULT DragHandle(LONG hitCode, float zoom, float x, float y, bool keepAspect, float* distance) override;
  HRESULT MapRect(float oldLeft, float oldTop, float oldRight, float oldBottom, float newLeft, float newTop,
                  float newRight, float newBottom, float rotation) override;
  HRESULT GetRect(float* left, float* top, float* right, float* bottom) override;
  HRESULT SetRect(float left, float top, float right, float bottom) override;
  HRESULT Offset(float dx, float dy) override;
  float GetRotation() override { return m_rotation; }
  HRESULT SetRotation(float degrees) override;
  HRESULT DrawLinkIcon(ZDGraphicsContext* context, float zoom) override;
  HRESULT DrawSoundIcon(ZDGraphicsContext* context, float zoom) override;
  LONG ToggleOnClick(float x, float y) override;
  void StopActiveContent() override {}
  void NotifyChildren(LONG, LONG, LONG) override {}
  LONG GetPictureIndex() override { return -1; }
  HRESULT Reserved43(LONG value1, LONG value2, LONG value3) override;
  bool MustWriteAsPicture(int mode) override;
  HRESULT GetLinkIconAnchor(Gdiplus::PointF anchor[2]) override;
  HRESULT GetMinimumSize(float* width, float* height) override;
  LONG HitTestHandles(float x, float y, float zoom, DWORD requestFlags) override;
  LONG HitTestLinkIcon(DWORD requestFlags, float x, float y, float zoom, QString* text) override;
  LONG HitTestSoundIcon(DWORD requestFlags, float x, float y, float zoom, QString* text) override;
  LONG HitTestMenuHandle(float x, float y, float zoom, DWORD requestFlags) override;
  LONG HitTestBody(float x, float y, float zoom, DWORD requestFlags) override;
  void DeflateByStroke(Gdiplus::RectF*, float) override {}
  HRESULT GetMenuHandlePos(Gdiplus::PointF* position, float zoom) override;
  HRESULT GetLinkIconRect(Gdiplus::RectF* rect, float zoom) override;
  HRESULT GetSoundIconRect(Gdiplus::RectF* rect, float zoom) override;
  void InflateByStroke(Gdiplus::RectF*, float) override {}

  // Stores the angle unchanged, the keep-marker 1e8 included.
  void StoreRotation(float degrees) { m_rotation = degrees; }

  // Direct access for kinds, the factory and the utilities.
  ITempFileManager* GetTempFileManager() const { return m_files; }
  const Gdiplus::RectF& Frame() const { return m_frame; }
  void SetFrame(const Gdiplus::RectF& frame) { m_frame = frame; }
  bool IsMirroredH() const { return m_mirrorH; }
  bool IsMirroredV() const { return m_mirrorV; }
  LONG ObjectId() const { return m_objectId; }
  LONG Opacity() const { return m_opacity; }
  LONG Color() const { return m_color; }
  LONG LockFlags() const { return m_lockFlags; }
  bool IsCloner() const { return m_cloner; }
  bool HasLink() const;
  bool HasSound() const;
  // A link shown as an icon (link area 0), and a sound icon that is shown.
  bool ShowsLinkIcon() const;
  bool ShowsSoundIcon() const;
  LONG LinkArea() const { return m_linkArea; }
  LONG SoundLaunch() const { return m_soundLaunch; }
  BYTE LinkKind() const { return m_linkKind; }
  float StrokeMargin() const { return m_strokeMargin; }
  // The sound file's full path through the working-folder service, or the token without one.
  QString ResolvedSoundPath() const;

  // The texts; empty when never set.
  const QString& Link() const;
  const QString& SoundToken() const;
  const QString& Comment() const;
  const QString& MetadataToken() const;
  const QString& ForeignData() const;
  const std::string& SnapHint() const;
  const QString& Script(LONG id) const;  // ids 57 to 60

  // The common SVG attributes, written into the element a kind has just started, after its own
  // attributes; the transform attribute among them as TransformAttributeName says.
  HRESULT WriteCommonSvgAttributes(int mode, IKAVRAXMLWriter* writer);
  // "transform" for most kinds, "vqk_transform" for compounds (none for text, and none for a group
  // in the HTML export); null when none is written.
  const char* TransformAttributeName(int mode);
  // rotate(a,cx,cy), followed by scale(..)translate(..) when mirrored.
  HRESULT WriteTransformAttribute(const char* name, IKAVRAXMLWriter* writer);
  // The object as an "image" element holding a PNG rendering of itself. A failure to render or
  // to encode answers E_FAIL and writes nothing.
  HRESULT WriteAsPicture(IKAVRAXMLWriter* writer);
  // The "a" elements of the HTML export around (whole-object link) or after (icon link) the
  // object's element; nothing in other modes.
  HRESULT WriteHtmlLinkStart(int mode, IKAVRAXMLWriter* writer, int page);
  HRESULT WriteHtmlLinkEnd(int mode, IKAVRAXMLWriter* writer, int page);

  // Geometry helpers that the kinds share.
  // Rotates the point about the frame centre (or the given centre) by the rotation, or by its
  // negative to go from page to object coordinates.
  void RotatePoint(Gdiplus::PointF* point, bool toObject) const;
  void RotatePointAbout(Gdiplus::PointF* point, const Gdiplus::PointF& centre, bool toObject) const;
  // Reflects the point about the frame's centre lines as the mirror flags say.
  void MirrorPoint(Gdiplus::PointF* point) const;
  // Reflects an integer rectangle's edges as the mirror flags say.
  void MirrorRect(RECT* rect) const;
  // The frame grown by InflateByStroke, and that grown by the handle margin 3.5/zoom.
  Gdiplus::RectF StrokeFrame(float zoom);
  Gdiplus::RectF HandleFrame(float zoom);
  // Both frame sides exceed 32/zoom (the handle squares grow), and its opposite.
  bool IsLargeAtZoom(float zoom) const;
  bool IsSmallAtZoom(float zoom) const;
  void DeflateByHandleMargin(Gdiplus::RectF* rect, float zoom) const;
  // True when a kind's Draw has nothing to do: not drawing into an image (drawAlways false) and
  // the clip misses the object's drawn bounds.
  bool IsOutsideClip(bool drawAlways, float clipX, float clipY, float clipWidth, float clipHeight);
  // Applies rotation and mirroring to the context before a kind draws and maps the clip rectangle
  // into the object's frame. The caller restores the context's transform afterwards.
  void PrepareDrawTransform(ZDGraphicsContext* context, Gdiplus::RectF* clip);
  // The click-or-drag rule at the end of interactive creation.
  void EndCreateDefaultSize(const Gdiplus::PointF& start, Gdiplus::PointF* end, float defaultSize);
  // Records the tick at which interactive creation begins.
  void MarkCreationStart();
  void SetCreationTick(DWORD tick) { m_creationTick = tick; }
  DWORD CreationTick() const { return m_creationTick; }

 protected:
  explicit CAnnotationBase(ITempFileManager* files);
  ~CAnnotationBase() override;
  CAnnotationBase(const CAnnotationBase&) = delete;
  CAnnotationBase& operator=(const CAnnotationBase&) = delete;

  // A kind's own property ids; E_NOTIMPL hands the id to the base.
  virtual HRESULT GetKindProperty(CAnnProp&) { return E_NOTIMPL; }
  virtual HRESULT SetKindProperty(const CAnnProp&) { return E_NOTIMPL; }

  // How far a kind raises a part of its selection, in page units at the zoom: the frame's top
  // edge (HIT_BODY), the rotate handle (HIT_ROTATE_HANDLE) or the menu handle (HIT_MENU_HANDLE),
  // as drawn or as hit. A kind with a bar above its body (a movie's title bar) lifts them over it.
  virtual float SelectionLift(LONG /*part*/, bool /*hit*/, float /*zoom*/) const { return 0; }

  // Set by the kinds that keep their aspect ratio or need more room around their stroke.
  void SetFixedRatio(bool fixed) { m_fixedRatio = fixed; }
  bool IsFixedRatio() const { return m_fixedRatio; }
  void SetStrokeMargin(float margin) { m_strokeMargin = margin; }
  // Colour and opacity set by a kind itself (its defaults, board ink), past the property table.
  void SetColorValue(LONG colour) { m_color = colour; }
  void SetOpacityValue(LONG opacity) { m_opacity = opacity; }
  // Sets a script as read from the page file (scripts change through nothing else).
  void SetScript(LONG id, const QString& script);
  void SetMirrored(bool horizontal, bool vertical) {
    m_mirrorH = horizontal;
    m_mirrorV = vertical;
  }

 private:
  struct Texts;
  Texts& MutableTexts();
  HRESULT GetBaseProperty(CAnnProp& value);
  HRESULT SetBaseProperty(const CAnnProp& value);
  HRESULT SetBaseNumber(LONG id, LONG number);
  HRESULT RotateToPoint(float x, float y);
  HRESULT ResizeToPoint(float zoom, float x, float y, bool keepAspect, float* distance);
  HRESULT SetBaseText(LONG id, const QString& text);

  ITempFileManager* m_files;
  std::unique_ptr<Texts> m_texts;
  Gdiplus::RectF m_frame{0, 0, 640, 480};
  float m_strokeMargin = 5.0f;
  float m_rotation = 0;
  LONG m_objectId = -1;
  LONG m_lockFlags = 0;
  LONG m_color = kColorUnset;
  LONG m_opacity = 255;
  LONG m_soundLaunch = 0;
  ULONG m_refs = 1;
  DWORD m_creationTick = 0;
  BYTE m_linkKind = LINKKIND_WEB;
  BYTE m_linkArea = 0;
  bool m_fixedRatio = false;
  bool m_pageItem = true;
  bool m_cloner = false;
  bool m_mirrorH = false;
  bool m_mirrorV = false;
};
