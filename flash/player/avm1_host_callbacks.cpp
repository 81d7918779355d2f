// Adding the host's callbacks to an AVM1 movie: the action bytes and their place in the movie.
#include "flash/player/avm1_host_callbacks.h"

#include <initializer_list>

namespace flash {

namespace {
constexpr int kTagDoAction = 12;
constexpr int kTagFileAttributes = 69;
constexpr int kFirstUtf8Version = 6;

// AVM1 action codes used.
constexpr char kActionNextFrame = 0x04;
constexpr char kActionPrevFrame = 0x05;
constexpr char kActionPlay = 0x06;
constexpr char kActionStop = 0x07;
constexpr char kActionNot = 0x12;
constexpr char kActionPop = 0x17;
constexpr char kActionGetVariable = 0x1C;
constexpr char kActionSetVariable = 0x1D;
constexpr char kActionGetMember = 0x4E;
constexpr char kActionEquals2 = 0x49;
constexpr char kActionCallMethod = 0x52;
// Action codes from 0x80 up are followed by a 16-bit payload length, so these go through Action(),
// while the smaller ones are written as a single byte. They are unsigned because 0x81 does not fit
// a signed char.
constexpr unsigned char kActionGotoFrame = 0x81;
constexpr unsigned char kActionPush = 0x96;
constexpr unsigned char kActionDefineFunction = 0x9B;
constexpr unsigned char kActionIf = 0x9D;

// Push value types.
constexpr char kPushString = 0;
constexpr char kPushNull = 2;
constexpr char kPushInteger = 7;

// Low byte first, as SWF stores its numbers: 0x1234 becomes 34 12. Bits above the sixteenth are
// dropped.
QByteArray U16(int v) {
  QByteArray out;
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
  return out;
}

// The length counts the payload alone, not the code or the length field itself.
QByteArray Action(unsigned char code, const QByteArray& payload) {
  return QByteArray(1, static_cast<char>(code)) + U16(static_cast<int>(payload.size())) + payload;
}

// The text "on" becomes 96 04 00 00 6F 6E 00: code, length 4, type, two letters and the
// terminator.
QByteArray PushString(const QString& text) {
  return Action(kActionPush, QByteArray(1, kPushString) + text.toUtf8() + '\0');
}

QByteArray PushNull() { return Action(kActionPush, QByteArray(1, kPushNull)); }

// The 32-bit value goes out low half first: 3 becomes 96 05 00 07 03 00 00 00.
QByteArray PushInteger(int value) {
  QByteArray payload(1, kPushInteger);
  payload += U16(value & 0xFFFF) + U16((value >> 16) & 0xFFFF);
  return Action(kActionPush, payload);
}

// An anonymous function of the parameters over the body; it is left on the stack.
QByteArray Function(std::initializer_list<const char*> parameters, const QByteArray& body) {
  // The explicit size keeps the zero byte; without it QByteArray would read an empty text and the
  // name field would be lacking.
  QByteArray payload("\0", 1);  // no name
  payload += U16(static_cast<int>(parameters.size()));
  for (const char* name : parameters) payload += QByteArray(name) + '\0';
  // The body follows the DefineFunction record and is not counted in the record's length, so its
  // size has to stand here as the last field.
  payload += U16(static_cast<int>(body.size()));
  return Action(kActionDefineFunction, payload) + body;
}

// flash.external.ExternalInterface.addCallback(name, null, <function on the stack>).
QByteArray Register(const QString& name, const QByteArray& function) {
  // Arguments go on the stack last one first: the function, null, the name, then their count 3,
  // the object and the method's name. The final pop drops the call's result, so the stack is level
  // again before the next registration.
  return function + PushNull() + PushString(name) + PushInteger(3) + PushString(QStringLiteral("flash")) +
         QByteArray(1, kActionGetVariable) + PushString(QStringLiteral("external")) + QByteArray(1, kActionGetMember) +
         PushString(QStringLiteral("ExternalInterface")) + QByteArray(1, kActionGetMember) +
         PushString(QStringLiteral("addCallback")) + QByteArray(1, kActionCallMethod) + QByteArray(1, kActionPop);
}

QByteArray HostActions() {
  // set(path, value): the variable whose path is the first argument takes the second.
  const QByteArray setBody = PushString(QStringLiteral("path")) + QByteArray(1, kActionGetVariable) +
                             PushString(QStringLiteral("value")) + QByteArray(1, kActionGetVariable) +
                             QByteArray(1, kActionSetVariable);
  // Frame numbers count from 0 here, so this is the first frame. The stop after the jump leaves
  // the movie standing there.
  const QByteArray rewindBody = Action(kActionGotoFrame, U16(0)) + QByteArray(1, kActionStop);
  QByteArray actions = Register(kSetVariableCallback, Function({"path", "value"}, setBody));
  actions += Register(kPlayCallback, Function({}, QByteArray(1, kActionPlay)));
  actions += Register(kStopCallback, Function({}, QByteArray(1, kActionStop)));
  actions += Register(kRewindCallback, Function({}, rewindBody));
  actions += Register(kForwardCallback, Function({}, QByteArray(1, kActionNextFrame)));
  actions += Register(kBackCallback, Function({}, QByteArray(1, kActionPrevFrame)));
  // loop(on): the loop test's variable takes the argument.
  const QByteArray loopBody = PushString(kLoopVariable) + PushString(QStringLiteral("on")) +
                              QByteArray(1, kActionGetVariable) + QByteArray(1, kActionSetVariable);
  actions += Register(kLoopCallback, Function({"on"}, loopBody));
  return actions + '\0';  // ActionEndFlag
}

// At the last frame: if (pagora_loop == "false") stop();
QByteArray LoopTestActions() {
  // The If jumps when its condition holds, hence the Not: unless the variable equals "false", the
  // jump of one byte passes over the stop. An unset variable is not equal to "false", so the movie
  // loops by default.
  const QByteArray stop(1, kActionStop);
  return PushString(kLoopVariable) + QByteArray(1, kActionGetVariable) + PushString(QStringLiteral("false")) +
         QByteArray(1, kActionEquals2) + QByteArray(1, kActionNot) +
         Action(kActionIf, U16(static_cast<int>(stop.size()))) + stop + '\0';
}

QByteArray DoActionTag(const QByteArray& actions) {
  // The low six bits set to 0x3F announce a 32-bit length after the tag code, whatever the real
  // size: (12 << 6) | 0x3F is 0x033F, written 3F 03.
  QByteArray tag = U16((kTagDoAction << 6) | 0x3F);
  const auto length = static_cast<quint32>(actions.size());
  tag += U16(static_cast<int>(length & 0xFFFF)) + U16(static_cast<int>(length >> 16));
  return tag + actions;
}

// Where the actions go: after a leading FileAttributes tag, else at the first tag.
qsizetype InsertionPoint(const SwfMovie& movie) {
  const qsizetype first = movie.headerLength;
  if (first + 2 > movie.bytes.size()) return first;
  const auto* b = reinterpret_cast<const unsigned char*>(movie.bytes.constData() + first);
  // The bytes 44 11 read as 0x1144: code 69 and length 4, so the actions go in at first + 2 + 4.
  const int code = (b[0] | (b[1] << 8)) >> 6;
  qsizetype length = (b[0] | (b[1] << 8)) & 0x3F;
  qsizetype header = 2;
  if (length == 0x3F) {
    if (first + 6 > movie.bytes.size()) return first;
    // The top byte is widened before its shift, since 0x80 or more shifted by 24 does not fit an
    // int.
    length = b[2] | (b[3] << 8) | (b[4] << 16) | (static_cast<qsizetype>(b[5]) << 24);
    header = 6;
  }
  return code == kTagFileAttributes ? first + header + length : first;
}
}  // namespace

bool TakesHostCallbacks(const SwfMovie& movie) {
  return movie.accepted && !movie.actionScript3 && movie.version >= kFirstUtf8Version;
}

QByteArray AddHostCallbacks(const SwfMovie& movie) {
  if (!TakesHostCallbacks(movie)) return movie.bytes;
  QByteArray bytes = movie.bytes;
  // A lastShowFrame that lies before this place gets no loop test; the callbacks are still added.
  const qsizetype first = InsertionPoint(movie);
  // The later insertion first, so the earlier place stays where it was read.
  if (movie.lastShowFrame >= first) bytes.insert(movie.lastShowFrame, DoActionTag(LoopTestActions()));
  bytes.insert(first, DoActionTag(HostActions()));
  // Taken after both insertions, because the field at offset 4 counts the whole file: 70000 is
  // written 70 11 01 00.
  const auto length = static_cast<quint32>(bytes.size());
  bytes.replace(4, 4, U16(static_cast<int>(length & 0xFFFF)) + U16(static_cast<int>(length >> 16)));
  return bytes;
}

}  // namespace flash
