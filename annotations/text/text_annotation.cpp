// The text object: properties, the rectangle and the zoom, interactive creation, drawing and the
// page-file element.
#include "annotations/text/text_annotation.h"

#include <tinyxml.h>

#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "annotations/annotation_factory.h"
#include "annotations/font_info_prop.h"
#include "annotations/text/text_layout.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"

namespace {

// Greeking in images, thumbnails and prints: runs smaller than this many device pixels are bars.
constexpr float kGreekingPixels = 4.5f;

// The value of the attribute is not looked at. WriteSvg puts a class on the g element that wraps a
// frame and its text, and ReadSvg takes that as the sign to expect two children.
bool IsFramed(const TiXmlElement* element) { return element->Attribute("class") != nullptr; }

// Reads "translate(%f,%f) rotate(%f,%f,%f) scale(%f,%f)" as far as the text follows it; blanks in
// the pattern match any run of blanks. Numbers are read whatever the locale.
void ScanTransform(const char* text, float* values[7]) {
  // Each % reads one float into the next slot, so the pattern must keep exactly as many % as
  // values has slots, seven.
  static const char* kPattern = "translate(%,%) rotate(%,%,%) scale(%,%)";
  const char* in = text;
  const char* end = text + std::char_traits<char>::length(text);
  // Slots that are not reached keep what the caller put there. For "translate(10,20)" the first
  // two become 10 and 20, then the r of rotate finds no text and the scan ends with the other five
  // untouched.
  int index = 0;
  for (const char* p = kPattern; *p; ++p) {
    if (*p == ' ') {
      while (in < end && std::isspace(static_cast<unsigned char>(*in))) ++in;
    } else if (*p == '%') {
      while (in < end && std::isspace(static_cast<unsigned char>(*in))) ++in;
      // std::from_chars accepts a minus sign but not a plus, so a plus is stepped over first.
      if (in < end && *in == '+') ++in;
      float value = 0;
      const auto [next, error] = std::from_chars(in, end, value);
      if (error != std::errc()) return;
      *values[index++] = value;
      in = next;
    } else {
      if (in >= end || *in != *p) return;
      ++in;
    }
  }
}

}  // namespace

// The text exists from the start, and the methods below use m_text without a null check, so
// whatever replaces it must put another object in its place.
CoAnnotationText::CoAnnotationText(ITempFileManager* files)
    : CAnnotationBase(files), m_text(std::make_unique<CTextProperties>()) {
  // Without a frame the height follows from the width. The ratio is set free once a frame is
  // attached.
  SetFixedRatio(true);
}

CoAnnotationText::~CoAnnotationText() {
  m_text.reset();
  // Gives up the reference that setting ANNPROP_TEXT_SHAPE or reading a framed element left in
  // m_frameShape.
  if (m_frameShape) m_frameShape->Release();
}

// The width of the text area on the page over the text's own width: a rectangle 400 wide with a
// layout width of 0.5 and a text 100 wide gives 2. A zoom near zero becomes 0.1, because Draw
// divides by the result.
float CoAnnotationText::GetZoom() const {
  const float textWidth = m_text->GetWidth();
  if (std::fabs(textWidth) < 0.0001f) return 1;
  const float zoom = m_layoutWidth * Frame().Width / textWidth;
  return std::fabs(zoom) < 0.0001f ? 0.1f : zoom;
}

// The reverse of GetZoom at zoom 1: a text 100 wide with a layout width of 0.5 needs a rectangle
// 200 wide. The corner stays where it is, and neither layout fraction may be zero.
void CoAnnotationText::UpdateRectFromText() {
  Gdiplus::RectF frame = Frame();
  frame.Width = m_text->GetWidth() / m_layoutWidth;
  frame.Height = m_text->GetHeight() / m_layoutHeight;
  SetFrame(frame);
}

// --- properties ---

HRESULT CoAnnotationText::GetKindProperty(CAnnProp& value) {
  switch (value.GetId()) {
    case ANNPROP_COLOR: {
      // With a frame, the colour reported is the frame's and not the text's.
      if (m_frameShape) return m_frameShape->GetProperty(value);
      auto* colour = dynamic_cast<CColorProp*>(&value);
      if (!colour) return E_INVALIDARG;
      const CFontInfo& common = m_text->commonFont;
      // The text's colour counts only when the mask of the common font names it; otherwise the
      // answer is kColorUnset.
      colour->SetValue((common.mask & CFM_COLOR) ? static_cast<LONG>(common.color) : kColorUnset);
      return S_OK;
    }
    case ANNPROP_FILL_COLOR:
    case ANNPROP_LINE_WIDTH:
    // Fill, line width and dash style belong to the frame, so a text without one does not support
    // them.
    case ANNPROP_DASH_STYLE: return m_frameShape ? m_frameShape->GetProperty(value) : E_NOTIMPL;
    case ANNPROP_TEXT_PROPERTIES: {
      auto* text = dynamic_cast<CTextPropertiesPtr*>(&value);
      if (!text) return E_INVALIDARG;
      text->SetValue(m_text->Clone().release());  // the caller owns the copy
      return S_OK;
    }
    case ANNPROP_TEXT_SHAPE: {
      auto* shape = dynamic_cast<CTextShape*>(&value);
      if (!shape) return E_INVALIDARG;
      shape->SetShape(m_frameShape);
      shape->layoutX = m_layoutX;
      shape->layoutY = m_layoutY;
      shape->layoutWidth = m_layoutWidth;
      shape->layoutHeight = m_layoutHeight;
      return S_OK;
    }
    case ANNPROP_PLAIN_TEXT: {
      auto* text = dynamic_cast<CStringProp*>(&value);
      if (!text) return E_INVALIDARG;
      text->SetValue(m_text->GetPlainText());
      return S_OK;
    }
    case ANNPROP_FONT_INFO: {
      auto* font = dynamic_cast<CFontInfoProp*>(&value);
      if (!font) return E_INVALIDARG;
      font->SetValue(m_text->commonFont);
      return S_OK;
    }
    default: return E_NOTIMPL;
  }
}

void CoAnnotationText::ApplyFont(const CFontInfo& font) {
  // The zoom has to be read before the text is replaced, since GetZoom divides by the width of the
  // current text.
  const float zoom = GetZoom();
  m_text = ApplyFontToText(*m_text, font);
  // A framed object keeps its rectangle. Without a frame the rectangle is resized so that the zoom
  // stays: at zoom 2 a text that grows from 100 to 120 wide takes the rectangle from 200 to 240.
  if (m_frameShape) return;
  Gdiplus::RectF frame = Frame();
  frame.Width = m_text->GetWidth() * zoom / m_layoutWidth;
  frame.Height = m_text->GetHeight() * zoom / m_layoutHeight;
  SetFrame(frame);
}

HRESULT CoAnnotationText::SetKindProperty(const CAnnProp& value) {
  switch (value.GetId()) {
    case ANNPROP_COLOR: {
      const auto* colour = dynamic_cast<const CColorProp*>(&value);
      if (!colour) return E_INVALIDARG;
      // The colour goes to the frame and to the text, whereas reading the property back asks the
      // frame first.
      if (m_frameShape) m_frameShape->SetProperty(value);
      CFontInfo font;
      // The mask names the colour alone, so the other fields of this font are not meant to be
      // applied.
      font.mask = CFM_COLOR;
      font.color = static_cast<COLORREF>(colour->Value());
      ApplyFont(font);
      return S_OK;
    }
    case ANNPROP_FILL_COLOR:
    case ANNPROP_LINE_WIDTH:
    case ANNPROP_DASH_STYLE: return m_frameShape ? m_frameShape->SetProperty(value) : E_NOTIMPL;
    case ANNPROP_OPACITY:
      // The frame draws itself and needs the value too; Draw hands this object's opacity to the
      // text alone.
      if (m_frameShape) m_frameShape->SetProperty(value);
      return E_NOTIMPL;  // the base keeps its own
    case ANNPROP_TEXT_PROPERTIES: {
      const auto* text = dynamic_cast<const CTextPropertiesPtr*>(&value);
      if (!text || !text->Value()) return E_INVALIDARG;
      // Taken from the old text before it is replaced, for scale mode 1 below.
      const float zoom = m_text->GetWidth() > 0 ? GetZoom() : 0.0f;
      // A clone is kept, so the caller still owns its text; SetAnnotationText relies on this and
      // frees its own on return.
      m_text = text->Value()->Clone();
      Gdiplus::RectF frame = Frame();
      float candidateHeight = frame.Height;
      // Mode 0 sizes the rectangle for zoom 1 and mode 1 keeps the previous zoom; other modes
      // leave the rectangle as it is. With a layout width of 1 and an old zoom of 2, a new text
      // 300 wide gives a rectangle 300 wide in mode 0 and 600 in mode 1.
      if (m_text->GetScaleMode() == 0) {
        frame.Width = m_text->GetWidth() / m_layoutWidth;
        candidateHeight = m_text->GetHeight() / m_layoutHeight;
      } else if (m_text->GetScaleMode() == 1) {
        frame.Width = m_text->GetWidth() * zoom / m_layoutWidth;
        candidateHeight = m_text->GetHeight() * zoom / m_layoutHeight;
      }
      // A framed box may grow in height but does not shrink: at a height of 100, a candidate of 80
      // leaves 100 and one of 120 gives 120. Without a frame the candidate is taken as it is.
      if (!m_frameShape || candidateHeight > frame.Height) frame.Height = candidateHeight;
      SetFrame(frame);
      return S_OK;
    }
    case ANNPROP_TEXT_SHAPE: {
      const auto* shape = dynamic_cast<const CTextShape*>(&value);
      if (!shape) return E_INVALIDARG;
      IAnnotation4Base* old = m_frameShape;
      m_frameShape = shape->Shape();
      // The new shape gains its reference before the old one loses its own, so setting the same
      // shape again cannot destroy it in between.
      if (m_frameShape) m_frameShape->AddRef();
      if (old) old->Release();
      m_layoutX = shape->layoutX;
      m_layoutY = shape->layoutY;
      m_layoutWidth = shape->layoutWidth;
      m_layoutHeight = shape->layoutHeight;
      // Must come after the four fractions are stored, because it divides by them. It also brings
      // the object back to zoom 1.
      UpdateRectFromText();
      SetFixedRatio(m_frameShape == nullptr);
      return S_OK;
    }
    case ANNPROP_PLAIN_TEXT: return S_OK;
    case ANNPROP_FONT_INFO: {
      const auto* font = dynamic_cast<const CFontInfoProp*>(&value);
      if (!font) return E_INVALIDARG;
      ApplyFont(font->Value());
      return S_OK;
    }
    default: return E_NOTIMPL;
  }
}

// --- geometry ---

HRESULT CoAnnotationText::GetBounds(RECT* bounds, bool withHandles, float zoom) {
  // The result is the union of the object's own bounds and the frame's. If one of the two fails
  // the other is returned alone, and the call fails only when both do.
  const HRESULT hr = CAnnotationBase::GetBounds(bounds, withHandles, zoom);
  if (!m_frameShape || !bounds) return hr;
  RECT frame{};
  if (FAILED(m_frameShape->GetBounds(&frame, withHandles, zoom))) return hr;
  if (FAILED(hr)) {
    *bounds = frame;
    return S_OK;
  }
  bounds->left = std::min(bounds->left, frame.left);
  bounds->top = std::min(bounds->top, frame.top);
  bounds->right = std::max(bounds->right, frame.right);
  bounds->bottom = std::max(bounds->bottom, frame.bottom);
  return S_OK;
}

HRESULT CoAnnotationText::SetRect(float left, float top, float right, float bottom) {
  Gdiplus::RectF frame = Frame();
  frame.X = left;
  frame.Y = top;
  frame.Width = right - left;
  // With a frame the given height is kept and the text is laid out again to fit the width. The
  // shape then gets the same rectangle and rotation, so that the two stay together.
  if (m_frameShape) {
    if (frame.Width != m_text->GetWidth()) m_text = RelayoutTextAtWidth(*m_text, frame.Width * m_layoutWidth);
    frame.Height = bottom - top;
    SetFrame(frame);
    m_frameShape->SetRect(left, top, right, bottom);
    m_frameShape->SetRotation(GetRotation());
    return S_OK;
  }
  // While a box is being dragged out, its height follows the pointer. Afterwards bottom is ignored
  // and the text's proportions decide: a text of 200 by 50 in a rectangle 400 wide becomes 100
  // high. ReadSvg depends on this when it passes the top as the bottom.
  if (m_creating)
    frame.Height = bottom - top;
  else
    frame.Height = m_text->GetWidth() < 0.0001f ? 0.0f : m_text->GetHeight() * frame.Width / m_text->GetWidth();
  SetFrame(frame);
  return S_OK;
}

HRESULT CoAnnotationText::SetRotation(float degrees) {
  // The frame keeps a rotation of its own for drawing, so each change has to reach it as well.
  if (m_frameShape) m_frameShape->SetRotation(degrees);
  return CAnnotationBase::SetRotation(degrees);
}

bool CoAnnotationText::MustWriteAsPicture(int mode) {
  // These two modes get a picture in every case; for the others the base class decides.
  if (mode == SVGMODE_LEGACY_1 || mode == SVGMODE_LEGACY_2) return true;
  return CAnnotationBase::MustWriteAsPicture(mode);
}

HRESULT CoAnnotationText::GetLinkIconAnchor(Gdiplus::PointF anchor[2]) {
  const Gdiplus::RectF& f = Frame();
  // Both cases give the lower left corner first and the upper right second. Link area 1 covers the
  // whole rectangle; any other value gives a square of 16 units hanging just below the lower left
  // corner.
  if (LinkArea() == 1) {
    anchor[0] = Gdiplus::PointF(f.X, f.Y + f.Height);
    anchor[1] = Gdiplus::PointF(f.X + f.Width, f.Y);
  } else {
    anchor[0] = Gdiplus::PointF(f.X, f.Y + f.Height + 16);
    anchor[1] = Gdiplus::PointF(f.X + 16, f.Y + f.Height);
  }
  return S_OK;
}

HRESULT CoAnnotationText::GetMinimumSize(float* width, float* height) {
  if (width) *width = 5;
  if (height) *height = 5;
  return S_OK;
}

// The whole rectangle counts as body, edges included, even where it holds no text. Rotation is not
// taken into account here.
LONG CoAnnotationText::HitTestBody(float x, float y, float, DWORD) {
  const Gdiplus::RectF& f = Frame();
  return (x >= f.X && x <= f.X + f.Width && y >= f.Y && y <= f.Y + f.Height) ? HIT_BODY : HIT_NONE;
}

namespace {

float StrokeAllowance(IAnnotation4Base* frame) {
  float allowance = 8;
  if (frame) {
    CLongProp width(ANNPROP_LINE_WIDTH);
    // Half of a line lies on each side of its path. A width of 20 gives 10, a width of 10 stays at
    // the least allowance of 8, and so does a frame that has no line width.
    if (SUCCEEDED(frame->GetProperty(width))) allowance = std::max(allowance, width.Value() / 2.0f);
  }
  return allowance;
}

}  // namespace

// InflateByStroke undoes this exactly as long as the frame's line width stays the same. With an
// allowance of 8, a rectangle 100 wide becomes 84.
void CoAnnotationText::DeflateByStroke(Gdiplus::RectF* rect, float) {
  const float d = StrokeAllowance(m_frameShape);
  rect->X += d;
  rect->Y += d;
  rect->Width -= 2 * d;
  rect->Height -= 2 * d;
}

void CoAnnotationText::InflateByStroke(Gdiplus::RectF* rect, float) {
  const float d = StrokeAllowance(m_frameShape);
  rect->X -= d;
  rect->Y -= d;
  rect->Width += 2 * d;
  rect->Height += 2 * d;
}

// --- interactive creation ---

HRESULT CoAnnotationText::BeginCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG value2) {
  m_dragStart = Gdiplus::PointF(x, y);
  m_dragCurrent = Gdiplus::PointF(x + 1, y + 1);
  m_creating = true;
  // m_creating must already be set here, so that an unframed box takes its height from the pointer
  // and not from the text. The box starts at one unit by one.
  SetRect(x, y, x + 1, y + 1);
  if (m_frameShape) m_frameShape->BeginCreate(context, x, y, value1, value2);
  return S_OK;
}

HRESULT CoAnnotationText::DragTo(float x, float y, RECT* repaint) {
  if (x == m_dragCurrent.X && y == m_dragCurrent.Y) return S_OK;
  if (repaint) {
    // The area spans the start, the previous point and the new one, so that the old outline is
    // repainted when the box shrinks: start 10, previous 50 and now 30 gives 10 to 50. It needs
    // the previous point, which is overwritten right after.
    repaint->left = static_cast<LONG>(std::min({m_dragStart.X, m_dragCurrent.X, x}));
    repaint->top = static_cast<LONG>(std::min({m_dragStart.Y, m_dragCurrent.Y, y}));
    repaint->right = static_cast<LONG>(std::max({m_dragStart.X, m_dragCurrent.X, x}));
    repaint->bottom = static_cast<LONG>(std::max({m_dragStart.Y, m_dragCurrent.Y, y}));
  }
  m_dragCurrent = Gdiplus::PointF(x, y);
  // The distance is taken without its sign, and the corners below are put in order, so dragging
  // left or up works like dragging right or down.
  m_text->SetFixedWidth(std::fabs(x - m_dragStart.X));
  SetRect(std::min(m_dragStart.X, x), std::min(m_dragStart.Y, y), std::max(m_dragStart.X, x),
          std::max(m_dragStart.Y, y));
  return S_OK;
}

HRESULT CoAnnotationText::ContinueCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG value2,
                                         RECT* repaint) {
  // The test has to come before DragTo, which stores the new point; after it the two would always
  // be equal and the frame would never be told.
  if (x == m_dragCurrent.X && y == m_dragCurrent.Y) return S_OK;
  DragTo(x, y, repaint);
  // DragTo has already filled the repaint area, so the frame is given none to fill.
  if (m_frameShape) m_frameShape->ContinueCreate(context, x, y, value1, value2, nullptr);
  return S_OK;
}

HRESULT CoAnnotationText::EndCreate(ZDGraphicsContext* context, float x, float y, LONG value) {
  // A click or a short drag gives a box of the default width and height.
  if (std::fabs(x - m_dragStart.X) < 60)
    x = x < m_dragStart.X - 10 ? m_dragStart.X - 60 : std::min(m_dragStart.X + 400, 800.0f);
  // From a start at (100, 100), a release at (105, 103) gives the corner (500, 160). A short drag
  // back past 10 units, to (70, 70), gives (40, 40), which is 60 units towards the side dragged
  // to.
  if (std::fabs(y - m_dragStart.Y) < 60) y = y < m_dragStart.Y - 10 ? m_dragStart.Y - 60 : m_dragStart.Y + 60;
  // The frame gets the adjusted point, so it ends at the same size as the text box.
  if (m_frameShape) m_frameShape->EndCreate(context, x, y, value);
  // The last drag step still sizes the box as a creation does; then creation ends.
  DragTo(x, y, nullptr);
  m_creating = false;
  return S_OK;
}

// --- drawing ---

HRESULT CoAnnotationText::Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth, float clipHeight,
                               bool drawAlways, float zoom) {
  if (!context) return E_INVALIDARG;
  const RECT clipRect = RectFToRect(clipX, clipY, clipWidth, clipHeight);
  // With drawAlways set, the object is drawn even when it lies outside the clip.
  if (!drawAlways && IntersectsRect(clipRect) == RECT_OUTSIDE) return S_OK;
  const Gdiplus::RectF f = Frame();
  if (m_frameShape) {
    // The shape is brought to the current rectangle before each drawing. It is drawn first, so the
    // text lies on top, and before this object's own transform is set up, as it carries its own
    // rotation.
    m_frameShape->SetRect(f.X, f.Y, f.X + f.Width, f.Y + f.Height);
    m_frameShape->Draw(context, clipX, clipY, clipWidth, clipHeight, drawAlways, zoom);
  }
  if (m_creating) {
    // While being created, a framed object shows just its shape; an unframed one shows a thin
    // outline in place of the text.
    if (m_frameShape) return S_OK;
    ZDPen pen(0xFF000000, 1, false);
    return context->DrawRectangle(&pen, f.X, f.Y, f.Width, f.Height);
  }

  CSaveTransform saved(context);
  Gdiplus::RectF pageClip(clipX, clipY, clipWidth, clipHeight);
  // The clip is passed by address, so it must not be converted to text units until this call has
  // returned.
  PrepareDrawTransform(context, &pageClip);
  context->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  context->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  const float textZoom = GetZoom();
  const float tx = f.X + m_layoutX * f.Width, ty = f.Y + m_layoutY * f.Height;
  context->TranslateTransform(tx, ty);
  context->ScaleTransform(textZoom, textZoom);
  // Undoes the translation and scaling above, as the text is drawn in its own units: a clip
  // starting at 150 with tx 100 and zoom 2 starts at 25 for the text. GetZoom does not return
  // zero, so the divisions hold.
  const Gdiplus::RectF clip((pageClip.X - tx) / textZoom, (pageClip.Y - ty) / textZoom, pageClip.Width / textZoom,
                            pageClip.Height / textZoom);
  // In a frame the limit is the height of the layout area. Without one it lies 10 units past the
  // end of the text.
  const float bottomLimit = m_frameShape ? m_layoutHeight * f.Height : m_text->GetHeight() + 10;
  float greeking = 0;
  if (drawAlways) {
    // Runs smaller than a few device pixels are drawn as bars.
    CZDMatrix world;
    // Read after the translation and scaling, so that the matrix covers the whole way from text
    // units to the device.
    context->GetTransform(&world);
    Gdiplus::REAL m[6] = {1, 0, 0, 1, 0, 0};
    world.GetElements(m);
    // The root of the determinant is the scale whatever the rotation or mirroring. At a scale of
    // 0.5 the limit of 4.5 pixels becomes 9 text units. A matrix that flattens everything leaves
    // greeking at 0.
    const float scale = std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2]));
    if (scale > 0) greeking = kGreekingPixels / scale;
  }
  // The opacity is clamped before the cast, since a value such as 256 would otherwise wrap round
  // to 0.
  m_text->Draw(context, clip, bottomLimit, static_cast<BYTE>(std::clamp<LONG>(Opacity(), 0, 255)), greeking);
  return S_OK;
}

// --- the page-file element ---

HRESULT CoAnnotationText::WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) {
  if (!writer) return E_INVALIDARG;
  if (MustWriteAsPicture(mode)) return WriteAsPicture(writer);
  WriteHtmlLinkStart(mode, writer, currentPage);
  const Gdiplus::RectF& f = Frame();
  if (m_frameShape) {
    writer->StartElement("g");
    writer->WriteAttribute("class", "textshape");
    writer->WriteFloatAttribute("layoutx", m_layoutX);
    writer->WriteFloatAttribute("layouty", m_layoutY);
    writer->WriteFloatAttribute("layoutwidth", m_layoutWidth);
    writer->WriteFloatAttribute("layoutheight", m_layoutHeight);
    // The shape must be written before the text: ReadSvg takes the first child element as the
    // frame and the second as the text.
    m_frameShape->WriteSvg(mode, writer, currentPage);
  }
  float tx = f.X + m_layoutX * f.Width, ty = f.Y + m_layoutY * f.Height;
  float cx = f.Width / 2, cy = f.Height / 2;
  float sx = GetZoom(), sy = sx;
  // A negative scale draws leftwards from the origin, so the origin moves to the far edge and the
  // centre changes sign. With X 10, width 100 and full layout, tx becomes 110 and cx becomes -50.
  // ReadTransform and ReadSvg reverse this, so the three must change together.
  if (IsMirroredH()) {
    cx -= f.Width;
    sx = -sx;
    tx += f.Width;
  }
  if (IsMirroredV()) {
    cy -= f.Height;
    sy = -sy;
    ty += f.Height;
  }
  writer->StartElement("text");
  const QString transform = QString::asprintf("translate(%.0f,%.0f) rotate(%.0f,%.0f,%.0f) scale(%.3f,%.3f)", tx, ty,
                                              GetRotation(), cx, cy, sx, sy);
  writer->WriteAttribute("transform", transform.toStdString());
  WriteCommonSvgAttributes(mode, writer);
  m_text->WriteSvg(writer);
  writer->EndElement("text");
  if (m_frameShape) writer->EndElement("g");
  return WriteHtmlLinkEnd(mode, writer, currentPage);
}

void CoAnnotationText::ReadTransform(const TiXmlElement* element, Gdiplus::PointF* translation) {
  // These values stand when the transform is missing or breaks off early. A scale of zero counts
  // as not mirrored.
  float tx = -1, ty = -1, angle = 0, cx = 0, cy = 0, sx = 0, sy = 0;
  float* values[7] = {&tx, &ty, &angle, &cx, &cy, &sx, &sy};
  if (const char* transform = element->Attribute("transform")) ScanTransform(transform, values);
  bool mirrorH = false, mirrorV = false;
  // Just the sign of the scale is used. Its size is dropped, because GetZoom derives the zoom from
  // the rectangle and the text.
  if (sx < 0) {
    mirrorH = true;
    cx = -cx;
  }
  if (sy < 0) {
    mirrorV = true;
    cy = -cy;
  }
  SetMirrored(mirrorH, mirrorV);
  *translation = Gdiplus::PointF(tx, ty);
  // The centre is written as half the size, so twice the centre gives the size to start from
  // before the width and height attributes are read.
  float width = 2 * cx, height = 2 * cy;
  GetXmlFloatAttribute(element, "width", width);
  GetXmlFloatAttribute(element, "height", height);
  // The corner is left alone here; ReadSvg places it once it knows the mirroring and the text's
  // height.
  Gdiplus::RectF frame = Frame();
  frame.Width = width;
  frame.Height = height;
  SetFrame(frame);
  // The frame is not told of the rotation here; ReadSvg passes it on at the end.
  StoreRotation(angle);
}

HRESULT CoAnnotationText::ReadSvg(const TiXmlElement* element) {
  if (!element) return E_INVALIDARG;
  const TiXmlElement* textElement = element;
  if (IsFramed(element)) {
    GetXmlFloatAttribute(element, "layoutx", m_layoutX);
    GetXmlFloatAttribute(element, "layouty", m_layoutY);
    GetXmlFloatAttribute(element, "layoutwidth", m_layoutWidth);
    GetXmlFloatAttribute(element, "layoutheight", m_layoutHeight);
    // One size fraction outside 0.1 to 1 resets all four, so the text fills the whole rectangle.
    // This also keeps the divisions by these fractions away from zero.
    if (m_layoutWidth < 0.1f || m_layoutWidth > 1 || m_layoutHeight < 0.1f || m_layoutHeight > 1) {
      m_layoutX = m_layoutY = 0;
      m_layoutWidth = m_layoutHeight = 1;
    }
    SetFixedRatio(false);
    const TiXmlElement* first = element->FirstChildElement();
    const TiXmlElement* second = first ? first->NextSiblingElement() : nullptr;
    if (!second) return E_INVALIDARG;
    IAnnotation4Base* frame = nullptr;
    const HRESULT hr = CreateAnnotationFromSvgElement(first, GetTempFileManager(), &frame);
    if (FAILED(hr)) return hr;
    // The old frame is released after the new one has been made, so a failure above leaves the old
    // one in place.
    if (m_frameShape) m_frameShape->Release();
    m_frameShape = frame;
    textElement = second;
  }
  Gdiplus::PointF translation;
  ReadTransform(textElement, &translation);
  // Without this attribute the object keeps the text it has. The text must be in place before
  // SetRect below, which takes the height from it.
  if (textElement->Attribute("editwidth")) {
    auto text = std::make_unique<CTextProperties>();
    const HRESULT hr = text->ReadSvg(const_cast<TiXmlElement*>(textElement));
    m_text = std::move(text);
    if (FAILED(hr)) return hr;
  }
  if (m_frameShape) {
    float l = 0, t = 0, r = 0, b = 0;
    // With a frame, the shape's own rectangle replaces the size and corner read from the
    // transform.
    m_frameShape->GetRect(&l, &t, &r, &b);
    SetFrame(Gdiplus::RectF(l, t, r - l, b - t));
    m_frameShape->SetRotation(GetRotation());
  } else {
    // A mirrored side is written at its far edge. The near edge is found from the size as read,
    // not from the whole-pixel centre: the height comes from the text's layout, and a centre
    // rounded the other way would move the text by a pixel on every save.
    const float width = Frame().Width;
    const float left = IsMirroredH() ? translation.X - width : translation.X;
    SetRect(left, translation.Y, left + width, translation.Y);
    // On a vertical mirror the written Y is the bottom edge. The first SetRect finds the height
    // from the text and this one moves the box up by it: Y 200 with a height of 40 puts the top at
    // 160.
    if (IsMirroredV()) SetRect(left, translation.Y - Frame().Height, left + width, translation.Y);
  }
  // The common attributes are read from the text element, since WriteSvg writes them there and not
  // on the g around it.
  return CAnnotationBase::ReadSvg(textElement);
}

std::string CoAnnotationText::GetSvgText() {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  WriteSvg(SVGMODE_DOCUMENT, writer, 0);
  return writer->GetString();
}

// --- rectangles and creators ---

Gdiplus::RectF MapRelativeRectF(const Gdiplus::RectF& o, float fx, float fy, float fw, float fh) {
  // An outer box at (100, 50) of 200 by 100 with fractions 0.25, 0.5, 0.5 and 0.5 gives a box at
  // (150, 100) of 100 by 50.
  return Gdiplus::RectF(o.X + fx * o.Width, o.Y + fy * o.Height, o.Width * fw, o.Height * fh);
}

Gdiplus::RectF RelativeRectFToOuterBox(const Gdiplus::RectF& inner, float fx, float fy, float fw, float fh) {
  // The outer size has to be found first, because the offsets are fractions of it. The box at
  // (150, 100) of 100 by 50 leads back to (100, 50) and 200 by 100. Neither fw nor fh may be zero.
  const float width = inner.Width / fw, height = inner.Height / fh;
  return Gdiplus::RectF(inner.X - fx * width, inner.Y - fy * height, width, height);
}

RECT RectFToRect(float x, float y, float width, float height) {
  RECT r;
  r.left = static_cast<LONG>(x);
  r.top = static_cast<LONG>(y);
  // The far edge is truncated, not the width: x 1.6 with width 1.6 gives 1 to 3, two pixels wide.
  r.right = static_cast<LONG>(x + width);
  r.bottom = static_cast<LONG>(y + height);
  return r;
}

HRESULT SetAnnotationText(IAnnotation4Base* annotation, const QString& string, const CFontInfo& font, int width,
                          int height, bool wrap) {
  if (!annotation) return E_INVALIDARG;
  std::unique_ptr<CTextProperties> text = CreateTextFromString(string, font, width, height, wrap);
  // The local text is freed on return; a text object clones what it is given.
  return annotation->SetProperty(CTextPropertiesPtr(text.get()));
}

IAnnotation4Base* MakeTextAnnotation(ITempFileManager* files) { return new CoAnnotationText(files); }

IAnnotation4Base* CreateTextAnnotation(const QString& string, const CFontInfo& font, ITempFileManager* files, int width,
                                       int height, bool wrap) {
  IAnnotation4Base* annotation = CreateAnnotationOfKind(ANNKIND_TEXT, files);
  // The result is not checked, so the object is returned even if its text could not be set.
  if (annotation) SetAnnotationText(annotation, string, font, width, height, wrap);
  return annotation;
}

IAnnotation4Base* CreateTextAnnotationFromRtf(std::string_view rtf, int width, ITempFileManager* files) {
  // The RTF is read before an object is made, so unreadable RTF leaves nothing to release.
  std::unique_ptr<CTextProperties> text = CreateTextFromRtf(rtf, width);
  if (!text) return nullptr;
  IAnnotation4Base* annotation = CreateAnnotationOfKind(ANNKIND_TEXT, files);
  if (annotation) annotation->SetProperty(CTextPropertiesPtr(text.get()));
  return annotation;
}

HRESULT SetFontSampleText(IAnnotation4Base* annotation, int width, int height) {
  if (!annotation) return E_INVALIDARG;
  // The font comes from the object itself and serves twice, as the source of the description and
  // as the font it is shown in.
  CFontInfoProp font;
  const HRESULT hr = annotation->GetProperty(font);
  if (FAILED(hr)) return hr;
  return SetAnnotationText(annotation, font.Value().GetDescription(), font.Value(), width, height, true);
}
