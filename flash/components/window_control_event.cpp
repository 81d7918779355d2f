// The window-control family's handlers: the lenient payload reading and the two answers' XML.
#include "flash/components/window_control_event.h"

#include <charconv>
#include <string>

#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"

namespace {

constexpr int kBoundsDecimals = 4;
constexpr int kZoomDecimals = 6;

// The element the part reads: the root for its own text, else the first child of exactly that
// name; null when there is none.
const TiXmlElement* PartElement(const flash::CFlashPayloadPart& part, const TiXmlElement& root) {
  if (part.form != flash::FlashPayload::kChildText) return &root;
  const std::string name(part.name);
  return root.FirstChildElement(name.c_str());
}

std::string PartText(const flash::CFlashPayloadPart& part, const TiXmlElement& root) {
  std::string text;
  if (const TiXmlElement* element = PartElement(part, root)) GetXmlElementTextA(element, text);
  return text;
}

// A number with the decimals, whatever the process locale.
std::string Fixed(double value, int decimals) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

bool CWindowControlEvent::ReadPart(const flash::CFlashPayloadPart& part, const TiXmlElement& root, int& value) {
  // The leading decimal number (blanks and a sign before it allowed), 0 when there is none; one
  // out of range is cut to the nearest int.
  const std::string text = PartText(part, root);
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) start = text.size();
  if (start < text.size() && text[start] == '+') ++start;
  long long wide = 0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), wide);
  if (error == std::errc::result_out_of_range) wide = text[start] == '-' ? INT_MIN : INT_MAX;
  value = error == std::errc::invalid_argument ? 0 : static_cast<int>(std::clamp<long long>(wide, INT_MIN, INT_MAX));
  (void)end;
  return true;
}

bool CWindowControlEvent::ReadPart(const flash::CFlashPayloadPart& part, const TiXmlElement& root, bool& value) {
  value = flash::SameFlashName(PartText(part, root), "true");
  return true;
}

bool CWindowControlEvent::ReadPart(const flash::CFlashPayloadPart& part, const TiXmlElement& root, QString& value) {
  return flash::ReadFlashTextChild(PartElement(part, root), value);
}

void CWindowControlEvent::WriteMessage(flash::FlashMessageTag<flash::window_control::kSendDesktopBounds>,
                                       IKAVRAXMLWriter& writer, const Gdiplus::RectF& desktop,
                                       const Gdiplus::RectF& movie) {
  constexpr std::string_view kName = CWindowControlFamily::kMessages[flash::window_control::kSendDesktopBounds].name;
  const auto number = [&](std::string_view name, double value) {
    writer.WriteElementRaw(name, Fixed(value, kBoundsDecimals));
  };
  writer.StartElement(kName);
  writer.WriteElementText("id", "22");
  writer.StartElement("desktop");
  number("x", desktop.X);
  number("y", desktop.Y);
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
  writer.WriteElementText("id", "32");
  writer.WriteElementRaw("zoomratio", Fixed(ratio, kZoomDecimals));
  writer.EndElement(kName);
}
