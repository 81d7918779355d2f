// The "Extend Page" link of a page in the multi-page whiteboard: its place, its colours, and the
// press that grows the page.
#include "page/layers/extend_page_layer.h"

#include "Source/Main Executable/interfaces/platform_services.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"
#include "core/zd/zd_text.h"
#include "document/page_model.h"
#include "page/layers/whiteboard_page_utilities.h"

namespace {

// On screen, in pixels: the link's size, its font, and its gap above the page bottom (page units).
constexpr float kButtonWidth = 100, kButtonHeight = 16, kBottomGap = 10;
constexpr float kFontPixels = 10.5f;
constexpr INT kUnderline = 4;
constexpr LONG kExtendStep = 200;
constexpr int kCursorExtend = 4;
// COLORREF blue and black pages would hide the blue label: it turns white there.
constexpr LONG kBlueBackground = 0xFF0000, kBlackBackground = 0;
// These are ARGB values with blue in the lowest byte, while the COLORREF page colours above carry
// blue in the third byte, so 0xFF0000 there and 0xFF0000FF here are both blue.
constexpr Gdiplus::ARGB kLabelGrey = 0xFFB4B4B4, kLabelBlue = 0xFF0000FF, kLabelWhite = 0xFFFFFFFF;

}  // namespace

CExtendPageLayer::CExtendPageLayer(const CLayerHosts& hosts, CPageLayer* next)
    : CPageLayer(next), m_page(hosts.page), m_label(QStringLiteral("Extend Page")) {}

void CExtendPageLayer::SetLabel(const QString& label) {
  if (!label.isEmpty()) m_label = label;
}

// Pixel sizes are divided by the drawing zoom, but the gap is already in page units and is not. At
// zoom 2 on a page 1000 high the link is 50 x 8, its top at 1000 - 8 - 10 = 982. Without a page
// model the minimum page height stands in.
Gdiplus::RectF CExtendPageLayer::ButtonRect() {
  const float zoom = m_page->GetDrawingZoom();
  INotePageModel* model = m_page->GetPageModel();
  const float height = static_cast<float>(model ? model->GetPageHeight() : kMinPageHeight);
  const float width = kButtonWidth / zoom;
  const float tall = kButtonHeight / zoom;
  return Gdiplus::RectF(kPageWidth / 2.0f - width / 2, height - tall - kBottomGap, width, tall);
}

float CExtendPageLayer::LabelFontSize() { return kFontPixels / m_page->GetDrawingZoom(); }

bool CExtendPageLayer::InButton(LONG x, LONG y) {
  const Gdiplus::RectF button = ButtonRect();
  const float px = static_cast<float>(x), py = static_cast<float>(y);
  // Left and top edges belong to the link, right and bottom edges do not.
  return px >= button.X && px < button.X + button.Width && py >= button.Y && py < button.Y + button.Height;
}

// The height test comes before the background test, so a page at its maximum height gets a grey
// label even on blue or black.
Gdiplus::ARGB CExtendPageLayer::LabelColour() {
  INotePageModel* model = m_page->GetPageModel();
  if (!model) return kLabelBlue;
  if (model->GetPageHeight() >= kMaxPageHeight) return kLabelGrey;  // the page cannot grow further
  const LONG background = model->GetBackgroundColor();
  return background == kBlueBackground || background == kBlackBackground ? kLabelWhite : kLabelBlue;
}

void CExtendPageLayer::Paint(ZDGraphicsContext* context, const RECT& clip) {
  // The rest of the chain paints first, so the link lies on top of it.
  CPageLayer::Paint(context, clip);
  if (!context) return;
  ZDSolidBrush brush(LabelColour());
  ZDFont font(QStringLiteral("Arial"), LabelFontSize(), kUnderline, Gdiplus::UnitPixel);
  ZDStringFormat format(1);
  format.SetAlignment(Gdiplus::StringAlignmentCenter);
  // The text pointer is borrowed from m_label for this call, and the length is passed explicitly
  // in UTF-16 units, as QString counts them.
  context->DrawStringInRect(reinterpret_cast<LPCWSTR>(m_label.utf16()), static_cast<INT>(m_label.size()), &font,
                            ButtonRect(), &format, &brush);
}

HRESULT CExtendPageLayer::OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                        LONG* capture) {
  // A press on the link ends here: the layers behind do not see it, and capture is left as the
  // caller set it.
  if (InButton(x, y)) {
    m_page->ExtendPage(kExtendStep, true);
    return S_OK;
  }
  return CPageLayer::OnPointerDown(contact, context, flags, x, y, capture);
}

HRESULT CExtendPageLayer::OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  return CPageLayer::OnPointerUp(contact, context, flags, x, y);
}

HRESULT CExtendPageLayer::OnSetCursor(IPlatformServices* cursors, LONG x, LONG y) {
  if (InButton(x, y)) {
    // The query counts as answered inside the link even when there is no cursor service to set.
    if (cursors) cursors->SetCursorType(kCursorExtend);
    return S_OK;
  }
  return CPageLayer::OnSetCursor(cursors, x, y);
}
