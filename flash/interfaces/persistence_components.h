// The persistence family's two interfaces: a movie keeps its state in the document. The movie
// hands over a state text with the resources it refers to (MovieSetState); the program keeps them
// with the movie's page object, saves them with the page, and hands them back when the movie
// registers again (OnSetState). The program can ask a movie to write its state now and to return
// to its initial state.
//
// Rules: every handler receives the movie id of the message and acts only for its own movie; the
// movies' listeners hear every program message from their creation (no subscription). The
// resources are XML text: "resource" elements with "id", "type" and "xlink:href", no common root.
// Texts are Unicode both ways.
#pragma once

#include <QString>

#include "flash/interfaces/flash_family_interface.h"

namespace flash {
inline const QString kPersistenceHostGuid = QStringLiteral("{96F541E6-92E1-4fb7-8D66-810D02C95BC0}");
inline const QString kPersistenceLibGuid = QStringLiteral("{011C8B5C-C8FC-445c-895B-3CA9C58B3614}");

namespace persistence {
enum Message : size_t { kSetState, kRestoreInitial, kWriteState, kMovieSetState, kMessageCount };
}
using CPersistenceSignals = CFlashFamilySignals<
    FlashMessage<FlashDirection::kToMovie, void(int movieId, const QString& state, const QString& resources)>,
    FlashMessage<FlashDirection::kToMovie, void(int movieId)>,
    FlashMessage<FlashDirection::kToMovie, void(int movieId)>,
    FlashMessage<FlashDirection::kToProgram, void(int movieId, const QString& state, const QString& resources)>>;
static_assert(CPersistenceSignals::kCount == persistence::kMessageCount);
static_assert(CPersistenceSignals::kHostOperations == 7 && CPersistenceSignals::kLibOperations == 13);
}  // namespace flash

class IPersistenceHostComponent
    : public flash::IFlashFamilyInterface<flash::CPersistenceSignals, flash::FlashSide::kHost> {
 public:
  virtual void OnSetState(int movieId, QString state, QString resources) {
    EmitMessage<flash::persistence::kSetState>(movieId, state, resources);
  }
  virtual void OnRestoreInitial(int movieId) { EmitMessage<flash::persistence::kRestoreInitial>(movieId); }
  virtual void OnWriteState(int movieId) { EmitMessage<flash::persistence::kWriteState>(movieId); }
  PAGORA_FLASH_CONNECT_GROUP(MovieSetState, flash::persistence::kMovieSetState)
};

class IPersistenceLibComponent
    : public flash::IFlashFamilyInterface<flash::CPersistenceSignals, flash::FlashSide::kLib> {
 public:
  PAGORA_FLASH_CONNECT_GROUP(OnSetState, flash::persistence::kSetState)
  PAGORA_FLASH_CONNECT_GROUP(OnRestoreInitial, flash::persistence::kRestoreInitial)
  PAGORA_FLASH_CONNECT_GROUP(OnWriteState, flash::persistence::kWriteState)
  virtual void MovieSetState(int movieId, QString state, QString resources) {
    EmitMessage<flash::persistence::kMovieSetState>(movieId, state, resources);
  }
};
