// CTextTool (kind 5): text objects in one font (face, size, styles, colour) at an opacity; its
// preview is the caption "face - size" drawn in the font.
//
// Rules: the colour (id 0) is the font's colour. A text tool built from values has no sample
// object (its preview needs none); one built from a text object makes one.
#pragma once

#include "annotations/font_info.h"
#include "page/tools/drawing_tool.h"

class CTextTool final : public CDrawingTool {
 public:
  CTextTool(const CFontInfo& font, LONG opacity);
  explicit CTextTool(IAnnotation4Base* source);

  HRESULT GetProperty(CAnnProp& value) override;
  LONG GetKind() override { return TOOLKIND_TEXT; }
  IAnnotation4Base* CreateAnnotation(ITempFileManager* context) override;
  void TakeProperties(IAnnotation4Base* source) override;
  void SetProperty(const CAnnProp& value) override;
  void DrawPreview(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool framed,
                   bool highlighted) override;
  SIZE GetPreviewSize() override { return SIZE{251, 55}; }
  CDrawingTool* MakeCopy() override { return new CTextTool(m_font, m_style.opacity); }

  const CFontInfo& Font() const { return m_font; }
  // "Face - size", the size truncated to a whole number.
  QString PreviewCaption() const;

 private:
  CFontInfo m_font;
};
