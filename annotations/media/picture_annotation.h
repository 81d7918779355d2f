// CoAnnotationRasterImage: the picture page object (kind 6). One raster image file (PNG, BMP,
// DIB, JPEG, GIF, TIFF) drawn into the object's frame; an animated GIF steps through its frames
// while the page shows it.
//
// Rules: inside a document the file lives in the working folder and the object keeps only its
// token ("images/..."); without one the object keeps a private temporary copy and its own image.
// Files named in a page ("xlink:href", "cachedfile") are taken from a path only while a trusted
// in-process source is reading (CTrustedPicturePaths: our own clipboard, the tool set); pages
// from packages, gallery items and drops give tokens and data URIs only, so a shared document
// never picks up an arbitrary local file. One frame timer at most runs per picture: activation
// kills a running one first, and destruction kills it and its map entry. UI thread only.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "annotations/annotation_base.h"
#include "annotations/media/active_content.h"
#include "core/files/path.h"

class ZDImage;

// Format codes (ANNPROP_IMAGE_FORMAT).
enum : LONG {
  PICTURE_FORMAT_UNKNOWN = 0,
  PICTURE_FORMAT_JPEG = 1,
  PICTURE_FORMAT_PNG_OR_BITMAP = 2,
  PICTURE_FORMAT_GIF = 3,
  PICTURE_FORMAT_ANIMATED_GIF = 4,
  PICTURE_FORMAT_TIFF = 5,
};

// While one exists, pictures read file paths from their elements: only our own clipboard and the
// tool set, whose SVG this process wrote, open one.
class CTrustedPicturePaths {
 public:
  CTrustedPicturePaths();
  ~CTrustedPicturePaths();
  CTrustedPicturePaths(const CTrustedPicturePaths&) = delete;
  CTrustedPicturePaths& operator=(const CTrustedPicturePaths&) = delete;
  static bool Active();
};

class CoAnnotationRasterImage final : public CAnnotationBase,
                                      public IAnnotation4ActiveContent,
                                      public IFileBasedAnnotation {
 public:
  explicit CoAnnotationRasterImage(ITempFileManager* files);

  // IUnknown, shared by the three interfaces.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return CAnnotationBase::AddRef(); }
  ULONG Release() override { return CAnnotationBase::Release(); }

  HRESULT SetProperty(const CAnnProp& value) override;
  HRESULT GetProperty(CAnnProp& value) override;
  HRESULT ReadSvg(const TiXmlElement* element) override;
  HRESULT WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) override;
  HRESULT Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth, float clipHeight, bool drawAlways,
               float zoom) override;
  HRESULT Reserved24(LONG, LONG) override { return E_NOTIMPL; }
  LONG GetKind() override { return ANNKIND_PICTURE; }
  void StopActiveContent() override { SetActive(nullptr); }
  void NotifyChildren(LONG, LONG, LONG) override {}
  LONG GetPictureIndex() override { return -1; }
  bool MustWriteAsPicture(int mode) override;
  LONG HitTestBody(float x, float y, float zoom, DWORD requestFlags) override;
  void DeflateByStroke(Gdiplus::RectF* rect, float zoom) override;
  void InflateByStroke(Gdiplus::RectF* rect, float zoom) override;

  HRESULT SetActive(IRedrawAdvise* observer) override;
  HRESULT GetFilePath(CFilePath* path) override;

  // Takes the file into a private copy and loads it (for objects without a document).
  HRESULT LoadFromFile(const CFilePath& path);
  void StopFrameTimer();
  // Frame 0 as a new temporary PNG file; an empty path when there is no image.
  void SaveFirstFrameAsPng(CFilePath* path);

  // The frame step the timer procedure runs; public for the procedure.
  void StepFrame();
  LONG FormatCode() const { return m_format; }
  LONG CurrentFrame() const { return m_currentFrame; }
  const std::vector<LONG>& FrameDelays() const { return m_frameDelays; }
  bool TimerRunning() const { return m_timerId != 0; }

 private:
  ~CoAnnotationRasterImage() override;
  bool IsAnimated() const { return m_format == PICTURE_FORMAT_ANIMATED_GIF; }
  void SetFormatFromExtension(const QString& extension);
  void ReadHref(const std::string& href);
  void TakeFile(const CFilePath& path);
  void ReadFramesFromDocument();
  void StartFrameTimer();
  ZDImage* CurrentImage();
  HRESULT WriteAnimationFrames(IKAVRAXMLWriter* writer);

  QString m_token;
  UINT_PTR m_timerId = 0;
  LONG m_format = PICTURE_FORMAT_UNKNOWN;
  std::unique_ptr<ZDImage> m_image;
  IRedrawAdvise* m_observer = nullptr;
  std::vector<LONG> m_frameDelays;
  LONG m_currentFrame = 0;
  GUID m_frameDimension{};
  CFilePath m_privateCopy;
};

// A new, empty picture: the factory's maker of kind 6.
IAnnotation4Base* MakePictureAnnotation(ITempFileManager* files);
