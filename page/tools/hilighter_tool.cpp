/*
 * Makes highlighter ink from a colour and a width, given directly or taken from an existing
 * object. Each constructor has the style ready before MakeSample, because the sample copies the
 * style at that moment and the preview draws the sample beside the image.
 */
#include "page/tools/hilighter_tool.h"

#include "annotations/annotation_factory.h"
#include "page/tools/tool_previews.h"

namespace {
constexpr DWORD kHighlighterIds = 1u << ANNPROP_COLOR | 1u << ANNPROP_LINE_WIDTH;
}  // namespace

CHilighterTool::CHilighterTool(LONG colour, LONG width, ZDImage* previewImage)
    : CDrawingTool(kHighlighterIds, previewImage) {
  m_style.colour = colour;
  m_style.width = width;
  MakeSample();
}

CHilighterTool::CHilighterTool(IAnnotation4Base* source, ZDImage* previewImage)
    : CDrawingTool(kHighlighterIds, previewImage) {
  TakeProperties(source);
  MakeSample();
}

IAnnotation4Base* CHilighterTool::CreateAnnotation(ITempFileManager* context) {
  IAnnotation4Base* object = CreateAnnotationOfKind(ANNKIND_HIGHLIGHTER, context);
  // These two ids match the kind's mask; an id added here alone would be skipped, since Slot
  // answers null for it.
  ApplyListed(object, {ANNPROP_COLOR, ANNPROP_LINE_WIDTH});
  return object;
}

void CHilighterTool::TakeProperties(IAnnotation4Base* source) {
  // An object that lacks a value leaves the tool with an unset colour or a width of 0.
  TakeListed(source, {{ANNPROP_COLOR, kColorUnset}, {ANNPROP_LINE_WIDTH, 0}});
}

void CHilighterTool::DrawPreview(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool framed,
                                 bool highlighted) {
  DrawPreviewImageAt(context, SampleObject(), PreviewImage(), left, top, right, bottom, PreviewStyle(highlighted),
                     !framed);
}

CDrawingTool* CHilighterTool::MakeCopy() { return new CHilighterTool(m_style.colour, m_style.width, PreviewImage()); }
