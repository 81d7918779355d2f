// The communication hub: building the registries in order, the "register" handler, the release
// of a movie's listeners, and the process-wide entry points of the Flash messaging.
#include "flash/components/flash_communication_hub.h"

#include <vector>

#include "core/xml/xml_reader.h"
#include "flash/script/service_broker.h"

namespace {
// What a "register" names, read from its children.
struct CRegistration {
  QString objectName;
  QString type;
  QString variableName;
  QString version;
};

bool ReadRegistration(const QString& arguments, CRegistration& registration) {
  TiXmlDocument document;
  TiXmlElement* root = const_cast<TiXmlElement*>(flash::ParseFlashArgument(arguments, document));
  if (!root) return false;
  GetXmlAttributeW(root, "version", registration.version);
  std::vector<TiXmlElement*> children;
  if (FAILED(GetXmlChildElements(root, children))) return false;
  // A later element of the same name replaces the earlier text; one without text leaves it.
  const std::pair<const char*, QString*> fields[] = {
      {"object", &registration.objectName}, {"type", &registration.type}, {"variable", &registration.variableName}};
  for (const TiXmlElement* child : children) {
    for (const auto& [name, value] : fields) {
      if (flash::SameFlashName(child->ValueStr(), name)) flash::ReadFlashTextChild(child, *value);
    }
  }
  return true;
}
}  // namespace

CFlashCommunicationHub::CFlashCommunicationHub(flash::CFlashHubServices services)
    : m_services(std::move(services)), m_registries(m_services), m_debug(m_services) {
  m_communication.SetSignals(&m_signals);
  m_communication.ConnectFlashCommand([this](int movieId, const QString& command, const QString& arguments) {
    OnFlashCommand(movieId, command, arguments);
  });
  m_signals.released.Connect([this](int movieId) { OnMovieReleased(movieId); });
  if (m_services.broker) m_services.broker->RegisterComponent(&m_communication);
  m_debug.AddEvent();
}

void CFlashCommunicationHub::OnFlashCommand(int movieId, const QString& command, const QString& arguments) {
  if (command.compare(QLatin1String("register"), Qt::CaseInsensitive) != 0) return;
  CRegistration registration;
  if (!ReadRegistration(arguments, registration)) return;
  if (IStatCollector* stats = m_services.stats ? m_services.stats() : nullptr) {
    stats->Log(flash::kFlashUsageEvent, "isss", movieId, "R", registration.type.toStdString(),
               registration.version.toStdString());
  }
  m_registries.AddListener(registration.type, movieId, registration.objectName, registration.variableName,
                           registration.version);
}

void CFlashCommunicationHub::OnMovieReleased(int movieId) { m_registries.ReleaseMovie(movieId); }

void GetFlashCommunicationHub() {
  // The broker is built first, so it outlives the hub at exit.
  static CFlashCommunicationHub hub(flash::CFlashHubServices{GetServiceBroker(), &GetStatCollector});
}

QString GetFlashLibraryVersion() { return QStringLiteral("1.0.1"); }

void ShutdownFlashCommunication() {}
