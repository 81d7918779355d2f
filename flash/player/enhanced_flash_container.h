// CEnhancedFlashContainer: the movie-facing half of a real Flash container. It makes the hosted
// movie an enhanced movie: it tells the movie on opening that the host is enhanced and which
// library version it runs, logs the movie's "FlashInitialized" handshake, hands every command
// of the movie to the communication component, relays the page's pen, tool, window, persistence
// and message events for its movie to the families' host sides, answers the movie's requests
// addressed to it (variables to set, strokes to recognise, its state to keep, a colour to key out)
// and tests whether a movie point shows the key colour.
//
// Rules: every component is looked up at the moment of use, and a missing one skips the step.
// Every handler acts only for this container's movie and while it has its owner. Text is UTF-8
// end to end: the movie's command and arguments arrive as UTF-8 and are dispatched as Unicode.
// The handshake is logged once per container, however often a (looping) movie repeats it. A
// stroke's points text is read until its pairs end, whatever count it claims. The derived
// container calls UnregisterComponentInterfaces in its destructor, before its own parts go
// (the variable handler reaches its CallMovie). UI thread only.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "annotations/annotation.h"
#include "flash/components/enhanced_host_links.h"
#include "flash/interfaces/flash_container.h"
#include "flash/interfaces/pen_components.h"

class IKAVRAInkRecognizer;
struct IStatCollector;
namespace flashplayer {
class IPlayerHost;
}

namespace flash {
// The variables the host sets on every movie it opens: it is enhanced, and its library version.
inline constexpr char kEnhancedHostVariable[] = "EnhancedFlashAwareHost";
inline constexpr char kEnhancedHostVersionVariable[] = "EnhancedFlashAwareHostLibraryVersion";
}  // namespace flash

// What a container is handed: the player host; a listener of the movie's commands beside the
// communication component (none: the component alone); the usage collector; the recognizer
// factory (its flag asks for the fallback recognizer); the links to the window control,
// persistence and text recognition host components (the families' own by default).
struct FlashContainerServices {
  flashplayer::IPlayerHost* player = nullptr;
  std::function<void(int movieId, const std::string& command, const std::string& arguments)> commands;
  std::function<IStatCollector*()> stats;
  std::function<std::unique_ptr<IKAVRAInkRecognizer>(bool fallback)> recognizers;
  flash::CEnhancedHostLinks links = flash::DefaultEnhancedHostLinks();
};

// The points of a movie's stroke as the recognizer takes them: "x,y" pairs separated by commas,
// at most count of them; x is scaled by the movie's 1.3 and both are cut to whole 16-bit numbers,
// and a point within 3 units of the last kept one is dropped.
std::vector<Gdiplus::PointF> ReadMovieStroke(const QString& points, int count);

class CEnhancedFlashContainer : public IFlashInterface, public IFlashParent {
 public:
  CEnhancedFlashContainer(IFlashAnnotation* owner, FlashContainerServices services);
  ~CEnhancedFlashContainer() override;
  CEnhancedFlashContainer(const CEnhancedFlashContainer&) = delete;
  CEnhancedFlashContainer& operator=(const CEnhancedFlashContainer&) = delete;

  // IFlashInterfaceEnhanced
  HRESULT SendPenDown(int x, int y, const QString& t1, const QString& t2, const QString& t3, const QString& t4,
                      LONG value) override;
  HRESULT SendPenUp(int x, int y, LONG value) override;
  HRESULT SendPenMove(int x, int y, LONG value) override;
  HRESULT SendPenSelect(const QString& t1, const QString& t2, const QString& t3, const QString& t4, const QString& t5,
                        LONG value) override;
  HRESULT SendEraser() override;
  HRESULT SendNoTool() override;
  HRESULT SendDesktopBounds(int movieId, float d1, float d2, float d3, float d4, float m1, float m2, float m3,
                            float m4) override;
  HRESULT SendWriteState() override;
  void UnregisterComponentInterfaces() override;
  bool IsTransparentAt(float x, float y) override;
  HRESULT SendZoomRatio(int movieId, float zoom) override;
  HRESULT SendHostMessage(const QString& text) override;
  HRESULT SendEnter() override { return Notice(flash::WindowNotice::kEnter); }
  HRESULT SendLeave() override { return Notice(flash::WindowNotice::kLeave); }
  HRESULT SendSelected() override { return Notice(flash::WindowNotice::kSelected); }
  HRESULT SendUnselected() override { return Notice(flash::WindowNotice::kUnselected); }

  // IFlashInterfaceBase and IFlashParent: setting a variable on the movie, the player's own.
  HRESULT CallMovie(int movieId, const QString& name, const QString& value) override = 0;
  bool HasPersistenceState() override { return !m_persistenceState.isEmpty(); }
  void DetachParent() override { m_owner = nullptr; }

  // IFlashParent
  void OnHostNotify(WORD) override {}
  bool OnFlashCommand(const std::string& command, const std::string& arguments) override;
  int GetMovieId() override;
  void AnnounceHost() override;
  void OnHostNotifyB() override {}
  void OnHostNotifyC() override {}
  bool IsTransparentWindowMode() override;

  void RegisterComponentInterfaces();
  bool RestorePersistenceState();

  // The movie's requests addressed to the container.
  void OnOpenSession(int movieId, int timestamp);
  void OnAddStroke(int movieId, int timestamp, int numberOfPoints, const QString& points);
  void OnGetText(int movieId, int timestamp);
  void OnGetTextOptions(int movieId, int timestamp);
  void OnMovieSetState(int movieId, const QString& state, const QString& resources);
  void OnTransparentColor(int movieId, int red, int green, int blue, bool clickThrough);

  // The colour keyed out of transparent movies (0x00RRGGBB).
  void SetColourKey(DWORD rgb) { m_colourKey = rgb & 0xFFFFFFu; }
  DWORD ColourKey() const { return m_colourKey; }
  const std::vector<QString>& RecognitionResults() const { return m_results; }

 protected:
  IFlashAnnotation* Owner() const { return m_owner; }
  const FlashContainerServices& Services() const { return m_services; }
  // Sets a flag property of the owner.
  void SetOwnerFlag(LONG id, bool value);

 private:
  enum Connection { kVariables, kOpenSession, kAddStroke, kGetText, kGetTextOptions, kMovieSetState, kColour, kCount };

  // The owner's movie id; false without an owner.
  bool OwnMovie(int* movieId);
  bool IsOwnMovie(int movieId);
  using PenPositionMessage = void (IPenHostComponent::*)(int, float, float, float, CBoardIDData);
  using ToolMessage = void (IPenTrayHostComponent::*)(int, CBoardIDData);
  HRESULT SendPenPosition(PenPositionMessage send, int x, int y, int message, LONG tool);
  HRESULT SendTool(ToolMessage send, int message, LONG tool);
  HRESULT Notice(flash::WindowNotice notice);
  void LogHandshake(const std::string& arguments);
  void Recognize(int movieId, int timestamp, const flash::CEnhancedHostLinks::ResultsCall& answer);

  IFlashAnnotation* m_owner;
  FlashContainerServices m_services;
  QString m_persistenceState;
  DWORD m_colourKey = 0xFFFFFF;
  bool m_handshakeLogged = false;
  std::vector<QString> m_results;
  std::unique_ptr<IKAVRAInkRecognizer> m_recognizer;
  std::array<int, kCount> m_connections{};
};
