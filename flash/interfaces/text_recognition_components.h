// The text recognition family's two interfaces: a movie collects pen strokes itself, hands them
// to the program one stroke at a time inside a session, and asks for the recognised text (the
// first reading alone, or every alternative); the program answers with the results.
//
// Rules: every handler receives the movie id of the message and acts only for its own movie; the
// movies' listeners hear both answers from their creation (no subscription). A timestamp is the
// movie's own number, echoed back. A stroke's points are "x,y,x,y,…" in the movie's units.
// Results are the recognizer's alternatives, best first, Unicode (any script).
#pragma once

#include <QString>
#include <vector>

#include "flash/interfaces/flash_family_interface.h"

namespace flash {
inline const QString kTextRecognitionHostGuid = QStringLiteral("{E6A3EBBE-609B-4374-AD44-7DCB8994CCC3}");
inline const QString kTextRecognitionLibGuid = QStringLiteral("{FF4DC8AC-707E-465c-A661-C5B14C543470}");

namespace text_recognition {
enum Message : size_t {
  kRecognizedText,
  kRecognizedTextOptions,
  kStatelessRecognize,
  kAddStroke,
  kGetText,
  kGetTextOptions,
  kOpenSession,
  kMessageCount
};
using Results = FlashMessage<FlashDirection::kToMovie,
                             void(int movieId, int id, int timestamp, const std::vector<QString>& results)>;
using Request = FlashMessage<FlashDirection::kToProgram, void(int movieId, int timestamp)>;
}  // namespace text_recognition

using CTextRecognitionSignals =
    CFlashFamilySignals<text_recognition::Results, text_recognition::Results,
                        FlashMessage<FlashDirection::kToProgram, void(int movieId)>,
                        FlashMessage<FlashDirection::kToProgram,
                                     void(int movieId, int timestamp, int numberOfPoints, const QString& points)>,
                        text_recognition::Request, text_recognition::Request, text_recognition::Request>;
static_assert(CTextRecognitionSignals::kCount == text_recognition::kMessageCount);
static_assert(CTextRecognitionSignals::kHostOperations == 22 && CTextRecognitionSignals::kLibOperations == 13);
}  // namespace flash

class ITextRecognitionHostComponent
    : public flash::IFlashFamilyInterface<flash::CTextRecognitionSignals, flash::FlashSide::kHost> {
 public:
  // The first alternative alone goes to the movie.
  virtual void OnRecognizedText(int movieId, int id, int timestamp, std::vector<QString> results) {
    EmitMessage<flash::text_recognition::kRecognizedText>(movieId, id, timestamp, results);
  }
  // Every alternative goes to the movie, in the order given.
  virtual void OnRecognizedTextOptions(int movieId, int id, int timestamp, std::vector<QString> results) {
    EmitMessage<flash::text_recognition::kRecognizedTextOptions>(movieId, id, timestamp, results);
  }
  PAGORA_FLASH_CONNECT_GROUP(StatelessRecognize, flash::text_recognition::kStatelessRecognize)
  PAGORA_FLASH_CONNECT_GROUP(AddStroke, flash::text_recognition::kAddStroke)
  PAGORA_FLASH_CONNECT_GROUP(GetText, flash::text_recognition::kGetText)
  PAGORA_FLASH_CONNECT_GROUP(GetTextOptions, flash::text_recognition::kGetTextOptions)
  PAGORA_FLASH_CONNECT_GROUP(OpenSession, flash::text_recognition::kOpenSession)
};

class ITextRecognitionLibComponent
    : public flash::IFlashFamilyInterface<flash::CTextRecognitionSignals, flash::FlashSide::kLib> {
 public:
  PAGORA_FLASH_CONNECT_GROUP(OnRecognizedText, flash::text_recognition::kRecognizedText)
  PAGORA_FLASH_CONNECT_GROUP(OnRecognizedTextOptions, flash::text_recognition::kRecognizedTextOptions)
  virtual void StatelessRecognize(int movieId) { EmitMessage<flash::text_recognition::kStatelessRecognize>(movieId); }
  virtual void AddStroke(int movieId, int timestamp, int numberOfPoints, QString points) {
    EmitMessage<flash::text_recognition::kAddStroke>(movieId, timestamp, numberOfPoints, points);
  }
  virtual void GetText(int movieId, int timestamp) {
    EmitMessage<flash::text_recognition::kGetText>(movieId, timestamp);
  }
  virtual void GetTextOptions(int movieId, int timestamp) {
    EmitMessage<flash::text_recognition::kGetTextOptions>(movieId, timestamp);
  }
  virtual void OpenSession(int movieId, int timestamp) {
    EmitMessage<flash::text_recognition::kOpenSession>(movieId, timestamp);
  }
};
