// A tiny writer of Flash movies for tests: the file header, a frame rectangle, and the few tags
// the tests need (background colour, file attributes, a filled rectangle shape, a button, placing
// and moving them, taking them off, frames, and the AVM1 actions fscommand, fscommand of a
// variable, stop, going to a frame, and actions run when or unless a variable holds a text).
// Movies are built in memory and written by the tests themselves; no compiler exists here.
#pragma once

#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace swf_test {

class CBitWriter {
 public:
  void Bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (m_used == 0) m_bytes.append('\0');
      if ((value >> i) & 1) m_bytes[m_bytes.size() - 1] = static_cast<char>(m_bytes.back() | (0x80 >> m_used));
      m_used = (m_used + 1) % 8;
    }
  }
  void SignedBits(int32_t value, int count) { Bits(static_cast<uint32_t>(value) & ((1u << count) - 1), count); }
  QByteArray Take() {
    m_used = 0;
    return std::exchange(m_bytes, {});
  }

 private:
  QByteArray m_bytes;
  int m_used = 0;
};

// The bytes, each given as a number 0-255 (QByteArray has no list constructor of its own).
inline QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (const int v : values) out.append(static_cast<char>(v & 0xFF));
  return out;
}
inline QByteArray U16(int v) { return Bytes({v, v >> 8}); }
inline QByteArray U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

// A rectangle in twips with 16 bits a field.
inline QByteArray Rect(int xMin, int xMax, int yMin, int yMax) {
  CBitWriter w;
  w.Bits(16, 5);
  for (int v : {xMin, xMax, yMin, yMax}) w.SignedBits(v, 16);
  return w.Take();
}

inline QByteArray Tag(int code, const QByteArray& body) {
  if (body.size() < 0x3F) return U16((code << 6) | static_cast<int>(body.size())) + body;
  return U16((code << 6) | 0x3F) + U32(static_cast<uint32_t>(body.size())) + body;
}

constexpr int kShowFrame = 1;
constexpr int kDefineShape = 2;
constexpr int kDefineButton = 7;
constexpr int kSetBackgroundColor = 9;
constexpr int kDoAction = 12;
constexpr int kPlaceObject2 = 26;
constexpr int kRemoveObject2 = 28;
constexpr int kFileAttributes = 69;

inline QByteArray Background(uint8_t r, uint8_t g, uint8_t b) { return Tag(kSetBackgroundColor, Bytes({r, g, b})); }

// FileAttributes: bit 0x08 marks an ActionScript 3 movie.
inline QByteArray Attributes(bool actionScript3) { return Tag(kFileAttributes, U32(actionScript3 ? 0x08 : 0)); }

// Shape `id`: a solid rectangle of the colour from (0, 0) to (width, height) pixels.
inline QByteArray FilledRect(int id, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  const int w = width * 20, h = height * 20;
  QByteArray body = U16(id) + Rect(0, w, 0, h);
  body += Bytes({1, 0x00, r, g, b});  // one solid fill
  body += Bytes({0});                 // no line styles
  CBitWriter s;
  s.Bits(1, 4);  // fill bits
  s.Bits(0, 4);  // line bits
  // Style change: move to (0, 0) with fill style 1.
  s.Bits(0, 1);
  s.Bits(0b00101, 5);  // new styles 0, line 0, fill1 1, fill0 0, move 1
  s.Bits(1, 5);
  s.SignedBits(0, 1);
  s.SignedBits(0, 1);
  s.Bits(1, 1);
  // Four straight edges, 16 bits a delta (the 4-bit NumBits field holds the count less 2).
  auto edge = [&s](bool vertical, int delta) {
    s.Bits(1, 1);
    s.Bits(1, 1);
    s.Bits(14, 4);
    s.Bits(0, 1);
    s.Bits(vertical ? 1 : 0, 1);
    s.SignedBits(delta, 16);
  };
  edge(false, w);
  edge(true, h);
  edge(false, -w);
  edge(true, -h);
  s.Bits(0, 6);  // end of shape
  body += s.Take();
  return Tag(kDefineShape, body);
}

// Places (or, with move, moves) the character at the depth, translated by (x, y) pixels.
inline QByteArray Place(int depth, int character, int x, int y, bool move = false) {
  QByteArray body(1, static_cast<char>(move ? 0x05 : 0x06));  // has matrix, then has character or move
  body += U16(depth);
  if (!move) body += U16(character);
  CBitWriter m;
  m.Bits(0, 1);  // no scale
  m.Bits(0, 1);  // no rotate
  m.Bits(17, 5);
  m.SignedBits(x * 20, 17);
  m.SignedBits(y * 20, 17);
  body += m.Take();
  return Tag(kPlaceObject2, body);
}

// Takes whatever stands at the depth off the display list.
inline QByteArray Remove(int depth) { return Tag(kRemoveObject2, U16(depth)); }

inline QByteArray ShowFrame() { return Tag(kShowFrame, {}); }

// Button `id`: the shape in all four states (up, over, down, hit) at its own origin, running the
// actions when a click on it is released.
inline QByteArray Button(int id, int shape, const QByteArray& actions) {
  QByteArray body = U16(id);
  body += Bytes({0x0F}) + U16(shape) + U16(1) + Bytes({0x00});  // the four states, depth 1, identity matrix
  body += Bytes({0x00});                                        // end of the characters
  body += actions + Bytes({0x00});                              // end of the actions
  return Tag(kDefineButton, body);
}

// AVM1 fscommand as the compiler writes it: getURL("FSCommand:<command>", "<arguments>"), UTF-8 texts.
inline QByteArray FsCommandAction(const QString& command, const QString& arguments) {
  const QByteArray url = "FSCommand:" + command.toUtf8();
  const QByteArray target = arguments.toUtf8();
  QByteArray record = url + '\0' + target + '\0';
  return QByteArray(1, static_cast<char>(0x83)) + U16(static_cast<int>(record.size())) + record;
}
// An AVM1 push of one string.
inline QByteArray PushString(const QByteArray& text) {
  const QByteArray payload = QByteArray(1, '\0') + text + '\0';
  return QByteArray(1, static_cast<char>(0x96)) + U16(static_cast<int>(payload.size())) + payload;
}

// fscommand(command, <the variable's value>): getURL2 of "FSCommand:<command>" with the value.
inline QByteArray FsCommandOfVariable(const QString& command, const QString& variable) {
  return PushString("FSCommand:" + command.toUtf8()) + PushString(variable.toUtf8()) + QByteArray(1, 0x1C) +
         Bytes({0x9A, 1, 0, 0});
}
inline QByteArray StopAction() { return QByteArray(1, static_cast<char>(0x07)); }
// gotoAndPlay of the frame (counted from 0).
inline QByteArray GotoAndPlayAction(int frame) { return Bytes({0x81, 2, 0}) + U16(frame) + Bytes({0x06}); }
// An AVM1 push of one 32-bit integer.
inline QByteArray PushInteger(int32_t value) { return Bytes({0x96, 5, 0, 7}) + U32(static_cast<uint32_t>(value)); }
// Pushes whether the variable is a text holding the given text: variable.indexOf(text) > -1.
inline QByteArray VariableHolds(const QString& variable, const QString& text) {
  return PushString(text.toUtf8()) + PushInteger(1) + PushString(variable.toUtf8()) + QByteArray(1, 0x1C) +
         PushString("indexOf") + QByteArray(1, 0x52) + PushInteger(-1) + QByteArray(1, 0x67);  // Greater
}
// The actions, run unless the variable is a text holding the given text:
// if (!(variable.indexOf(text) > -1)) { actions }.
inline QByteArray UnlessVariableHolds(const QString& variable, const QString& text, const QByteArray& actions) {
  return VariableHolds(variable, text) + Bytes({0x9D, 2, 0}) + U16(static_cast<int>(actions.size())) + actions;
}
// The actions, run only when the variable is a text holding the given text.
inline QByteArray WhenVariableHolds(const QString& variable, const QString& text, const QByteArray& actions) {
  return VariableHolds(variable, text) + QByteArray(1, 0x12) + Bytes({0x9D, 2, 0}) +  // Not, If
         U16(static_cast<int>(actions.size())) + actions;
}
inline QByteArray DoAction(const QByteArray& actions) { return Tag(kDoAction, actions + QByteArray(1, '\0')); }

// The whole movie: header, frame of width x height pixels at the rate, the tags, End.
inline QByteArray Movie(int width, int height, int frameRate, int frames, const QByteArray& tags, int version = 8,
                        bool compressed = false) {
  QByteArray body = Rect(0, width * 20, 0, height * 20) + Bytes({0, frameRate}) + U16(frames) + tags + U16(0);
  const uint32_t length = 8 + static_cast<uint32_t>(body.size());
  if (!compressed) return "FWS" + QByteArray(1, static_cast<char>(version)) + U32(length) + body;
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  QByteArray packed(static_cast<qsizetype>(size), '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.constData()),
           static_cast<uLong>(body.size()));
  packed.resize(static_cast<qsizetype>(size));
  return "CWS" + QByteArray(1, static_cast<char>(version)) + U32(length) + packed;
}

// A two-frame loop: a red square that moves between two places, on a green background.
inline QByteArray MovingSquare(int width = 80, int height = 60, bool compressed = false) {
  const QByteArray tags = Background(0, 200, 0) + FilledRect(1, 20, 20, 255, 0, 0) + Place(1, 1, 0, 0) + ShowFrame() +
                          Place(1, 1, width - 20, height - 20, true) + ShowFrame();
  return Movie(width, height, 12, 2, tags, 8, compressed);
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace swf_test
