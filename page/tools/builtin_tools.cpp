/*
 * Supplies the default tools of each kind from constant tables. AppendBuiltInTools picks the table
 * for a kind and appends one new tool object per row, in row order, while BuiltInToolCount answers
 * the number of rows without creating anything. Creative pens and shapes take their count and SVG
 * text from functions defined elsewhere, so their loops follow those lists. The two switches must
 * cover the same kinds, or the count and the appended tools disagree.
 */
#include "page/tools/builtin_tools.h"

#include <iterator>

#include "annotations/font_info.h"
#include "page/tools/connector_tool.h"
#include "page/tools/eraser_tool.h"
#include "page/tools/fancy_pen_tool.h"
#include "page/tools/hilighter_tool.h"
#include "page/tools/pen_tool.h"
#include "page/tools/shape_tool.h"
#include "page/tools/text_tool.h"

namespace {

// Colours are 0x00BBGGRR.
constexpr LONG kBlack = 0x000000, kBlue = 0xFF0000, kRed = 0x0000FF, kGreen = 0x32CD32, kMagenta = 0xFF00FF;
// Opacity runs from 0 to 255 here, so this is the full value.
constexpr LONG kOpaque = 255;

// Pens and connectors share this row layout. The rows are filled by position and the fields are
// all LONG, so a swapped colour and width would still compile.
struct LineTool {
  LONG colour, width, dashStyle, startCap, endCap;
};

constexpr LineTool kPens[] = {
    {kBlack, 3, DASH_SOLID, LINECAP_NO_ANCHOR, LINECAP_NO_ANCHOR},
    {kBlue, 3, DASH_SOLID, LINECAP_NO_ANCHOR, LINECAP_NO_ANCHOR},
    {kRed, 3, DASH_SOLID, LINECAP_NO_ANCHOR, LINECAP_NO_ANCHOR},
    {kGreen, 3, DASH_SOLID, LINECAP_NO_ANCHOR, LINECAP_NO_ANCHOR},
    {kMagenta, 6, DASH_DASH, LINECAP_NO_ANCHOR, LINECAP_ARROW},
    {kBlack, 6, DASH_DASH_DOT, LINECAP_NO_ANCHOR, LINECAP_NO_ANCHOR},
};

constexpr LineTool kConnectors[] = {
    {kBlack, 3, DASH_SOLID, LINECAP_NO_ANCHOR, LINECAP_NO_ANCHOR},
    {kBlack, 3, DASH_SOLID, LINECAP_NO_ANCHOR, LINECAP_ARROW},
    {kBlack, 3, DASH_SOLID, LINECAP_ROUND, LINECAP_ARROW},
    {kBlack, 3, DASH_DASH, LINECAP_NO_ANCHOR, LINECAP_ARROW},
    {kRed, 15, DASH_SOLID, LINECAP_NO_ANCHOR, LINECAP_NO_ANCHOR},
    {kGreen, 6, DASH_DOT, LINECAP_ARROW, LINECAP_ARROW},
    {kBlue, 6, DASH_SOLID, LINECAP_SQUARE, LINECAP_SQUARE},
    {kMagenta, 6, DASH_DASH_DOT, LINECAP_DIAMOND, LINECAP_DIAMOND},
};

struct HighlighterTool {
  LONG colour, width;
};
// With red in the low byte, 0x00FFFF is red plus green, hence yellow, and 0x00FF00 is green.
constexpr HighlighterTool kHighlighters[] = {{0x00FFFF, 21}, {0x00FF00, 21}};

struct TextTool {
  const char* face;
  float points;
  LONG colour;
};
constexpr TextTool kTextTools[] = {
    {"Times New Roman", 16, kBlack},
    {"Times New Roman", 24, kBlack},
    {"Times New Roman", 36, kBlack},
    {"Arial", 16, kBlue},
    {"Arial", 24, kBlue},
    {"Arial", 36, kBlue},
};

// The position matters: width i is paired with eraser image i.
constexpr LONG kEraserWidths[] = {30, 75, 125};

// Every creative pen is drawn 21 wide, opaque.
constexpr LONG kFancyPenWidth = 21;
// The shapes' outline: black, 3 wide, opaque, not filled, solid.
constexpr LONG kShapeWidth = 3;

// Fewer images than widths is allowed: with two images, the third eraser (125 wide) is made with a
// null image instead of reading past the end.
ZDImage* EraserImage(const CToolImages& images, size_t index) {
  return index < images.erasers.size() ? images.erasers[index] : nullptr;
}

}  // namespace

// Tools are added behind whatever the vector already holds. They are plain new objects that
// nothing here deletes, so the vector's owner must see to their release. An unknown kind adds
// nothing.
void AppendBuiltInTools(LONG kind, const CToolImages& images, std::vector<CDrawingTool*>& tools) {
  switch (kind) {
    case TOOLKIND_PEN:
      for (const LineTool& t : kPens) {
        tools.push_back(new CPenTool(t.colour, t.width, kOpaque, t.dashStyle, t.startCap, t.endCap, images.pen));
      }
      break;
    case TOOLKIND_HIGHLIGHTER:
      for (const HighlighterTool& t : kHighlighters)
        tools.push_back(new CHilighterTool(t.colour, t.width, images.highlighter));
      break;
    case TOOLKIND_FANCY_PEN:
      for (size_t i = 0; i < BuiltInFancyPenCount(); ++i) {
        // Creative pens use the same picture as ordinary pens; only the SVG text differs from one
        // to the next.
        tools.push_back(new CFancyPenTool(kFancyPenWidth, kOpaque, BuiltInFancyPenSvg(i), images.pen));
      }
      break;
    case TOOLKIND_TEXT:
      for (const TextTool& t : kTextTools) {
        // The table keeps the colour as LONG, while the font takes a COLORREF, hence the cast. The
        // text colour travels inside the font, so the tool itself gets only font and opacity.
        const CFontInfo font(QString::fromLatin1(t.face), 0, t.points, false, false, false,
                             static_cast<COLORREF>(t.colour));
        tools.push_back(new CTextTool(font, kOpaque));
      }
      break;
    case TOOLKIND_CONNECTOR:
      for (const LineTool& t : kConnectors) {
        tools.push_back(new CConnectorTool(t.colour, t.width, kOpaque, t.dashStyle, t.startCap, t.endCap));
      }
      break;
    case TOOLKIND_SHAPE:
      for (size_t i = 0; i < BuiltInShapeCount(); ++i) {
        tools.push_back(new CShapeTool(kBlack, kShapeWidth, kColorNone, kOpaque, BuiltInShapeSvg(i), DASH_SOLID));
      }
      break;
    case TOOLKIND_ERASER:
      for (size_t i = 0; i < std::size(kEraserWidths); ++i) {
        tools.push_back(new CEraserTool(EraserImage(images, i), kEraserWidths[i]));
      }
      break;
    default: break;
  }
}

// Sizes come from the tables themselves, so a row added to kPens raises the count from 6 to 7 with
// no edit here. A new kind, however, needs a case in both switches; without one it counts as 0.
size_t BuiltInToolCount(LONG kind) {
  switch (kind) {
    case TOOLKIND_PEN: return std::size(kPens);
    case TOOLKIND_HIGHLIGHTER: return std::size(kHighlighters);
    case TOOLKIND_FANCY_PEN: return BuiltInFancyPenCount();
    case TOOLKIND_TEXT: return std::size(kTextTools);
    case TOOLKIND_CONNECTOR: return std::size(kConnectors);
    case TOOLKIND_SHAPE: return BuiltInShapeCount();
    case TOOLKIND_ERASER: return std::size(kEraserWidths);
    default: return 0;
  }
}
