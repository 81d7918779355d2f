// CAnnotationInkbased: the base of the ink kinds. It holds a stroke as points with pen-up breaks,
// stored in a reference box that is scaled into the object's frame; builds the stroke from
// pointer positions with a smoothing filter, live drawing and a point reduction at pen-up;
// hit-tests it; erases ink under a circle, a swept quadrilateral or a region; and splits an erased
// object into one new object per remaining stroke.
//
// Rules:
// - A point's connected flag says a segment runs to the next point; a run of connected points
//   ending in an unconnected point (or the last point) is one stroke.
// - While a stroke is built, reference box and frame coincide (scale 1). Moving or resizing the
//   object changes only its frame.
// - Erasing: the first change of an erase copies the points into the backup list; the object then
//   shows the erased ink until SplitStrokes.
// - SplitStrokes(split, pieces) hands back one new object per remaining run (in page coordinates
//   as shown, so the pieces carry no transform) and then RESTORES this object's points from the
//   backup: the erased object itself is left exactly as it was before the erase, so that it can
//   stand in the undo record. The caller (the page controller) replaces the object by the pieces
//   whenever the split flag is set; it never keeps the object as the erased result. Without a
//   preceding erase the call answers E_FAIL and the flag stays clear.
// - The interface's creation calls carry the zoom as a whole per cent in their last LONG (0 for
//   none), which DrawLiveSegment receives as a factor.
#pragma once

#include <vector>

#include "annotations/ink/annotation_linebased.h"
#include "annotations/ink/ink_point_list.h"

// The smoothing of pointer positions: each raw position yields three output points that trail the
// pen by about one input step.
class CInkSmoother {
 public:
  void Reset(const Gdiplus::PointF& p);
  void Update(const Gdiplus::PointF& p);
  // The creative pen's pen-up: an update whose last output is the raw position.
  void UpdateToEnd(const Gdiplus::PointF& p);
  Gdiplus::PointF q1, q2, q3;

 private:
  Gdiplus::PointF m_a, m_b;
};

class CAnnotationInkbased : public CAnnotationLinebased {
 public:
  HRESULT ReadSvg(const TiXmlElement* element) override;
  // The points as pairs of LONGs in GetPoints' form are not used by board ink here: the board's
  // points arrive through SetBoardInk below; this call sets colour, width and opacity.
  HRESULT SetInkStyle(LONG unused1, LONG unused2, LONG colour, float thickness, LONG transparency) override;
  HRESULT GetBounds(RECT* bounds, bool withHandles, float zoom) override;
  HRESULT EraseAtPoint(float x, float y, float radius, RECT* changed) override;
  HRESULT EraseInRegion(const ZDRegion& region, RECT* changed) override;
  HRESULT EraseInPolygon(const Gdiplus::PointF corners[4], RECT* changed) override;
  // selector non-zero: mirrored and rotated as shown; option non-zero: the stored points.
  HRESULT GetPoints(LONG selector, std::vector<Gdiplus::PointF>* points, LONG option) override;
  HRESULT SetPoints(const std::vector<Gdiplus::PointF>& points) override;
  HRESULT BeginCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG zoomPercent) override;
  HRESULT ContinueCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG zoomPercent,
                         RECT* repaint) override;
  HRESULT EndCreate(ZDGraphicsContext* context, float x, float y, LONG zoomPercent) override;
  // Keeps the pieces for TakeSplitPieces (the interface has no array argument).
  HRESULT SplitStrokes(bool* split, LONG option) override;
  HRESULT Reserved24(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Reserved43(LONG, LONG, LONG) override { return E_NOTIMPL; }
  LONG HitTestBody(float x, float y, float zoom, DWORD requestFlags) override;
  void DeflateByStroke(Gdiplus::RectF* rect, float zoom) override;
  void InflateByStroke(Gdiplus::RectF* rect, float zoom) override;

  // Board ink: the points replace the list, all connected; E_FAIL without points.
  HRESULT SetBoardInk(const std::vector<POINT>& points, LONG colour, float thickness, LONG transparency);
  // See the header comment: the pieces (one reference each) are appended to the array.
  HRESULT SplitStrokesInto(bool* split, CAnnotationArray* pieces);
  // The pieces of the last SplitStrokes; the caller takes their references.
  CAnnotationArray TakeSplitPieces();
  // The frame-coordinate box of the live segments drawn since the last call (empty when none):
  // the only area the caller needs to show while the pen moves.
  RECT TakeLiveDamage();

  // Draws the newest segment during creation; nothing here.
  virtual void DrawLiveSegment(ZDGraphicsContext* context, float zoom);
  // A new object of the same kind from a run of a split; first: the first piece, last: the run
  // ends at the final point.
  virtual IAnnotation4Base* MakeStrokeFromPoints(const std::vector<Gdiplus::PointF>& points, bool first, bool last) = 0;

  const CInkPointList& Points() const { return m_points; }
  bool HasPoints() const { return !m_points.empty(); }
  bool XVaries() const;
  bool YVaries() const;
  HRESULT ResetStroke();
  // Raw: the stored point; otherwise its position in the frame, and with transform also mirrored
  // and rotated as shown. An index outside the list gives (0, 0).
  Gdiplus::PointF GetPointPosition(size_t index, bool transform, bool raw) const;
  float Scale() const;
  float DrawnWidth() const { return Scale() * static_cast<float>(LineWidth()) * m_thicknessFactor; }
  float ThicknessFactor() const { return m_thicknessFactor; }
  bool StartErased() const { return m_startErased; }
  bool EndErased() const { return m_endErased; }
  bool IsCreating() const { return m_creating; }
  const Gdiplus::RectF& ReferenceBox() const { return m_ref; }
  // Where a stroke of one point is drawn as a dot: the frame grown by the stroke, made square on
  // its smaller side with its top-left corner kept.
  Gdiplus::RectF DotSquare();

  // False (nothing added) when the point repeats the last one exactly.
  bool AddPoint(float x, float y);
  void ReducePoints();
  // "OrigWidth" and "thicknessMultiplier" when scale x factor is not 1, then the stroke attributes
  // with the drawn width as "stroke-width".
  HRESULT WriteWidthAttributes(int mode, IKAVRAXMLWriter* writer);

 protected:
  explicit CAnnotationInkbased(ITempFileManager* files) : CAnnotationLinebased(files) {}
  ~CAnnotationInkbased() override;

  HRESULT GetKindProperty(CAnnProp& value) override;
  HRESULT SetKindProperty(const CAnnProp& value) override;
  float InkStrokeMargin() const;
  // Copies the properties every new piece of a split takes over (colour and widths here).
  void SetThicknessFactor(float factor) { m_thicknessFactor = factor; }

  // For kinds that lay out their points themselves (the creative pen's stamps).
  CInkPointList& MutablePoints() { return m_points; }
  CInkSmoother& Smoother() { return m_smoother; }
  void SetCreating(bool creating) { m_creating = creating; }
  void ClearReferenceSize() { m_ref.Width = m_ref.Height = 0; }
  Gdiplus::PointF PageToReference(Gdiplus::PointF page) const;
  void BackupPoints();
  void UnionPointRect(size_t i, RECT* rect) const;
  void RemoveStrayPoints();

 private:
  Gdiplus::PointF ToFrame(const CInkPoint& p) const;
  void ReplacePoints(const std::vector<Gdiplus::PointF>& points);
  void RemovePoint(size_t i);
  void MovePoint(size_t i, const Gdiplus::PointF& k);
  void InsertBreakPoint(size_t i, const Gdiplus::PointF& k);
  void InsertGap(size_t i, const Gdiplus::PointF& k1, const Gdiplus::PointF& k2);
  // Removes the only point when the eraser holds it, with the frame as the repaint rectangle.
  void EraseLonePoint(bool inside, RECT* changed);
  // Walks the connected segments whose box, grown by half a unit, meets the eraser's box;
  // visit(i, p, q) answers the next index to examine.
  template <class Visit>
  void WalkSegmentsNear(const Gdiplus::RectF& box, Visit visit);
  void AddLive(ZDGraphicsContext* context, const Gdiplus::PointF& p, float zoom, bool live);
  void RepaintOfLastPoints(RECT* repaint) const;

  float m_thicknessFactor = 1.0f;
  CInkSmoother m_smoother;
  CInkPointList m_points;
  CInkPointList m_backup;
  Gdiplus::RectF m_ref{0, 0, 0, 0};
  // The right and bottom edges of the points added since the list was last empty.
  Gdiplus::PointF m_farthest{0, 0};
  bool m_startErased = false;
  bool m_endErased = false;
  bool m_creating = false;
  CAnnotationArray m_splitPieces;
  RECT m_liveDamage{0, 0, 0, 0};
};

// The zoom factor of a creation call's per-cent argument.
inline float ZoomOfPercent(LONG percent) { return static_cast<float>(percent) / 100.0f; }
