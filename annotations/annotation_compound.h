// CCompoundAnnotation: the base of the kinds that hold other objects (groups and metafile
// pictures). It owns the child list, keeps its frame equal to the box around its children, scales
// and moves them with its frame, draws them inside its own rotation and mirroring, asks them in hit
// tests and reads and writes them.
//
// Rules: the children's frames and rotations are kept in the compound's own unrotated frame; the
// compound's rotation shows them turned about its centre. One reference is held on each child
// from when it is added until it is removed or the compound goes; a child does not know its
// compound. Drawing order is list order (first is bottom).
#pragma once

#include "annotations/annotation_base.h"
#include "annotations/annotation_props.h"

// The box around the rectangle's corners turned by the angle (degrees) about the centre.
Gdiplus::RectF TurnedBox(const Gdiplus::RectF& rect, const Gdiplus::PointF& centre, float degrees);

class CCompoundAnnotation : public CAnnotationBase {
 public:
  HRESULT ReadSvg(const TiXmlElement* element) override;
  HRESULT Offset(float dx, float dy) override;
  HRESULT SetRect(float left, float top, float right, float bottom) override;
  HRESULT Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth, float clipHeight, bool drawAlways,
               float zoom) override;
  HRESULT BeginCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG value2) override;
  HRESULT ContinueCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG value2,
                         RECT* repaint) override;
  HRESULT EndCreate(ZDGraphicsContext* context, float x, float y, LONG value) override;
  void NotifyChildren(LONG value1, LONG value2, LONG value3) override;
  LONG ToggleOnClick(float x, float y) override;
  HRESULT GetMinimumSize(float* width, float* height) override;
  void InflateByStroke(Gdiplus::RectF* rect, float zoom) override;
  void DeflateByStroke(Gdiplus::RectF* rect, float zoom) override;
  LONG HitTestBody(float x, float y, float zoom, DWORD requestFlags) override;
  // A child's icon under the point answers before the compound's own.
  LONG HitTestLinkIcon(DWORD requestFlags, float x, float y, float zoom, QString* text) override;
  LONG HitTestSoundIcon(DWORD requestFlags, float x, float y, float zoom, QString* text) override;
  // A resize maps the children into the resulting frame; a compound without width or height
  // cannot be resized (its children would collapse).
  HRESULT DragHandle(LONG hitCode, float zoom, float x, float y, bool keepAspect, float* distance) override;
  HRESULT Reserved24(LONG value1, LONG value2) override;

  const CAnnotationArray& Children() const { return m_children; }
  // Writes each child; a group turns each by its rotation about its centre while it writes.
  HRESULT WriteChildren(int mode, IKAVRAXMLWriter* writer);
  // The frame becomes the box around the children's turned frames.
  HRESULT RecomputeFrame();
  float ComputeChildStrokeMargin();
  // Scales and moves the children from the current frame into the given one.
  void MapChildrenTo(float x, float y, float width, float height);
  // The topmost child hit at the point (in the compound's frame): 2, 128 or 256 at once; else the
  // lowest child answering 8 when flag 0x8 is asked; else code 1 and no child.
  void HitChildren(float x, float y, float zoom, DWORD flags, LONG* hit, IAnnotation4Base** child, QString* text);
  // HitChildren at a point given in page coordinates, turned into the compound's frame first.
  void HitChildrenAtPagePoint(LONG x, LONG y, float zoom, DWORD flags, LONG* hit, IAnnotation4Base** child);

 protected:
  explicit CCompoundAnnotation(ITempFileManager* files);
  ~CCompoundAnnotation() override;

  HRESULT GetKindProperty(CAnnProp& value) override;
  // Adds the child at the index (past the end appends), taking a reference; removes it releasing it.
  void InsertChild(IAnnotation4Base* child, size_t index);
  void RemoveChildAt(size_t index);
  void ClearChildren();

 private:
  // The children's answer of one icon code at the point (mirrored into their frame as drawn).
  LONG HitChildIcon(LONG code, DWORD flags, float x, float y, float zoom, QString* text);
  void ScaleChildren(float left, float top, float sx, float sy, bool keepLineDirection);

  CAnnotationArray m_children;
  Gdiplus::PointF m_createStart;
  Gdiplus::PointF m_createCurrent;
  float m_childStrokeMargin = 0;
};
