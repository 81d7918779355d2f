// Snap guides: hit geometry, names, the page-file form and drawing.
#include "document/snap.h"

#include <tinyxml.h>

#include <QString>
#include <algorithm>

#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"
#include "core/zd/zd_text.h"

namespace {

// Opaque red, with alpha in the top byte; outlines and labels share it.
constexpr Gdiplus::ARGB kGuideColor = 0xFFFF0000;

// With low 10 and high 2, a value of 5 is raised to 10 and then lowered to 2.
float Clamp(float value, float low, float high) {
  // Raised first, then lowered, so a reversed segment answers its second end.
  if (value < low) value = low;
  if (value > high) value = high;
  return value;
}

std::string TrimmedPiece(const std::string& piece) {
  // Trimmed as text, so that white space outside ASCII counts as well.
  return QString::fromStdString(piece).trimmed().toStdString();
}

}  // namespace

// Splits at commas and keeps empty pieces: "a,, b" gives "a", "" and "b", while an empty text
// gives no names at all.
std::vector<std::string> SplitSnapNames(const std::string& text) {
  std::vector<std::string> names;
  if (text.empty()) return names;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    names.push_back(TrimmedPiece(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    // When the comma ends the text, start equals its length; substr accepts that and yields one
    // last empty name.
    start = comma + 1;
  }
  return names;
}

CSnap::CSnap(const std::string& names, float catchDistance)
    : m_names(SplitSnapNames(names)), m_distance(catchDistance) {}

// May destroy the object, so a caller must not touch the guide after giving up its reference.
void CSnap::Release() {
  if (--m_refs <= 0) delete this;
}

// The name must match one of the guide's names exactly, case included. Those were trimmed when the
// guide was built, but the name asked for is not trimmed here.
bool CSnap::HitNamed(const std::string& name, float x, float y, float* squaredDistance, Gdiplus::PointF* caught) const {
  if (std::find(m_names.begin(), m_names.end(), name) == m_names.end()) return false;
  return Hit(x, y, squaredDistance, caught);
}

// Must run between StartElement and EndElement of the guide's own element, as each WriteSvg does.
void CSnap::WriteCommonAttributes(IKAVRAXMLWriter* writer) const {
  writer->WriteFloatAttribute("distance", m_distance);
  writer->WriteListAttribute("name", m_names);
}

// Only the first name is drawn, however many the guide answers to.
void CSnap::DrawLabel(ZDGraphicsContext* context, float x, float y) const {
  if (m_names.empty()) return;
  const QString label = QString::fromStdString(m_names.front());
  ZDFont font(QStringLiteral("Arial"), 10, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
  ZDSolidBrush brush(kGuideColor);
  // The text pointer belongs to label, which has to stay alive and unchanged through this call.
  context->DrawStringAt(reinterpret_cast<LPCWSTR>(label.utf16()), static_cast<INT>(label.size()), &font,
                        Gdiplus::PointF(x, y), &brush);
}

CPointSnap::CPointSnap(const std::string& names, float x, float y, float catchDistance)
    : CSnap(names, catchDistance), m_x(x), m_y(y) {}

// Distances stay squared, with no root taken: a guide at (10, 10) hit from (13, 14) gives 9 + 16 =
// 25. The outputs are set only on a hit.
bool CPointSnap::Hit(float x, float y, float* squaredDistance, Gdiplus::PointF* caught) const {
  const float d = (x - m_x) * (x - m_x) + (y - m_y) * (y - m_y);
  if (!Catches(d)) return false;
  *squaredDistance = d;
  *caught = Gdiplus::PointF(m_x, m_y);
  return true;
}

void CPointSnap::WriteSvg(IKAVRAXMLWriter* writer) const {
  writer->StartElement("snappoint");
  WriteCommonAttributes(writer);
  writer->WriteFloatAttribute("x", m_x);
  writer->WriteFloatAttribute("y", m_y);
  writer->EndElement("snappoint");
}

void CPointSnap::Draw(ZDGraphicsContext* context) const {
  ZDPen pen(kGuideColor, 3.0f, false);
  const float d = CatchDistance();
  // The catch distance is the circle's diameter here: 20 around (100, 50) gives a box from (90,
  // 40), 20 wide and high.
  context->DrawEllipse(&pen, m_x - d / 2, m_y - d / 2, d, d);
  DrawLabel(context, m_x, m_y);
}

CHLineSnap::CHLineSnap(const std::string& names, float x1, float x2, float y, float catchDistance)
    : CSnap(names, catchDistance), m_x1(x1), m_x2(x2), m_y(y) {}

// Measures to the nearest point of the segment, not of the endless line. For x from 0 to 100 at y
// 50, the point (103, 54) is clamped to x 100, giving 16 + 9 = 25 and catching (100, 50).
bool CHLineSnap::Hit(float x, float y, float* squaredDistance, Gdiplus::PointF* caught) const {
  const float cx = Clamp(x, m_x1, m_x2);
  const float d = (y - m_y) * (y - m_y) + (x - cx) * (x - cx);
  if (!Catches(d)) return false;
  *squaredDistance = d;
  *caught = Gdiplus::PointF(cx, m_y);
  return true;
}

void CHLineSnap::WriteSvg(IKAVRAXMLWriter* writer) const {
  writer->StartElement("snaplinex");
  WriteCommonAttributes(writer);
  writer->WriteFloatAttribute("x1", m_x1);
  writer->WriteFloatAttribute("x2", m_x2);
  writer->WriteFloatAttribute("y", m_y);
  writer->EndElement("snaplinex");
}

void CHLineSnap::Draw(ZDGraphicsContext* context) const {
  ZDPen pen(kGuideColor, 3.0f, false);
  context->DrawLine(&pen, m_x1, m_y, m_x2, m_y);
  DrawLabel(context, (m_x1 + m_x2) / 2, m_y);
}

CVLineSnap::CVLineSnap(const std::string& names, float x, float y1, float y2, float catchDistance)
    : CSnap(names, catchDistance), m_x(x), m_y1(y1), m_y2(y2) {}

// The horizontal case with the axes exchanged: y is clamped to the segment and x is the fixed
// coordinate.
bool CVLineSnap::Hit(float x, float y, float* squaredDistance, Gdiplus::PointF* caught) const {
  const float cy = Clamp(y, m_y1, m_y2);
  const float d = (x - m_x) * (x - m_x) + (y - cy) * (y - cy);
  if (!Catches(d)) return false;
  *squaredDistance = d;
  *caught = Gdiplus::PointF(m_x, cy);
  return true;
}

void CVLineSnap::WriteSvg(IKAVRAXMLWriter* writer) const {
  writer->StartElement("snapliney");
  WriteCommonAttributes(writer);
  writer->WriteFloatAttribute("y1", m_y1);
  writer->WriteFloatAttribute("y2", m_y2);
  writer->WriteFloatAttribute("x", m_x);
  writer->EndElement("snapliney");
}

void CVLineSnap::Draw(ZDGraphicsContext* context) const {
  ZDPen pen(kGuideColor, 3.0f, false);
  context->DrawLine(&pen, m_x, m_y1, m_x, m_y2);
  DrawLabel(context, m_x, (m_y1 + m_y2) / 2);
}

namespace {

// A missing or empty value reads as 0.
float FloatAttribute(const TiXmlElement* element, const char* name) {
  float value = 0;
  if (FAILED(GetXmlFloatAttribute(element, name, value))) return 0;
  return value;
}

}  // namespace

CSnap* ReadSnapElement(const TiXmlElement* element) {
  if (!element) return nullptr;
  const std::string kind = element->ValueStr();
  if (kind != "snappoint" && kind != "snaplinex" && kind != "snapliney") return nullptr;
  std::string names;
  // "snaptohint" is consulted only when "name" is missing or empty. WriteCommonAttributes writes
  // the names back as "name" either way.
  if (FAILED(GetXmlAttributeA(element, "name", names)) || names.empty()) {
    names.clear();
    GetXmlAttributeA(element, "snaptohint", names);
  }
  // If names is still empty by now, the guide can be drawn and written, but HitNamed never matches
  // it.
  const float distance = FloatAttribute(element, "distance");
  if (kind == "snappoint") {
    return new CPointSnap(names, FloatAttribute(element, "x"), FloatAttribute(element, "y"), distance);
  }
  if (kind == "snaplinex") {
    return new CHLineSnap(names, FloatAttribute(element, "x1"), FloatAttribute(element, "x2"),
                          FloatAttribute(element, "y"), distance);
  }
  // Only "snapliney" can reach this point, since other kinds were turned away at the top.
  return new CVLineSnap(names, FloatAttribute(element, "x"), FloatAttribute(element, "y1"),
                        FloatAttribute(element, "y2"), distance);
}

CSnapGuideList& CSnapGuideList::operator=(const CSnapGuideList& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

// The list takes its own reference, given back in Clear. The same guide added twice is held twice.
void CSnapGuideList::Add(CSnap* guide) {
  if (!guide) return;
  guide->AddRef();
  m_guides.push_back(guide);
}

void CSnapGuideList::Clear() {
  std::vector<CSnap*> guides;
  // The list is already empty when the first guide is released.
  guides.swap(m_guides);
  for (CSnap* guide : guides) guide->Release();
}

// Shares the guides with the other list rather than cloning them.
void CSnapGuideList::CopyFrom(const CSnapGuideList& other) {
  // Taken before the old guides go, so copying a list that shares them keeps them alive.
  std::vector<CSnap*> guides = other.m_guides;
  for (CSnap* guide : guides) guide->AddRef();
  // A guide held only by both lists goes from two references to three, then back to two here.
  Clear();
  m_guides = std::move(guides);
}

bool CSnapGuideList::FindNearest(float x, float y, const std::string& name, Gdiplus::PointF* caught) const {
  // A squared distance, so nothing farther than about 316 units is found, whatever a guide's own
  // catch distance.
  float best = 100000.0f;
  bool found = false;
  for (const CSnap* guide : m_guides) {
    float distance = 0;
    Gdiplus::PointF point;
    // The strict comparison lets the earlier guide win a tie. Without a match, caught keeps the
    // caller's value.
    if (guide->HitNamed(name, x, y, &distance, &point) && distance < best) {
      best = distance;
      *caught = point;
      found = true;
    }
  }
  return found;
}

void CSnapGuideList::DrawAll(ZDGraphicsContext* context) const {
  for (const CSnap* guide : m_guides) guide->Draw(context);
}

void CSnapGuideList::WriteSvg(IKAVRAXMLWriter* writer) const {
  // No guides means no "snapto" element, not an empty one.
  if (m_guides.empty()) return;
  writer->StartElement("snapto");
  for (const CSnap* guide : m_guides) guide->WriteSvg(writer);
  writer->EndElement("snapto");
}

// Appends to the guides already held; null and unknown elements are skipped.
void CSnapGuideList::ReadSvg(const std::vector<const TiXmlElement*>& children) {
  for (const TiXmlElement* child : children) {
    if (CSnap* guide = ReadSnapElement(child)) Add(guide);
  }
}
