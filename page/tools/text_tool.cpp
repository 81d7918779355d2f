/*
 * Makes text objects from a font and an opacity. The font is kept here, outside the base style, so
 * the font and colour properties are handled in this class and other ids go on to the base. The
 * preview is drawn from the current font and opacity, not from a sample, so it follows later
 * property changes.
 */
#include "page/tools/text_tool.h"

#include "annotations/font_info_prop.h"
#include "annotations/text/text_annotation.h"
#include "page/tools/tool_previews.h"

namespace {
// The layout of a new text object: the page's width, a default height, wrapping on.
constexpr int kTextWidth = 800;
constexpr int kTextHeight = 400;
}  // namespace

CTextTool::CTextTool(const CFontInfo& font, LONG opacity) : CDrawingTool(1u << ANNPROP_OPACITY, nullptr), m_font(font) {
  m_style.opacity = opacity;
}

CTextTool::CTextTool(IAnnotation4Base* source) : CDrawingTool(1u << ANNPROP_OPACITY, nullptr) {
  TakeProperties(source);
  MakeSample();
}

HRESULT CTextTool::GetProperty(CAnnProp& value) {
  if (auto* font = dynamic_cast<CFontInfoProp*>(&value); font && value.GetId() == ANNPROP_FONT_INFO) {
    font->SetValue(m_font);
    return S_OK;
  }
  // The colour must be answered here: the kind's mask holds opacity alone, so the base would
  // return E_NOTIMPL for it.
  if (auto* colour = dynamic_cast<CColorProp*>(&value); colour && value.GetId() == ANNPROP_COLOR) {
    colour->SetValue(static_cast<LONG>(m_font.color));
    return S_OK;
  }
  return CDrawingTool::GetProperty(value);
}

void CTextTool::SetProperty(const CAnnProp& value) {
  if (const auto* font = dynamic_cast<const CFontInfoProp*>(&value); font && value.GetId() == ANNPROP_FONT_INFO) {
    m_font = font->Value();
  } else if (const auto* colour = dynamic_cast<const CColorProp*>(&value); colour && value.GetId() == ANNPROP_COLOR) {
    // Changes the colour inside the font and leaves face, size and styles alone; setting a whole
    // font replaces the colour too.
    m_font.color = static_cast<COLORREF>(colour->Value());
  } else {
    CDrawingTool::SetProperty(value);
  }
}

IAnnotation4Base* CTextTool::CreateAnnotation(ITempFileManager* context) {
  // The new object starts with a single space as its text. Its colour comes with the font, which
  // leaves opacity as the one value to apply.
  IAnnotation4Base* object = CreateTextAnnotation(QStringLiteral(" "), m_font, context, kTextWidth, kTextHeight, true);
  ApplyListed(object, {ANNPROP_OPACITY});
  return object;
}

void CTextTool::TakeProperties(IAnnotation4Base* source) {
  if (!source) return;
  CFontInfoProp font;
  // A source that does not answer the font resets the tool to a default CFontInfo instead of
  // keeping the old font.
  m_font = SUCCEEDED(source->GetProperty(font)) ? font.Value() : CFontInfo();
  TakeListed(source, {{ANNPROP_OPACITY, 0}});
}

QString CTextTool::PreviewCaption() const {
  // The cast drops the fraction: Arial at 12.75 reads "Arial - 12".
  return QStringLiteral("%1 - %2").arg(m_font.faceName).arg(static_cast<int>(m_font.size));
}

void CTextTool::DrawPreview(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool framed,
                            bool highlighted) {
  DrawTextPreviewAt(context, m_font, left, top, right, bottom, PreviewStyle(highlighted), !framed, PreviewCaption(),
                    m_style.opacity);
}
