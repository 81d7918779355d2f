// Feeds a movie's commands to the Flash message families whose payloads are read by their own
// rules (the lenient numbers and flags of the window-control and recognition families, the
// drag-and-drop capture area, the persistence state with its resources rebuilt), and hands the
// input to the two program messages that put program text into a movie as XML (a drop's data, a
// state's resources). The first byte picks the family's object name, the rest is the command's
// argument. Checks that every text set on the movie parses as XML.
#include <tinyxml.h>

#include <array>
#include <memory>

#include "core/xml/xml_reader.h"
#include "flash/components/flash_communication_hub.h"
#include "flash/script/service_broker.h"
#include "fuzz/fuzz_support.h"

namespace {
constexpr int kMovie = 1;
// Object name and family type of each listener the movie registers.
constexpr std::array<std::pair<const char*, const char*>, 4> kListeners = {{
    {"win", "WindowListener"},
    {"dnd", "DragDropListener"},
    {"state", "PersistenceListener"},
    {"ink", "RecognitionListener"},
}};

struct Harness {
  CServiceBroker broker;
  std::unique_ptr<CFlashCommunicationHub> hub;
  IFlashCommunicationComponent* communication = nullptr;
};

Harness& Fixture() {
  static Harness* harness = [] {
    auto* made = new Harness;
    flash::InstallServiceBroker(&made->broker);
    made->hub = std::make_unique<CFlashCommunicationHub>(flash::CFlashHubServices{&made->broker, {}});
    made->communication = &made->hub->Communication();
    made->communication->ConnectSetFlashVariable([](int, const QString&, const QString& value) {
      TiXmlDocument document;
      const QByteArray text = value.toUtf8();
      fuzz::Check(SUCCEEDED(ParseXmlString(document, std::string_view(text.constData(), text.size()))),
                  "a message set on a movie is no XML");
    });
    for (const auto& [object, type] : kListeners) {
      made->communication->DispatchFlashCommand(
          kMovie, QStringLiteral("register"),
          QStringLiteral("<register><object>%1</object><type>%2</type><variable>v</variable></register>")
              .arg(QLatin1String(object), QLatin1String(type)));
    }
    // The drop notifications are subscribed, so that they are written.
    made->communication->DispatchFlashCommand(kMovie, QStringLiteral("dnd"),
                                              QStringLiteral("<OnSubscribe>dragDropDrop</OnSubscribe>"));
    return made;
  }();
  return *harness;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fixture();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Harness& harness = Fixture();
  const char* object = kListeners[data[0] % kListeners.size()].first;
  const QString argument = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  harness.communication->DispatchFlashCommand(kMovie, QLatin1String(object), argument);
  CComponentRef<IDragAndDropHostComponent> dragAndDrop;
  if (dragAndDrop.Bind(flash::kDragAndDropHostGuid) && dragAndDrop.Get())
    dragAndDrop.Get()->DragDropDrop(kMovie, argument, argument);
  CComponentRef<IPersistenceHostComponent> persistence;
  if (persistence.Bind(flash::kPersistenceHostGuid) && persistence.Get())
    persistence.Get()->OnSetState(kMovie, argument, argument);
  CComponentRef<ITextRecognitionHostComponent> recognition;
  if (recognition.Bind(flash::kTextRecognitionHostGuid) && recognition.Get())
    recognition.Get()->OnRecognizedTextOptions(kMovie, 19, 0, {argument});
  return 0;
}
