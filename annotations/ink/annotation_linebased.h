// CAnnotationLinebased: the common base of every page object drawn with a stroke (shapes,
// straight lines and, through CAnnotationInkbased, the ink kinds). It adds the line width, the
// dash style and the two line ends to CAnnotationBase, answers them as properties, reads and
// writes them as SVG stroke attributes and takes colour, width and transparency from board ink.
//
// Rules: the stroke colour and transparency are the base's colour and opacity. A line-end style
// other than LINECAP_NO_ANCHOR owns a custom cap made from it; setting the style replaces (and
// deletes) the cap.
// "stroke-width" is required when reading: without it nothing else is read. Board thickness is
// turned into a width by truncating a thirtieth of it, as stored documents expect. Marker ids are
// made anew at every write and kept for the HTML export's definitions.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "annotations/annotation_base.h"
#include "core/zd/zd_pen.h"

// The LONG inside any of the integer-like property values (long, colour, line cap, dash style).
bool ReadLongProp(const CAnnProp& value, LONG* number);
// Stores the number into any of those values; E_INVALIDARG for another class.
HRESULT FillLongProp(CAnnProp& value, LONG number);
HRESULT FillFloatProp(CAnnProp& value, float number);
bool ReadFloatProp(const CAnnProp& value, float* number);
// Four required float attributes in order; the first missing one's error is returned.
HRESULT ReadFourFloats(const TiXmlElement* element, const std::array<const char*, 4>& names, float values[4]);

class CAnnotationLinebased : public CAnnotationBase {
 public:
  HRESULT ReadSvg(const TiXmlElement* element) override;
  // Colour, width (thickness / 30, truncated) and opacity (255 - transparency) of board ink.
  HRESULT SetInkStyle(LONG unused1, LONG unused2, LONG colour, float thickness, LONG transparency) override;

  LONG LineWidth() const { return m_lineWidth; }
  LONG DashStyle() const { return m_dashStyle; }
  LONG StartStyle() const { return m_startStyle; }
  LONG EndStyle() const { return m_endStyle; }
  ZDCustomLineCap* StartCap() const { return m_startCap.get(); }
  ZDCustomLineCap* EndCap() const { return m_endCap.get(); }
  bool HasCap() const { return m_startCap || m_endCap; }
  const std::string& StartMarkerId() const { return m_startMarkerId; }
  const std::string& EndMarkerId() const { return m_endMarkerId; }

  // "stroke", "stroke-width", "fixedratio", "stroke-dasharray", "marker-start", "marker-end",
  // then the common attributes, inside the element the kind has started.
  HRESULT WriteStrokeAttributes(int mode, IKAVRAXMLWriter* writer);
  // The marker elements of the HTML export (mode 4 only), after the element that refers to them.
  HRESULT WriteMarkerDefinitions(int mode, IKAVRAXMLWriter* writer);
  // The visibility test of screen drawing: true when the draw-always flag is clear and the object
  // lies wholly outside the visible rectangle (taken to whole units), so nothing is drawn.
  bool SkipsDrawing(float x, float y, float width, float height, bool drawAlways);

 protected:
  explicit CAnnotationLinebased(ITempFileManager* files) : CAnnotationBase(files) {}

  HRESULT GetKindProperty(CAnnProp& value) override;
  HRESULT SetKindProperty(const CAnnProp& value) override;

  void SetLineWidth(LONG width) { m_lineWidth = width; }
  void SetDashStyle(LONG style) { m_dashStyle = style; }
  void SetStartStyle(LONG style);
  void SetEndStyle(LONG style);

 private:
  LONG m_lineWidth = 3;
  LONG m_dashStyle = 0;
  LONG m_startStyle = LINECAP_NO_ANCHOR;
  LONG m_endStyle = LINECAP_NO_ANCHOR;
  std::unique_ptr<ZDCustomLineCap> m_startCap;
  std::unique_ptr<ZDCustomLineCap> m_endCap;
  std::string m_startMarkerId;
  std::string m_endMarkerId;
};
