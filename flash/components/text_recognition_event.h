// The text recognition family: a movie registered with "register" of type "RecognitionListener"
// opens a session, adds strokes and asks for the recognised text; the program answers.
//
// Rules: the family is its table plus three handlers. Timestamps and point counts are read
// leniently (flash_lenient_payload.h); a stroke's "numberofpoints" and "points" stand in its
// "stroke" child, a missing one read as 0 and as no points. An answer holds "id", "timestamp" and
// "results" with "length" and one "result" per alternative written; with no alternative it says
// "length" 0 and holds none. Results are escaped text, any script. The pattern's rules
// (flash_family.h) hold otherwise.
#pragma once

#include <array>
#include <vector>

#include "flash/components/flash_family.h"
#include "flash/components/flash_lenient_payload.h"
#include "flash/interfaces/text_recognition_components.h"

class CTextRecognitionEvent;

struct CTextRecognitionFamily {
  using Signals = flash::CTextRecognitionSignals;
  using Event = CTextRecognitionEvent;
  using Component =
      flash::CFlashFamilyComponent<CTextRecognitionFamily, ITextRecognitionHostComponent, ITextRecognitionLibComponent>;
  using Lib = ITextRecognitionLibComponent;

  static inline const QString kLibGuid = flash::kTextRecognitionLibGuid;
  static inline const QString kRegisterType = QStringLiteral("RecognitionListener");
  static inline const std::pair<QString, QString> kInterfaces[] = {
      {flash::kTextRecognitionHostGuid, QStringLiteral("itextrecognitionhostcomponents")},
      {flash::kTextRecognitionLibGuid, QStringLiteral("itextrecognitionlibcomponents")},
  };
  // Its events connect to the lib interface first.
  static constexpr bool kLibFirst = true;

  using P = flash::FlashPayload;
  static constexpr auto kIn = flash::FlashDirection::kToProgram;
  static constexpr std::array<flash::CFlashMessageSpec, 7> kMessages = {{
      {"OnRecognizedText", flash::FlashDirection::kToMovie, {{P::kByHandler}}},
      {"OnRecognizedTextOptions", flash::FlashDirection::kToMovie, {{P::kByHandler}}},
      {"StatelessRecognize", kIn, {}},
      {"AddStroke", kIn, {{P::kByHandler}}},
      {"GetText", kIn, {{P::kChildText, "timestamp"}}},
      {"GetTextOptions", kIn, {{P::kChildText, "timestamp"}}},
      {"OpenSession", kIn, {{P::kChildText, "timestamp"}}},
  }};
};
static_assert(flash::CheckFamilyTable<CTextRecognitionFamily>());

using CTextRecognitionComponent = CTextRecognitionFamily::Component;

class CTextRecognitionEvent final : public flash::CFlashFamilyEvent<CTextRecognitionFamily, CTextRecognitionEvent> {
 public:
  using CFlashFamilyEvent::CFlashFamilyEvent;

  template <class Values>
  static bool ReadTableValues(const flash::CFlashMessageSpec& spec, const TiXmlElement& root, Values& values) {
    return flash::ReadLenientTableValues(spec, root, values);
  }

  void ReadMessage(flash::FlashMessageTag<flash::text_recognition::kAddStroke>, const TiXmlElement& root,
                   ITextRecognitionLibComponent& lib);
  void WriteMessage(flash::FlashMessageTag<flash::text_recognition::kRecognizedText>, IKAVRAXMLWriter& writer, int id,
                    int timestamp, const std::vector<QString>& results);
  void WriteMessage(flash::FlashMessageTag<flash::text_recognition::kRecognizedTextOptions>, IKAVRAXMLWriter& writer,
                    int id, int timestamp, const std::vector<QString>& results);

 private:
  // The root with "id", "timestamp" and the first count results.
  static void WriteAnswer(std::string_view name, IKAVRAXMLWriter& writer, int id, int timestamp,
                          const std::vector<QString>& results, size_t count);
};
