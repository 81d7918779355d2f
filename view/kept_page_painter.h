// CKeptPagePainter: the view's painting through the kept page images. A paint copies the page's
// image into the back buffer and draws through the page only the image's stale pixels, a few
// tiles at a time within a time budget: the first draw of a dense page shows at once what it has
// and goes on in later steps (Continue), the pen writing meanwhile.
//
// Rules: what makes pixels stale is a change of the page (Damage) or a window invalidation nobody
// accounted for (the paint treats it as a change, so a repaint asked past the view stays right);
// ShowAgain accounts for invalidations that only show the same content again (page turns,
// scrolls, the steps of a first draw). An image whose page changed while another page was shown
// (its change counts moved) is drawn afresh; so is one whose page object drew marks a new page
// object would not (PageGoing). Pages that do not draw their content apart, and pages too large
// for the budget, are not kept: Paint answers false and the view draws them directly. The page
// objects and models are the view's; none is kept past the call but as a key. UI thread only.
#pragma once

#include <QRegion>
#include <chrono>
#include <cstdint>

#include "view/kept_page_images.h"
#include "view/view_geometry.h"

class ZDBackingStore;
struct INotePageController;
struct INotePageModel;
struct IWhiteboardPage3;

class CKeptPagePainter {
 public:
  // The time a paint spends drawing stale pixels before it shows what it has, and a later step.
  static constexpr std::chrono::milliseconds kPaintBudget{24};
  static constexpr std::chrono::milliseconds kStepBudget{12};
  // The tiles stale pixels are drawn in, in device pixels.
  static constexpr int kTileWidth = 512, kTileHeight = 128;

  // The page a paint shows and how.
  struct CShown {
    IWhiteboardPage3* page = nullptr;
    INotePageModel* model = nullptr;
    INotePageController* controller = nullptr;
    CViewGeometry geometry{RECT{}, 1.0f};
    float zoom = 1.0f;
    double ratio = 1.0;
  };

  explicit CKeptPagePainter(size_t budgetBytes = CKeptPageImages::kDefaultBudgetBytes) : m_images(budgetBytes) {}

  // The page's content changed in the page rectangle: its pixels go stale; the client rectangle
  // the view invalidates for it is accounted for.
  void Damage(const INotePageModel* model, const CViewGeometry& geometry, const RECT& pageRect, const RECT& client);
  // The window shows the client rectangle again without a change of content.
  void ShowAgain(const RECT& client) {
    m_accounted += QRect(client.left, client.top, client.right - client.left, client.bottom - client.top);
  }
  // Paints the client area (paintRect: what the window asked; area: that grown, as drawn) into
  // the back buffer. False when the page is not kept (nothing was painted). *more: stale pixels
  // of the visible part remain, for Continue.
  bool Paint(const CShown& shown, ZDBackingStore* backBuffer, const RECT& area, const RECT& paintRect, bool* more);
  // One later step: draws stale pixels within kStepBudget, the client rectangle's first, then the
  // rest of the page (so a scroll finds them drawn). Answers the client rectangle whose pixels
  // were drawn (empty: none shown); *more: stale pixels remain anywhere on the page.
  RECT Continue(const CShown& shown, const RECT& client, bool* more);
  // The page object is going: what it drew is dropped when it held passing marks.
  void PageGoing(IWhiteboardPage3* page);
  // Forgets every image (the document changed: its pages are gone).
  void Clear();
  const CKeptPageImages& Images() const { return m_images; }

 private:
  // The shown page's image, made or drawn afresh as the rules say; null when it is not kept.
  CKeptPageImages::CImage* Image(const CShown& shown);
  // Draws the stale pixels within the rectangle of image pixels until the time is up (at least
  // one tile); true when none is left there.
  bool DrawStale(const CShown& shown, CKeptPageImages::CImage* image, const QRect& within,
                 std::chrono::steady_clock::duration budget);
  // The image pixels under a client rectangle, and the client units over image pixels.
  static QRect ImagePixels(const CShown& shown, const RECT& client);
  static RECT ClientOver(const CShown& shown, const QRect& pixels);
  static std::uint64_t Versions(const CShown& shown);

  CKeptPageImages m_images;
  QRegion m_accounted;  // client units
  const INotePageModel* m_lastShown = nullptr;
};
