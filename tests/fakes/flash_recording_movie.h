// A movie as its container stands for it in the Flash messaging: it raises its FSCommands
// through the communication component and records the variables the program sets on it, so
// tests read a movie's whole exchange as (command + XML in) and (path = XML out).
//
// Rules: the movie reaches the communication component through the installed service broker, as
// a container does; it records only the settings for its own movie id, and disconnects when it
// goes (so it must go before the component).
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "flash/interfaces/flash_communication.h"

class CFlashRecordingMovie {
 public:
  explicit CFlashRecordingMovie(int movieId) : m_movieId(movieId) {
    if (IFlashCommunicationComponent* communication = Communication()) {
      m_connection =
          communication->ConnectSetFlashVariable([this](int movieId, const QString& path, const QString& value) {
            if (movieId == m_movieId) variables.push_back((path + QLatin1Char('=') + value).toStdString());
          });
    }
  }
  CFlashRecordingMovie(const CFlashRecordingMovie&) = delete;
  CFlashRecordingMovie& operator=(const CFlashRecordingMovie&) = delete;
  ~CFlashRecordingMovie() {
    if (IFlashCommunicationComponent* communication = Communication())
      communication->DisconnectSetFlashVariable(m_connection);
  }

  int MovieId() const { return m_movieId; }

  // The movie's FSCommand.
  void Command(const QString& command, const QString& arguments) {
    if (IFlashCommunicationComponent* communication = Communication())
      communication->DispatchFlashCommand(m_movieId, command, arguments);
  }
  // The "register" of a listener of the type.
  void Register(const QString& type, const QString& object, const QString& variable) {
    Command(QStringLiteral("register"), QStringLiteral("<register version=\"1.0\"><object>%1</object><type>%2</type>"
                                                       "<variable>%3</variable></register>")
                                            .arg(object, type, variable));
  }
  // Its container goes.
  void Release() {
    if (IFlashCommunicationComponent* communication = Communication()) communication->ReleaseMovie(m_movieId);
  }

  // "path=value" of every setting, in order.
  std::vector<std::string> variables;

 private:
  static IFlashCommunicationComponent* Communication() {
    CComponentRef<IFlashCommunicationComponent> ref;
    return ref.Bind(flash::kFlashCommunicationGuid) ? ref.Get() : nullptr;
  }

  int m_movieId;
  int m_connection = -1;
};
