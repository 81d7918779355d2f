// The pen position family's messages as the movies read them, and the movies' two answers.
#include "flash/components/pen_xy_event.h"

#include <charconv>
#include <string>

#include "core/xml/xml_writer.h"
#include "flash/components/pen_tray_event.h"

namespace {
// Digits after the decimal point of a pen position.
constexpr int kPositionDecimals = 5;

// The number is written in fixed notation by to_chars, which ignores the process locale, so the
// separator is a point everywhere: 12.5 becomes "12.50000".
std::string PositionText(float value) {
  // The largest float has 39 digits before the point; with a sign, the point and five decimals
  // that is 46 characters, so 64 hold any float.
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                          std::chars_format::fixed, kPositionDecimals);
  return error == std::errc() ? std::string(buffer, end) : std::string("0.00000");
}

// The root's text is "true" in any letter case; false without a text.
bool ReadAnswer(const TiXmlElement& root, bool& answer) {
  QString text;
  // The return value says whether there was an answer at all, and the answer itself goes into the
  // reference, which stays untouched on false. "TRUE" gives true, while "1" or "yes" gives false
  // and still counts as an answer.
  if (!flash::ReadFlashTextChild(&root, text)) return false;
  answer = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
  return true;
}
}  // namespace

void CPenXYEvent::WriteMessage(flash::FlashMessageTag<flash::pen::kPenDown>, IKAVRAXMLWriter& writer, float x, float y,
                               float z, const CRGBColour& colour, int thickness, const CBoardIDData& board) {
  // Stroke refers to the caller's colour instead of copying it, so it must not outlive this call.
  const Stroke stroke{colour, thickness};
  SendPenMessage(CPenFamily::kMessages[flash::pen::kPenDown].name, writer, x, y, z, board, &stroke);
}

void CPenXYEvent::SendPenMessage(std::string_view name, IKAVRAXMLWriter& writer, float x, float y, float z,
                                 const CBoardIDData& board, const Stroke* stroke) {
  writer.StartElement(name);
  board.WriteXml(writer);
  writer.WriteElementRaw("x", PositionText(x));
  writer.WriteElementRaw("y", PositionText(y));
  writer.WriteElementRaw("z", PositionText(z));
  // Moves and pen-up pass null here, so their elements end after "z".
  if (stroke) WriteStrokeXml(writer, stroke->colour, stroke->thickness);
  writer.EndElement(name);
}

void CPenXYEvent::ReadMessage(flash::FlashMessageTag<flash::pen::kEventConsumed>, const TiXmlElement& root,
                              IPenLibComponent& lib) {
  bool consumed = false;
  if (ReadAnswer(root, consumed)) lib.EventConsumed(MovieId(), consumed);
}

void CPenXYEvent::ReadMessage(flash::FlashMessageTag<flash::pen::kSmoothInk>, const TiXmlElement& root,
                              IPenLibComponent& lib) {
  bool on = false;
  if (!ReadAnswer(root, on)) return;
  // The usage log is optional: the stats getter may be unset or may return null, and the setting
  // is still passed on below.
  if (IStatCollector* stats = Services().stats ? Services().stats() : nullptr)
    stats->Log(flash::kFlashUsageEvent, "isb", MovieId(), "SmoothInk", on);
  lib.SmoothInk(MovieId(), on);
}
