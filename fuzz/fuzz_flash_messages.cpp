// Feeds movies' commands to the communication hub as a movie's container raises them: the input
// is a list of records, each a selector byte (the movie, 0 to 3, in its low two bits, the command
// above them), a length byte and that many bytes of argument text (UTF-8, as a container hands it
// on). Movie 1 starts registered for the message family as "board" with the variable "inbox"; the
// commands are "register", the object names "board" and "pad", the three debug commands and one
// no family knows.
//
// Checks that whatever a movie sends, the program hears a message only from the movie that sent
// it; and that a text the program hears, sent back to movie 1, is set only on that movie, as one
// well-formed message whose CDATA sections give back the text exactly (so no text breaks out of
// its section).
#include <tinyxml.h>

#include <QString>
#include <string>
#include <vector>

#include "core/xml/xml_reader.h"
#include "flash/components/flash_communication_hub.h"
#include "flash/interfaces/debug_message_components.h"
#include "flash/interfaces/message_components.h"
#include "flash/script/service_broker.h"
#include "fuzz/fuzz_support.h"

namespace {

const char* const kCommands[] = {"register", "board", "pad", "alert", "trace", "warn", "fscommand"};
constexpr int kMovies = 4;

// The text inside the CDATA sections after the "id" element, or false when the message is not
// one "onSendHostMessage" with id 31.
bool ReadHostMessage(const QString& xml, QString& text) {
  TiXmlDocument document;
  const QByteArray bytes = xml.toUtf8();
  if (FAILED(ParseXmlString(document, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))))
    return false;
  const TiXmlElement* root = GetXmlRootElement(&document);
  if (!root || root->ValueStr() != "onSendHostMessage") return false;
  const TiXmlElement* id = root->FirstChildElement();
  if (!id || id->ValueStr() != "id" || !id->GetText() || std::string(id->GetText()) != "31") return false;
  std::string content;
  for (const TiXmlNode* node = id->NextSibling(); node; node = node->NextSibling()) {
    const TiXmlText* section = node->ToText();
    if (!section || !section->CDATA()) return false;
    content += section->ValueStr();
  }
  text = QString::fromUtf8(content.data(), static_cast<qsizetype>(content.size()));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CServiceBroker broker;
  IServiceBroker* previous = flash::InstalledServiceBroker();
  flash::InstallServiceBroker(&broker);
  {
    CMockStatCollector stats;
    CFlashCommunicationHub hub(flash::CFlashHubServices{&broker, [&stats] { return &stats; }});
    CFlashCommunicationComponent& communication = hub.Communication();
    std::vector<std::string> set;
    communication.ConnectSetFlashVariable([&](int movieId, const QString& path, const QString& value) {
      fuzz::Check(movieId == 1, "a variable was set on another movie than the one it was sent to");
      fuzz::Check(path.contains(QLatin1Char(':')), "a variable path without its colon");
      set.push_back(value.toStdString());
    });
    communication.DispatchFlashCommand(
        1, QStringLiteral("register"),
        QStringLiteral(
            "<r version=\"1\"><object>board</object><type>MessageListener</type><variable>inbox</variable></r>"));

    std::vector<std::pair<int, QString>> heard;
    auto& messages = hub.Registry<CMessageFamily>().Component();
    static_cast<IMessageHostComponent&>(messages).ConnectFlashMessage(
        [&](int movieId, const QString& text) { heard.emplace_back(movieId, text); });

    size_t at = 0;
    while (at + 2 <= size) {
      const uint8_t selector = data[at];
      const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
      const QString arguments =
          QString::fromUtf8(reinterpret_cast<const char*>(data + at + 2), static_cast<qsizetype>(length));
      at += 2 + length;
      const int movieId = selector % kMovies;
      const char* command = kCommands[(selector / kMovies) % std::size(kCommands)];
      heard.clear();
      communication.DispatchFlashCommand(movieId, QString::fromLatin1(command), arguments);
      for (const auto& [from, text] : heard) {
        fuzz::Check(from == movieId, "a message was heard from another movie than its sender");
        // A zero character (from a character reference) ends any text the parser reads.
        if (text.contains(QChar(0))) continue;
        set.clear();
        static_cast<IMessageHostComponent&>(messages).SendHostMessage(1, text);
        for (const std::string& xml : set) {
          QString back;
          fuzz::Check(ReadHostMessage(QString::fromStdString(xml), back), "a host message is no well-formed message");
          // The parser turns line ends into line feeds, as in any text, and the writer leaves out
          // the characters XML cannot hold (controls but tab and line ends, U+FFFE, U+FFFF).
          QString sent = text;
          sent.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
          sent.removeIf([](QChar c) {
            const char16_t u = c.unicode();
            return (u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF;
          });
          fuzz::Check(back == sent, "a host message does not give back its text");
        }
      }
    }
  }
  flash::InstallServiceBroker(previous);
  return 0;
}
