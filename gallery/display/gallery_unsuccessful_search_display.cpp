// The page of an unsuccessful search.
#include "gallery/display/gallery_unsuccessful_search_display.h"

#include <QUrl>

#include "core/zd/zd_graphics.h"
#include "gallery/display/gallery_display_resources.h"
#include "gallery/display/gallery_display_wnd.h"
#include "gallery/display/gallery_geometry.h"
#include "gallery/display/gallery_message_layout.h"

using namespace gallery_layout;

namespace {

// Builds the page of a search without results as a list of clickable text blocks and answers
// clicks on them. SetSearch fills m_blocks with the suggestions first and two links after them,
// and m_suggestionCount marks the border between the groups that Layout places separately. Layout
// stacks the groups from top to bottom and gives the blocks the bounds that painting, the cursor
// and clicks rely on, so it has to follow SetSearch. A click goes to the host as a new search or
// as a link, depending on whether the block has a link.
constexpr int kSeeAlsoCategory = 7;
constexpr Gdiplus::ARGB kLabelRed = 0xFFFF0000u;
// The portal's site for US English; the server and its path prefix are a setting.
constexpr char kSearchPage[] = "/en-us/search/";
constexpr char kPortalSite[] = "en_us";

}  // namespace

QString MakeOnlineSearchAddress(const QString& portal, const QString& searchText) {
  // Encoded before it is joined, so that typed separators stay part of q: "a&b" becomes a%26b. The
  // arg call below applies to the fixed tail alone, so the percent signs of the encoded text are
  // not taken for place markers, and its one argument fills both %1.
  const QString q = QString::fromLatin1(QUrl::toPercentEncoding(searchText));
  return portal + QLatin1String(kSearchPage) + QStringLiteral("?q=") + q +
         QStringLiteral("&sort=date:D:L:d1&output=xml_no_dtd&site=%1&ie=UTF-8&oe=UTF-8&client=%1&")
             .arg(QLatin1String(kPortalSite));
}

CGalleryUnsuccessfulSearchDisplay::CGalleryUnsuccessfulSearchDisplay(QString title, ZDImage* icon,
                                                                     CGalleryDisplayResources* resources,
                                                                     QString searchPortal)
    : CGalleryDisplay(std::move(title), icon, resources),
      m_seeAlso(resources ? resources->GetText(kTextSeeAlso) : QString(), kSeeAlsoCategory),
      m_label(resources ? resources->GetText(kTextDidYouMean) : QString()),
      m_portal(std::move(searchPortal)) {}

void CGalleryUnsuccessfulSearchDisplay::ClearTiles() {
  CGalleryDisplay::ClearTiles();
  m_blocks.clear();
  // The count has to fall together with the blocks: Layout indexes m_blocks up to it and subtracts
  // it from their number.
  m_suggestionCount = 0;
}

void CGalleryUnsuccessfulSearchDisplay::SetSearch(const QString& searchText, const std::vector<QString>& suggestions) {
  // Clearing comes before the test, so without resources the page is left with no blocks instead
  // of those of the last search.
  ClearTiles();
  if (!m_resources) return;
  m_subtitle = m_resources->GetText(kTextNoItems);
  m_title = m_resources->GetText(kTextSearchResultsFor).replace(QStringLiteral("%s"), searchText);
  ZDFont* underline = Font(EGalleryFont::kUnderline);
  const Gdiplus::ARGB link = m_resources->GetColour(EGalleryColour::kLink);
  for (const QString& suggestion : suggestions)
    m_blocks.push_back(std::make_unique<CGalleryTextBlock>(suggestion, QString(), nullptr, underline, link));
  m_suggestionCount = static_cast<int>(suggestions.size());
  m_blocks.push_back(std::make_unique<CGalleryTextBlock>(
      m_resources->GetText(kTextRepeatOnline), MakeOnlineSearchAddress(m_portal, searchText),
      m_resources->GetImage(EGalleryImage::kSmallOnlineResources), underline, link));
  m_blocks.push_back(
      std::make_unique<CGalleryTextBlock>(m_resources->GetText(kTextTipsAndTricks), m_resources->GetText(kTextHelpFile),
                                          m_resources->GetImage(EGalleryImage::kSeeAlso), underline, link));
}

void CGalleryUnsuccessfulSearchDisplay::Layout(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect,
                                               Gdiplus::SizeF* size) {
  CGalleryDisplay::Layout(graphics, rect, size);
  float y = rect.Y + m_headerHeight + kMessageMargins.top;
  const size_t suggestions = static_cast<size_t>(m_suggestionCount);
  if (suggestions > 0) {
    // Measured at x = 0 for its size first, because the right-to-left position depends on the
    // width. A label that then lands at 11 and is 80 wide puts the left-to-right suggestions at
    // 96, after the gap of 5.
    m_labelRect = MeasureGalleryText(graphics, m_label, Font(EGalleryFont::kItalic), {0, y}, 1e9f);
    m_labelRect.X =
        m_rightToLeft ? rect.X + rect.Width - kMessageMargins.left - m_labelRect.Width : rect.X + kMessageMargins.left;
    const float x =
        m_rightToLeft ? m_labelRect.X - kLabelSuggestionGap : m_labelRect.X + m_labelRect.Width + kLabelSuggestionGap;
    for (size_t i = 0; i < suggestions; ++i) {
      const float firstLeft = m_blocks[0]->GetBounds().X;  // as laid out before; 0 the first time
      Gdiplus::RectF bounds;
      m_blocks[i]->Layout(graphics, {x, y}, rect.Width - kGridMargins.right - firstLeft, m_rightToLeft, &bounds);
      y += bounds.Height;
    }
    y += kMessageMargins.bottom;
  }
  // This is 2 after SetSearch. Before it, or after ClearTiles, it is 0, and the heading and its
  // spacing are left out.
  m_seeAlso.count = static_cast<int>(m_blocks.size() - suggestions);
  if (m_seeAlso.count != 0) {
    y += 1;
    LayoutHeading(m_seeAlso, rect, y);
    y += kGridMargins.top;
    for (size_t i = suggestions; i < m_blocks.size(); ++i) {
      if (i > suggestions) y += kRowSpacing;
      // In a right-to-left layout x is the right edge, as CGalleryTextBlock::Layout takes it for a
      // right-aligned block.
      const float x = m_rightToLeft ? rect.X + rect.Width - kGridMargins.left : kGridMargins.left;
      Gdiplus::RectF bounds;
      m_blocks[i]->Layout(graphics, {x, y}, rect.Width - kGridMargins.Horizontal(), m_rightToLeft, &bounds);
      y += bounds.Height;
    }
  }
  if (size) size->Height = y + kGridMargins.bottom;
}

void CGalleryUnsuccessfulSearchDisplay::Paint(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect) {
  if (!graphics) return;
  if (GalleryRectsMeet(rect, HeaderArea())) DrawHeader(graphics, HeaderArea());
  if (m_suggestionCount > 0 && GalleryRectsMeet(rect, m_labelRect)) {
    ZDSolidBrush red(kLabelRed);
    DrawGalleryLabel(graphics, m_label, m_labelRect, Font(EGalleryFont::kItalic), &red, true, false, m_rightToLeft);
  }
  if (m_blocks.size() > 1 && GalleryRectsMeet(rect, m_seeAlso.rect)) DrawHeading(m_seeAlso, graphics, false);
  // The blocks test the paint rectangle themselves, so no check is needed here.
  for (const auto& block : m_blocks) block->Draw(graphics, rect);
}

// The first block hit wins. The pointer is borrowed from m_blocks and ends with the next SetSearch
// or ClearTiles.
CGalleryTextBlock* CGalleryUnsuccessfulSearchDisplay::BlockAt(const Gdiplus::PointF& point) const {
  for (const auto& block : m_blocks)
    if (block->HitTest(point)) return block.get();
  return nullptr;
}

void CGalleryUnsuccessfulSearchDisplay::OnMouseMove(const Gdiplus::PointF& point) {
  if (m_host) m_host->SetCursorShape(BlockAt(point) ? kGalleryCursorHand : kGalleryCursorArrow);
}

void CGalleryUnsuccessfulSearchDisplay::OnLButtonDown(const Gdiplus::PointF& point, bool, bool) {
  CGalleryTextBlock* block = BlockAt(point);
  if (!block || !m_host) return;
  // GetText and GetLink return copies, which stay valid even if the host replaces the blocks
  // during the call; the block itself must not be used afterwards.
  if (block->GetLink().isEmpty())
    m_host->SearchFor(block->GetText());
  else
    m_host->ExecuteLink(block->GetLink(), QString());
}

void CGalleryUnsuccessfulSearchDisplay::GetTextBlocks(std::vector<CGalleryTextBlock*>& blocks) {
  // The caller's list is emptied first, then gets borrowed pointers in the order of m_blocks,
  // suggestions before links.
  blocks.clear();
  for (const auto& block : m_blocks) blocks.push_back(block.get());
}
