// The Flash object's movie played windowless by the movie player.
#include "flash/player/windowless_flash_container.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>

#include "Source/Main Executable/interfaces/platform_services.h"
#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/media/flash_annotation.h"
#include "core/zd/zd_geometry.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "flash/interfaces/flash_communication.h"
#include "flash/player/avm1_host_callbacks.h"
#include "flash/player/swf_movie.h"
#include "platform/win/window_constants.h"

namespace {
// A throttled movie (SetFlag false) shows at most this many frames a second.
constexpr int kThrottledFrameInterval = 100;
// A movie smaller than this in either direction is not played.
constexpr int kSmallestPlayedSide = 10;

struct MessageInput {
  UINT message;
  flashplayer::InputKind kind;
  bool pointer;
};
constexpr MessageInput kMessageInputs[] = {
    {WM_MOUSEMOVE, flashplayer::InputKind::MouseMove, true}, {WM_LBUTTONDOWN, flashplayer::InputKind::MouseDown, true},
    {WM_LBUTTONUP, flashplayer::InputKind::MouseUp, true},   {WM_RBUTTONDOWN, flashplayer::InputKind::RightDown, true},
    {WM_RBUTTONUP, flashplayer::InputKind::RightUp, true},   {WM_KEYDOWN, flashplayer::InputKind::KeyDown, false},
    {WM_KEYUP, flashplayer::InputKind::KeyUp, false},        {WM_CHAR, flashplayer::InputKind::Char, false},
};
static_assert(sizeof(kMessageInputs) / sizeof(kMessageInputs[0]) == 8, "every forwarded message listed once");

Gdiplus::ARGB Opaque(DWORD rgb) { return 0xFF000000u | (rgb & 0xFFFFFFu); }

// The movie's file as bytes, or empty when it cannot be read or is far larger than any movie.
QByteArray ReadMovieFile(const QString& path) {
  QFile file(path);
  if (file.size() > static_cast<qint64>(flash::kLargestMovieBytes) || !file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

bool IsBlank(const QImage& frame) {
  const QImage pixels = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x)
      if (qAlpha(line[x]) != 0) return false;
  }
  return true;
}

ZDBitmap* BitmapOf(const QImage& image) {
  auto native = std::make_shared<ZDNativeImage>();
  native->image = image;
  native->format = Gdiplus::PixelFormat32bppPARGB;
  return new ZDBitmap(native);
}
}  // namespace

CWindowlessFlashContainer::CWindowlessFlashContainer(IFlashAnnotation* owner, FlashContainerServices services)
    : CEnhancedFlashContainer(owner, std::move(services)) {}

CWindowlessFlashContainer::~CWindowlessFlashContainer() {
  // The variable handler reaches this container's CallMovie: it goes first.
  UnregisterComponentInterfaces();
  m_player.reset();
}

// --- Opening and sizing ------------------------------------------------------------------------

bool CWindowlessFlashContainer::OpenMovie(const QString& path, SIZE* size, LONG, LONG) {
  if (m_player) return true;
  m_path = path;
  if (!Services().player) {
    m_path.clear();
    return false;
  }
  const flash::SwfMovie movie = flash::ReadSwfMovie(ReadMovieFile(path));
  const SIZE frame{movie.width, movie.height};
  if (size) *size = movie.accepted ? frame : SIZE{0, 0};
  // A movie our reader refuses, or too small to play, keeps its size and shows the still picture.
  if (!movie.accepted || frame.cx < kSmallestPlayedSide || frame.cy < kSmallestPlayedSide) return true;

  m_size = frame;
  m_background = movie.background;
  SetColourKey(movie.background);
  m_actionScript3 = movie.actionScript3;
  m_takesVariables = flash::TakesHostCallbacks(movie);
  m_frameInterval = movie.frameRate > 0 ? std::clamp(static_cast<int>(1000 / movie.frameRate), 1, 1000) : 0;

  flashplayer::MovieSpec spec;
  spec.swf = flash::AddHostCallbacks(movie);
  spec.folder = QFileInfo(path).absolutePath();
  spec.size = QSize(frame.cx, frame.cy);
  spec.loop = m_looping;
  spec.transparent = IsTransparentWindowMode();
  spec.scale = m_scale;
  // The announcement's variables are there from the first frame too, for movies that read them
  // before the host's calls arrive.
  spec.flashVars = {{QLatin1String(flash::kEnhancedHostVariable), QStringLiteral("true")},
                    {QLatin1String(flash::kEnhancedHostVersionVariable), GetFlashLibraryVersion()}};
  m_player.reset(Services().player->Open(spec, &m_sink));
  if (!m_player) return true;
  m_player->SetFrameInterval(m_fullSpeed ? m_frameInterval : std::max(m_frameInterval, kThrottledFrameInterval));
  // Every movie starts looping: the owner's loop property is this container's own answer, so
  // there is nothing to take from it.
  AnnounceHost();
  return true;
}

void CWindowlessFlashContainer::SetRect(SIZE size) {
  if (!m_player || (size.cx == m_size.cx && size.cy == m_size.cy) || size.cx <= 0 || size.cy <= 0) return;
  m_player->SetSize(QSize(size.cx, size.cy));
  // The old frame stretched stands in until the player draws at the new size.
  if (!m_preview.isNull())
    m_preview = m_preview.scaled(size.cx, size.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  m_size = size;
}

// --- Play controls -----------------------------------------------------------------------------

HRESULT CWindowlessFlashContainer::Control(void (flashplayer::IPlayerConnection::*operation)()) {
  if (!m_player) return E_FAIL;
  ((*m_player).*operation)();
  return S_OK;
}

HRESULT CWindowlessFlashContainer::Play() { return Control(&flashplayer::IPlayerConnection::Play); }
HRESULT CWindowlessFlashContainer::Rewind() { return Control(&flashplayer::IPlayerConnection::Rewind); }
HRESULT CWindowlessFlashContainer::Forward() { return Control(&flashplayer::IPlayerConnection::Forward); }
HRESULT CWindowlessFlashContainer::Back() { return Control(&flashplayer::IPlayerConnection::Back); }
HRESULT CWindowlessFlashContainer::Stop() { return Control(&flashplayer::IPlayerConnection::Stop); }

HRESULT CWindowlessFlashContainer::Activate() {
  if (m_deactivated && m_player) m_deactivated = false;
  return S_OK;
}

HRESULT CWindowlessFlashContainer::Deactivate() {
  if (!m_deactivated && m_player) m_deactivated = true;
  return S_OK;
}

HRESULT CWindowlessFlashContainer::ToggleLoop() {
  if (!m_player) return E_FAIL;
  // Only the host's rewrite can stop a movie at its last frame: the others loop, and say so.
  if (!m_takesVariables) return E_NOTIMPL;
  m_looping = !m_looping;
  m_player->SetLoop(m_looping);
  SetOwnerFlag(ANNPROP_FLASH_STATE_40, m_looping);
  return S_OK;
}

void CWindowlessFlashContainer::SetFlag(bool fullSpeed) {
  m_fullSpeed = fullSpeed;
  if (m_player)
    m_player->SetFrameInterval(fullSpeed ? m_frameInterval : std::max(m_frameInterval, kThrottledFrameInterval));
}

HRESULT CWindowlessFlashContainer::SetMenu() {
  if (!m_player) return E_FAIL;
  m_player->SetMenu(true);
  return S_OK;
}

bool CWindowlessFlashContainer::CheckPlayerVersion(int) { return Services().player != nullptr; }

// --- Input -------------------------------------------------------------------------------------

void CWindowlessFlashContainer::ForwardWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_player) return;
  for (const MessageInput& input : kMessageInputs) {
    if (input.message != message) continue;
    flashplayer::InputEvent event;
    event.kind = input.kind;
    if (input.pointer) {
      event.x = static_cast<short>(lParam & 0xFFFF);
      event.y = static_cast<short>((lParam >> 16) & 0xFFFF);
    } else {
      event.key = static_cast<int>(wParam);
    }
    m_player->SendInput(event);
    return;
  }
}

// --- Frames and drawing ------------------------------------------------------------------------

void CWindowlessFlashContainer::OnFrame(const QImage& frame) {
  // Until the player has drawn anything the page keeps the still picture: the first grabs of a
  // movie still loading are wholly transparent.
  if (m_preview.isNull() && IsBlank(frame)) return;
  m_preview = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (Owner()) Owner()->RequestRedraw(0, 0);
}

void CWindowlessFlashContainer::OnPlayerFailed(const QString&) {
  // The page keeps the last frame (or the still picture); a failed player shows no more.
  m_player.reset();
  if (Owner()) Owner()->RequestRedraw(0, 0);
}

ZDBitmap* CWindowlessFlashContainer::GetPreviewBitmap() {
  if (m_preview.isNull() && Owner() && m_size.cx > 0 && m_size.cy > 0) {
    IPlatformServices* services = shell::GetPlatformServices();
    ZDImage* still = services ? services->GetFlashPlaceholderImage() : nullptr;
    std::shared_ptr<ZDNativeImage> native = still ? still->GetNativeImage() : nullptr;
    if (native && !native->image.isNull()) {
      QImage preview(m_size.cx, m_size.cy, QImage::Format_ARGB32_Premultiplied);
      preview.fill(0xFF000000);
      QPainter painter(&preview);
      painter.drawImage(QRect(0, 0, m_size.cx, m_size.cy), native->image);
      painter.end();
      m_preview = preview;
    }
  }
  return m_preview.isNull() ? nullptr : BitmapOf(m_preview);
}

void CWindowlessFlashContainer::Draw(ZDGraphicsContext* context, float x, float y, float width, float height,
                                     BYTE opacity, bool drawStill) {
  if (!context) return;
  const Gdiplus::RectF target(x, y, width, height);
  if (drawStill || m_preview.isNull()) {
    IPlatformServices* services = shell::GetPlatformServices();
    ZDImage* still = services ? services->GetFlashPlaceholderImage() : nullptr;
    if (still)
      context->DrawImageRectRectI(still, target, 0, 0, static_cast<INT>(still->GetWidth()),
                                  static_cast<INT>(still->GetHeight()), Gdiplus::UnitPixel, nullptr);
    return;
  }
  std::unique_ptr<ZDBitmap> frame(BitmapOf(m_preview));
  if (opacity != 255) {
    // The page's opacity scales the movie's own alpha; the colour key is not applied then.
    DrawImageWithOpacity(context, frame.get(), 255 - opacity, target);
    return;
  }
  ZDImageAttributes keyed;
  const bool key = IsTransparentWindowMode();
  if (key) keyed.SetColorKey(Opaque(ColourKey()), Opaque(ColourKey()), Gdiplus::ColorAdjustTypeBitmap);
  context->DrawImageRectRectI(frame.get(), target, 0, 0, m_preview.width(), m_preview.height(), Gdiplus::UnitPixel,
                              key ? &keyed : nullptr);
}

// --- The movie's commands and variables --------------------------------------------------------

HRESULT CWindowlessFlashContainer::CallMovie(int movieId, const QString& name, const QString& value) {
  if (!Owner()) return E_FAIL;
  if (!name.contains(QLatin1String("PersistenceDispatch"))) SetOwnerFlag(ANNPROP_FLASH_REGISTERED, true);
  return movieId == GetMovieId() ? SetVariable(name, value) : E_FAIL;
}

HRESULT CWindowlessFlashContainer::SetVariable(const QString& name, const QString& value) {
  if (!m_player) return E_INVALIDARG;
  if (!m_takesVariables) return E_NOTIMPL;
  m_player->CallMovieFunction(flash::kSetVariableCallback, {name, value});
  return S_OK;
}
