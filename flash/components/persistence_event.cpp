// The persistence family's handlers: a movie's state with its resources rebuilt, and the state
// handed back with its resources as elements.
#include "flash/components/persistence_event.h"

#include <QStringList>
#include <string>

#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"

namespace {
// The attribute prefix is bound to this URI on each rebuilt element, so the elements stay valid
// wherever the text is inserted later.
constexpr char kXlinkNamespace[] = "http://www.w3.org/1999/xlink";

// A relative path that stays among the movie's files: no root, no drive, no "..".
bool IsInsideHref(const QString& href) {
  // A colon is refused anywhere in the path, which covers drives ("C:/a.png") as well as URL
  // schemes.
  if (href.isEmpty() || href.contains(QChar(0)) || href.contains(u':')) return false;
  QString path = href;
  // Only the copy is changed, so that "..\a.png" meets the same tests as "../a.png"; a path
  // starting with two backslashes then counts as rooted.
  path.replace(u'\\', u'/');
  if (path.startsWith(u'/')) return false;
  // Whole segments are compared: "a/../b.png" is refused even though it would resolve inside, and
  // "a..b/c.png" passes.
  for (const QString& part : path.split(u'/')) {
    if (part == QLatin1String("..")) return false;
  }
  return true;
}

}  // namespace

// Each resource is written anew with just its id, type and href, so other attributes and any
// nested content of the movie's element are left behind.
QString CPersistenceEvent::ExtractResources(const TiXmlElement& root) {
  CComPtr<IKAVRAXMLWriter> writer;
  // Without a writer the result is empty, the same as for no resources, and the state is still
  // delivered by the caller.
  if (FAILED(CreateXmlStringWriter(&writer)) || !writer) return {};
  for (const TiXmlElement* child = root.FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (!flash::SameFlashName(child->ValueStr(), "resource")) continue;
    // Fresh strings for each child, so that an attribute missing here can't take its value from
    // the resource before.
    std::string id, type, href;
    GetXmlAttributeA(child, "id", id);
    GetXmlAttributeA(child, "type", type);
    GetXmlAttributeA(child, "xlink:href", href);
    // A refused href drops this resource alone; the later ones are still read.
    if (!IsInsideHref(QString::fromUtf8(href.data(), static_cast<qsizetype>(href.size())))) continue;
    writer->StartElement("resource");
    writer->WriteAttribute("xmlns:xlink", kXlinkNamespace);
    writer->WriteAttribute("id", id);
    writer->WriteAttribute("type", type);
    writer->WriteAttribute("xlink:href", href);
    writer->EndElement("resource");
  }
  const std::string text = writer->GetString();
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void CPersistenceEvent::ReadMessage(flash::FlashMessageTag<flash::persistence::kMovieSetState>,
                                    const TiXmlElement& root, IPersistenceLibComponent& lib) {
  QString state;
  // The text must come before the "resource" children. A root that is empty or starts with an
  // element is ignored, and the lib hears nothing.
  if (!root.FirstChild() || !root.FirstChild()->ToText() || !flash::ReadFlashTextChild(&root, state)) return;
  lib.MovieSetState(MovieId(), state, ExtractResources(root));
}

void CPersistenceEvent::WriteMessage(flash::FlashMessageTag<flash::persistence::kSetState>, IKAVRAXMLWriter& writer,
                                     const QString& state, const QString& resources) {
  constexpr std::string_view kName = CPersistenceFamily::kMessages[flash::persistence::kSetState].name;
  writer.StartElement(kName);
  flash::WriteFlashCData(&writer, flash::FlashValueText(state));
  const std::string elements = flash::FlashValueText(resources);
  // WriteRawText escapes nothing, so malformed resources would break the whole message. They are
  // left out and the state still goes out.
  if (!elements.empty() && flash::IsFlashXmlContent(elements, false)) writer.WriteRawText(elements);
  writer.EndElement(kName);
}
