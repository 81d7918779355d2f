// The page the player host loads into its one hidden view: the emulator's configuration, the
// shim that lets the emulator's loader read our URL scheme, and the small script API the host
// drives every movie through (open, place, close, the play controls, input-free calls, drain).
//
// Rules: the page reaches nothing but the host's scheme; everything a movie reports is queued in
// the page and collected by the host once a frame (drain), so a movie that floods commands costs
// a bounded amount: beyond the per-frame budget its commands are dropped and counted.
#pragma once

#include <QByteArray>
#include <QString>

namespace flashplayer {

// The scheme and host every URL of the player page uses.
inline constexpr char kPlayerScheme[] = "pagora-player";
inline constexpr char kPlayerOrigin[] = "pagora-player://host/";
// Commands a movie may send between two frames before the rest are dropped.
inline constexpr int kCommandsPerFrame = 32;

QByteArray HostPageHtml();
// A JavaScript string literal holding the text (quotes, backslashes, line ends and every
// character outside printable ASCII escaped), so texts from movies never break out of it.
QString JsString(const QString& text);

}  // namespace flashplayer
