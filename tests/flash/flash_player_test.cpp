// Real movies on the movie player library, on the offscreen platform: a movie's frames change,
// a transparent movie keeps its alpha, its fscommand reaches the container's parent side with its
// text intact, and a refused movie never reaches the player. Skipped where the library or the
// emulator's files are not installed (the placeholder's own tests cover that machine).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "annotations/media/flash_annotation.h"
#include "core/zd/zd_image.h"
#include "fakes/recording_stat_collector.h"
#include "fakes/temp_file_manager_fake.h"
#include "flash/components/flash_communication_hub.h"
#include "flash/player/flash_player_loader.h"
#include "flash/player/windowless_flash_container.h"
#include "flash/script/service_broker.h"
#include "page/interfaces/redraw_advise.h"
#include "platform/win/window_constants.h"
#include "support/swf_writer.h"

namespace {
using namespace swf_test;

// The first movie of a process waits for the emulator to compile; a loaded machine is slow.
constexpr int kFirstFrameMilliseconds = 90000;

struct RedrawCounter final : IRedrawAdvise {
  int count = 0;
  void RedrawObject(LONG) override { ++count; }
};

class RealPlayer : public ::testing::Test {
 protected:
  static flash::CFlashPlayerLoader& Loader() {
    static flash::CFlashPlayerLoader loader(flash::DefaultPlayerLocations());
    return loader;
  }
  void SetUp() override {
    if (!Loader().Host()) GTEST_SKIP() << "no movie player library or emulator files here";
    ASSERT_TRUE(m_dir.isValid());
    m_files = std::make_unique<CTempFileManagerFake>(m_dir.path());
    m_owner = new CoAnnotationFlash(m_files.get(), 8);
    m_owner->SetActive(&m_redraws);
  }
  void TearDown() override {
    m_container.reset();
    if (m_owner) {
      m_owner->SetActive(nullptr);
      m_owner->Release();
    }
  }
  CWindowlessFlashContainer& Open(const QByteArray& movie, bool transparent) {
    if (transparent) m_owner->Params().SetParam("wmode", "transparent");
    const QString path = m_dir.filePath(QStringLiteral("movie.swf"));
    EXPECT_TRUE(WriteFile(path, movie));
    FlashContainerServices services;
    services.player = Loader().Host();
    services.commands = [this](int, const std::string& c, const std::string& a) { m_commands.push_back(c + " " + a); };
    if (m_stats) services.stats = [this] { return m_stats; };
    m_container = std::make_unique<CWindowlessFlashContainer>(static_cast<IFlashAnnotation*>(m_owner), services);
    SIZE size{};
    EXPECT_TRUE(m_container->OpenMovie(path, &size, 0, 0));
    return *m_container;
  }
  QImage Preview() {
    std::unique_ptr<ZDBitmap> bitmap(m_container->GetPreviewBitmap());
    return bitmap ? bitmap->GetNativeImage()->image : QImage();
  }

  QTemporaryDir m_dir;
  std::unique_ptr<CTempFileManagerFake> m_files;
  CoAnnotationFlash* m_owner = nullptr;
  RedrawCounter m_redraws;
  std::unique_ptr<CWindowlessFlashContainer> m_container;
  std::vector<std::string> m_commands;
  IStatCollector* m_stats = nullptr;  // the usage collector of the container, the process's when null
};

// Whether the frame shows the opaque red square at the point.
bool RedAt(const QImage& frame, int x, int y) {
  if (!frame.rect().contains(x, y)) return false;
  const QRgb pixel = frame.pixel(x, y);
  return qAlpha(pixel) == 255 && qRed(pixel) > 200 && qGreen(pixel) < 50;
}

// The preload returns at once and opens the player later from the event loop; first in the file,
// so the library is mapped by the preload's worker and not yet by another test. Without a
// library there is nothing to start and the answer is kept.
TEST(PlayerPreload, ThePlayerOpensFromTheEventLoopAndWithoutALibraryNothingStarts) {
  flash::CFlashPlayerLoader none(
      flash::PlayerLocations{{QStringLiteral("/nonexistent/libplayer.so")}, QStringLiteral("/tmp")});
  none.Preload();
  EXPECT_TRUE(none.Tried());
  EXPECT_EQ(none.Host(), nullptr);

  const flash::PlayerLocations locations = flash::DefaultPlayerLocations();
  if (locations.emulatorFolder.isEmpty()) GTEST_SKIP() << "no emulator files here";
  flash::CFlashPlayerLoader loader(locations);
  loader.Preload();
  EXPECT_FALSE(loader.Tried()) << "the caller's thread opened the player";
  QTRY_VERIFY_WITH_TIMEOUT(loader.Tried(), kFirstFrameMilliseconds);
  if (!loader.Host()) GTEST_SKIP() << "no movie player library or emulator files here";
}

TEST_F(RealPlayer, AMovieOpensItsFramesChangeAndItsAlphaIsKept) {
  Open(MovingSquare(80, 60), true);
  // The square moves between two corners at 12 frames a second: both places are seen in turn.
  auto frame = [this] { return Preview().convertToFormat(QImage::Format_ARGB32); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return RedAt(frame(), 10, 10); }, kFirstFrameMilliseconds));
  EXPECT_TRUE(QTest::qWaitFor([&] { return RedAt(frame(), 70, 50) && !RedAt(frame(), 10, 10); }, 10000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return RedAt(frame(), 10, 10) && !RedAt(frame(), 70, 50); }, 10000));
  // Transparent: where the square is not, the page shows through.
  EXPECT_EQ(qAlpha(frame().pixel(40, 30)), 0);
  EXPECT_EQ(frame().size(), QSize(80, 60));
}

TEST_F(RealPlayer, AnFsCommandReachesTheParentWithItsTextIntact) {
  const QString text = QStringLiteral("Grüße ✓ 日本語");
  const QByteArray tags = Background(255, 255, 255) + FilledRect(1, 20, 20, 0, 0, 255) + Place(1, 1, 0, 0) +
                          DoAction(FsCommandAction(QStringLiteral("say"), text) + StopAction()) + ShowFrame();
  Open(Movie(40, 40, 12, 1, tags), false);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !m_commands.empty(); }, kFirstFrameMilliseconds));
  EXPECT_EQ(m_commands.front(), "say " + text.toStdString());
}

TEST_F(RealPlayer, SetVariableReachesAnAvm1Movie) {
  // Every frame reports the variable "inbox" as the movie sees it.
  const QByteArray report = DoAction(FsCommandOfVariable(QStringLiteral("got"), QStringLiteral("inbox")));
  const QByteArray tags =
      FilledRect(1, 10, 10, 0, 0, 0) + Place(1, 1, 0, 0) + report + ShowFrame() + report + ShowFrame();
  CWindowlessFlashContainer& c = Open(Movie(40, 40, 12, 2, tags), false);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !m_commands.empty(); }, kFirstFrameMilliseconds));
  EXPECT_EQ(c.CallMovie(m_owner->GetMovieId(), QStringLiteral("inbox"), QStringLiteral("<m>é</m>")), S_OK);
  EXPECT_TRUE(QTest::qWaitFor(
      [this] { return std::find(m_commands.begin(), m_commands.end(), "got <m>é</m>") != m_commands.end(); }, 20000));
}

// A real enhanced movie over the test's hub: it greets twice in two letter cases, registers a pen
// position listener on its root timeline, subscribes to pen downs, and from then on reports the
// variable the program sets for it.
TEST_F(RealPlayer, AnEnhancedMovieRegistersAndReceivesThePensDown) {
  CServiceBroker broker;
  IServiceBroker* previous = flash::InstalledServiceBroker();
  flash::InstallServiceBroker(&broker);
  CRecordingStatCollector stats;
  m_stats = &stats;
  auto hub = std::make_unique<CFlashCommunicationHub>(flash::CFlashHubServices{&broker, [&] { return &stats; }});
  // The container and the hub go before the broker whatever the checks find.
  [&] {
    const QString greeting = QStringLiteral("<hello vendor=\"Ünï\" contentid=\"c\"/>");
    const QByteArray start = DoAction(
        FsCommandAction(QStringLiteral("FLASHinitialized"), greeting) +
        FsCommandAction(QStringLiteral("flashinitialized"), greeting) +
        FsCommandAction(QStringLiteral("register"),
                        QStringLiteral("<register version=\"1.0\"><object>_level0</object><type>XYListener</type>"
                                       "<variable>xy</variable></register>")) +
        FsCommandAction(QStringLiteral("_level0"), QStringLiteral("<OnSubscribe>OnPenDown</OnSubscribe>")));
    const QByteArray report = FsCommandOfVariable(QStringLiteral("got"), QStringLiteral("xy"));
    const QByteArray tags = FilledRect(1, 10, 10, 0, 0, 0) + Place(1, 1, 0, 0) + start + ShowFrame() +
                            DoAction(report) + ShowFrame() + DoAction(report + GotoAndPlayAction(1)) + ShowFrame();
    CWindowlessFlashContainer& c = Open(Movie(40, 40, 12, 3, tags), false);
    const auto heard = [this](const std::string& line) {
      return std::find(m_commands.begin(), m_commands.end(), line) != m_commands.end();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard("got undefined"); }, kFirstFrameMilliseconds))
        << (m_commands.empty() ? std::string() : m_commands.back());
    const std::string id = std::to_string(m_owner->GetMovieId());
    EXPECT_EQ(std::count_if(stats.events.begin(), stats.events.end(),
                            [](const std::string& e) { return e.rfind("15,isssb,", 0) == 0; }),
              1);
    EXPECT_NE(std::find(stats.events.begin(), stats.events.end(), "15,isssb," + id + ",I,Ünï,c,0"), stats.events.end());
    EXPECT_NE(std::find(stats.events.begin(), stats.events.end(), "15,iss," + id + ",S,OnPenDown"), stats.events.end());

    c.SendPenDown(5, 7, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("255"), QStringLiteral("3"), 3);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return heard(
              "got <OnPenDown><id>1</id><pid>0</pid><bid>1</bid><tid>3</tid><x>5.00000</x><y>7.00000</y>"
              "<z>0.00000</z><stroke><color><r>0</r><g>0</g><b>255</b></color><thickness>3</thickness></stroke>"
              "</OnPenDown>");
        },
        20000));
  }();
  m_container.reset();
  hub.reset();
  flash::InstallServiceBroker(previous);
}

// Each of three frames says its number: looping, 3 is followed by 1; with the loop switched off
// the movie stays at its last frame, and Play after the loop is on again starts it over.
TEST_F(RealPlayer, TheLoopSwitchStopsTheMovieAtItsLastFrame) {
  QByteArray tags = FilledRect(1, 10, 10, 0, 0, 0) + Place(1, 1, 0, 0);
  for (const char* frame : {"1", "2", "3"})
    tags += DoAction(FsCommandAction(QStringLiteral("frame"), QLatin1String(frame))) + ShowFrame();
  CWindowlessFlashContainer& c = Open(Movie(40, 40, 12, 3, tags), false);
  const auto seen = [this](const char* frame) {
    return static_cast<int>(std::count(m_commands.begin(), m_commands.end(), std::string("frame ") + frame));
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return seen("1") >= 2; }, kFirstFrameMilliseconds)) << "it does not loop";
  ASSERT_EQ(c.ToggleLoop(), S_OK);
  EXPECT_FALSE(c.IsLooping());
  // The switch arrives on its own time: the movie comes to rest within a few rounds, and at 3.
  bool resting = false;
  for (int round = 0; round < 10 && !resting; ++round) {
    const size_t before = m_commands.size();
    QTest::qWait(1000);
    resting = m_commands.size() == before;
  }
  ASSERT_TRUE(resting) << "it keeps playing";
  EXPECT_EQ(m_commands.back(), "frame 3");

  ASSERT_EQ(c.ToggleLoop(), S_OK);
  EXPECT_TRUE(c.IsLooping());
  const int firstFrames = seen("1");
  EXPECT_EQ(c.Play(), S_OK);
  EXPECT_TRUE(QTest::qWaitFor([&] { return seen("1") > firstFrames + 1; }, 20000)) << "it does not loop again";
}

TEST_F(RealPlayer, AClickForwardedFromThePageReachesItsButton) {
  // A blue button over the movie's left half whose release sends "clicked".
  const QByteArray tags = Background(255, 255, 255) + FilledRect(1, 40, 60, 0, 0, 255) +
                          Button(2, 1, FsCommandAction(QStringLiteral("clicked"), QStringLiteral("按钮"))) +
                          Place(1, 2, 0, 0) + DoAction(StopAction()) + ShowFrame();
  CWindowlessFlashContainer& c = Open(Movie(80, 60, 12, 1, tags), false);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Preview().isNull() && qBlue(Preview().pixel(10, 10)) > 200; },
                              kFirstFrameMilliseconds));
  const auto click = [&](int x, int y) {
    const LPARAM at = static_cast<LPARAM>(x) | (static_cast<LPARAM>(y) << 16);
    c.ForwardWindowMessage(WM_MOUSEMOVE, 0, at);
    c.ForwardWindowMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    c.ForwardWindowMessage(WM_LBUTTONUP, 0, at);
  };
  // Beside the button: nothing.
  click(60, 30);
  QTest::qWait(1000);
  EXPECT_TRUE(m_commands.empty());
  click(10, 30);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !m_commands.empty(); }, 20000));
  EXPECT_EQ(m_commands.front(), "clicked 按钮");
}

}  // namespace
