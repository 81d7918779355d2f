// The enhanced host of the windowless container over a recording player, with the test's hub:
// the announcement and the handshake, the movie's commands reaching the families, the page's
// pen and tool relays arriving on the movie as XML, the stroke reading and the recognizer, the
// persistence restore, the colour key, and the links going with the container; then the same
// container over the families' own links: the window-control and persistence relays reaching the
// movie as XML, a movie's state kept through a save of its page and handed back once, and a
// movie's handwriting recognised by the annotation model's engines in English and Japanese.
#include "flash/player/enhanced_flash_container.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <deque>
#include <memory>

#include "annotations/annotation_factory.h"
#include "annotations/annotation_props.h"
#include "annotations/media/flash_annotation.h"
#include "annotations/recognition/ink_recognizer.h"
#include "annotations/recognition/vista_recognizer.h"
#include "core/lang/language_settings.h"
#include "fakes/flash_recording_player.h"
#include "fakes/temp_file_manager_fake.h"
#include "flash/player/windowless_flash_container.h"
#include "support/swf_writer.h"
#include "tests/annotations/recognition/board_key.h"
#include "tests/annotations/recognition/hershey_ink.h"
#include "tests/flash/flash_hub_fixture.h"

namespace {
using namespace swf_test;
using flash::CEnhancedHostLinks;

// Strokes as "x,y x,y" lines, one a stroke, and the session calls, in order.
struct FakeRecognizer final : IKAVRAInkRecognizer {
  // Points into the fixture's recognition list, which the recognizer does not own. The factory
  // writes to the same list, so choosing an engine and using it appear in one sequence.
  std::vector<std::string>* log;
  explicit FakeRecognizer(std::vector<std::string>* l) : log(l) {}
  bool BeginRecognition(bool, bool) override {
    log->push_back("begin");
    return true;
  }
  // Coordinates are cut to whole numbers, so a point at 16.9 would be logged as 16. Fractions are
  // therefore invisible here; the stroke reading test compares the float values themselves.
  bool AddStroke(const std::vector<Gdiplus::PointF>& points) override {
    std::string line;
    for (const Gdiplus::PointF& p : points)
      line += (line.empty() ? "" : " ") + std::to_string(static_cast<int>(p.X)) + "," +
              std::to_string(static_cast<int>(p.Y));
    log->push_back(line);
    return true;
  }
  // Two candidates are returned so that the test can see the order kept and the count passed on,
  // not just the first text.
  HRESULT Recognize(std::vector<QString>& results) override {
    results = {QStringLiteral("日本"), QStringLiteral("目本")};
    return S_OK;
  }
  bool EndRecognition() override {
    log->push_back("end");
    return true;
  }
  bool SupportsOption5() override { return true; }
  bool SupportsOption6() override { return true; }
};

// The host sides the links stand for, as signals the test raises, and a record of the calls.
struct LinkedHosts {
  // The first argument of each of these signals is a movie id. A signal reaches every connected
  // container, so each container has to compare the id with its own movie before acting.
  CIndexedSignal<void(int, int)> openSession, getText, getTextOptions;
  CIndexedSignal<void(int, int, int, const QString&)> addStroke;
  CIndexedSignal<void(int, const QString&, const QString&)> movieSetState;
  CIndexedSignal<void(int, int, int, int, bool)> transparentColour;
  std::vector<std::string> calls;

  // Packs a signal into the connect and disconnect pair that a link holds. The slot type cannot be
  // deduced from the signal, so the empty type_identity argument carries it. Both lambdas keep a
  // reference to the signal, so this object has to outlive any container that holds its links.
  template <class Signal, class Slot>
  static flash::CHostSignalLink<Slot> Link(Signal& signal, std::type_identity<Slot>) {
    return {[&signal](Slot slot) { return signal.Connect(std::move(slot)); },
            [&signal](int index) { signal.Disconnect(index); }};
  }
  CEnhancedHostLinks Links() {
    CEnhancedHostLinks links;
    links.openSession = Link(openSession, std::type_identity<CEnhancedHostLinks::SessionSlot>{});
    links.getText = Link(getText, std::type_identity<CEnhancedHostLinks::SessionSlot>{});
    links.getTextOptions = Link(getTextOptions, std::type_identity<CEnhancedHostLinks::SessionSlot>{});
    links.addStroke = Link(addStroke, std::type_identity<CEnhancedHostLinks::StrokeSlot>{});
    links.movieSetState = Link(movieSetState, std::type_identity<CEnhancedHostLinks::MovieStateSlot>{});
    links.transparentColour = Link(transparentColour, std::type_identity<CEnhancedHostLinks::TransparentColourSlot>{});
    // Builds the recorder for both kinds of recognition result; only the leading word differs. The
    // line reads name, movie id, message number, timestamp and then the candidates, as in "text 3
    // 19 42 日本 目本" for movie 3.
    const auto results = [this](const char* name) {
      return [this, name](int id, int message, int timestamp, const std::vector<QString>& texts) {
        std::string line = std::string(name) + " " + std::to_string(id) + " " + std::to_string(message) + " " +
                           std::to_string(timestamp);
        for (const QString& text : texts) line += " " + text.toStdString();
        calls.push_back(line);
      };
    };
    links.recognizedText = results("text");
    links.recognizedTextOptions = results("options");
    links.setState = [this](int id, const QString& state, const QString& resources) {
      calls.push_back("state " + std::to_string(id) + " " + state.toStdString() + " " + resources.toStdString());
    };
    links.writeState = [this](int id) { calls.push_back("write " + std::to_string(id)); };
    // The zoom is cut to a whole number, so tests over these links should use whole zooms; 1.5
    // would be recorded as 1.
    links.zoomRatio = [this](int id, float zoom) {
      calls.push_back("zoom " + std::to_string(id) + " " + std::to_string(static_cast<int>(zoom)));
    };
    // Only the first and the last of the eight values are recorded, enough to notice a reversed or
    // shifted array but not a swap in the middle. The test over the families' links checks all
    // eight.
    links.desktopBounds = [this](int id, const std::array<float, 8>& b) {
      calls.push_back("bounds " + std::to_string(id) + " " + std::to_string(static_cast<int>(b[0])) + " " +
                      std::to_string(static_cast<int>(b[7])));
    };
    links.notice = [this](int id, flash::WindowNotice notice) {
      calls.push_back("notice " + std::to_string(id) + " " + std::to_string(static_cast<int>(notice)));
    };
    return links;
  }
  // Sums the six signals a container connects to, so one open container counts 6 and a fully
  // disconnected one 0. A signal added to this struct must be added here too, or a leaked
  // connection would go unseen.
  size_t ConnectionCount() const {
    return openSession.ConnectionCount() + getText.ConnectionCount() + getTextOptions.ConnectionCount() +
           addStroke.ConnectionCount() + movieSetState.ConnectionCount() + transparentColour.ConnectionCount();
  }
};

// One movie (a Flash object with its windowless container) per entry, over the test's hub.
class EnhancedContainer : public FlashHubTest {
 protected:
  struct Opened {
    // Holds one reference, which TearDown releases.
    CoAnnotationFlash* owner = nullptr;
    flash_test::RecordingHost player;
    CWindowlessFlashContainer* container = nullptr;  // the owner's
    int Id() const { return owner->GetMovieId(); }
    // What the movie was given through its variables since the last look.
    std::vector<std::string> TakeVariables() {
      // The prefix "call pagora_set(" has 16 characters, and the length minus 17 also drops the
      // closing parenthesis: "call pagora_set(a|b)" has 20 characters and yields the 3 characters
      // "a|b".
      std::vector<std::string> variables;
      for (const std::string& line : player.log)
        if (line.rfind("call pagora_set(", 0) == 0) variables.push_back(line.substr(16, line.size() - 17));
      // The whole log goes, including lines that were not variable sets. A test can thus call this
      // just to discard the announcement and look only at what follows.
      player.log.clear();
      return variables;
    }
  };

  void SetUp() override {
    // A fatal check, because the file manager and the movie file below are both placed in this
    // folder.
    ASSERT_TRUE(m_dir.isValid());
    m_files = std::make_unique<CTempFileManagerFake>(m_dir.path());
    ASSERT_TRUE(WriteFile(m_dir.filePath(QStringLiteral("movie.swf")), MovingSquare()));
  }
  // The owners are released here, while the hosts, the hub and the recording players still exist.
  // Left until the members are destroyed, a container could disconnect from signals that are
  // already gone.
  void TearDown() override {
    for (Opened& movie : m_movies) {
      movie.owner->Release();
    }
  }
  // A movie of a new page object (or of the one given, whose reference the test hands over),
  // linked to the test's recording hosts or, with the families' links, to the hub's families
  // and the annotation model's recognizers.
  enum class Links { kRecording, kFamilies };
  // Opens a movie in the order the container needs: the container is built on its page object,
  // handed to it, and only then told to load. With the recording links the services name a
  // recognizer factory and the test's signals; with the families' links both fields stay as
  // constructed. A page object passed in is not referenced again, so the single Release in
  // TearDown balances it.
  Opened& Open(Links kind = Links::kRecording, CoAnnotationFlash* owner = nullptr) {
    Opened& movie = m_movies.emplace_back();
    movie.owner = owner ? owner : new CoAnnotationFlash(m_files.get(), 8);
    FlashContainerServices services;
    // The container gets the address of a player that lives inside the entry, so the entry must
    // not move as long as the container exists.
    services.player = &movie.player;
    // The statistics are passed as a function that is called when needed, and each call gives the
    // fixture's recorder.
    services.stats = [this] { return &stats; };
    if (kind == Links::kRecording) {
      // The first kind of recognizer is refused on purpose, so the container has to ask again for
      // the fallback. Each request is logged, which shows both the order of the attempts and that
      // none is made before it is needed.
      services.recognizers = [this](bool fallback) -> std::unique_ptr<IKAVRAInkRecognizer> {
        recognition.push_back(fallback ? "made fallback" : "first kind refused");
        if (!fallback) return nullptr;
        return std::make_unique<FakeRecognizer>(&recognition);
      };
      services.links = hosts.Links();
    }
    movie.container = new CWindowlessFlashContainer(static_cast<IFlashAnnotation*>(movie.owner), std::move(services));
    movie.owner->SetContainer(movie.container);
    SIZE size{};
    // A plain expectation, since a function that returns a value cannot use the fatal form; a
    // failed load is reported and the test runs on.
    EXPECT_TRUE(movie.container->OpenMovie(m_dir.filePath(QStringLiteral("movie.swf")), &size, 0, 0));
    return movie;
  }
  // Enters at the point where the player reports a movie's command, as UTF-8, so the container's
  // own handling and the hub's dispatch both run.
  static void Command(Opened& movie, const QString& command, const QString& arguments) {
    movie.container->OnFlashCommand(command.toStdString(), arguments.toStdString());
  }
  // Every object registers with the variable v, so later messages read "object:v|message". The
  // names pass through Latin-1, which is enough for the plain ASCII names used here.
  static void Register(Opened& movie, const char* type, const char* object) {
    Command(movie, QStringLiteral("register"),
            QStringLiteral("<register version=\"1.0\"><object>%1</object><type>%2</type><variable>v</variable>"
                           "</register>")
                .arg(QLatin1String(object), QLatin1String(type)));
  }

  LinkedHosts hosts;
  std::vector<std::string> recognition;
  QTemporaryDir m_dir;
  std::unique_ptr<CTempFileManagerFake> m_files;
  // A deque, because tests hold references to earlier entries while they open more, and the
  // containers hold the players' addresses. Adding at the end of a deque leaves existing elements
  // in place; a vector could move them.
  std::deque<Opened> m_movies;
};

TEST_F(EnhancedContainer, AnnouncesItselfAndLogsTheHandshakeOnceInAnyCase) {
  Opened& movie = Open();
  const int id = movie.Id();
  // Opening alone sets these two variables, before the movie has sent any command.
  EXPECT_EQ(movie.TakeVariables(),
            (std::vector<std::string>{"EnhancedFlashAwareHost|true", "EnhancedFlashAwareHostLibraryVersion|1.0.1"}));
  std::vector<std::string> dispatched;
  // Listens where the families listen, to see what the container passes on besides handling the
  // handshake itself.
  Component<IFlashCommunicationComponent>(flash::kFlashCommunicationGuid)
      ->ConnectFlashCommand([&](int movieId, const QString& command, const QString& arguments) {
        dispatched.push_back(std::to_string(movieId) + " " + command.toStdString() + " " + arguments.toStdString());
      });

  const QString hello = QStringLiteral("<hello vendor=\"Ünï 日本\" contentid=\"c-7\" inkvigildedicated=\"true\"/>");
  Command(movie, QStringLiteral("flashINITIALIZED"), hello);
  Command(movie, QStringLiteral("FlashInitialized"), hello);
  // Two greetings leave one statistic. After the format "isssb" come the movie id, the letter I,
  // the vendor, the content id and a flag, which is 1 because inkvigildedicated is "true".
  EXPECT_EQ(stats.events, (std::vector<std::string>{"15,isssb," + std::to_string(id) + ",I,Ünï 日本,c-7,1"}));
  // Forwarded every time, with its text whole.
  ASSERT_EQ(dispatched.size(), 2u);
  // The command keeps the movie's own spelling, so matching in any case must not rewrite what is
  // forwarded.
  EXPECT_EQ(dispatched[0], std::to_string(id) + " flashINITIALIZED " + hello.toStdString());

  // Arguments that are no XML log empty values.
  Opened& other = Open();
  // A second movie is used because the first has spent its one handshake; that this one logs again
  // shows the limit is kept per movie. Unreadable arguments still use it up, with two empty texts
  // and 0 for the flag.
  stats.events.clear();
  Command(other, QStringLiteral("flashinitialized"), QStringLiteral("<hello"));
  EXPECT_EQ(stats.events, (std::vector<std::string>{"15,isssb," + std::to_string(other.Id()) + ",I,,,0"}));
}

TEST_F(EnhancedContainer, ThePagesPenAndToolReachASubscribedMovieOnly) {
  Opened& first = Open();
  Opened& second = Open();
  // Both movies register the same objects, so the subscription is the only difference between
  // them. TakeVariables then discards the announcement.
  for (Opened* movie : {&first, &second}) {
    Register(*movie, "XYListener", "pen");
    Register(*movie, "PenTrayListener", "tray");
    movie->TakeVariables();
  }
  for (const char* name : {"OnPenDown", "OnPenMove", "OnPenUp"})
    Command(first, QStringLiteral("pen"), QStringLiteral("<OnSubscribe>%1</OnSubscribe>").arg(QLatin1String(name)));
  for (const char* name : {"OnPenSelect", "OnEraser", "OnNoTool"})
    Command(first, QStringLiteral("tray"), QStringLiteral("<OnSubscribe>%1</OnSubscribe>").arg(QLatin1String(name)));

  // The page object maps its page points into the movie; a red pen of width 5 (tool code 4).
  const auto at = [&](float x, float y) {
    // The expected position comes from the page object's own mapping, so the test does not repeat
    // the scaling and stays right if the movie's frame changes.
    Gdiplus::PointF movie;
    first.owner->PageToMovie(&movie, x, y);
    // Messages carry five decimals, but the mapped value is expected as a whole number: 12.7 would
    // be written as 12.00000.
    const auto text = [](float v) { return std::to_string(static_cast<int>(v)) + ".00000"; };
    return "<x>" + text(movie.X) + "</x><y>" + text(movie.Y) + "</y><z>0.00000</z>";
  };
  for (Opened* movie : {&first, &second}) {
    // The arguments are x, y, then red, green, blue and width as text, and last the tool code,
    // which returns as tid.
    movie->owner->SendPenData(10, 20, QStringLiteral("255"), QStringLiteral("0"), QStringLiteral("0"),
                              QStringLiteral("5"), 4);
    movie->owner->SendPenMove(12, 21, 4);
    movie->owner->SendPenDown(12, 22, 4);  // the page object's name for the pen's lifting
    // The second 255 is the opacity, which the tray message puts in a fill element beside the same
    // colour.
    movie->owner->SendPenTrayEvent(QStringLiteral("255"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("5"),
                                   QStringLiteral("255"), 4);
    // The number in the method's name is the message id: code 6 arrives as OnEraser with tool 1,
    // code 5 as OnNoTool with tool 0. They are sent as 6 then 5, and the expected list keeps that
    // order, so messages are not sorted by id.
    movie->owner->SendPenTrayCode6();
    movie->owner->SendPenTrayCode5();
  }
  const std::string board = "<pid>0</pid><bid>1</bid>";
  const std::string red = "<color><r>255</r><g>0</g><b>0</b></color>";
  // Pen messages go to the object registered as XYListener and tray messages to the
  // PenTrayListener, each under its own name. Comparing the whole list also proves that nothing
  // was sent twice.
  EXPECT_EQ(first.TakeVariables(),
            (std::vector<std::string>{
                "pen:v|<OnPenDown><id>1</id>" + board + "<tid>4</tid>" + at(10, 20) + "<stroke>" + red +
                    "<thickness>5</thickness></stroke></OnPenDown>",
                "pen:v|<OnPenMove><id>2</id>" + board + "<tid>4</tid>" + at(12, 21) + "</OnPenMove>",
                "pen:v|<OnPenUp><id>3</id>" + board + "<tid>4</tid>" + at(12, 22) + "</OnPenUp>",
                "tray:v|<OnPenSelect><id>4</id>" + board + "<tid>4</tid><stroke>" + red +
                    "<thickness>5</thickness></stroke><fill>" + red + "<opacity>255</opacity></fill></OnPenSelect>",
                "tray:v|<OnEraser><id>6</id>" + board + "<tid>1</tid></OnEraser>",
                "tray:v|<OnNoTool><id>5</id>" + board + "<tid>0</tid></OnNoTool>"}));
  EXPECT_TRUE(second.TakeVariables().empty()) << "the other movie did not subscribe";

  // The movie that takes the pen says so; the page object keeps it for its stroke.
  Command(first, QStringLiteral("pen"), QStringLiteral("<EventConsumed>true</EventConsumed>"));
  EXPECT_TRUE(first.owner->GetPenEventsFlag());
  EXPECT_FALSE(second.owner->GetPenEventsFlag());
}

TEST_F(EnhancedContainer, MovieStrokesAreReadUntilTheirPairsEnd) {
  struct Case {
    const char* points;
    int count;
    std::vector<std::pair<float, float>> stroke;
  };
  // x is multiplied by 1.3 and cut towards zero, y is only cut: "10,20,13,24" gives 12,20 and
  // 16,24, because 13 × 1.3 is 16.9. An empty x or a missing y ends the reading, text that is no
  // number reads as 0, and "2.9x" as 2. In the thinning case 11,21 becomes 14,21, too close to
  // 12,20 to keep. Values outside the 16-bit range stop at 32767 and -32768.
  const Case cases[] = {
      // 10 × 1.3 in single precision lies just below 13.
      {"10,20,13,24", 2, {{12, 20}, {16, 24}}},
      // A count far beyond the pairs present reads the pairs present, at once.
      {"10,20,13,24", 2000000000, {{12, 20}, {16, 24}}},
      {"10,20,13,24", 1, {{12, 20}}},
      {"10,20", 0, {}},
      {",5,6,7", 3, {}},
      {"10", 5, {}},
      // Within 3 units of the kept point: dropped.
      {"10,20,11,21,30,40", 3, {{12, 20}, {38, 40}}},
      {" 7 ,2.9x,abc,-3.5", 2, {{9, 2}, {0, -3}}},
      {"99999,-1e9", 1, {{32767, -32768}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.points) + " / " + std::to_string(c.count));
    std::vector<std::pair<float, float>> stroke;
    for (const Gdiplus::PointF& p : ReadMovieStroke(QString::fromUtf8(c.points), c.count))
      stroke.emplace_back(p.X, p.Y);
    EXPECT_EQ(stroke, c.stroke);
  }
}

TEST_F(EnhancedContainer, RecognisesTheMoviesStrokesForItsOwnMovieOnly) {
  Opened& movie = Open();
  Opened& other = Open();
  const int id = movie.Id();
  // No recognizer before a session: strokes and requests do nothing.
  hosts.addStroke(id, 1, 2, QStringLiteral("10,20,13,24"));
  hosts.getText(id, 1);
  EXPECT_TRUE(recognition.empty());
  EXPECT_TRUE(hosts.calls.empty());

  // Opening the session is what permits the strokes that follow. The other movie never opens one,
  // so its stroke and its request for options leave no trace in either list.
  hosts.openSession(id, 5);
  hosts.addStroke(id, 6, 2, QStringLiteral("10,20,13,24"));
  // The same stroke again is recorded a second time: strokes are not compared with one another,
  // since a pen may really draw the same line twice.
  hosts.addStroke(id, 7, 2, QStringLiteral("10,20,13,24"));
  hosts.addStroke(other.Id(), 7, 2, QStringLiteral("50,50,60,60"));
  hosts.getText(id, 42);
  hosts.getTextOptions(other.Id(), 43);
  EXPECT_EQ(recognition, (std::vector<std::string>{"first kind refused", "made fallback", "begin", "12,20 16,24",
                                                   "12,20 16,24", "end"}));
  // 19 is the message number of recognised text, and 42 is the timestamp of the request, returned
  // so the movie can match the answer to its question.
  EXPECT_EQ(hosts.calls, (std::vector<std::string>{"text " + std::to_string(id) + " 19 42 日本 目本"}));
  // The candidates stay readable on the container after the session has ended.
  EXPECT_EQ(movie.container->RecognitionResults().size(), 2u);
}

TEST_F(EnhancedContainer, APersistenceRegistrationGetsTheStoredStateBack) {
  Opened& movie = Open();
  const int id = movie.Id();
  // The state is stored on the page object before the movie registers, as it would be after
  // loading a saved page.
  movie.owner->SetPersistenceData(QStringLiteral("<s>页 1</s>"));
  const CBoolProp cleared(ANNPROP_FLASH_REGISTERED, false);

  // Clearing the property first makes the later true value proof that the registration set it,
  // whatever the loading of the movie left there.
  movie.owner->SetProperty(cleared);
  Register(movie, "MessageListener", "saver");
  EXPECT_TRUE(hosts.calls.empty()) << "a registration that does not name the persistence listener";
  EXPECT_FALSE(movie.container->HasPersistenceState());

  // The persistence type alone is enough here, without an object or a variable. The recorded line
  // ends in a space because the resources after it are empty.
  Command(movie, QStringLiteral("register"), QStringLiteral("<register><type>PersistenceDispatch</type></register>"));
  EXPECT_EQ(hosts.calls, (std::vector<std::string>{"state " + std::to_string(id) + " <s>页 1</s> "}));
  EXPECT_TRUE(movie.container->HasPersistenceState());
  CBoolProp registered(ANNPROP_FLASH_REGISTERED);
  movie.owner->GetProperty(registered);
  EXPECT_TRUE(registered.Value());

  // The state the movie sends is the owner's; another movie's changes nothing.
  hosts.movieSetState(id + 1000, QStringLiteral("other"), QString());
  QString kept;
  movie.owner->GetPersistenceData(&kept);
  EXPECT_EQ(kept, QStringLiteral("<s>页 1</s>"));
  hosts.movieSetState(id, QStringLiteral("<s>2</s>"), QString());
  movie.owner->GetPersistenceData(&kept);
  EXPECT_EQ(kept, QStringLiteral("<s>2</s>"));
}

TEST_F(EnhancedContainer, AnotherMoviesColourKeyChangesNothing) {
  Opened& movie = Open();
  const int id = movie.Id();
  // The key in force before is remembered instead of assumed, so the check does not depend on a
  // default value.
  const DWORD key = movie.container->ColourKey();
  hosts.transparentColour(id + 1, 1, 2, 3, true);
  EXPECT_EQ(movie.container->ColourKey(), key);
  EXPECT_FALSE(movie.owner->CheckWmodeParam());

  // Red, green and blue come in that order, and the key holds red in its highest byte: 0, 0, 255
  // becomes 0x0000FF. A Windows COLORREF would hold the same blue as 0xFF0000, so the two must not
  // be mixed.
  hosts.transparentColour(id, 0, 0, 255, true);
  EXPECT_EQ(movie.container->ColourKey(), 0x0000FFu);
  EXPECT_TRUE(movie.owner->CheckWmodeParam());
  // A frame whose left half is the key: a click there goes to the page below.
  QImage frame(80, 60, QImage::Format_ARGB32_Premultiplied);
  frame.fill(0xFFFF0000);
  // Columns 0 to 39 become opaque blue, the key colour, and 40 to 79 stay red. The point 5,5 thus
  // falls in the keyed half and 50,5 in the other.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 40; ++x) frame.setPixel(x, y, 0xFF0000FF);
  movie.player.events->OnFrame(frame);
  EXPECT_TRUE(movie.container->IsTransparentAt(5, 5));
  EXPECT_FALSE(movie.container->IsTransparentAt(50, 5));
  // A point outside the frame counts as not transparent, so a lookup there neither reads past the
  // image nor lets the click through.
  EXPECT_FALSE(movie.container->IsTransparentAt(500, 5));
}

TEST_F(EnhancedContainer, WindowAndPersistenceRelaysActForTheirOwnMovie) {
  Opened& movie = Open();
  const int id = movie.Id();
  const std::string own = std::to_string(id);
  // These two carry a neighbour's id and must be dropped, although they are called on this very
  // container. The recorded list below starts with the calls that carry its own id.
  movie.container->SendDesktopBounds(id + 1, 1, 2, 3, 4, 5, 6, 7, 8);
  movie.container->SendZoomRatio(id + 1, 2);
  movie.container->SendDesktopBounds(id, 1, 2, 3, 4, 5, 6, 7, 8);
  movie.container->SendZoomRatio(id, 2);
  // These relays take no id; the container supplies its own movie's. Enter is recorded as notice 0
  // and unselected as notice 3.
  movie.container->SendEnter();
  movie.container->SendUnselected();
  movie.container->SendWriteState();
  EXPECT_EQ(hosts.calls, (std::vector<std::string>{"bounds " + own + " 1 8", "zoom " + own + " 2",
                                                   "notice " + own + " 0", "notice " + own + " 3", "write " + own}));

  // Without its owner the container relays nothing.
  hosts.calls.clear();
  // Once detached, the container has no owner to take a movie id from. Its relays must then stop,
  // and so must signals from the hosts: the session opened below may not create a recognizer.
  movie.container->DetachParent();
  movie.container->SendEnter();
  movie.container->SendWriteState();
  hosts.openSession(id, 1);
  EXPECT_TRUE(hosts.calls.empty());
  EXPECT_TRUE(recognition.empty());
}

TEST_F(EnhancedContainer, AContainerThatGoesTakesItsConnectionsAndSubscriptionsAlong) {
  Opened& movie = Open();
  Register(movie, "XYListener", "pen");
  Command(movie, QStringLiteral("pen"), QStringLiteral("<OnSubscribe>OnPenDown</OnSubscribe>"));
  // Looks at the family's own signal in the hub, because the subscription is held there and not in
  // the test's recording hosts.
  auto& penDown = hub->Registry<CPenFamily>().Signals().At<flash::pen::kPenDown>();
  EXPECT_EQ(penDown.ConnectionCount(), 1u);
  EXPECT_EQ(hosts.ConnectionCount(), 6u);

  // Called twice because the owner may let the container go after an explicit call; the second run
  // must find nothing left to disconnect.
  movie.container->UnregisterComponentInterfaces();
  movie.container->UnregisterComponentInterfaces();
  EXPECT_EQ(hosts.ConnectionCount(), 0u);
  // The owner ends the movie's subscriptions when it lets its container go.
  movie.owner->SetContainer(nullptr);
  // The pointer is dropped along with the container so that nothing in the test uses it
  // afterwards. The owner stays valid for TearDown.
  movie.container = nullptr;
  EXPECT_EQ(hosts.ConnectionCount(), 0u);
  EXPECT_EQ(penDown.ConnectionCount(), 0u);
  EXPECT_TRUE(hub->Registry<CPenFamily>().Events().empty());
}

// --- over the families' own links ---

using Texts = std::vector<std::string>;

TEST_F(EnhancedContainer, WindowAndPersistenceRelaysReachTheirMovieAsXml) {
  Opened& movie = Open(Links::kFamilies);
  Opened& other = Open(Links::kFamilies);
  const int id = movie.Id();
  // The other movie registers for the same messages but subscribes to nothing, so it would reveal
  // any relay sent without regard to the id.
  for (Opened* each : {&movie, &other}) {
    Register(*each, "WindowListener", "win");
    Register(*each, "PersistenceListener", "state");
  }
  Command(movie, QStringLiteral("win"), QStringLiteral("<OnSubscribe>onEnter</OnSubscribe>"));
  movie.TakeVariables();
  other.TakeVariables();
  // The page's Flash layer gives the page's size and the object's edges.
  movie.owner->ForwardWindowControlEvent(id, 0, 0, 675, 900.5f, 100, 120, 300, 200.25f);
  // The page object answers the movie's zoom request with the zoom its pointer events came with.
  movie.owner->OnMouseMove(0, 110, 110, 1.5f);
  Command(movie, QStringLiteral("win"), QStringLiteral("<getZoomRatio/>"));
  movie.container->SendEnter();
  movie.container->SendLeave();  // not subscribed
  // The request to write the state needs only the registration; "state" never subscribes, yet
  // receives OnWriteState.
  movie.owner->RequestPersistence();
  EXPECT_EQ(movie.TakeVariables(),
            (Texts{"win:v|<sendDesktopBounds><id>22</id><desktop><x>0.0000</x><y>0.0000</y><width>675.0000</width>"
                   "<height>900.5000</height></desktop><movie><left>100.0000</left><right>300.0000</right>"
                   "<bottom>200.2500</bottom><top>120.0000</top></movie></sendDesktopBounds>",
                   "win:v|<sendZoomRatio><id>32</id><zoomratio>1.500000</zoomratio></sendZoomRatio>",
                   "win:v|<onEnter><id>23</id></onEnter>", "state:v|<OnWriteState/>"}));
  EXPECT_TRUE(other.TakeVariables().empty());

  // A colour key the movie asks for keys its own container only.
  const DWORD otherKey = other.container->ColourKey();
  // The key travels from the movie's command through the family back to the container, with the
  // same byte order as in the recording test.
  Command(movie, QStringLiteral("win"),
          QStringLiteral("<onTransparentColor><r>0</r><g>0</g><b>255</b><clickthrough>true</clickthrough>"
                         "</onTransparentColor>"));
  EXPECT_EQ(movie.container->ColourKey(), 0x0000FFu);
  EXPECT_TRUE(movie.owner->CheckWmodeParam());
  EXPECT_EQ(other.container->ColourKey(), otherKey);
  EXPECT_FALSE(other.owner->CheckWmodeParam());
}

TEST_F(EnhancedContainer, AMoviesStateIsKeptThroughASaveAndHandedBackOnceWhenItRegistersAgain) {
  const QString folder = m_dir.path();
  QDir(folder).mkdir(QStringLiteral("resources"));
  ASSERT_TRUE(WriteFile(folder + QStringLiteral("/resources/a.png"), QByteArray("png")));
  QTemporaryDir outside;
  ASSERT_TRUE(WriteFile(outside.filePath(QStringLiteral("secret.txt")), QByteArray("s")));
  // The link lies inside the resources folder but leads out of it, so a test of the path's text
  // alone would accept it.
  ASSERT_TRUE(
      QFile::link(outside.filePath(QStringLiteral("secret.txt")), folder + QStringLiteral("/resources/link.txt")));
  const std::string element =
      "<flash x=\"10\" y=\"10\" width=\"100\" height=\"80\" xlink:href=\"" + folder.toStdString() + "/movie.swf\"/>";
  // Reads an annotation from SVG text and gives the caller its reference, which Open then takes
  // over.
  const auto read = [&](const std::string& text) {
    IAnnotation4Base* made = nullptr;
    EXPECT_EQ(ParseAnnotationFromSvgText(text, nullptr, &made), S_OK);
    return dynamic_cast<CoAnnotationFlash*>(made);
  };

  Opened& first = Open(Links::kFamilies, read(element));
  ASSERT_TRUE(first.owner);
  Register(first, "PersistenceListener", "PersistenceDispatch");
  // The state is text followed by resource elements whose paths use backslashes. The two resources
  // differ only in where the file really lies.
  Command(first, QStringLiteral("PersistenceDispatch"),
          QStringLiteral("<OnSetState>level=2 ü<resource id=\"pic\" type=\"image\" xlink:href=\"resources\\a.png\"/>"
                         "<resource id=\"out\" type=\"text\" xlink:href=\"resources\\link.txt\"/></OnSetState>"));
  std::string saved;
  ASSERT_EQ(WriteAnnotationToSvgString(first.owner, &saved, SVGMODE_DOCUMENT), S_OK);
  EXPECT_NE(saved.find("level=2 ü"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("link.txt"), std::string::npos) << "a link out of the resources folder is no resource";

  // The page opened again: a new object and movie, which registers once more.
  Opened& second = Open(Links::kFamilies, read(saved));
  ASSERT_TRUE(second.owner);
  // The first movie is still open, so equal ids would make the check on the wrong recipient below
  // meaningless.
  ASSERT_NE(second.Id(), first.Id());
  second.TakeVariables();
  first.TakeVariables();
  Register(second, "PersistenceListener", "PersistenceDispatch");
  // The text returns in a CDATA section, so characters that look like markup could not disturb the
  // message, and the resource keeps its backslash path. The whole list holds this one message, so
  // the state is handed back once.
  EXPECT_EQ(second.TakeVariables(),
            (Texts{"PersistenceDispatch:v|<OnSetState><![CDATA[level=2 ü]]><resource id=\"pic\" type=\"image\" "
                   "xlink:href=\"resources\\a.png\"/></OnSetState>"}));
  EXPECT_TRUE(second.container->HasPersistenceState());
  EXPECT_TRUE(first.TakeVariables().empty()) << "another movie's registration hands nothing to this one";
}

// The recognition language of the process for one test.
class RecognitionLanguages {
 public:
  // The settings belong to the whole process, so an object of this class must live exactly as long
  // as the case that needs the language.
  RecognitionLanguages(LANGID ui, LANGID recognition) {
    GetLanguageSettings().SetLanguageId(ui, false);
    GetLanguageSettings().SetRecognitionLanguageId(recognition, false);
  }
  ~RecognitionLanguages() {
    GetLanguageSettings().SetLanguageId(m_ui, false);
    GetLanguageSettings().SetRecognitionLanguageId(m_recognition, false);
  }

 private:
  // Both values are read by their initialisers, which run before the constructor's body changes
  // the settings. They therefore hold the languages the destructor has to restore.
  LANGID m_ui = GetLanguageSettings().GetLanguageId();
  LANGID m_recognition = GetLanguageSettings().GetRecognitionLanguageId();
};

// The strokes as a movie sends them: whole x in its squeezed units, y as it is.
QString MoviePoints(const recognition_test::Stroke& stroke) {
  QStringList pairs;
  for (const Gdiplus::PointF& p : stroke)
    pairs << QString::number(static_cast<int>(std::lround(p.X / 1.3f))) + u',' + QString::number(p.Y, 'f', 1);
  return pairs.join(u',');
}

TEST_F(EnhancedContainer, AMoviesHandwritingIsReadByTheAnnotationModelsEnginesInEnglishAndJapanese) {
  using recognition_test::Stroke;
  const QString board = QStringLiteral(PAGORA_BOARD_FOLDER);
  const QString font = QStringLiteral("/usr/share/hershey-fonts/rowmans.jhf");
  // The skips come before the board key is written, so a skipped test leaves nothing to clean up.
  if (!QFileInfo::exists(board + QStringLiteral("/Callig.so")) || !QFileInfo::exists(font))
    GTEST_SKIP() << "the English engine or the vector fonts are not there";
  if (!CVistaRecognizer().Init(1041)) GTEST_SKIP() << "the Japanese zinnia model is not installed";
  recognition_test::SetFolderValue(recognition_test::kBoardKey, board);

  // 日 as a pen draws it: each stroke through points between its corners on a 10 x 10 grid.
  std::vector<Stroke> kanji;
  for (const auto& corners : std::vector<std::vector<std::pair<int, int>>>{
           {{2, 1}, {2, 9}}, {{2, 1}, {8, 1}, {8, 9}}, {{2, 5}, {8, 5}}, {{2, 9}, {8, 9}}}) {
    Stroke& stroke = kanji.emplace_back();
    // Each side gets eight points from its start towards its end, and the last corner is added
    // after the loop, so corners shared by two sides are not doubled. The first stroke runs from
    // 140,120 to 140,280 in nine points 20 units apart, and the sides across have 15 units between
    // points, so the thinning of points closer than 3 units leaves the shape intact.
    for (size_t i = 0; i + 1 < corners.size(); ++i)
      for (int step = 0; step < 8; ++step) {
        const float t = step / 8.0f;
        stroke.emplace_back(100 + 20 * (corners[i].first + t * (corners[i + 1].first - corners[i].first)),
                            100 + 20 * (corners[i].second + t * (corners[i + 1].second - corners[i].second)));
      }
    stroke.emplace_back(100 + 20 * corners.back().first, 100 + 20 * corners.back().second);
  }
  struct Case {
    const char* language;
    LANGID ui, recognition;
    std::vector<Stroke> strokes;
    const char* text;
  };
  // The English case uses different ids for the interface and for recognition, the Japanese case
  // the same one for both.
  const Case cases[] = {
      {"English", 1033, 4105,
       recognition_test::HersheyWord(recognition_test::LoadHersheyFont(font), QStringLiteral("hello"), 4.0f), "hello"},
      {"Japanese", 1041, 1041, kanji, "日"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // Set before the movie opens its session, and restored at the end of each pass so the next
    // case starts from the original languages.
    RecognitionLanguages languages(c.ui, c.recognition);
    Opened& movie = Open(Links::kFamilies);
    Register(movie, "RecognitionListener", "ink");
    movie.TakeVariables();
    Command(movie, QStringLiteral("ink"), QStringLiteral("<OpenSession><timestamp>1</timestamp></OpenSession>"));
    for (const Stroke& stroke : c.strokes) {
      // The count is taken from the stroke itself, so it agrees with the pairs that MoviePoints
      // writes, one for each point.
      Command(movie, QStringLiteral("ink"),
              QStringLiteral("<AddStroke><timestamp>2</timestamp><stroke><numberofpoints>%1</numberofpoints>"
                             "<points>%2</points></stroke></AddStroke>")
                  .arg(stroke.size())
                  .arg(MoviePoints(stroke)));
    }
    Command(movie, QStringLiteral("ink"), QStringLiteral("<GetText><timestamp>7</timestamp></GetText>"));
    // The timestamp 7 is that of GetText, not of the session or the strokes. Both engines must
    // give exactly one candidate, and registering without a subscription is enough to receive it.
    EXPECT_EQ(movie.TakeVariables(),
              (Texts{"ink:v|<OnRecognizedText><id>19</id><timestamp>7</timestamp><results><length>1</length><result>" +
                     std::string(c.text) + "</result></results></OnRecognizedText>"}));
  }
  // Reached even after a failed comparison, because the loop uses only non-fatal expectations. A
  // fatal check added after the key is set would return early and leave the key to later tests.
  recognition_test::RemoveKey(recognition_test::kBoardKey);
}

}  // namespace
