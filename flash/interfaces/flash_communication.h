// The relay between the movies and everything that listens to them: every command a movie sends
// (its FSCommand) is dispatched here by its container, and every XML text for a movie leaves here
// as a variable setting that the movie's container carries out. Also the process-wide entry
// points of the Flash messaging: building the hub, the library version, the shutdown hook.
//
// Rules: both signals carry the movie id first; a container acts only on the variable settings of
// its own movie. Texts are Unicode on both sides (a container hands the movie's UTF-8 on as
// it is). A container that goes calls ReleaseMovie with its movie id, which ends the movie's
// subscriptions and their connections. Components are reached through the service broker by
// kFlashCommunicationGuid; the Flash integration implements them, so earlier floors may include
// this header. UI thread only.
#pragma once

#include <QString>
#include <functional>

#include "flash/interfaces/component_model.h"

namespace flash {
inline const QString kFlashCommunicationGuid = QStringLiteral("{BAD1D057-CBFA-4539-B8C8-1DF1E186A214}");
}  // namespace flash

class IFlashCommunicationComponent : public virtual IGenericBase {
 public:
  using CommandSlot = std::function<void(int movieId, const QString& command, const QString& arguments)>;
  using VariableSlot = std::function<void(int movieId, const QString& path, const QString& value)>;

  // Emits the command signal: every connected, unblocked handler runs before the call returns.
  virtual void DispatchFlashCommand(int movieId, QString command, QString arguments) = 0;
  virtual int ConnectFlashCommand(CommandSlot slot) = 0;
  virtual void DisconnectFlashCommand(int index) = 0;
  virtual void BlockFlashCommand(int index) = 0;
  virtual void UnblockFlashCommand(int index) = 0;
  // Emits the variable signal (path: object name and variable name joined by ":").
  virtual void SetFlashVariable(int movieId, QString path, QString value) = 0;
  virtual int ConnectSetFlashVariable(VariableSlot slot) = 0;
  virtual void DisconnectSetFlashVariable(int index) = 0;
  virtual void BlockSetFlashVariable(int index) = 0;
  virtual void UnblockSetFlashVariable(int index) = 0;
  // The movie's container has gone: its subscriptions of every family end, with their
  // connections, so a long session does not keep one set per movie ever opened.
  virtual void ReleaseMovie(int movieId) = 0;
};

// Builds the communication hub on the first call (its construction registers the communication
// component and the family components with the service broker); later calls do nothing. The hub
// lives until process exit and goes before the broker. The view's constructor calls it (handed in
// by whoever builds the view).
void GetFlashCommunicationHub();
// "1.0.1": the version a container announces to its movie.
QString GetFlashLibraryVersion();
// Called by the exit sequence before OLE goes; nothing needs doing then (the hub goes later).
void ShutdownFlashCommunication();
