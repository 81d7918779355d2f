// The enhanced host of a movie: handshake, command dispatch, the relays of the page's events and
// the movie's requests addressed to its container.
#include "flash/player/enhanced_flash_container.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "annotations/annotation_props.h"
#include "annotations/media/flash_annotation.h"
#include "annotations/recognition/recognizer_factory.h"
#include "core/stats/stat_collector.h"
#include "core/xml/xml_reader.h"
#include "core/zd/zd_image.h"
#include "flash/components/flash_family.h"
#include "flash/interfaces/flash_communication.h"
#include "flash/interfaces/message_components.h"
#include "flash/interfaces/pen_components.h"
#include "flash/interfaces/pen_tray_components.h"

namespace {
constexpr char kHandshakeCommand[] = "FlashInitialized";
// A movie's registration that asks for its stored state back at once.
constexpr char kRegisterCommand[] = "register";
// Looked for anywhere in the arguments, as kRegisterCommand is in the command; both have to be
// found before the stored state is sent.
constexpr char kPersistenceListener[] = "PersistenceDispatch";
// The message number of a recognition answer.
constexpr int kRecognitionAnswer = 19;
// Movies collect strokes with x squeezed by this factor; single precision, as they compute it.
constexpr float kStrokeXScale = 1.3f;
// A stroke point this close to the last kept one (squared distance) adds nothing.
constexpr float kStrokeMinimumSquaredStep = 9.0f;
constexpr float kNoPreviousPoint = -100.0f;
// Marks a connection that was not made, so that UnregisterComponentInterfaces passes over it.
constexpr int kUnset = -1;

// Gives null when the GUID cannot be bound. The callers test for that, so without the component a
// relay does nothing and still reports S_OK.
template <class Interface>
Interface* Component(const QString& guid) {
  CComponentRef<Interface> ref;
  return ref.Bind(guid) ? ref.Get() : nullptr;
}

// A decimal integer as the movies' numeric texts hold it: blanks, a sign, digits, anything after
// ignored; no digits give 0, too many the nearest int.
int NumericText(const QString& text) {
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are removed first. "
  // +12px" gives 12 and "px" gives 0.
  const std::string narrow = text.trimmed().toStdString();
  const char* begin = narrow.data();
  const char* end = begin + narrow.size();
  if (begin != end && *begin == '+') ++begin;
  long long value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // On overflow from_chars leaves value at 0, so the sign in the text decides which limit is
  // returned.
  if (error == std::errc::result_out_of_range)
    return begin != end && *begin == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  if (error != std::errc() || stop == begin) return 0;
  // A number can fit a long long and still be too large for an int: 3000000000 becomes 2147483647.
  return static_cast<int>(
      std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A real number at the start of the text, in the C locale; 0 when there is none.
double RealText(const QString& text) {
  // Unlike NumericText, a number out of range gives 0 here and not the nearest limit. The words
  // "nan" and "inf" are numbers to from_chars and pass through, which Whole16 has to cope with.
  const std::string narrow = text.trimmed().toStdString();
  const char* begin = narrow.data();
  const char* end = begin + narrow.size();
  if (begin != end && *begin == '+') ++begin;
  double value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  return error == std::errc() && stop != begin ? value : 0.0;
}

// Cut toward zero to a 16-bit whole number (the nearest one beyond its range).
float Whole16(double value) {
  // Only NaN differs from itself. std::clamp would let it through, and converting it to an integer
  // is undefined.
  if (!(value == value)) return 0;
  const double clamped = std::clamp(value, static_cast<double>(std::numeric_limits<int16_t>::min()),
                                    static_cast<double>(std::numeric_limits<int16_t>::max()));
  // The range has to be limited before this cast. 12.9 becomes 12, -12.9 becomes -12 and 40000
  // becomes 32767.
  return static_cast<float>(static_cast<int16_t>(clamped));
}

CBoardIDData Board(int message, LONG tool) {
  return CBoardIDData{message, flash::kBoardPid, flash::kBoardBid, static_cast<int>(tool)};
}
}  // namespace

// The text is a flat list "x,y,x,y". With "10,20,11,21,20,20" and a count of 3 the points read are
// (12,20), (14,21) and (25,20). The second lies 2 * 2 + 1 * 1 = 5 from the first, not more than 9,
// and is dropped; the third lies 169 away and is kept.
std::vector<Gdiplus::PointF> ReadMovieStroke(const QString& points, int count) {
  std::vector<Gdiplus::PointF> kept;
  Gdiplus::PointF previous(kNoPreviousPoint, kNoPreviousPoint);
  qsizetype at = 0;
  // The count is only an upper limit: zero or less reads nothing, and a count larger than the text
  // stops at the end of the text.
  for (int read = 0; read < count; ++read) {
    const qsizetype comma = points.indexOf(u',', at);
    // No pair starts here: the text has no more points, whatever the count says.
    if (comma < 0 || comma == at) break;
    // No comma after the last y gives -1; that y then runs to the end of the text, and the next
    // round finds no pair and stops.
    const qsizetype next = points.indexOf(u',', comma + 1);
    // The single-precision factor, the product kept wider: 10 gives 12.9999995, so 12.
    const float x =
        Whole16(static_cast<double>(NumericText(points.mid(at, comma - at))) * static_cast<double>(kStrokeXScale));
    // y may have a fraction, which is cut off after reading. x is read as a whole number before it
    // is scaled, so "10.7" counts as 10.
    const float y = Whole16(RealText(points.mid(comma + 1, next < 0 ? -1 : next - comma - 1)));
    at = next < 0 ? points.size() : next + 1;
    // Measured from the last point kept, not the last one read, so slow strokes are thinned and
    // not lost: with steps of 2 units every second point gets through, since 4 * 4 is 16.
    const float dx = x - previous.X, dy = y - previous.Y;
    if (kept.empty() || dx * dx + dy * dy > kStrokeMinimumSquaredStep) {
      kept.emplace_back(x, y);
      previous = kept.back();
    }
  }
  return kept;
}

CEnhancedFlashContainer::CEnhancedFlashContainer(IFlashAnnotation* owner, FlashContainerServices services)
    : m_owner(owner), m_services(std::move(services)) {
  // Has to come before the registration, which writes only the entries it manages to connect.
  m_connections.fill(kUnset);
  RegisterComponentInterfaces();
}

// The connected slots hold this object's address, so they have to be gone before the object is.
CEnhancedFlashContainer::~CEnhancedFlashContainer() { UnregisterComponentInterfaces(); }

// --- Connections ---------------------------------------------------------------------------------

void CEnhancedFlashContainer::RegisterComponentInterfaces() {
  // Messages to set a variable come from the communication component itself; the other six
  // connections go through the links handed in with the services.
  if (auto* communication = Component<IFlashCommunicationComponent>(flash::kFlashCommunicationGuid)) {
    m_connections[kVariables] = communication->ConnectSetFlashVariable(
        [this](int movieId, const QString& path, const QString& value) { CallMovie(movieId, path, value); });
  }
  const flash::CEnhancedHostLinks& links = m_services.links;
  // A link without a connect function is left out and its entry stays kUnset, so a host may supply
  // only some of the links.
  const auto connect = [this](Connection which, const auto& link, auto slot) {
    if (link.connect) m_connections[which] = link.connect(std::move(slot));
  };
  connect(kOpenSession, links.openSession, [this](int movieId, int timestamp) { OnOpenSession(movieId, timestamp); });
  connect(kAddStroke, links.addStroke, [this](int movieId, int timestamp, int count, const QString& points) {
    OnAddStroke(movieId, timestamp, count, points);
  });
  connect(kGetText, links.getText, [this](int movieId, int timestamp) { OnGetText(movieId, timestamp); });
  connect(kGetTextOptions, links.getTextOptions,
          [this](int movieId, int timestamp) { OnGetTextOptions(movieId, timestamp); });
  // State and resources are two texts of the same type; they keep this order through to
  // OnMovieSetState.
  connect(kMovieSetState, links.movieSetState, [this](int movieId, const QString& state, const QString& resources) {
    OnMovieSetState(movieId, state, resources);
  });
  connect(kColour, links.transparentColour, [this](int movieId, int red, int green, int blue, bool clickThrough) {
    OnTransparentColor(movieId, red, green, blue, clickThrough);
  });
}

void CEnhancedFlashContainer::UnregisterComponentInterfaces() {
  // Mirrors the registration entry by entry. A connection added there needs its line here too, or
  // its slot would go on calling a destroyed container.
  if (m_connections[kVariables] != kUnset) {
    if (auto* communication = Component<IFlashCommunicationComponent>(flash::kFlashCommunicationGuid)) {
      communication->DisconnectSetFlashVariable(m_connections[kVariables]);
    }
  }
  const flash::CEnhancedHostLinks& links = m_services.links;
  // The disconnect function is tested as well, since it is a separate member of the link and may
  // be empty on its own.
  const auto disconnect = [this](Connection which, const auto& link) {
    if (m_connections[which] != kUnset && link.disconnect) link.disconnect(m_connections[which]);
  };
  disconnect(kOpenSession, links.openSession);
  disconnect(kAddStroke, links.addStroke);
  disconnect(kGetText, links.getText);
  disconnect(kGetTextOptions, links.getTextOptions);
  disconnect(kMovieSetState, links.movieSetState);
  disconnect(kColour, links.transparentColour);
  // A second call (the owner's and the destructor's) must not reach another listener's index.
  m_connections.fill(kUnset);
}

// --- The owner -----------------------------------------------------------------------------------

int CEnhancedFlashContainer::GetMovieId() { return m_owner ? m_owner->GetMovieId() : 0; }

// Tells "no owner" apart from an id, which GetMovieId cannot do because it answers 0 then. On
// false the caller's variable is left as it was.
bool CEnhancedFlashContainer::OwnMovie(int* movieId) {
  if (!m_owner) return false;
  *movieId = m_owner->GetMovieId();
  return true;
}

// Handlers connected to the shared components hear the requests of other movies too; this test
// picks out the container's own. A true result also means that m_owner is not null, and the
// callers rely on that.
bool CEnhancedFlashContainer::IsOwnMovie(int movieId) { return m_owner && movieId == m_owner->GetMovieId(); }

bool CEnhancedFlashContainer::IsTransparentWindowMode() { return m_owner && m_owner->CheckWmodeParam(); }

// An owner that does not offer IAnnotation4Base is passed over without an error. A successful
// QueryInterface adds a reference, which the Release at the end gives back.
void CEnhancedFlashContainer::SetOwnerFlag(LONG id, bool value) {
  IAnnotation4Base* annotation = nullptr;
  if (!m_owner || FAILED(m_owner->QueryInterface(IAnnotation4Base::kIID, reinterpret_cast<void**>(&annotation))) ||
      !annotation)
    return;
  annotation->SetProperty(CBoolProp(id, value));
  annotation->Release();
}

// --- The movie's commands ------------------------------------------------------------------------

void CEnhancedFlashContainer::AnnounceHost() {
  // Without an owner the id is 0 and the two calls are still made. The variables are set one after
  // the other, the flag before the version.
  const int id = GetMovieId();
  CallMovie(id, QLatin1String(flash::kEnhancedHostVariable), QStringLiteral("true"));
  CallMovie(id, QLatin1String(flash::kEnhancedHostVersionVariable), GetFlashLibraryVersion());
}

// Logs one event in the container's lifetime, however often the movie repeats its handshake. The
// mark is set before the arguments are parsed, so a handshake with unreadable XML uses up the one
// entry and is logged with empty texts and dedicated false.
void CEnhancedFlashContainer::LogHandshake(const std::string& arguments) {
  if (m_handshakeLogged) return;
  m_handshakeLogged = true;
  std::string vendor, contentId;
  bool dedicated = false;
  TiXmlDocument document;
  if (SUCCEEDED(ParseXmlString(document, arguments))) {
    if (const TiXmlElement* root = GetXmlRootElement(&document)) {
      GetXmlAttributeA(root, "vendor", vendor);
      GetXmlAttributeA(root, "contentid", contentId);
      // A number as the reader takes it, or the word movies write.
      std::string flag;
      // Read as text first, since the word "true" is accepted by comparison and anything else is
      // left to the XML reader's own rule for booleans.
      GetXmlAttributeA(root, "inkvigildedicated", flag);
      if (flash::SameFlashName(flag, "true"))
        dedicated = true;
      else
        GetXmlBoolAttribute(root, "inkvigildedicated", dedicated);
    }
  }
  IStatCollector* stats = m_services.stats ? m_services.stats() : GetStatCollector();
  // The format has one letter for each value after it, in order: the id, three texts and the bool.
  // A value added or removed needs its letter changed too.
  if (stats) stats->Log(flash::kFlashUsageEvent, "isssb", GetMovieId(), "I", vendor, contentId, dedicated);
}

// A command passes through up to four steps: the handshake log, the communication component, the
// services' command function and the persistence registration. None of them consumes it, so the
// handshake and the registration reach the others as well, and the answer is true even if nobody
// acted on the command.
bool CEnhancedFlashContainer::OnFlashCommand(const std::string& command, const std::string& arguments) {
  if (flash::SameFlashName(command, kHandshakeCommand)) LogHandshake(arguments);
  if (auto* communication = Component<IFlashCommunicationComponent>(flash::kFlashCommunicationGuid)) {
    communication->DispatchFlashCommand(GetMovieId(), QString::fromStdString(command),
                                        QString::fromStdString(arguments));
  }
  if (m_services.commands) m_services.commands(GetMovieId(), command, arguments);
  if (command.find(kRegisterCommand) != std::string::npos &&
      arguments.find(kPersistenceListener) != std::string::npos) {
    // Comes after the dispatch above, so the listeners have been given the registration before the
    // state goes out. The result is not looked at: the owner's flag is set even when there was no
    // stored state.
    RestorePersistenceState();
    // From now on the owner keeps its state-changed property.
    SetOwnerFlag(ANNPROP_FLASH_REGISTERED, true);
  }
  return true;
}

// True means that there is an owner, not that a state was found. m_persistenceState changes only
// when the owner had one, and it is then the text that was sent.
bool CEnhancedFlashContainer::RestorePersistenceState() {
  int id = 0;
  if (!OwnMovie(&id)) return false;
  QString state;
  if (m_owner->GetPersistenceData(&state)) {
    QString resources;
    // The result is not tested, so an owner without resources sends its state with whatever this
    // call left in the text, which starts empty.
    m_owner->GetResourcesXml(&resources);
    if (m_services.links.setState) m_services.links.setState(id, state, resources);
    m_persistenceState = state;
  }
  return true;
}

// --- Relays of the page's events -----------------------------------------------------------------

HRESULT CEnhancedFlashContainer::SendPenDown(int x, int y, const QString& t1, const QString& t2, const QString& t3,
                                             const QString& t4, LONG value) {
  int id = 0;
  if (!OwnMovie(&id)) return S_OK;
  if (auto* pen = Component<IPenHostComponent>(flash::kPenHostGuid)) {
    // The first three texts are the colour's parts and the fourth a number of its own. All pass
    // through NumericText, so a text without digits counts as 0 and does not stop the message.
    pen->SendPenDown(id, static_cast<float>(x), static_cast<float>(y), 0,
                     CRGBColour{NumericText(t1), NumericText(t2), NumericText(t3)}, NumericText(t4),
                     Board(flash::kBoardPenDown, value));
  }
  return S_OK;
}

// The shared path of pen up and pen move, which differ only in the component's method and the
// board message. The method comes in as a member pointer, so both must have the same signature.
HRESULT CEnhancedFlashContainer::SendPenPosition(PenPositionMessage send, int x, int y, int message, LONG tool) {
  int id = 0;
  if (!OwnMovie(&id)) return S_OK;
  if (auto* pen = Component<IPenHostComponent>(flash::kPenHostGuid))
    (pen->*send)(id, static_cast<float>(x), static_cast<float>(y), 0, Board(message, tool));
  return S_OK;
}

HRESULT CEnhancedFlashContainer::SendPenUp(int x, int y, LONG value) {
  return SendPenPosition(&IPenHostComponent::SendPenUp, x, y, flash::kBoardPenUp, value);
}

HRESULT CEnhancedFlashContainer::SendPenMove(int x, int y, LONG value) {
  return SendPenPosition(&IPenHostComponent::SendPenMove, x, y, flash::kBoardPenMove, value);
}

// The one colour is sent twice, first with the number from t4 and then with the number from t5.
HRESULT CEnhancedFlashContainer::SendPenSelect(const QString& t1, const QString& t2, const QString& t3,
                                               const QString& t4, const QString& t5, LONG value) {
  int id = 0;
  if (!OwnMovie(&id)) return S_OK;
  if (auto* tray = Component<IPenTrayHostComponent>(flash::kPenTrayHostGuid)) {
    const CRGBColour colour{NumericText(t1), NumericText(t2), NumericText(t3)};
    tray->SendPenSelect(id, colour, NumericText(t4), colour, NumericText(t5), Board(flash::kBoardPenSelect, value));
  }
  return S_OK;
}

// Serves the two tray messages that carry nothing but the board data.
HRESULT CEnhancedFlashContainer::SendTool(ToolMessage send, int message, LONG tool) {
  int id = 0;
  if (!OwnMovie(&id)) return S_OK;
  if (auto* tray = Component<IPenTrayHostComponent>(flash::kPenTrayHostGuid)) (tray->*send)(id, Board(message, tool));
  return S_OK;
}

// The tool codes of the eraser and of no drawing tool.
HRESULT CEnhancedFlashContainer::SendEraser() {
  return SendTool(&IPenTrayHostComponent::SendEraser, flash::kBoardEraser, 1);
}

HRESULT CEnhancedFlashContainer::SendNoTool() {
  return SendTool(&IPenTrayHostComponent::SendNoTool, flash::kBoardNoTool, 0);
}

HRESULT CEnhancedFlashContainer::SendDesktopBounds(int movieId, float d1, float d2, float d3, float d4, float m1,
                                                   float m2, float m3, float m4) {
  // The id is given by the caller here and not fetched from the owner, so it is compared first:
  // bounds meant for another movie are dropped, and the answer is S_OK all the same.
  if (IsOwnMovie(movieId) && m_services.links.desktopBounds)
    m_services.links.desktopBounds(movieId, {d1, d2, d3, d4, m1, m2, m3, m4});
  return S_OK;
}

HRESULT CEnhancedFlashContainer::SendZoomRatio(int movieId, float zoom) {
  if (IsOwnMovie(movieId) && m_services.links.zoomRatio) m_services.links.zoomRatio(movieId, zoom);
  return S_OK;
}

HRESULT CEnhancedFlashContainer::SendWriteState() {
  int id = 0;
  if (OwnMovie(&id) && m_services.links.writeState) m_services.links.writeState(id);
  return S_OK;
}

HRESULT CEnhancedFlashContainer::SendHostMessage(const QString& text) {
  int id = 0;
  if (!OwnMovie(&id)) return S_OK;
  if (auto* messages = Component<IMessageHostComponent>(flash::kMessageHostGuid)) messages->SendHostMessage(id, text);
  return S_OK;
}

HRESULT CEnhancedFlashContainer::Notice(flash::WindowNotice notice) {
  int id = 0;
  // The selection and pointer events share this one link; the value of notice tells them apart.
  if (OwnMovie(&id) && m_services.links.notice) m_services.links.notice(id, notice);
  return S_OK;
}

// --- The movie's requests ------------------------------------------------------------------------

void CEnhancedFlashContainer::OnOpenSession(int movieId, int) {
  if (!IsOwnMovie(movieId)) return;
  if (!m_recognizer) {
    // Made on the first session, so movies that never recognise cost nothing; the fallback
    // recognizer when the first kind cannot be made.
    const auto make = m_services.recognizers ? m_services.recognizers : &CreateInkRecognizer;
    // When both attempts fail the pointer stays null and the next session tries again. Until then
    // strokes and text requests are ignored.
    m_recognizer = make(false);
    if (!m_recognizer) m_recognizer = make(true);
  }
  if (m_recognizer) m_recognizer->BeginRecognition(false, false);
}

// Strokes count only after a session has been opened, because that is where the recognizer is
// made. The timestamp is not used.
void CEnhancedFlashContainer::OnAddStroke(int movieId, int, int numberOfPoints, const QString& points) {
  if (!IsOwnMovie(movieId) || !m_recognizer) return;
  const std::vector<Gdiplus::PointF> stroke = ReadMovieStroke(points, numberOfPoints);
  // A text without a readable point gives an empty stroke, which is not passed on.
  if (!stroke.empty()) m_recognizer->AddStroke(stroke);
}

void CEnhancedFlashContainer::Recognize(int movieId, int timestamp,
                                        const flash::CEnhancedHostLinks::ResultsCall& answer) {
  // Without a recognizer the movie gets no answer at all, not an empty one.
  if (!IsOwnMovie(movieId) || !m_recognizer) return;
  // Collecting has to end before the results are asked for. m_results is emptied in between so
  // that nothing of an earlier answer is sent again.
  m_recognizer->EndRecognition();
  m_results.clear();
  m_recognizer->Recognize(m_results);
  if (answer) answer(movieId, kRecognitionAnswer, timestamp, m_results);
}

// Plain text and text with options take the same recognition run and differ only in the link that
// carries the answer.
void CEnhancedFlashContainer::OnGetText(int movieId, int timestamp) {
  Recognize(movieId, timestamp, m_services.links.recognizedText);
}

void CEnhancedFlashContainer::OnGetTextOptions(int movieId, int timestamp) {
  Recognize(movieId, timestamp, m_services.links.recognizedTextOptions);
}

void CEnhancedFlashContainer::OnMovieSetState(int movieId, const QString& state, const QString& resources) {
  if (!IsOwnMovie(movieId)) return;
  // m_owner needs no test of its own, since IsOwnMovie has just answered false for a missing one.
  m_owner->SetPersistenceData(state);
  m_owner->SetResourcesXml(resources);
}

void CEnhancedFlashContainer::OnTransparentColor(int movieId, int red, int green, int blue, bool clickThrough) {
  if (!IsOwnMovie(movieId)) return;
  // Choosing a colour also switches the transparency on; clickThrough is passed along unchanged.
  m_owner->SetTransparency(movieId, true, clickThrough);
  // Keeps the low eight bits and does not clamp: 300 becomes 44 and -1 becomes 255. Without the
  // mask a large value would spill into the neighbouring channel.
  const auto byte = [](int value) { return static_cast<DWORD>(value) & 0xFFu; };
  // Stored as 0x00RRGGBB without alpha: red 255, green 0, blue 128 gives 0xFF0080. IsTransparentAt
  // adds the opaque alpha when it compares.
  m_colourKey = byte(red) << 16 | byte(green) << 8 | byte(blue);
}

bool CEnhancedFlashContainer::IsTransparentAt(float x, float y) {
  // The bitmap belongs to this call, and the unique_ptr deletes it on each way out. With no
  // preview the point counts as not transparent.
  std::unique_ptr<ZDBitmap> preview(GetPreviewBitmap());
  if (!preview) return false;
  Gdiplus::ARGB pixel = 0xFF000000u;
  // The casts cut toward zero, so 10.9 reads pixel 10. A point whose pixel cannot be read counts
  // as not transparent.
  if (FAILED(preview->GetPixel(static_cast<INT>(x), static_cast<INT>(y), &pixel))) return false;
  // Only an exact match counts: with the key 0xFF0080 the pixel must be 0xFFFF0080. A shade off by
  // one, as smoothing leaves at edges, or an alpha below 255 does not pass.
  return pixel == (0xFF000000u | m_colourKey);
}
