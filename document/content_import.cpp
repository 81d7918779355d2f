// Reference fix-up, imported page names, picture element text, width fitting.
#include "document/content_import.h"

#include <tinyxml.h>

#include <algorithm>

#include "annotations/annotation.h"
#include "core/files/file_system.h"
#include "core/xml/xml_writer.h"
#include "document/working_folder.h"
#include "platform/win/text.h"

namespace {

constexpr QLatin1String kPageScheme("page://");

// Replaces the attribute's value by the mapped one when the value (after the prefix) is a key.
void MapAttribute(TiXmlElement* element, const char* name, const CRenameMap& map, QLatin1String prefix = {}) {
  const char* raw = element->Attribute(name);
  if (!raw) return;
  const QString value = QString::fromUtf8(raw);
  if (prefix.size() && value.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) != 0) return;
  const auto found = map.constFind(value.mid(prefix.size()));
  if (found == map.constEnd()) return;
  element->SetAttribute(name, (QString(prefix) + found.value()).toUtf8().toStdString());
}

// The file name a movie gets in its folder: its title as the ANSI code page holds it, without "&"
// ("temp" when nothing is left), the extension, and "_" for every character the page lacks.
QString FlashFileName(const CFilePath& path) {
  QString title = platform::QStr(platform::AnsiToUtf16(platform::Utf16ToAnsi(platform::U16(path.GetTitle()))));
  title.remove(QLatin1Char('&'));
  if (title.isEmpty()) title = QStringLiteral("temp");
  QString name = title + path.GetExtension();
  return name.replace(QLatin1Char('?'), QLatin1Char('_'));
}

}  // namespace

HRESULT CTempFileManager::ImportFlashFile(const CFilePath& path, QString* token, bool copy) {
  CreateFolderTree(FlashFolder());
  const CFolderPath folder = CreateUniqueNumberedFolder(FlashFolder(), QStringLiteral("flash"));
  if (folder.IsEmpty()) return E_UNEXPECTED;
  const QString name = FlashFileName(path);
  const CFilePath target = folder.Combine(name);
  // A movie that did not arrive must not leave a token that names nothing.
  if (!(copy ? CopyFilePath(path, target, false) : MoveFilePath(path, target))) {
    RemoveFolder(folder);
    return E_UNEXPECTED;
  }
  *token = QStringLiteral("flash/%1/%2").arg(CFilePath(folder).GetName(), name);
  m_flashMap[*token] = target;
  return S_OK;
}

void FixReferences(TiXmlElement* element, const CRenameMap& map) {
  // An explicit stack: imported pages come from outside and may nest deeply.
  std::vector<TiXmlElement*> pending;
  if (element) pending.push_back(element);
  while (!pending.empty()) {
    TiXmlElement* current = pending.back();
    pending.pop_back();
    MapAttribute(current, "xlink:href", map);
    MapAttribute(current, "shortcut", map, kPageScheme);
    MapAttribute(current, "soundtoken", map);
    const size_t firstChild = pending.size();
    for (TiXmlElement* child = current->FirstChildElement(); child; child = child->NextSiblingElement()) {
      pending.push_back(child);
    }
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChild), pending.end());  // document order
  }
}

std::vector<QString> ChooseImportedPageNames(const std::vector<QString>& packagePages, QSet<QString>& namesInUse,
                                             CRenameMap& map) {
  std::vector<QString> chosen;
  for (const QString& page : packagePages) {
    const QString name = page.toLower();
    QString target;
    if (!namesInUse.contains(name)) {
      target = name;
    } else {
      for (int i = 0; i <= kMaxImportedPageNumber && target.isEmpty(); ++i) {
        const QString candidate = QStringLiteral("page%1.svg").arg(i);
        if (!namesInUse.contains(candidate)) target = candidate;
      }
      // Keeping the name would make two pages share one file: the page is left out instead.
      if (!target.isEmpty()) map.insert(name, target);
    }
    if (!target.isEmpty()) namesInUse.insert(target);
    chosen.push_back(target);
  }
  return chosen;
}

std::string MakePictureElementText(int width, int height, const QString& token) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  writer->StartElement("image");
  writer->WriteIntAttribute("x", 0);
  writer->WriteIntAttribute("y", 0);
  writer->WriteIntAttribute("width", width);
  writer->WriteIntAttribute("height", height);
  writer->WriteAttributeW("xlink:href", token);
  writer->EndElement("image");
  return writer->GetString();
}

void FitAnnotationsToWidth(const CAnnotationArray& annotations, float width) {
  for (IAnnotation4Base* annotation : annotations) {
    float left = 0, top = 0, right = 0, bottom = 0;
    if (!annotation || FAILED(annotation->GetRect(&left, &top, &right, &bottom))) continue;
    const float objectWidth = right - left;
    if (objectWidth <= width) continue;
    annotation->SetRect(left, top, left + width, top + width * (bottom - top) / objectWidth);
  }
}
