// CDrawingTool: the common base of the drawing tools, the small shared objects that carry the
// style of the page objects a pointer contact makes (pen, highlighter, creative pen, text,
// connector, shape, eraser, selection).
//
// Rules:
// - A tool is reference-counted (plain counts, UI thread only) and starts with one reference; the
//   tool manager's maps, the tool set's lists and the pickers' arrays each hold their own.
// - Each kind carries a fixed list of property ids (colour 0, fill colour 1, width 2, opacity 3,
//   line ends 17 and 18, dash style 19; the text tool its font 26); GetProperty answers E_NOTIMPL
//   and SetProperty ignores the value for any other id, or for a value of the wrong class.
// - The sample object is made once, when the tool is built, and is what the previews draw: a
//   later SetProperty or TakeProperties changes the objects the tool makes, not its own preview.
// - Preview images are not owned: the application owns the pen and highlighter images, the tool
//   set the eraser images; each outlives every tool that shows it.
#pragma once

#include <initializer_list>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "page/tools/tool_kind.h"
#include "platform/win/types.h"

class ZDGraphicsContext;
class ZDImage;
struct ITempFileManager;

// The plain style values a tool can carry; each kind uses some of them.
struct CToolStyle {
  LONG colour = 0;
  LONG fillColour = kColorNone;
  LONG width = 0;
  LONG opacity = 255;
  LONG dashStyle = DASH_SOLID;
  LONG startCap = LINECAP_NO_ANCHOR;
  LONG endCap = LINECAP_NO_ANCHOR;
};

// One value that TakeProperties reads from a page object, and what the tool keeps when the object
// does not answer it.
struct CToolPropertyPreset {
  LONG id;
  LONG value;
};

class CDrawingTool {
 public:
  CDrawingTool(const CDrawingTool&) = delete;
  CDrawingTool& operator=(const CDrawingTool&) = delete;

  ULONG AddRef() { return ++m_refs; }
  ULONG Release();

  virtual HRESULT GetProperty(CAnnProp& value);
  virtual LONG GetKind() { return TOOLKIND_NONE; }
  // A new object (one reference for the caller) with the tool's values, or null.
  virtual IAnnotation4Base* CreateAnnotation(ITempFileManager* context);
  virtual void TakeProperties(IAnnotation4Base* source);
  virtual void SetProperty(const CAnnProp& value);
  // framed: the picker draws the preview with its background and frame (else plain, on nothing);
  // highlighted: the entry is the hot or chosen one.
  virtual void DrawPreview(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool framed,
                           bool highlighted);
  virtual SIZE GetPreviewSize();
  // A new tool of the same kind with the same values (one reference for the caller), which makes
  // a fresh sample object.
  virtual CDrawingTool* MakeCopy() = 0;

  const CToolStyle& Style() const { return m_style; }
  ZDImage* PreviewImage() const { return m_previewImage; }
  IAnnotation4Base* SampleObject() const { return m_sample; }

 protected:
  // The ids the kind carries (bits by id, ids 0 to 31).
  CDrawingTool(DWORD propertyIds, ZDImage* previewImage);
  virtual ~CDrawingTool();

  bool Carries(LONG id) const { return id >= 0 && id < 32 && (m_propertyIds >> id) & 1u; }

  // Makes the sample object with CreateAnnotation (no context); called by the constructors.
  void MakeSample();
  // Reads each listed value from the object, keeping the preset when the object lacks it.
  void TakeListed(IAnnotation4Base* source, std::initializer_list<CToolPropertyPreset> presets);
  // Sets each listed value of the tool on the object, in that order.
  void ApplyListed(IAnnotation4Base* object, std::initializer_list<LONG> ids) const;
  // The six values that pens and connectors share: ids, constructor values, the reading from an
  // object (colour, width, opacity, dash style, end, start) and the setting on a new one.
  static constexpr DWORD kLineStyleIds = 1u << ANNPROP_COLOR | 1u << ANNPROP_LINE_WIDTH | 1u << ANNPROP_OPACITY |
                                         1u << ANNPROP_START_CAP | 1u << ANNPROP_END_CAP | 1u << ANNPROP_DASH_STYLE;
  void SetLineStyle(LONG colour, LONG width, LONG opacity, LONG dashStyle, LONG startCap, LONG endCap);
  void TakeLineStyle(IAnnotation4Base* source);
  void ApplyLineStyle(IAnnotation4Base* object) const;
  // The style of the preview functions: 1 highlighted, 2 normal.
  static int PreviewStyle(bool highlighted) { return highlighted ? 1 : 2; }

  CToolStyle m_style;

 private:
  LONG* Slot(LONG id);
  const LONG* Slot(LONG id) const { return const_cast<CDrawingTool*>(this)->Slot(id); }

  ULONG m_refs = 1;
  DWORD m_propertyIds;
  ZDImage* m_previewImage;
  IAnnotation4Base* m_sample = nullptr;
};
