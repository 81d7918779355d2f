// IFlashEvent: the subscription's names and the attribute map.
#include "flash/components/flash_event.h"

#include "core/xml/xml_writer.h"

// Holds the names of one movie's subscription and a small ordered list of attributes, which
// SetAttribute fills and WriteAttributes turns into XML elements.
IFlashEvent::IFlashEvent(QString objectName, QString variableName, QString version)
    : m_objectName(std::move(objectName)), m_variableName(std::move(variableName)), m_version(std::move(version)) {}

QString IFlashEvent::GetTargetPath() const { return m_objectName + QLatin1Char(':') + m_variableName; }

// Names match case-sensitively, and a repeated name keeps its place: setting id to 1, pid to 2,
// then id to 5 writes id 5 before pid 2.
void IFlashEvent::SetAttribute(const QString& name, const QString& value) {
  for (auto& entry : m_attributes) {
    if (entry.first == name) {
      entry.second = value;
      return;
    }
  }
  m_attributes.emplace_back(name, value);
}

void IFlashEvent::SetIds(int id, int pid, int bid) {
  SetAttribute(QStringLiteral("id"), QString::number(id));
  SetAttribute(QStringLiteral("pid"), QString::number(pid));
  SetAttribute(QStringLiteral("bid"), QString::number(bid));
}

void IFlashEvent::WriteAttributes(IKAVRAXMLWriter* writer) const {
  if (!writer) return;
  for (const auto& [name, value] : m_attributes) {
    const std::string element = name.toStdString();
    writer->StartElement(element);
    // Raw text is not escaped, so an ampersand or angle bracket in a value would break the
    // element.
    writer->WriteRawText(value.toStdString());
    writer->EndElement(element);
  }
}
