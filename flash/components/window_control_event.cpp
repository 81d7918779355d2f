// The window-control family's handlers: the two answers' XML.
#include "flash/components/window_control_event.h"

#include <charconv>
#include <string>

#include "core/xml/xml_writer.h"

namespace {

// With four decimals a bound of 1024 is written as "1024.0000"; with six a ratio of 1.5 is written
// as "1.500000".
constexpr int kBoundsDecimals = 4;
constexpr int kZoomDecimals = 6;

// A number with the decimals, whatever the process locale.
std::string Fixed(double value, int decimals) {
  // Any float widened to double fits: 39 digits, sign, point and six decimals make 47 characters.
  // A much larger double would not fit and would yield "0".
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

void CWindowControlEvent::WriteMessage(flash::FlashMessageTag<flash::window_control::kSendDesktopBounds>,
                                       IKAVRAXMLWriter& writer, const Gdiplus::RectF& desktop,
                                       const Gdiplus::RectF& movie) {
  constexpr std::string_view kName = CWindowControlFamily::kMessages[flash::window_control::kSendDesktopBounds].name;
  // The digits contain nothing to escape, so the raw writer is enough.
  const auto number = [&](std::string_view name, double value) {
    writer.WriteElementRaw(name, Fixed(value, kBoundsDecimals));
  };
  writer.StartElement(kName);
  // The table marks this message kByHandler and holds no id for it, so this literal is the one
  // place that sets it.
  writer.WriteElementText("id", "22");
  writer.StartElement("desktop");
  number("x", desktop.X);
  number("y", desktop.Y);
  // Despite their names, "width" and "height" carry the right and bottom edges: X 100 with Width
  // 800 writes 900. Movies receive this form, so keep the sums.
  number("width", desktop.X + desktop.Width);
  number("height", desktop.Y + desktop.Height);
  writer.EndElement("desktop");
  // Each element carries the edge it names.
  writer.StartElement("movie");
  number("left", movie.X);
  number("right", movie.X + movie.Width);
  number("bottom", movie.Y + movie.Height);
  number("top", movie.Y);
  writer.EndElement("movie");
  writer.EndElement(kName);
}

void CWindowControlEvent::WriteMessage(flash::FlashMessageTag<flash::window_control::kSendZoomRatio>,
                                       IKAVRAXMLWriter& writer, float ratio) {
  constexpr std::string_view kName = CWindowControlFamily::kMessages[flash::window_control::kSendZoomRatio].name;
  writer.StartElement(kName);
  // This handler writes the payload itself to get six decimals, so the id and the child's name
  // must stay equal to those in the table entry.
  writer.WriteElementText("id", "32");
  writer.WriteElementRaw("zoomratio", Fixed(ratio, kZoomDecimals));
  writer.EndElement(kName);
}
