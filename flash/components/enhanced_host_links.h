// CEnhancedHostLinks: how a movie's container reaches the host sides of the window control,
// persistence and text recognition families: the reports it sends to its movie's listeners, and
// the movie's requests it answers itself (a colour to key out, a state to keep, strokes to
// recognise). Each entry is a call or a connect and disconnect pair.
//
// Rules: an entry that is empty stands for a component the broker does not have: the container
// skips that relay or connection, as it skips every missing component. The defaults link to the
// three families' host components, looking each up in the installed broker at every call (a
// connect without the component answers -1, which is never disconnected). Handlers get the movie
// id first and act for their own movie only. UI thread only.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <vector>

namespace flash {

template <class Slot>
struct CHostSignalLink {
  std::function<int(Slot)> connect;
  std::function<void(int index)> disconnect;
};

// The notices of the window control family that carry only the movie id.
enum class WindowNotice { kEnter, kLeave, kSelected, kUnselected };

struct CEnhancedHostLinks {
  using TransparentColourSlot = std::function<void(int movieId, int red, int green, int blue, bool clickThrough)>;
  using MovieStateSlot = std::function<void(int movieId, const QString& state, const QString& resources)>;
  using SessionSlot = std::function<void(int movieId, int timestamp)>;
  using StrokeSlot = std::function<void(int movieId, int timestamp, int numberOfPoints, const QString& points)>;
  using ResultsCall = std::function<void(int movieId, int id, int timestamp, const std::vector<QString>& results)>;

  // Window control: the desktop rectangle (x, y, width, height) and the movie's object (its left,
  // top, right and bottom edges), the zoom, the notices, and the movie's request for a
  // transparent colour.
  std::function<void(int movieId, const std::array<float, 8>& bounds)> desktopBounds;
  std::function<void(int movieId, float zoom)> zoomRatio;
  std::function<void(int movieId, WindowNotice notice)> notice;
  CHostSignalLink<TransparentColourSlot> transparentColour;
  // Persistence: asking the movie for its state, handing it its stored state, and the state it
  // sends.
  std::function<void(int movieId)> writeState;
  std::function<void(int movieId, const QString& state, const QString& resources)> setState;
  CHostSignalLink<MovieStateSlot> movieSetState;
  // Text recognition: the movie's session, strokes and requests, and the two answers.
  CHostSignalLink<SessionSlot> openSession;
  CHostSignalLink<StrokeSlot> addStroke;
  CHostSignalLink<SessionSlot> getText;
  CHostSignalLink<SessionSlot> getTextOptions;
  ResultsCall recognizedText;
  ResultsCall recognizedTextOptions;
};

// The links to the window control, persistence and text recognition host components.
CEnhancedHostLinks DefaultEnhancedHostLinks();

}  // namespace flash
