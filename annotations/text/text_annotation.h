// CoAnnotationText, the page object of kind 1: a box of rich text (text_properties.h), optionally
// framed by a shape (text in a shape). The text is laid out once, in text units, and shown scaled
// to the object's rectangle: without a frame the zoom is the rectangle's width over the text's and
// the height follows the text; with a frame the text is laid out again whenever the frame's width
// changes. Where the text lies inside the rectangle is given by four layout fractions.
//
// Also here: the functions that make text objects from strings and RTF.
#pragma once

#include <memory>
#include <string>

#include "annotations/annotation_base.h"
#include "annotations/text/text_properties.h"

class CoAnnotationText final : public CAnnotationBase {
 public:
  explicit CoAnnotationText(ITempFileManager* files);

  HRESULT ReadSvg(const TiXmlElement* element) override;
  HRESULT WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) override;
  HRESULT GetBounds(RECT* bounds, bool withHandles, float zoom) override;
  HRESULT Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth, float clipHeight, bool drawAlways,
               float zoom) override;
  HRESULT BeginCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG value2) override;
  HRESULT ContinueCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG value2,
                         RECT* repaint) override;
  HRESULT EndCreate(ZDGraphicsContext* context, float x, float y, LONG value) override;
  HRESULT Reserved24(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT SetRect(float left, float top, float right, float bottom) override;
  HRESULT SetRotation(float degrees) override;
  LONG GetKind() override { return ANNKIND_TEXT; }
  bool MustWriteAsPicture(int mode) override;
  HRESULT GetLinkIconAnchor(Gdiplus::PointF anchor[2]) override;
  HRESULT GetMinimumSize(float* width, float* height) override;
  LONG HitTestBody(float x, float y, float zoom, DWORD requestFlags) override;
  void DeflateByStroke(Gdiplus::RectF* rect, float zoom) override;
  void InflateByStroke(Gdiplus::RectF* rect, float zoom) override;

  // Page units per text unit; 1 for a text without width.
  float GetZoom() const;
  // The rectangle from the text and the layout fractions.
  void UpdateRectFromText();
  // The object's own element in write mode 0, whatever writing answered.
  std::string GetSvgText();
  const CTextProperties& Text() const { return *m_text; }
  IAnnotation4Base* FrameShape() const { return m_frameShape; }

 protected:
  HRESULT GetKindProperty(CAnnProp& value) override;
  HRESULT SetKindProperty(const CAnnProp& value) override;

 private:
  ~CoAnnotationText() override;
  void ApplyFont(const CFontInfo& font);
  // The mirror flags, the rotation and the size the transform gives; the translation is the
  // written corner, the far one on a mirrored side.
  void ReadTransform(const TiXmlElement* element, Gdiplus::PointF* translation);
  HRESULT DragTo(float x, float y, RECT* repaint);

  std::unique_ptr<CTextProperties> m_text;
  IAnnotation4Base* m_frameShape = nullptr;
  float m_layoutX = 0, m_layoutY = 0, m_layoutWidth = 1, m_layoutHeight = 1;
  bool m_creating = false;
  Gdiplus::PointF m_dragStart, m_dragCurrent;
};

// A new, empty text object: the factory's maker of kind 1.
IAnnotation4Base* MakeTextAnnotation(ITempFileManager* files);

// The box from fractions of an outer box, and the outer box back from the inner one.
Gdiplus::RectF MapRelativeRectF(const Gdiplus::RectF& outer, float fx, float fy, float fw, float fh);
Gdiplus::RectF RelativeRectFToOuterBox(const Gdiplus::RectF& inner, float fx, float fy, float fw, float fh);
// Left, top, right and bottom truncated toward zero.
RECT RectFToRect(float x, float y, float width, float height);

// Replaces a text object's text by the string in one font laid out in a control of the size.
HRESULT SetAnnotationText(IAnnotation4Base* annotation, const QString& string, const CFontInfo& font, int width,
                          int height, bool wrap);
// A new text object (one reference) holding the string.
IAnnotation4Base* CreateTextAnnotation(const QString& string, const CFontInfo& font, ITempFileManager* files, int width,
                                       int height, bool wrap);
// A new text object (one reference) from RTF laid out at the width (0: 800); null when the RTF
// cannot be read.
IAnnotation4Base* CreateTextAnnotationFromRtf(std::string_view rtf, int width, ITempFileManager* files);
// Shows the object's font description in that font as its text.
HRESULT SetFontSampleText(IAnnotation4Base* annotation, int width, int height);
