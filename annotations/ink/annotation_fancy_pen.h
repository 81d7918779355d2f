// The creative pen (kind 10): ink whose look comes from a stack of layers, each built from
// template page objects that the tool set supplies. A layer strokes the ink with a solid pen made
// from its template (style 1), strokes it with its template drawn as a repeating tile (style 2), or
// stamps its template at the ink's points (style 3). Pen type 3 lays the points out one stamp
// spacing apart while the stroke is drawn; any other pen type is a smooth stroke as for the pen.
//
// Rules:
// - Layers are shared between the objects that a split makes from one stroke (a plain count, UI
//   thread only); an object drops its references when it goes.
// - Pens are built for one drawn width and rebuilt whenever the drawn width changes (a property
//   set, a resize, a draw at a new scale).
// - Colour, opacity, line ends and dash style belong to the templates: the object refuses them.
// - Stamps are always drawn with the draw-always flag clear, so a template never draws its
//   screen-only effects differently in a print.
// - The HTML export (mode 4) writes plain SVG (patterns, uses, polylines) and no "fancypen"
//   element; a tile size of 0 means 20 there as on screen.
#pragma once

#include <memory>
#include <vector>

#include "annotations/ink/annotation_inkbased.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_pen.h"

// Ink styles of a layer.
enum : LONG {
  PENINK_SOLID = 1,
  PENINK_TILED = 2,
  PENINK_STAMPED = 3,
};
// The pen type whose points are laid out one stamp apart.
inline constexpr LONG kFancyPenStampType = 3;

class CPenInk {
 public:
  CPenInk() = default;
  virtual ~CPenInk();
  CPenInk(const CPenInk&) = delete;
  CPenInk& operator=(const CPenInk&) = delete;

  ULONG AddRef() { return ++m_refs; }
  ULONG Release();

  LONG GetInkStyle() const { return m_style; }
  void SetInkStyle(LONG style) { m_style = style; }
  LONG TileSize() const { return m_tileSize; }
  void SetTileSize(LONG size) { m_tileSize = size; }
  float StampSize() const { return m_stampSize; }
  const CAnnotationArray& Templates() const { return m_templates; }
  // Takes the caller's reference.
  void AddTemplate(IAnnotation4Base* object) { m_templates.push_back(object); }

  // Builds the pen of styles 1 and 2 for the drawn width; styles 3 and others have none.
  void BuildPen(float drawnWidth);
  // Styles 1 and 2: the pen (built when missing); others: null.
  ZDPen* GetPen(float drawnWidth);
  // Moves the tile brush back to the origin after a style-2 layer was drawn.
  void ResetTextureTransform();
  // Shifts the tile brush so the tiles follow a stroke that starts at the point.
  void AlignTexture(const Gdiplus::PointF& origin);
  // The side of the style-2 tile in pixels.
  INT EffectiveTileSize() const { return m_tileSize > 0 ? m_tileSize : 20; }
  ZDBitmap* Tile() const { return m_tile.get(); }

  void SetStampSize(float size);
  // Draws the template at the index centred on (x, y) when that lies near the visible area.
  void DrawStamp(size_t index, float x, float y, ZDGraphicsContext* context, bool drawAlways);

  HRESULT ReadSvg(const TiXmlElement* element, ITempFileManager* files);
  // points: as shown (mode 4) or in the frame; number: the layer's index (mode 0) or the export's
  // layer counter (mode 4); drawnWidth: truncated to an integer in mode 4.
  HRESULT WriteSvg(int mode, IKAVRAXMLWriter* writer, int number, const std::vector<Gdiplus::PointF>& points,
                   float drawnWidth);

 private:
  void MakeTile();
  std::string NextDefinitionId(int number);
  HRESULT WriteHtml(IKAVRAXMLWriter* writer, int number, const std::vector<Gdiplus::PointF>& points, float d);

  ULONG m_refs = 1;
  float m_stampSize = 1.0f;
  std::unique_ptr<ZDPen> m_pen;
  std::unique_ptr<ZDTextureBrush> m_texture;
  LONG m_style = 0;
  CAnnotationArray m_templates;
  std::unique_ptr<ZDBitmap> m_tile;
  LONG m_tileSize = 0;
  int m_definitionCounter = 0;
  // The working-folder service of the objects the layer was read for; may be null.
  ITempFileManager* m_files = nullptr;
};

class CoAnnotationFancyPen final : public CAnnotationInkbased {
 public:
  explicit CoAnnotationFancyPen(ITempFileManager* files);
  ~CoAnnotationFancyPen() override;

  HRESULT SetProperty(const CAnnProp& value) override;
  HRESULT ReadSvg(const TiXmlElement* element) override;
  HRESULT WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) override;
  HRESULT EraseAtPoint(float x, float y, float radius, RECT* changed) override;
  HRESULT EraseInRegion(const ZDRegion& region, RECT* changed) override;
  HRESULT EraseInPolygon(const Gdiplus::PointF corners[4], RECT* changed) override;
  HRESULT Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth, float clipHeight, bool drawAlways,
               float zoom) override;
  HRESULT SetPoints(const std::vector<Gdiplus::PointF>& points) override;
  HRESULT BeginCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG zoomPercent) override;
  HRESULT ContinueCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG zoomPercent,
                         RECT* repaint) override;
  HRESULT EndCreate(ZDGraphicsContext* context, float x, float y, LONG zoomPercent) override;
  LONG GetKind() override { return ANNKIND_FANCY_PEN; }
  bool MustWriteAsPicture(int mode) override;
  void DeflateByStroke(Gdiplus::RectF* rect, float zoom) override;
  void DrawLiveSegment(ZDGraphicsContext* context, float zoom) override;
  IAnnotation4Base* MakeStrokeFromPoints(const std::vector<Gdiplus::PointF>& points, bool first, bool last) override;

  LONG PenType() const { return m_penType; }
  LONG ImageGap() const { return m_imageGap; }
  const std::vector<CPenInk*>& Layers() const { return m_layers; }
  // Takes the caller's reference.
  void AddLayer(CPenInk* layer) { m_layers.push_back(layer); }
  void SetPenType(LONG type) { m_penType = type; }
  void SetImageGap(LONG gap) { m_imageGap = gap; }

  bool HasTiledLayer() const;
  void RebuildLayerPens();
  // The stamp layout: adds the points from the last one towards (x, y), one spacing apart.
  void AddStampPoint(float x, float y);
  HRESULT RespaceStampPoints();
  void JoinLonePoints();

 protected:
  HRESULT GetKindProperty(CAnnProp& value) override;
  HRESULT SetKindProperty(const CAnnProp& value) override;

 private:
  float StampSpacing() const;
  bool IsStampType() const { return m_penType == kFancyPenStampType; }
  // Removes the point; the one before it ends its run there. The erased-end flags stay.
  void RemoveStampPoint(size_t i, RECT* changed);
  template <class Inside>
  void RemoveStampPointsWhere(Inside inside, RECT* changed);
  void DrawLayer(CPenInk* layer, ZDGraphicsContext* context, const std::vector<Gdiplus::PointF>& positions,
                 const Gdiplus::RectF& visible);
  void StampLayer(CPenInk* layer, ZDGraphicsContext* context, const std::vector<Gdiplus::PointF>& positions,
                  const Gdiplus::RectF& visible);

  std::vector<CPenInk*> m_layers;
  float m_builtWidth = 0;
  LONG m_penType = 0;
  LONG m_imageGap = 0;
};

IAnnotation4Base* CreateFancyPenAnnotation(ITempFileManager* files);
