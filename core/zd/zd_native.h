// The native objects that the ZD wrappers own: the Qt objects that do the work, each with the
// status of its last failed call. A native object can be "null" (made by a call that failed):
// every operation on it then fails with InvalidParameter, as the drawing layer answers for a
// null handle.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QTransform>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/zd/zd_types.h"
#include "platform/com/hresult.h"

class ZDNativeObject {
 public:
  explicit ZDNativeObject(bool null = false) : m_null(null) {}
  bool IsNull() const { return m_null; }
  Gdiplus::Status GetLastStatus() const { return m_lastStatus; }
  // Keeps a failed status; answers the status.
  Gdiplus::Status Keep(Gdiplus::Status status) {
    if (status != Gdiplus::Ok) m_lastStatus = status;
    return status;
  }
  // The HRESULT of a call: S_OK, or E_FAIL with the status kept.
  HRESULT Result(Gdiplus::Status status) { return Keep(status) == Gdiplus::Ok ? S_OK : E_FAIL; }
  // A native object made by a failed call: null, with the error kept.
  void MakeNull(Gdiplus::Status status) {
    m_null = true;
    m_lastStatus = status;
  }

 private:
  bool m_null = false;
  Gdiplus::Status m_lastStatus = Gdiplus::Ok;
};

struct ZDMultiFrameSave;

// A picture: the pixels of its active frame, the frames of an animation or a multi-page file.
struct ZDNativeImage : ZDNativeObject {
  using ZDNativeObject::ZDNativeObject;
  QImage image;
  Gdiplus::PixelFormat format = Gdiplus::PixelFormatDontCare;
  GUID rawFormat = Gdiplus::ImageFormatMemoryBMP;
  GUID frameDimension = Gdiplus::FrameDimensionPage;
  std::vector<QImage> frames;        // empty for a single frame: image is the frame
  std::vector<LONG> frameDelays;     // hundredths of a second, one per frame of an animation
  UINT activeFrame = 0;
  QList<QRgb> palette;
  int painters = 0;  // graphics contexts drawing on it: its pixels must stay where they are
  // While an ARGB picture's pixels are premultiplied for drawing: its unpremultiplied pixels as
  // they were when the drawing began (see zd_internal::SettlePixels).
  QImage beforeDrawing;
  // The pixels handed out by LockBits until UnlockBits.
  struct Lock {
    QImage buffer;  // a converted copy; null when the lock points into image itself
    QByteArray packed;  // 4-bit rows made from buffer's indexes, for a lock in 4 bits a pixel
    QRect area;
    UINT mode = 0;
  };
  std::optional<Lock> lock;
  // The multi-frame file a save with the multi-frame flag began, until SaveAdd flushes it.
  std::shared_ptr<ZDMultiFrameSave> multiFrameSave;
};

struct ZDNativeMatrix : ZDNativeObject {
  using ZDNativeObject::ZDNativeObject;
  QTransform m;
};

struct ZDNativePath : ZDNativeObject {
  using ZDNativeObject::ZDNativeObject;
  QPainterPath path;
  bool figureOpen = false;  // the last figure takes further lines and arcs
};

struct ZDNativeRegion : ZDNativeObject {
  using ZDNativeObject::ZDNativeObject;
  QPainterPath path;  // an infinite region is a very large rectangle
};

struct ZDNativeImageAttributes : ZDNativeObject {
  using ZDNativeObject::ZDNativeObject;
  bool colorKey = false;
  Gdiplus::ARGB keyLow = 0, keyHigh = 0;
  bool colorMatrix = false;
  std::array<float, 25> matrix{};
};

struct ZDNativeBrush : ZDNativeObject {
  using ZDNativeObject::ZDNativeObject;
  Gdiplus::BrushType type = Gdiplus::BrushTypeSolidColor;
  Gdiplus::ARGB color = 0;  // solid colour; hatch foreground
  Gdiplus::ARGB background = 0;
  int hatchStyle = 0;
  QImage texture;  // texture image, or the hatch tile
  Gdiplus::WrapMode wrapMode = Gdiplus::WrapModeTile;
  QTransform transform;  // the brush's own transform into world coordinates
  // A linear gradient: from start to end in gradient space, which gradientSpace maps to brush space.
  QTransform gradientSpace;
  QPointF start, end;
  Gdiplus::ARGB color2 = 0;
  std::vector<std::pair<float, float>> blend;  // (position, factor of the second colour)
};

struct ZDNativeCustomCap : ZDNativeObject {
  using ZDNativeObject::ZDNativeObject;
  std::optional<QPainterPath> fillPath, strokePath;
  Gdiplus::LineCap baseCap = Gdiplus::LineCapFlat;
  float baseInset = 0;
  float widthScale = 1;
};

struct ZDNativePen : ZDNativeObject {
  using ZDNativeObject::ZDNativeObject;
  ZDNativeBrush fill;
  float width = 1;
  Gdiplus::DashStyle dashStyle = Gdiplus::DashStyleSolid;
  Gdiplus::LineCap startCap = Gdiplus::LineCapFlat;
  Gdiplus::LineCap endCap = Gdiplus::LineCapFlat;
  Gdiplus::LineJoin lineJoin = Gdiplus::LineJoinMiter;
  float miterLimit = 10;
  std::optional<ZDNativeCustomCap> customStartCap, customEndCap;
};

struct ZDNativeFont : ZDNativeObject {
  using ZDNativeObject::ZDNativeObject;
  QFont font;         // family and style; the size is set for the device drawn on
  float emPixels = 0;  // the em size in world units at 96 dots per inch
};

struct ZDNativeStringFormat : ZDNativeObject {
  using ZDNativeObject::ZDNativeObject;
  INT flags = 0;
  Gdiplus::StringAlignment alignment = Gdiplus::StringAlignmentNear;
  Gdiplus::StringAlignment lineAlignment = Gdiplus::StringAlignmentNear;
  Gdiplus::StringTrimming trimming = Gdiplus::StringTrimmingCharacter;
  float firstTabOffset = 0;
  std::vector<float> tabStops;
  std::vector<Gdiplus::CharacterRange> ranges;
};

struct ZDNativeMetafile : ZDNativeObject {
  using ZDNativeObject::ZDNativeObject;
  QPicture picture;
};

// A drawing surface: a painter with the world transform and the quality settings of the context.
struct ZDNativeGraphics : ZDNativeObject {
  using ZDNativeObject::ZDNativeObject;
  ~ZDNativeGraphics();
  QPainter* painter = nullptr;
  std::unique_ptr<QPainter> ownPainter;
  bool lenderStateSaved = false;             // a lent painter gets its state back at the end
  std::shared_ptr<ZDNativeImage> image;      // kept alive while drawn on
  std::shared_ptr<ZDNativeMetafile> metafile;
  HWND window = nullptr;                     // the window whose device context is released at the end
  HDC windowDC = nullptr;
  QSize size;                                // the surface in device pixels
  QTransform origin;                         // the painter's own transform when the context began
  QTransform world;
  Gdiplus::SmoothingMode smoothing = Gdiplus::SmoothingModeNone;
  Gdiplus::InterpolationMode interpolation = Gdiplus::InterpolationModeBilinear;
  Gdiplus::TextRenderingHint textHint = Gdiplus::TextRenderingHintSystemDefault;
  struct SavedState {
    Gdiplus::GraphicsState id;
    QTransform world;
    bool clipping;
    QPainterPath clip;  // in device pixels
    Gdiplus::SmoothingMode smoothing;
    Gdiplus::InterpolationMode interpolation;
    Gdiplus::TextRenderingHint textHint;
  };
  std::vector<SavedState> states;
  Gdiplus::GraphicsState nextState = 1;
};
