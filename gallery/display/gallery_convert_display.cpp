// The page offering the conversion of earlier content.
#include "gallery/display/gallery_convert_display.h"

#include "core/zd/zd_graphics.h"
#include "gallery/display/gallery_display_resources.h"
#include "gallery/display/gallery_display_wnd.h"
#include "gallery/display/gallery_geometry.h"
#include "gallery/display/gallery_message_layout.h"

using namespace gallery_layout;

namespace {
// Shows a page with a header, a wrapped message and one link below it that starts a command
// through the host. The constructor fetches the texts and builds the link, and Layout measures the
// message and places the link under it. Painting and the mouse handlers rely on those positions,
// so Layout has to come first. Moving over the link only changes the cursor; pressing it hands the
// command to the host.
constexpr char16_t kConvertCommand[] = u"cmd:convert";
}

CGalleryConvertDisplay::CGalleryConvertDisplay(QString title, ZDImage* icon, CGalleryDisplayResources* resources)
    : CGalleryDisplay(std::move(title), icon, resources) {
  m_subtitle.clear();
  m_body = resources ? resources->GetText(kTextConvertBody) : QString();
  // Created even without resources, because the other methods use m_link without a null check.
  m_link = std::make_unique<CGalleryTextBlock>(
      resources ? resources->GetText(kTextConvertNow) : QString(), QString::fromUtf16(kConvertCommand), nullptr,
      Font(EGalleryFont::kUnderline), resources ? resources->GetColour(EGalleryColour::kLink) : 0xFF0E468Du);
}

void CGalleryConvertDisplay::Layout(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect, Gdiplus::SizeF* size) {
  CGalleryDisplay::Layout(graphics, rect, size);
  float y = rect.Y + m_headerHeight + kMessageMargins.top;
  const float maxWidth = rect.Width - kMessageMargins.left - kMessageMargins.right;
  // All the lines the body takes: a body held to two lines would lose its end in a narrow pane.
  m_bodyRect = MeasureWrappedGalleryText(graphics, m_body, Font(EGalleryFont::kRegular), {0, y}, maxWidth);
  // X is set only after measuring, as right-to-left text needs the measured width: in a page 500
  // wide at 0, with a left margin of 20 and a body of 300, X is 180 and the body ends at 480.
  m_bodyRect.X =
      m_rightToLeft ? rect.X + rect.Width - kMessageMargins.left - m_bodyRect.Width : rect.X + kMessageMargins.left;
  y += kBodyLinkGap + m_bodyRect.Height;
  // Below the body at its near edge: following the body's right edge would put the link outside
  // the page whenever the body fills the width.
  const float x = m_rightToLeft ? m_bodyRect.X + m_bodyRect.Width : m_bodyRect.X;
  Gdiplus::RectF link;
  m_link->Layout(graphics, {x, y}, maxWidth, m_rightToLeft, &link);
  if (size) size->Height = y + link.Height + kMessageMargins.bottom;
}

void CGalleryConvertDisplay::Paint(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect) {
  if (!graphics) return;
  if (GalleryRectsMeet(rect, HeaderArea())) DrawHeader(graphics, HeaderArea());
  if (GalleryRectsMeet(rect, m_bodyRect)) {
    ZDSolidBrush text(m_resources ? m_resources->GetColour(EGalleryColour::kText) : 0xFF000000u);
    DrawGalleryLabel(graphics, m_body, m_bodyRect, Font(EGalleryFont::kRegular), &text, true, false, m_rightToLeft);
  }
  m_link->Draw(graphics, rect);
}

void CGalleryConvertDisplay::OnMouseMove(const Gdiplus::PointF& point) {
  if (m_host) m_host->SetCursorShape(m_link->HitTest(point) ? kGalleryCursorHand : kGalleryCursorArrow);
}

// The selection and drag flags are ignored, as the link is all that a press can act on here.
void CGalleryConvertDisplay::OnLButtonDown(const Gdiplus::PointF& point, bool, bool) {
  if (m_host && m_link->HitTest(point) && !m_link->GetLink().isEmpty())
    m_host->ExecuteLink(m_link->GetLink(), QString());
}

// Replaces whatever the vector held. The pointer stays owned by this display and is valid only as
// long as it lives.
void CGalleryConvertDisplay::GetTextBlocks(std::vector<CGalleryTextBlock*>& blocks) { blocks = {m_link.get()}; }
