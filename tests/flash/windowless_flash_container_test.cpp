// The windowless container over a recording player host: opening, the play controls, calls into
// the movie, commands out of it, frames, drawing with the colour key and opacity, and input.
#include "flash/player/windowless_flash_container.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "annotations/annotation_props.h"
#include "annotations/media/flash_annotation.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "fakes/flash_recording_player.h"
#include "fakes/temp_file_manager_fake.h"
#include "flash/player/avm1_host_callbacks.h"
#include "page/interfaces/redraw_advise.h"
#include "platform/win/window_constants.h"
#include "support/swf_writer.h"

namespace {
using namespace swf_test;
using flash_test::RecordingHost;

struct RedrawCounter final : IRedrawAdvise {
  int count = 0;
  void RedrawObject(LONG) override { ++count; }
};

class WindowlessContainer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_files = std::make_unique<CTempFileManagerFake>(m_dir.path());
    m_owner = new CoAnnotationFlash(m_files.get(), 8);
    m_owner->SetActive(&m_redraws);
  }
  void TearDown() override {
    m_container.reset();
    m_owner->SetActive(nullptr);
    m_owner->Release();
  }
  QString MovieFile(const QByteArray& bytes, const char* name = "movie.swf") {
    const QString path = m_dir.filePath(QLatin1String(name));
    EXPECT_TRUE(WriteFile(path, bytes));
    return path;
  }
  CWindowlessFlashContainer& Open(const QByteArray& bytes, bool withCommands = false) {
    FlashContainerServices services;
    services.player = &m_host;
    if (withCommands)
      services.commands = [this](int id, const std::string& c, const std::string& a) {
        m_commands.push_back(std::to_string(id) + " " + c + " " + a);
      };
    m_container = std::make_unique<CWindowlessFlashContainer>(static_cast<IFlashAnnotation*>(m_owner), services);
    SIZE size{};
    EXPECT_TRUE(m_container->OpenMovie(MovieFile(bytes), &size, 0, 0));
    m_size = size;
    return *m_container;
  }
  bool OwnerFlag(LONG id) {
    CBoolProp flag(id);
    m_owner->GetProperty(flag);
    return flag.Value();
  }

  QTemporaryDir m_dir;
  std::unique_ptr<CTempFileManagerFake> m_files;
  CoAnnotationFlash* m_owner = nullptr;
  RedrawCounter m_redraws;
  RecordingHost m_host;
  std::unique_ptr<CWindowlessFlashContainer> m_container;
  std::vector<std::string> m_commands;
  SIZE m_size{};
};

TEST_F(WindowlessContainer, OpensTheCheckedMovieOnceWithTheHostVariables) {
  CWindowlessFlashContainer& c = Open(MovingSquare(80, 60, true));
  EXPECT_EQ(m_size.cx, 80);
  EXPECT_EQ(m_size.cy, 60);
  // The player gets the uncompressed bytes our reader accepted with the host's callbacks added,
  // the movie's folder and size.
  EXPECT_EQ(m_host.opened.swf, flash::AddHostCallbacks(flash::ReadSwfMovie(MovingSquare(80, 60, false))));
  EXPECT_EQ(m_host.opened.folder, m_dir.path());
  EXPECT_EQ(m_host.opened.size, QSize(80, 60));
  ASSERT_EQ(m_host.opened.flashVars.size(), 2);
  EXPECT_EQ(m_host.opened.flashVars[0].first, QStringLiteral("EnhancedFlashAwareHost"));
  EXPECT_EQ(m_host.opened.flashVars[1].second, QStringLiteral("1.0.1"));
  EXPECT_EQ(c.ColourKey(), 0x00C800u);
  // The frame interval follows the movie's rate (12 a second), then the host is announced.
  const std::vector<std::string> expected = {"open", "interval 83", "call pagora_set(EnhancedFlashAwareHost|true)",
                                             "call pagora_set(EnhancedFlashAwareHostLibraryVersion|1.0.1)"};
  EXPECT_EQ(m_host.log, expected);

  SIZE again{};
  EXPECT_TRUE(c.OpenMovie(MovieFile(MovingSquare(), "other.swf"), &again, 0, 0));
  EXPECT_EQ(m_host.log.size(), expected.size());
}

TEST_F(WindowlessContainer, MoviesThatAreRefusedOrTooSmallOpenWithoutAPlayer) {
  struct Case {
    const char* name;
    QByteArray file;
    LONG width;
  } cases[] = {
      {"truncated", MovingSquare().left(30), 0},
      {"9 pixels wide", Movie(9, 200, 12, 1, ShowFrame()), 9},
  };
  for (const Case& c : cases) {
    m_host.log.clear();
    CWindowlessFlashContainer& container = Open(c.file);
    EXPECT_EQ(m_size.cx, c.width) << c.name;
    EXPECT_TRUE(m_host.log.empty()) << c.name;
    EXPECT_EQ(container.Play(), E_FAIL) << c.name;
    EXPECT_FALSE(container.IsPlaying()) << c.name;
  }
  // Without a player host nothing opens and the path is dropped.
  CWindowlessFlashContainer none(static_cast<IFlashAnnotation*>(m_owner), FlashContainerServices{});
  EXPECT_FALSE(none.OpenMovie(MovieFile(MovingSquare()), nullptr, 0, 0));
  EXPECT_TRUE(none.MoviePath().isEmpty());
  EXPECT_FALSE(none.CheckPlayerVersion(0x80000));
}

TEST_F(WindowlessContainer, PlayControlsLoopSizeAndInputReachThePlayer) {
  CWindowlessFlashContainer& c = Open(MovingSquare());
  m_host.log.clear();
  EXPECT_EQ(c.Play(), S_OK);
  EXPECT_EQ(c.Stop(), S_OK);
  EXPECT_EQ(c.Rewind(), S_OK);
  EXPECT_EQ(c.Forward(), S_OK);
  EXPECT_EQ(c.Back(), S_OK);
  EXPECT_EQ(c.SetMenu(), S_OK);
  EXPECT_TRUE(c.IsLooping());
  EXPECT_EQ(c.ToggleLoop(), S_OK);
  EXPECT_FALSE(c.IsLooping());
  c.SetRect(SIZE{80, 60});  // the stored size: nothing
  c.SetRect(SIZE{160, 120});
  c.ForwardWindowMessage(WM_LBUTTONDOWN, 1, (40 << 16) | 30);
  c.ForwardWindowMessage(WM_MOUSEMOVE, 0, (0xFFFF << 16) | 5);  // y of -1 stays signed
  c.ForwardWindowMessage(WM_CHAR, 'a', 0);
  c.ForwardWindowMessage(WM_PAINT, 0, 0);  // not input: not forwarded
  const std::vector<std::string> expected = {
      "play",     "stop",         "rewind",          "forward",        "back",          "menu",
      "loop off", "size 160x120", "input 1 30,40 0", "input 0 5,-1 0", "input 7 0,0 97"};
  EXPECT_EQ(m_host.log, expected);
  m_host.connection->playing = false;
  EXPECT_FALSE(c.IsPlaying());
}

TEST_F(WindowlessContainer, CallsIntoTheMovieAndCommandsOutOfIt) {
  CWindowlessFlashContainer& c = Open(MovingSquare(), true);
  const int id = m_owner->GetMovieId();
  m_host.log.clear();
  const CBoolProp cleared(ANNPROP_FLASH_REGISTERED, false);
  m_owner->SetProperty(cleared);
  EXPECT_EQ(c.CallMovie(id, QStringLiteral("hub:inbox"), QStringLiteral("<m/>")), S_OK);
  EXPECT_EQ(c.CallMovie(id + 1, QStringLiteral("hub:inbox"), QStringLiteral("x")), E_FAIL);
  ASSERT_EQ(m_host.log.size(), 1u);
  EXPECT_EQ(m_host.log[0], "call pagora_set(hub:inbox|<m/>)");
  // A call marks the movie's state as changed, except the persistence dispatch's own.
  EXPECT_TRUE(OwnerFlag(ANNPROP_FLASH_REGISTERED));
  m_owner->SetProperty(cleared);
  EXPECT_EQ(c.CallMovie(id, QStringLiteral("PersistenceDispatch:state"), QStringLiteral("s")), S_OK);
  EXPECT_FALSE(OwnerFlag(ANNPROP_FLASH_REGISTERED));
  m_host.log.clear();

  // The movie's command reaches the parent side with its UTF-8 text intact.
  m_host.events->OnFlashCommand(QStringLiteral("say"), QStringLiteral("Grüße ✓ 日本語"));
  ASSERT_EQ(m_commands.size(), 1u);
  EXPECT_EQ(m_commands[0], std::to_string(id) + " say Grüße ✓ 日本語");

  c.DetachParent();
  EXPECT_EQ(c.CallMovie(id, QStringLiteral("a"), QStringLiteral("b")), E_FAIL);
}

// Without the host's rewrite neither a variable nor the loop reaches the movie: such a movie
// keeps looping, and says so.
TEST_F(WindowlessContainer, ActionScript3MoviesTakeNoVariablesAndKeepLooping) {
  CWindowlessFlashContainer& c = Open(Movie(40, 40, 24, 1, Attributes(true) + ShowFrame(), 10));
  EXPECT_TRUE(c.IsActionScript3());
  m_host.log.clear();
  EXPECT_EQ(c.CallMovie(m_owner->GetMovieId(), QStringLiteral("v"), QStringLiteral("1")), E_NOTIMPL);
  EXPECT_EQ(c.ToggleLoop(), E_NOTIMPL);
  EXPECT_TRUE(c.IsLooping());
  EXPECT_TRUE(m_host.log.empty());
}

// Draws the container on a white 40 x 40 bitmap and answers it.
QImage Drawn(CWindowlessFlashContainer& c, BYTE opacity) {
  ZDBitmap target(40, 40, Gdiplus::PixelFormat32bppARGB);
  target.GetNativeImage()->image.fill(0xFFFFFFFF);
  {
    ZDGraphicsContext context(&target);
    c.Draw(&context, 0, 0, 40, 40, opacity, false);
  }
  return target.GetNativeImage()->image.convertToFormat(QImage::Format_ARGB32);
}

TEST_F(WindowlessContainer, FramesRedrawTheOwnerAndDrawWithKeyOrOpacity) {
  CWindowlessFlashContainer& c = Open(Movie(40, 40, 12, 1, Background(0, 0, 255) + ShowFrame()));
  m_owner->Params().SetParam("wmode", "transparent");
  // A frame: the left half the key colour (blue), the right half half-transparent red.
  QImage frame(40, 40, QImage::Format_ARGB32);
  frame.fill(0xFF0000FF);
  for (int y = 0; y < 40; ++y)
    for (int x = 20; x < 40; ++x) frame.setPixel(x, y, qRgba(255, 0, 0, 128));
  const int before = m_redraws.count;
  // A grab of a movie still loading is wholly transparent: the still picture stays.
  QImage blank(40, 40, QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::transparent);
  m_host.events->OnFrame(blank);
  EXPECT_EQ(m_redraws.count, before);
  m_host.events->OnFrame(frame.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  EXPECT_EQ(m_redraws.count, before + 1);
  EXPECT_TRUE(c.IsTransparentAt(5, 5));
  EXPECT_FALSE(c.IsTransparentAt(30, 5));

  const QImage keyed = Drawn(c, 255);
  EXPECT_EQ(keyed.pixel(5, 5), 0xFFFFFFFFu) << "the key colour is not drawn at opacity 255";
  const QRgb blended = keyed.pixel(30, 5);
  EXPECT_NEAR(qRed(blended), 255, 2);
  EXPECT_NEAR(qGreen(blended), 127, 3) << "the movie's alpha is kept";

  const QImage faded = Drawn(c, 254);
  EXPECT_NE(faded.pixel(5, 5), 0xFFFFFFFFu) << "the key is not applied below opacity 255";
  EXPECT_GT(qBlue(faded.pixel(5, 5)), 250);
  EXPECT_LT(qRed(faded.pixel(5, 5)), 5);
}

}  // namespace
