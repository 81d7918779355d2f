// Transform routines.
#include "annotations/transform_routines.h"

#include <cmath>
#include <string>
#include <string_view>

#include "core/xml/xml_reader.h"
#include "platform/win/numbers.h"

HRESULT ParseTransformAttribute(const TiXmlElement* element, const char* name, float* angle, bool* mirrorX,
                                bool* mirrorY) {
  *angle = 0;
  *mirrorX = false;
  *mirrorY = false;
  std::string text;
  const HRESULT hr = GetXmlAttributeA(element, name, text);
  if (FAILED(hr)) return hr;
  if (text.empty()) return E_FAIL;
  const std::string_view view(text);

  constexpr std::string_view kRotate = "rotate(";
  // The first "rotate(" anywhere in the text counts. "rotate(45,100,50) scale(-1,1)" gives an
  // angle of 45 with mirrorX true and mirrorY false.
  if (const size_t at = view.find(kRotate); at != std::string_view::npos) {
    const size_t from = at + kRotate.size();
    const size_t comma = view.find(',', from);
    // An angle without a following comma reads as 0.
    if (comma != std::string_view::npos) *angle = static_cast<float>(platform::AtoF(view.substr(from, comma - from)));
  }
  constexpr std::string_view kScale = "scale(";
  if (const size_t at = view.find(kScale); at != std::string_view::npos) {
    const size_t from = at + kScale.size();
    const size_t comma = view.find(',', from);
    // Both factors have to be written out: "scale(-1)" has no comma and sets neither flag.
    if (comma != std::string_view::npos) {
      *mirrorX = platform::AtoI(view.substr(from, comma - from)) == -1;
      const size_t close = view.find(')', comma + 1);
      if (close != std::string_view::npos) *mirrorY = platform::AtoI(view.substr(comma + 1, close - comma - 1)) == -1;
    }
  }
  return S_OK;
}

float NormalizeSnapAngle(float angle) {
  // Without this a NaN, or an infinity that fmod turns into NaN, would fail every comparison below
  // and be returned.
  if (!std::isfinite(angle)) return 0;
  angle = std::fmod(angle, 360.0f);
  // fmod keeps the sign of its input, so -90 arrives here as -90 and becomes 270.
  if (angle < 0) angle += 360.0f;
  // Only the whole part is compared: 92.9 counts as 92 and snaps to 90, while 87.9 counts as 87
  // and stays.
  const float whole = std::trunc(angle);
  if (whole < 2.5f || whole > 357.5f) return 0;
  if (whole > 87.5f && whole < 92.5f) return 90;
  if (whole > 177.5f && whole < 182.5f) return 180;
  if (whole > 267.5f && whole < 272.5f) return 270;
  return angle;
}

void RotatePointAboutCentre(Gdiplus::PointF* point, const Gdiplus::PointF& centre, float degrees) {
  const float a = degrees * 0.017453292f;
  const float c = std::cos(a);
  const float s = std::sin(a);
  // Both distances are taken before the point is written, because the new Y needs the old X as
  // well. Turning (10, 0) by 90 about (0, 0) gives (0, 10).
  const float dx = point->X - centre.X;
  const float dy = point->Y - centre.Y;
  point->X = centre.X + dx * c - dy * s;
  point->Y = centre.Y + dx * s + dy * c;
}

void RotateCornersAboutCentre(Gdiplus::PointF corners[4], float degrees, const Gdiplus::PointF& centre) {
  for (int i = 0; i < 4; ++i) RotatePointAboutCentre(&corners[i], centre, degrees);
}
