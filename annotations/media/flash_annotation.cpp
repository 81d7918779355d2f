// The Flash object: construction, properties, movie mapping, input, player commands, drawing, hit
// tests and the host-component signals. Its element and persistence are in flash_svg.cpp, drops
// into the movie in flash_drop.cpp.
#include "annotations/media/flash_annotation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Source/Main Executable/interfaces/platform_services.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_pen.h"
#include "core/zd/zd_text.h"
#include "document/interfaces/temp_file_manager.h"
#include "flash/interfaces/flash_communication.h"
#include "flash/interfaces/flash_container.h"
#include "flash/interfaces/host_components.h"
#include "flash/interfaces/movie_ids.h"
#include "page/interfaces/redraw_advise.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {
constexpr UINT kWmActivate = 6;

// The movie's size on screen in whole pixels: a frame read from a file may be taller than the
// whole-number range, and stands at its end then.
LONG WholeExtent(float pixels) {
  // The clamp is done in double because the largest LONG has no exact float; rounded up, it would
  // be out of range for the cast. Not-a-number is caught apart, since clamp would pass it through.
  constexpr double kLargest = std::numeric_limits<LONG>::max();
  return std::isnan(pixels) ? 0 : static_cast<LONG>(std::clamp(static_cast<double>(pixels), -kLargest, kLargest));
}
constexpr UINT kWmKeyDown = 256;
constexpr UINT kWmKeyUp = 257;
constexpr UINT kWmChar = 258;
constexpr UINT kWmMouseMove = 512;
constexpr UINT kWmLButtonDown = 513;
constexpr UINT kWmLButtonUp = 514;
constexpr UINT kWmRButtonDown = 516;
constexpr UINT kWmRButtonUp = 517;
constexpr WPARAM kWaClickActive = 2;
constexpr WPARAM kMkRButton = 2;

std::string Lower(std::string text) {
  // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
  // hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// One flag for the whole process, shared by the Flash objects of all documents.
bool& PlayerPromptShown() {
  static bool shown = false;
  return shown;
}

// The movie's container has gone: its subscriptions end with it, so a long session keeps none
// per movie once opened, and a movie opened again registers anew without doubling them.
void ReleaseMovieListeners(int movieId) {
  CComponentRef<IFlashCommunicationComponent> communication;
  if (communication.Bind(flash::kFlashCommunicationGuid)) {
    if (IFlashCommunicationComponent* component = communication.Get()) component->ReleaseMovie(movieId);
  }
}
}  // namespace

// The component references and the six connection indexes, in connection order. A movie's
// state and recognition are its container's; its requests to resize, retitle or turn transparent
// its object are the page's Flash layer's, which records their undo steps.
struct CoAnnotationFlash::Connections {
  CComponentRef<IDragAndDropHostComponent> dragDrop;
  CComponentRef<IPenHostComponent> pen;
  CComponentRef<IWindowControlHostComponent> window;
  CComponentRef<IMessageHostComponent> message;
  // -1 stands for not connected; an index gets another value only when its component could be
  // bound.
  int registerDrop = -1, unregisterDrop = -1;
  int penEvents = -1, penSmoothing = -1;
  int zoom = -1;
  int flashMessage = -1;
};

// --- Parameters -----------------------------------------------------------------------------

int CFlashParams::Find(const std::string& name) {
  // Names are compared without regard to case, and the stored names are turned to lower case on
  // the way, up to the match. That is why this lookup, and GetParam with it, cannot be const.
  const std::string wanted = Lower(name);
  for (size_t i = 0; i < m_names.size(); ++i) {
    m_names[i] = Lower(m_names[i]);
    if (m_names[i] == wanted) return static_cast<int>(i);
  }
  return -1;
}

void CFlashParams::SetParam(const std::string& name, const std::string& value) {
  const int found = Find(name);
  if (found >= 0) {
    m_values[static_cast<size_t>(found)] = value;
    return;
  }
  // Names and values are parallel lists joined by index, so both must grow together. The name is
  // kept in the case given until a later lookup passes over it.
  m_names.push_back(name);
  m_values.push_back(value);
}

std::string CFlashParams::GetParam(const std::string& name) {
  const int found = Find(name);
  // A missing parameter and one stored empty look the same to the caller; the getters below build
  // their defaults on that.
  return found >= 0 ? m_values[static_cast<size_t>(found)] : std::string();
}

bool CoAnnotationFlash::GetLoopParam() {
  const std::string loop = Lower(m_params.GetParam("loop"));
  // Looping is on by default: a missing parameter counts as true, while a text such as "no" or "0"
  // turns it off. The playing, menu and devicefont flags below work the other way round, where
  // missing means false.
  return loop.empty() || loop == "true" || loop == "1";
}

void CoAnnotationFlash::SetLoopParam(bool loop) { m_params.SetParam("loop", loop ? "true" : "false"); }
bool CoAnnotationFlash::GetPlayingParam() { return Lower(m_params.GetParam("playing")) == "true"; }
bool CoAnnotationFlash::GetMenuParam() { return Lower(m_params.GetParam("menu")) == "true"; }
bool CoAnnotationFlash::GetDeviceFontParam() { return Lower(m_params.GetParam("devicefont")) == "true"; }

namespace {
// The parameter as stored, or the player's default when it is empty.
void ParamOrDefault(CFlashParams& params, const char* name, const char* fallback, std::string* value) {
  if (!value) return;
  *value = params.GetParam(name);
  if (value->empty()) *value = fallback;
}
}  // namespace

void CoAnnotationFlash::GetQualityParam(std::string* value) { ParamOrDefault(m_params, "quality", "High", value); }
void CoAnnotationFlash::GetWmodeParam(std::string* value) { ParamOrDefault(m_params, "wmode", "Window", value); }
void CoAnnotationFlash::GetScaleModeParam(std::string* value) {
  ParamOrDefault(m_params, "scalemode", "Default (Show All)", value);
}

// --- Construction -----------------------------------------------------------------------------

CoAnnotationFlash::CoAnnotationFlash(ITempFileManager* files, LONG kind)
    : CAnnotationBase(files), m_movieId(NextFlashMovieId()), m_kind(kind) {
  // Only the path is put together here; nothing is created on disk. The movie id is already set by
  // the initializer list, which the signal handlers connected below rely on.
  CFolderPath temp = GetCompanyTempFolder();
  temp.Append(QStringLiteral("FlashTemp"));
  m_tempFolder = temp;
  ConnectComponentSignals();
}

CoAnnotationFlash::~CoAnnotationFlash() {
  // The order matters: Shutdown still calls the container, so it must run before the delete. It
  // also disconnects the handlers, which hold a bare pointer to this object and must not be called
  // after it is gone.
  Shutdown();
  delete m_container;
  ReleaseMovieListeners(m_movieId);
}

HRESULT CoAnnotationFlash::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // Each interface is cast to its own base before it becomes a void pointer. With several bases
  // these addresses differ, and storing the plain object pointer would hand out the wrong function
  // table.
  void* answer = nullptr;
  if (riid == IAnnotation4ActiveContent::kIID)
    answer = static_cast<IAnnotation4ActiveContent*>(this);
  else if (riid == IFileBasedAnnotation::kIID)
    answer = static_cast<IFileBasedAnnotation*>(this);
  else if (riid == IFlashAnnotation::kIID)
    answer = static_cast<IFlashAnnotation*>(this);
  else if (riid == IDropTargetAnnotation::kIID)
    answer = static_cast<IDropTargetAnnotation*>(this);
  // The reference below is taken only for the four interfaces answered here.
  if (!answer) return CAnnotationBase::QueryInterface(riid, ppv);
  AddRef();
  *ppv = answer;
  return S_OK;
}

// The object owns the container from here on and deletes it when another is set or when it is
// destroyed. Null just removes the current one. Setting the same pointer again must do nothing, or
// the container would be deleted and then kept.
void CoAnnotationFlash::SetContainer(IFlashInterface* container) {
  if (m_container == container) return;
  if (m_container) {
    delete m_container;
    // The new container works under the same movie id, so the old one's subscriptions have to end
    // before it registers its own.
    ReleaseMovieListeners(m_movieId);
  }
  m_container = container;
}

// Links the object to the host components that carry requests from movies. Each component is
// optional: without it, its features simply stay off. A signal names the movie it concerns, so the
// handlers first compare the id and ignore other movies. The references stay in m_connections
// because DisconnectComponents needs the same hosts and indexes again.
void CoAnnotationFlash::ConnectComponentSignals() {
  m_connections = std::make_unique<Connections>();
  Connections& c = *m_connections;
  if (c.dragDrop.Bind(flash::kDragAndDropHostGuid)) {
    if (IDragAndDropHostComponent* host = c.dragDrop.Get()) {
      c.registerDrop = host->ConnectOnSubscribe([this](int id, QString) {
        if (id == m_movieId) m_dropTarget = true;
      });
      c.unregisterDrop = host->ConnectOnUnsubscribe([this](int id, QString text) {
        // An unsubscribe with an empty text is ignored and the object stays a drop target.
        if (id != m_movieId || text.isEmpty()) return;
        m_dropTarget = false;
        m_dropType.clear();
      });
    }
  }
  if (c.pen.Bind(flash::kPenHostGuid)) {
    if (IPenHostComponent* host = c.pen.Get()) {
      // Both pen signals only store a flag; m_penSmoothing changes how SendPenMove passes points
      // on.
      c.penEvents = host->ConnectEventConsumed([this](int id, bool value) {
        if (id == m_movieId) m_penEvents = value;
      });
      c.penSmoothing = host->ConnectSmoothInk([this](int id, bool value) {
        if (id == m_movieId) m_penSmoothing = value;
      });
    }
  }
  if (c.window.Bind(flash::kWindowControlHostGuid)) {
    if (IWindowControlHostComponent* host = c.window.Get()) {
      c.zoom = host->ConnectGetZoomRatio([this](int id) {
        // Answers with the zoom last stored by Draw or PointerToMovie. The container is tested at
        // call time because it can be set, replaced or removed after the connection is made.
        if (id == m_movieId && m_container) m_container->SendZoomRatio(m_movieId, m_zoom);
      });
    }
  }
  if (c.message.Bind(flash::kMessageHostGuid)) {
    // The listener holds a connection but does nothing with the message.
    if (IMessageHostComponent* host = c.message.Get()) c.flashMessage = host->ConnectFlashMessage([](int, QString) {});
  }
}

void CoAnnotationFlash::DisconnectComponents() {
  if (m_connections) {
    Connections& c = *m_connections;
    if (IDragAndDropHostComponent* host = c.dragDrop.Get()) {
      host->DisconnectOnSubscribe(c.registerDrop);
      host->DisconnectOnUnsubscribe(c.unregisterDrop);
    }
    if (IPenHostComponent* host = c.pen.Get()) {
      host->DisconnectEventConsumed(c.penEvents);
      host->DisconnectSmoothInk(c.penSmoothing);
    }
    if (IWindowControlHostComponent* host = c.window.Get()) {
      host->DisconnectGetZoomRatio(c.zoom);
    }
    if (IMessageHostComponent* host = c.message.Get()) host->DisconnectFlashMessage(c.flashMessage);
    // Indexes are not used twice: a second disconnect must not reach another listener.
    c = Connections();
  }
  // The container's own registrations are separate from the six connections, so they are ended
  // whether or not m_connections exists.
  if (m_container) m_container->UnregisterComponentInterfaces();
}

// The signals go first, so that no handler reaches the container while it is being stopped. The
// container is not deleted here but in the destructor, which calls this again; an explicit call
// followed by destruction therefore runs these steps twice.
HRESULT CoAnnotationFlash::Shutdown() {
  DisconnectComponents();
  EmptyTemporaryFolder();
  if (m_container) {
    m_container->Deactivate();
    m_container->DetachParent();
  }
  return S_OK;
}

void CoAnnotationFlash::EmptyTemporaryFolder() {
  // Deletes what is in the folder but keeps the folder; an empty path or a folder that does not
  // exist is left alone.
  if (!m_tempFolder.IsEmpty() && IsDirectoryPath(CFilePath(m_tempFolder))) DeleteFolderContents(m_tempFolder);
}

// The movie asks for a size in its own pixels; the object takes it in page units and keeps its
// centre. A movie of 400 by 300 shown at 200 by 150 has a scale of 0.5, so a request for 600 by
// 400 gives a frame of 300 by 200.
void CoAnnotationFlash::OnResizeRequest(int width, int height) {
  const PointF scale = MovieScale();
  const float w = static_cast<float>(width) * scale.X, h = static_cast<float>(height) * scale.Y;
  // Read after MovieScale, which has just brought m_movieRect up to date with the frame.
  const float cx = m_movieRect.X + m_movieRect.Width / 2, cy = m_movieRect.Y + m_movieRect.Height / 2;
  SetRect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
  UpdateMovieRect();
  RequestRedraw(0, 0);
}

// --- Properties -------------------------------------------------------------------------------

HRESULT CoAnnotationFlash::GetKindProperty(CAnnProp& value) {
  // The id and the value type of a property are independent, so the type is tested by cast. A
  // property of the wrong type gives null here and E_INVALIDARG in its case below.
  auto* flag = dynamic_cast<CBoolProp*>(&value);
  auto* text = dynamic_cast<CStringProp*>(&value);
  switch (value.GetId()) {
    case ANNPROP_FLAG_14:
      if (!flag) return E_INVALIDARG;
      flag->SetValue(true);
      return S_OK;
    case ANNPROP_FILE_TOKEN:
      // An object without a token reports an error here, not an empty text.
      if (!text || m_fileToken.isEmpty()) return E_INVALIDARG;
      text->SetValue(m_fileToken);
      return S_OK;
    case ANNPROP_FLASH_FILE_PATH:
      if (!text) return E_INVALIDARG;
      text->SetValue(m_moviePath.ToString());
      return S_OK;
    case ANNPROP_FLASH_ABOUT_PATH:
    case ANNPROP_FLASH_HELP_PATH: {
      if (!text) return E_INVALIDARG;
      const std::string& link = value.GetId() == ANNPROP_FLASH_HELP_PATH ? m_helpLink : m_aboutLink;
      // A missing link gives an empty text with S_OK, and so does a link that JoinToMovieFolder
      // refuses, as its empty path becomes the text.
      text->SetValue(link.empty() ? QString() : JoinToMovieFolder(link).ToString());
      return S_OK;
    }
    case ANNPROP_FLASH_STATE_39:
    case ANNPROP_FLASH_STATE_40:
      if (!flag) return E_INVALIDARG;
      // Without a container the movie counts as neither playing nor looping.
      flag->SetValue(m_container &&
                     (value.GetId() == ANNPROP_FLASH_STATE_39 ? m_container->IsPlaying() : m_container->IsLooping()));
      return S_OK;
    case ANNPROP_FLASH_REGISTERED:
      if (!flag) return E_INVALIDARG;
      flag->SetValue(m_changed);
      return S_OK;
    case ANNPROP_FLASH_TITLE:
      if (!text) return E_INVALIDARG;
      text->SetValue(m_title);
      return S_OK;
    case ANNPROP_FLASH_TRANSPARENCY: {
      auto* bits = dynamic_cast<CLongProp*>(&value);
      if (!bits) return E_INVALIDARG;
      // Packs the two flags into one number; SetKindProperty takes them apart with the same bits.
      bits->SetValue((m_transparencyForced ? kFlashTransparent : 0) | (m_liveHit ? kFlashClickThrough : 0));
      return S_OK;
    }
    default: return E_NOTIMPL;
  }
}

HRESULT CoAnnotationFlash::SetKindProperty(const CAnnProp& value) {
  switch (value.GetId()) {
    // Accepted without effect: reading this property gives true whatever was set.
    case ANNPROP_FLAG_14: return S_OK;
    case ANNPROP_FLASH_FILE_NAME:
      if (const auto* text = dynamic_cast<const CStringProp*>(&value)) {
        // Only the file name is kept; a folder in the given text is dropped.
        m_givenFileName = CFilePath(text->Value()).GetFileNamePart().toStdString();
        return S_OK;
      }
      return E_INVALIDARG;
    case ANNPROP_FLASH_REGISTERED:
      if (const auto* flag = dynamic_cast<const CBoolProp*>(&value)) {
        m_changed = flag->Value();
        return S_OK;
      }
      return E_INVALIDARG;
    case ANNPROP_FLASH_TITLE:
      if (const auto* text = dynamic_cast<const CStringProp*>(&value)) {
        m_title = text->Value();
        return S_OK;
      }
      return E_INVALIDARG;
    case ANNPROP_FLASH_TRANSPARENCY:
      if (const auto* bits = dynamic_cast<const CLongProp*>(&value)) {
        // The object passes its own id, so the id test in SetTransparency succeeds. Both flags are
        // replaced together: a value with neither bit clears both.
        SetTransparency(m_movieId, (bits->Value() & kFlashTransparent) != 0, (bits->Value() & kFlashClickThrough) != 0);
        return S_OK;
      }
      return E_INVALIDARG;
    default: return E_NOTIMPL;
  }
}

CFilePath CoAnnotationFlash::JoinToMovieFolder(const std::string& href) const {
  QString relative = QString::fromUtf8(href.c_str());
  // Backslashes are turned first, so that one set of tests below covers both ways of writing a
  // path: "..\x" is caught just like "../x".
  relative.replace(u'\\', u'/');
  // Links come from the page file: nothing absolute, no drive, no way out of the movie's folder.
  if (relative.isEmpty() || relative.startsWith(u'/') || (relative.size() > 1 && relative[1] == u':')) return {};
  // Whole parts are compared, so "a/../b" is refused while a name such as "a..b" passes.
  for (const QString& part : relative.split(u'/')) {
    if (part == QLatin1String("..")) return {};
  }
  return m_moviePath.GetFolder().Combine(relative);
}

// --- Geometry and movie mapping ---------------------------------------------------------------

void CoAnnotationFlash::UpdateMovieRect() {
  const RectF& frame = Frame();
  // The unit rectangle stands in only when both sides are below 1. A frame of 0.5 by 20 is kept as
  // it is.
  m_movieRect = (frame.Width < 1 && frame.Height < 1) ? RectF(0, 0, 1, 1) : frame;
}

// Page units per movie pixel, for each axis. It also refreshes m_movieRect, and the callers use
// that rectangle right afterwards without updating it themselves. A container without scaling or
// an unknown native size gives 1, which also avoids a division by zero.
PointF CoAnnotationFlash::MovieScale() {
  UpdateMovieRect();
  if ((m_container && m_container->IsNoScale()) || m_nativeSize.cx <= 0 || m_nativeSize.cy <= 0) {
    return PointF(1, 1);
  }
  return PointF(m_movieRect.Width / static_cast<float>(m_nativeSize.cx),
                m_movieRect.Height / static_cast<float>(m_nativeSize.cy));
}

HRESULT CoAnnotationFlash::PageToMovie(PointF* out, float x, float y) {
  if (!out) return E_POINTER;
  // Must come before the rotation, whose centre is taken from the rectangle that MovieScale
  // refreshes.
  const PointF scale = MovieScale();
  PointF point(x, y);
  // The object's rotation is undone about its centre first; only then do the corner and the scale
  // apply. Without rotation, a rectangle starting at x 100 with scale 0.5 maps page x 150 to (150
  // - 100) / 0.5 = movie x 100.
  RotatePointAbout(&point, PointF(m_movieRect.X + m_movieRect.Width / 2, m_movieRect.Y + m_movieRect.Height / 2), true);
  *out = PointF((point.X - m_movieRect.X) / scale.X, (point.Y - m_movieRect.Y) / scale.Y);
  return S_OK;
}

HRESULT CoAnnotationFlash::MovieToPage(PointF* out, float x, float y) {
  if (!out) return E_POINTER;
  const PointF scale = MovieScale();
  PointF point(x, y);
  RotatePointAbout(&point, PointF(m_movieRect.X + m_movieRect.Width / 2, m_movieRect.Y + m_movieRect.Height / 2),
                   false);
  *out = PointF(point.X * scale.X + m_movieRect.X, point.Y * scale.Y + m_movieRect.Y);
  return S_OK;
}

// Gives screen pixels from the movie's corner, not movie pixels: it multiplies by the zoom and
// leaves the movie scale out. This fits the size Draw sets on the container, which is also the
// rectangle times the zoom. With the corner at x 100 and zoom 2, page x 150 becomes 100.
PointF CoAnnotationFlash::PointerToMovie(float x, float y, float zoom) {
  UpdateMovieRect();
  PointF point(x, y);
  RotatePointAbout(&point, PointF(m_movieRect.X + m_movieRect.Width / 2, m_movieRect.Y + m_movieRect.Height / 2), true);
  // Remembered for the zoom request and for later calls of Draw that bring no zoom.
  m_zoom = zoom;
  return PointF((point.X - m_movieRect.X) * zoom, (point.Y - m_movieRect.Y) * zoom);
}

// x goes into the low 16 bits and y into the high 16, as in the mouse messages of Windows;
// fractions are cut off. The step through int keeps negative values in two's complement: -5
// becomes 0xFFFB. The point (300, 300) becomes 0x012C012C.
LPARAM CoAnnotationFlash::PackPoint(const PointF& point) const {
  const auto x = static_cast<DWORD>(static_cast<int>(point.X)) & 0xFFFF;
  const auto y = static_cast<DWORD>(static_cast<int>(point.Y)) & 0xFFFF;
  return static_cast<LPARAM>(x | (y << 16));
}

void CoAnnotationFlash::Forward(UINT message, WPARAM wParam, const PointF& point) {
  if (m_container) m_container->ForwardWindowMessage(message, wParam, PackPoint(point));
}

HRESULT CoAnnotationFlash::GetBounds(RECT* bounds, bool withHandles, float zoom) {
  const HRESULT hr = CAnnotationBase::GetBounds(bounds, withHandles, zoom);
  if (FAILED(hr) || !bounds) return hr;
  // Adds 16 screen pixels on each side, turned into page units and rounded up: 8 at zoom 2, 11 at
  // zoom 1.5. A zoom of zero or less is taken as 1 to keep the division valid.
  const auto grow = static_cast<LONG>(std::ceil(16 / (zoom > 0 ? zoom : 1)));
  bounds->left -= grow;
  bounds->top -= grow;
  bounds->right += grow;
  bounds->bottom += grow;
  return hr;
}

// The stroke argument is not used; the margin comes from StrokeMargin. InflateByStroke uses the
// same margin the other way, so one undoes the other, and a change to either must be made in both.
void CoAnnotationFlash::DeflateByStroke(RectF* rect, float) {
  if (!rect) return;
  const float m = StrokeMargin();
  *rect = RectF(rect->X + m, rect->Y + m, rect->Width - 2 * m, rect->Height - 2 * m);
}

void CoAnnotationFlash::InflateByStroke(RectF* rect, float) {
  if (!rect) return;
  const float m = StrokeMargin();
  *rect = RectF(rect->X - m, rect->Y - m, rect->Width + 2 * m, rect->Height + 2 * m);
}

HRESULT CoAnnotationFlash::DragHandle(LONG hitCode, float zoom, float x, float y, bool keepAspect, float* distance) {
  const HRESULT hr = CAnnotationBase::DragHandle(hitCode, zoom, x, y, keepAspect, distance);
  // The container keeps its own position and has to be told after each change of the frame, here
  // and in Offset.
  if (m_container) m_container->SetPosition(&Frame());
  return hr;
}

HRESULT CoAnnotationFlash::Offset(float dx, float dy) {
  const HRESULT hr = CAnnotationBase::Offset(dx, dy);
  if (m_container) m_container->SetPosition(&Frame());
  return hr;
}

// --- Input --------------------------------------------------------------------------------------

HRESULT CoAnnotationFlash::SetFocus(bool focused, float x, float y, float zoom) {
  // The movie gets the activation message before the focus notice. Losing the focus sends 0, the
  // Windows value for inactive.
  Forward(kWmActivate, focused ? kWaClickActive : 0, PointerToMovie(x, y, zoom));
  if (focused)
    AnnounceFocus();
  else
    AnnounceFocusLost();
  return S_OK;
}

HRESULT CoAnnotationFlash::OnLeftButtonDown(UINT keyFlags, float x, float y, float zoom) {
  // Pressing and releasing count as interaction; a mere move of the mouse does not.
  MarkInteraction();
  Forward(kWmLButtonDown, keyFlags, PointerToMovie(x, y, zoom));
  return S_OK;
}

HRESULT CoAnnotationFlash::OnMouseMove(UINT keyFlags, float x, float y, float zoom) {
  Forward(kWmMouseMove, keyFlags, PointerToMovie(x, y, zoom));
  return S_OK;
}

HRESULT CoAnnotationFlash::OnLeftButtonUp(UINT keyFlags, float x, float y, float zoom) {
  MarkInteraction();
  Forward(kWmLButtonUp, keyFlags, PointerToMovie(x, y, zoom));
  return S_OK;
}

HRESULT CoAnnotationFlash::OnRightButtonDown(UINT keyFlags, LONG x, LONG y) {
  // These coordinates are whole numbers passed on unmapped, unlike those of the left button, so
  // the caller must already give them relative to the movie's corner in screen pixels.
  Forward(kWmRButtonDown, keyFlags, PointF(static_cast<float>(x), static_cast<float>(y)));
  return S_OK;
}

HRESULT CoAnnotationFlash::OnRightButtonUp(UINT keyFlags, LONG x, LONG y) {
  Forward(kWmRButtonUp, keyFlags, PointF(static_cast<float>(x), static_cast<float>(y)));
  return S_OK;
}

HRESULT CoAnnotationFlash::OnKeyDown(UINT keyCode, UINT keyData) {
  // The key data is the message's own parameter and goes through unchanged, not packed as a point.
  if (m_container) m_container->ForwardWindowMessage(kWmKeyDown, keyCode, static_cast<LPARAM>(keyData));
  return S_OK;
}

HRESULT CoAnnotationFlash::OnChar(UINT value1, UINT value2, UINT character) {
  // The two values are packed like a point into the low and high half of the parameter, so only 16
  // bits of each arrive.
  Forward(kWmChar, character, PointF(static_cast<float>(value1), static_cast<float>(value2)));
  return S_OK;
}

HRESULT CoAnnotationFlash::OnKeyUp(UINT keyCode, UINT keyData) {
  if (m_container) m_container->ForwardWindowMessage(kWmKeyUp, keyCode, static_cast<LPARAM>(keyData));
  return S_OK;
}

HRESULT CoAnnotationFlash::RequestRedraw(LONG, LONG) {
  // Both arguments are ignored: the whole object is repainted. Without an observer, that is while
  // the object is not active, nothing happens.
  if (m_redraw) m_redraw->RedrawObject(ObjectId());
  return S_OK;
}

// Answers the command number in every case, also for an unknown command or a missing container, so
// the result does not tell whether anything was done.
LONG CoAnnotationFlash::ExecutePlayerCommand(LONG command) {
  if (command < 0 || command > 9) return command;
  if (!m_container) return command;
  IFlashInterface& c = *m_container;
  switch (command) {
    case 0:
      c.ForwardWindowMessage(kWmRButtonDown, kMkRButton, PackPoint(PointF(300, 300)));
      c.SetMenu();
      break;
    case 1: c.Deactivate(); break;
    case 2: c.Play(); break;
    case 3: c.Rewind(); break;
    // The container's own player command, not this class's Forward, which passes window messages.
    case 4: c.Forward(); break;
    case 5: c.Back(); break;
    case 6: c.ToggleLoop(); break;
    case 7: c.Activate(); break;
    case 8: c.SetFlag(true); break;
    case 9: c.SetFlag(false); break;
  }
  return command;
}

HRESULT CoAnnotationFlash::SetActive(IRedrawAdvise* observer) {
  // Stored before the movie is opened and started, so that repaints requested during these steps
  // already find the observer.
  m_redraw = observer;
  // A movie opens when its page first shows it: a lesson's movies on other pages cost nothing.
  if (observer && !m_opened) OpenMovie(m_openFlags);
  // With no container yet, OpenMovie leaves m_opened false, and a later activation tries to open
  // the movie again.
  if (m_container) {
    if (observer)
      m_container->Activate();
    else
      m_container->Deactivate();
  }
  return S_OK;
}

HRESULT CoAnnotationFlash::OpenMovie(LONG flags) {
  // Kept even when there is no container, so that the first SetActive opens the movie with the
  // flags given here.
  m_openFlags = flags;
  if (!m_container) return S_OK;
  // Only SetActive looks at this mark; a direct call opens the movie again each time. The size the
  // container fills in is not used.
  m_opened = true;
  SIZE size{0, 0};
  m_container->OpenMovie(m_moviePath.ToString(), &size, flags, 0);
  return S_OK;
}

HRESULT CoAnnotationFlash::GetMovieFilePath(CFilePath* path) {
  if (!path) return E_POINTER;
  // The path is worked out from the token at each call and is not the stored m_moviePath. Without
  // a file manager the token itself serves as the path.
  ITempFileManager* files = GetTempFileManager();
  *path = files ? files->ResolveFileLink(m_fileToken) : CFilePath(m_fileToken);
  return S_OK;
}

HRESULT CoAnnotationFlash::GetMovieFolder(CFolderPath* folder) {
  if (!folder) return E_POINTER;
  *folder = m_moviePath.GetFolder();
  return S_OK;
}

// --- Pen ------------------------------------------------------------------------------------------

HRESULT CoAnnotationFlash::SendPenData(float x, float y, const QString& t1, const QString& t2, const QString& t3,
                                       const QString& t4, LONG value) {
  MarkInteraction();
  PointF point;
  PageToMovie(&point, x, y);
  // A new contact starts a new stroke: points held from the last one would otherwise be sent again
  // with its first smoothed move. This happens even without a container.
  m_penHistory.clear();
  if (!m_container) return S_OK;
  return m_container->SendPenDown(static_cast<int>(point.X), static_cast<int>(point.Y), t1, t2, t3, t4, value);
}

// With smoothing on, the last three points are held and all of them are sent again at each move.
// For the points A, B, C and D the container gets A, then A B, then A B C, then B C D. With
// smoothing off, only the new point is sent and the history is not touched.
HRESULT CoAnnotationFlash::SendPenMove(float x, float y, LONG value) {
  PointF point;
  PageToMovie(&point, x, y);
  if (!m_container) return S_OK;
  if (!m_penSmoothing) return m_container->SendPenMove(static_cast<int>(point.X), static_cast<int>(point.Y), value);
  m_penHistory.push_back(point);
  if (m_penHistory.size() > 3) m_penHistory.erase(m_penHistory.begin());
  HRESULT hr = S_OK;
  for (const PointF& held : m_penHistory) {
    hr = m_container->SendPenMove(static_cast<int>(held.X), static_cast<int>(held.Y), value);
  }
  // The result is that of the newest point; errors of the older ones are lost.
  return hr;
}

HRESULT CoAnnotationFlash::SendPenDown(float x, float y, LONG value) {
  MarkInteraction();
  PointF point;
  PageToMovie(&point, x, y);
  // As in SendPenData, no held point may carry over into the moves that follow.
  m_penHistory.clear();
  // The container's second pen operation; the pen-data call above carries the first contact.
  return m_container ? m_container->SendPenUp(static_cast<int>(point.X), static_cast<int>(point.Y), value) : S_OK;
}

HRESULT CoAnnotationFlash::SendPenTrayEvent(const QString& t1, const QString& t2, const QString& t3, const QString& t4,
                                            const QString& t5, LONG value) {
  // Without a container there is nobody to tell, and the call counts as done; the other pen and
  // window-control calls do the same.
  return m_container ? m_container->SendPenSelect(t1, t2, t3, t4, t5, value) : S_OK;
}

HRESULT CoAnnotationFlash::SendPenTrayCode6() { return m_container ? m_container->SendEraser() : S_OK; }
HRESULT CoAnnotationFlash::SendPenTrayCode5() { return m_container ? m_container->SendNoTool() : S_OK; }

HRESULT CoAnnotationFlash::ForwardWindowControlEvent(int movieId, float d1, float d2, float d3, float d4, float m1,
                                                     float m2, float m3, float m4) {
  return m_container ? m_container->SendDesktopBounds(movieId, d1, d2, d3, d4, m1, m2, m3, m4) : S_OK;
}

// --- Window type, title bar, transparency, focus ----------------------------------------------------

bool CoAnnotationFlash::CheckWindowTypeParam() { return Lower(m_params.GetParam("windowtype")) == "protected"; }

bool CoAnnotationFlash::CheckWmodeParam() {
  // The host's request outranks the movie's parameter: once forced, the object is transparent
  // whatever "wmode" says.
  return m_transparencyForced || Lower(m_params.GetParam("wmode")) == "transparent";
}

bool CoAnnotationFlash::ApplyWindowType() {
  const std::string type = m_params.GetParam("windowtype");
  if (type == "protected")
    SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, 62));
  else if (type == "borderless")
    HideFrame();
  // False in every case, so the result says nothing about the type that was found.
  return false;
}

HRESULT CoAnnotationFlash::HideFrame() {
  m_titleBarShown = false;
  m_titleBarHeight = 0;
  // With the frame off, DrawSelection paints nothing, the handle hit tests find nothing and
  // HitTestBody no longer looks at the title bar.
  m_frameEnabled = false;
  return S_OK;
}

void CoAnnotationFlash::SetTitleBar(int, bool shown) {
  m_titleBarShown = shown;
  // The height is in screen pixels; SelectionLift divides it by the zoom. Zero for a hidden bar
  // makes its share of the lift vanish.
  m_titleBarHeight = shown ? 5.0f : 0.0f;
}

void CoAnnotationFlash::SetTransparency(int movieId, bool forced, bool liveHit) {
  // The request may concern another movie, which must not change this object.
  if (movieId != m_movieId) return;
  m_transparencyForced = forced;
  m_liveHit = liveHit;
}

HRESULT CoAnnotationFlash::SendWindowControlNoticeB() { return m_container ? m_container->SendEnter() : S_OK; }
HRESULT CoAnnotationFlash::SendWindowControlNoticeA() { return m_container ? m_container->SendLeave() : S_OK; }

void CoAnnotationFlash::AnnounceFocus() {
  // DrawSelection calls this on every paint, so the flag keeps the movie from getting the notice
  // again and again.
  if (m_focusAnnounced) return;
  m_focusAnnounced = true;
  if (m_container) m_container->SendSelected();
}

void CoAnnotationFlash::AnnounceFocusLost() {
  if (m_container) m_container->SendUnselected();
  // Clearing the flag lets the next focus be announced again. The notice of loss itself is not
  // guarded and goes out on every call.
  m_focusAnnounced = false;
}

void CoAnnotationFlash::PromptPlayerUpdateOnce() {
  if (PlayerPromptShown()) return;
  // Set before the services are asked for, so the one chance is used up even if there are none at
  // that moment.
  PlayerPromptShown() = true;
  if (IPlatformServices* services = shell::GetPlatformServices()) services->PromptFlashPlayerUpdate();
}

// --- Persistence state ------------------------------------------------------------------------------

bool CoAnnotationFlash::SetPersistenceData(const QString& text) {
  m_persistence = text.toStdString();
  m_persistenceSet = true;
  return true;
}

void CoAnnotationFlash::RequestPersistence() {
  // Saving is a question and an answer: this clears the mark, the container is asked, and
  // SetPersistenceData sets the mark when the text arrives. The mark must be cleared before
  // asking, or an answer given during the call would be wiped out.
  m_persistenceSet = false;
  if (m_container) m_container->SendWriteState();
}

bool CoAnnotationFlash::HasPersistence() {
  // True means there is nothing to wait for. Without a container, or with one that keeps no state,
  // no answer will come, so a caller must not be held up.
  return (m_container && m_container->HasPersistenceState()) ? m_persistenceSet : true;
}

bool CoAnnotationFlash::GetPersistenceData(QString* text) {
  // The text is handed out even when the answer is false. A null pointer is allowed for callers
  // who only want to know whether there is a text or a resource to save.
  if (text) *text = QString::fromStdString(m_persistence);
  return !(m_persistence.empty() && m_resources.GetCount() == 0);
}

// --- Drawing ------------------------------------------------------------------------------------------

HRESULT CoAnnotationFlash::DrawPreview(ZDGraphicsContext* context) {
  if (!context || !m_container) return E_INVALIDARG;
  IPlatformServices* services = shell::GetPlatformServices();
  if (!services) return S_OK;
  std::unique_ptr<ZDBitmap> preview(m_container->GetPreviewBitmap());
  // The preview is owned here and freed at the end; the placeholder is borrowed from the services
  // and must not be deleted.
  ZDImage* picture = preview ? preview.get() : services->GetFlashPlaceholderImage();
  if (!picture) return S_OK;
  UpdateMovieRect();
  // The whole picture is stretched into the movie's rectangle, whatever its own size.
  context->DrawImageRectRectI(picture, m_movieRect, 0, 0, static_cast<INT>(picture->GetWidth()),
                              static_cast<INT>(picture->GetHeight()), Gdiplus::UnitPixel, nullptr);
  return S_OK;
}

HRESULT CoAnnotationFlash::Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth, float clipHeight,
                                bool drawAlways, float zoom) {
  if (!context) return E_INVALIDARG;
  if (!drawAlways) {
    // The far edges are rounded from the sum, not from two rounded parts: a clip from 0.4 with
    // width 0.4 ends at 0.8 and rounds to 1, where rounding each part first would give 0.
    const RECT clip{static_cast<LONG>(std::lround(clipX)), static_cast<LONG>(std::lround(clipY)),
                    static_cast<LONG>(std::lround(clipX + clipWidth)),
                    static_cast<LONG>(std::lround(clipY + clipHeight))};
    if (IntersectsRect(clip) == RECT_OUTSIDE) return S_OK;
  }
  // A zoom of -1 means none was given, and the last one stays in force.
  if (zoom != -1.0f) m_zoom = zoom;
  UpdateMovieRect();
  if (!m_container) return S_OK;
  if (!drawAlways && zoom != -1.0f) {
    // The live movie is sized in screen pixels before it draws. The preview path skips this, so
    // drawing a preview does not change the size of the running movie.
    m_container->SetRect(SIZE{WholeExtent(m_movieRect.Width * zoom), WholeExtent(m_movieRect.Height * zoom)});
  }
  CSaveTransform saved(context);
  RectF clip(clipX, clipY, clipWidth, clipHeight);
  PrepareDrawTransform(context, &clip);
  // This way of drawing uses the still preview instead of the live movie. The saved transform is
  // put back on this return as well.
  if (drawAlways) return DrawPreview(context);
  m_container->Draw(context, m_movieRect.X, m_movieRect.Y, m_movieRect.Width, m_movieRect.Height,
                    static_cast<BYTE>(Opacity()), false);
  return S_OK;
}

// The title bar sits above the movie: the frame's top and the handles move up over it. The
// rotate handle's hit point moves only with the lock bit, as the handle hit test of every kind.
float CoAnnotationFlash::SelectionLift(LONG part, bool hit, float zoom) const {
  // Divided by the zoom so that it looks the same on screen at any zoom. With a bar height of 5
  // and zoom 2 this is 2.5 page units; the rotate handle with a shown bar then moves by 2.5 + 8 =
  // 10.5.
  const float bar = m_titleBarHeight / zoom;
  switch (part) {
    case HIT_BODY: return TitleBarApplies() ? bar : 0;
    case HIT_ROTATE_HANDLE: {
      const bool applies = hit ? !(LockFlags() & LOCK_NO_SELECT) : TitleBarApplies();
      return applies ? bar + (m_titleBarShown ? 16 / zoom : 0) : 0;
    }
    case HIT_MENU_HANDLE:
      if (!TitleBarApplies()) return 0;
      // The extra 6.5 pixels count only for drawing, not for the hit test.
      return bar + (!hit && m_titleBarShown ? 6.5f / zoom : 0);
    default: return 0;
  }
}

// A cloner has its title bar even when the lock bit is set.
bool CoAnnotationFlash::TitleBarApplies() const { return IsCloner() || !(LockFlags() & LOCK_NO_SELECT); }

RectF CoAnnotationFlash::TitleBarRect(float zoom) const {
  const RectF& frame = Frame();
  const float m = StrokeMargin();
  // At zoom 1 the margin cancels out: the bar starts 28 above the frame and, being 24 high, ends 4
  // above it. At zoom 2 with a margin of 1 and a frame at y 100, the top is 100 - 14 + 0.5 - 1 =
  // 85.5.
  float top = frame.Y - 28 / zoom + m / zoom - m;
  // Near the top of the page the bar is held at the edge, where it can cover part of the movie.
  if (top < 0) top = 0;
  return RectF(frame.X - 0.5f / zoom - m, top, frame.Width + 2 * m, 24 / zoom);
}

HRESULT CoAnnotationFlash::DrawSelection(ZDGraphicsContext* context, float zoom, DWORD handleFlags, bool active) {
  if (!context) return E_INVALIDARG;
  if (!m_frameEnabled) {
    // The focus notice goes out even when no selection is painted, since the object is selected
    // all the same.
    AnnounceFocus();
    return S_OK;
  }
  const HRESULT hr = CAnnotationBase::DrawSelection(context, zoom, handleFlags, active);
  // Other objects need both the lock bit clear and the menu handle among the requested handles.
  const bool barWanted = IsCloner() || (!(LockFlags() & LOCK_NO_SELECT) && (handleFlags & HIT_MENU_HANDLE));
  if (m_titleBarShown && barWanted) {
    CSaveTransform saved(context);
    RectF clip;
    // Sets the object's own transform, so the bar turns with the object. The clip is only there
    // because the call takes one; it is not used afterwards.
    PrepareDrawTransform(context, &clip);
    const RectF bar = TitleBarRect(zoom);
    ZDLinearGradientBrush gradient(PointF(bar.X, bar.Y), PointF(bar.X, bar.Y + bar.Height), 0xFF4876FF, 0xFF7EC0EE);
    static const float kFactors[] = {0.9f, 0.4f, 0.3f, 0.1f, 0, 0.1f, 0.3f, 0.5f, 0.7f, 0.4f, 0};
    static const float kPositions[] = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1};
    // The count must match both tables, and GDI+ requires the positions to start at 0 and end at
    // 1.
    gradient.SetBlend(kFactors, kPositions, 11);
    context->FillRectangleRect(&gradient, bar);
    if (!m_title.isEmpty()) {
      // Font size and text offsets are divided by the zoom like the bar itself, so the title keeps
      // its size on screen.
      ZDFont font(QStringLiteral("Arial"), 15 / zoom, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
      ZDSolidBrush white(0xFFFFFFFF);
      const RectF textRect(bar.X + 8 / zoom, bar.Y + 4 / zoom, bar.Width - 4 / zoom, bar.Height - 4 / zoom);
      context->DrawStringInRect(platform::WStr(m_title), static_cast<INT>(m_title.size()), &font, textRect, nullptr,
                                &white);
    }
  }
  AnnounceFocus();
  return hr;
}

// --- Hit tests ------------------------------------------------------------------------------------------

LONG CoAnnotationFlash::HitTestHandles(float x, float y, float zoom, DWORD requestFlags) {
  // Without a frame there are no handles to grab, so the base class is not asked.
  if (!m_frameEnabled) return HIT_NONE;
  return CAnnotationBase::HitTestHandles(x, y, zoom, requestFlags);
}

LONG CoAnnotationFlash::HitTestMenuHandle(float x, float y, float zoom, DWORD requestFlags) {
  if (!m_frameEnabled) return HIT_NONE;
  return CAnnotationBase::HitTestMenuHandle(x, y, zoom, requestFlags);
}

LONG CoAnnotationFlash::HitTestBody(float x, float y, float zoom, DWORD flags) {
  const PointF point(x, y);
  auto inside = [&point](const RectF& r) {
    // Left and top edges belong to the rectangle, right and bottom edges do not.
    return point.X >= r.X && point.X < r.X + r.Width && point.Y >= r.Y && point.Y < r.Y + r.Height;
  };
  // The bar lies above the movie's rectangle, so it must be tested before the point is rejected
  // for being outside the movie. It answers as the body only when the caller asks for both the
  // menu handle and the body.
  if (m_frameEnabled && m_titleBarShown && (flags & HIT_MENU_HANDLE) && (flags & HIT_BODY) &&
      inside(TitleBarRect(zoom))) {
    return HIT_BODY;
  }
  UpdateMovieRect();
  if (!inside(m_movieRect)) return HIT_NONE;
  // The pixel test needs a transparent movie, the live-hit flag and a container; otherwise the
  // whole rectangle counts as hit. On a transparent pixel the answer is none, so the caller can go
  // on to what lies beneath.
  if (CheckWmodeParam() && m_liveHit && m_container) {
    PointF movie;
    PageToMovie(&movie, x, y);
    if (movie.X >= 0 && movie.Y >= 0 && m_container->IsTransparentAt(movie.X, movie.Y)) return HIT_NONE;
  }
  // Live content is asked first, so a request with both flags gets the movie. A request with
  // neither finds nothing, even inside the rectangle.
  if (flags & HIT_LIVE_CONTENT) return HIT_LIVE_CONTENT;
  if (flags & HIT_LINK_ICON) return HIT_BODY;
  return HIT_NONE;
}

// --- Snapshot ---------------------------------------------------------------------------------------------

HRESULT CoAnnotationFlash::SaveSnapshot(LONG left, LONG top, LONG right, LONG bottom, float scale, CFilePath* path) {
  if (!path || !m_container) return E_FAIL;
  std::unique_ptr<ZDBitmap> preview(m_container->GetPreviewBitmap());
  if (!preview) return E_FAIL;
  // Movie pixels become page units through this scale and picture pixels through the argument.
  // With a movie scale of 0.5 and an argument of 2, the range from 100 to 300 stays 100 to 300, a
  // picture 200 wide.
  const PointF s = MovieScale();
  // The corners as MovieToPage maps them, without the rectangle's corner.
  const float x1 = static_cast<float>(left) * s.X * scale, y1 = static_cast<float>(top) * s.Y * scale;
  const float x2 = static_cast<float>(right) * s.X * scale, y2 = static_cast<float>(bottom) * s.Y * scale;
  const INT width = static_cast<INT>(x2 - x1), height = static_cast<INT>(y2 - y1);
  // Rejects an empty or reversed rectangle, and one that shrinks below one pixel, before a bitmap
  // of that size is made.
  if (width <= 0 || height <= 0) return E_FAIL;
  ZDBitmap snapshot(width, height);
  {
    // The inner block ends the drawing context before the bitmap is saved.
    ZDGraphicsContext context(&snapshot);
    // Moving the preview by the negative corner brings the wanted part to the origin; the rest
    // falls outside the smaller bitmap and is cut off.
    if (FAILED(context.DrawImageAt(preview.get(), -x1, -y1))) return E_FAIL;
  }
  const CFilePath target = MakeUniqueTempPath(QStringLiteral(".png"), QStringLiteral("PGRTemp"));
  // The caller's path is set only after the file has been written, so a failure leaves it
  // unchanged. The file is not deleted here.
  if (FAILED(snapshot.SaveToFile(target.ToString(), Gdiplus::CLSID_PngEncoder))) return E_FAIL;
  *path = target;
  return S_OK;
}

IAnnotation4Base* CreateFlashAnnotation(ITempFileManager* files) { return new CoAnnotationFlash(files, ANNKIND_FLASH); }
IAnnotation4Base* CreateFlashVideoAnnotation(ITempFileManager* files) {
  return new CoAnnotationFlash(files, ANNKIND_FLASH_VIDEO);
}
