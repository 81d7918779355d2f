// CoAnnotationFlash: the page object of a Flash movie (kind 8) and of a Flash video (kind 11,
// a video file played by a player movie). It owns a Flash container, draws the movie into the
// page with a title bar when selected, forwards input to the player in movie coordinates, keeps
// the movie's parameters, persistence text and resource files, listens to the host components
// of the service broker for its drop, pen and zoom requests, and accepts drops for movies that
// registered as drop targets. Its title and transparency (properties 41 and 42) and its size are
// changed by the page's Flash layer, which records their undo steps; its state comes from and
// goes back to its movie through its container.
//
// Rules: the container comes from CreateFlashContainer when the element is read; an object never
// read has none and every container step is skipped. Operations of IFlashAnnotation that take a
// movie id do nothing for another movie's id. Paths that come from the page file (the help and
// about links, resource hrefs) are confined to the movie's folder, resources to its "resources"
// folder. The component connections are kept as indexes and disconnected at Shutdown, which the
// destructor runs. UI thread only.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "annotations/annotation_base.h"
#include "annotations/media/active_content.h"
#include "core/files/path.h"

class IFlashInterface;
class ZDGraphicsContext;
struct IRedrawAdvise;

// The Flash object's own two properties (their rows in the property table are the Flash kinds'):
// its title and its transparency, as its movie sets them, so that undo steps can give them back.
inline constexpr LONG ANNPROP_FLASH_TITLE = 41;         // a string
inline constexpr LONG ANNPROP_FLASH_TRANSPARENCY = 42;  // kFlashTransparent and kFlashClickThrough
inline constexpr LONG kFlashTransparent = 1;
inline constexpr LONG kFlashClickThrough = 2;

struct IFlashAnnotation : IUnknown {
  static constexpr IID kIID = platform::MakeGuid("{75FF9A19-5DC8-4BEE-A539-F9CC3107DD43}");
  virtual HRESULT DrawPreview(ZDGraphicsContext* context) = 0;
  virtual HRESULT SetFocus(bool focused, float x, float y, float zoom) = 0;
  virtual HRESULT OnLeftButtonDown(UINT keyFlags, float x, float y, float zoom) = 0;
  virtual HRESULT OnMouseMove(UINT keyFlags, float x, float y, float zoom) = 0;
  virtual HRESULT OnLeftButtonUp(UINT keyFlags, float x, float y, float zoom) = 0;
  virtual HRESULT OnRightButtonDown(UINT keyFlags, LONG x, LONG y) = 0;
  virtual HRESULT OnRightButtonUp(UINT keyFlags, LONG x, LONG y) = 0;
  virtual HRESULT OnKeyDown(UINT keyCode, UINT keyData) = 0;
  virtual HRESULT OnChar(UINT value1, UINT value2, UINT character) = 0;
  virtual HRESULT OnKeyUp(UINT keyCode, UINT keyData) = 0;
  virtual HRESULT RequestRedraw(LONG, LONG) = 0;
  virtual LONG ExecutePlayerCommand(LONG command) = 0;
  virtual HRESULT Shutdown() = 0;
  virtual HRESULT OpenMovie(LONG flags) = 0;
  virtual HRESULT GetMovieFilePath(CFilePath* path) = 0;
  virtual HRESULT SaveSnapshot(LONG left, LONG top, LONG right, LONG bottom, float scale, CFilePath* path) = 0;
  virtual HRESULT PageToMovie(Gdiplus::PointF* out, float x, float y) = 0;
  virtual HRESULT MovieToPage(Gdiplus::PointF* out, float x, float y) = 0;
  virtual bool SetDropDataType(const QString& typeName, std::vector<CFilePath>* files) = 0;
  virtual HRESULT SendPenData(float x, float y, const QString& t1, const QString& t2, const QString& t3,
                              const QString& t4, LONG value) = 0;
  virtual HRESULT SendPenMove(float x, float y, LONG value) = 0;
  virtual HRESULT SendPenDown(float x, float y, LONG value) = 0;
  virtual HRESULT SendPenTrayEvent(const QString& t1, const QString& t2, const QString& t3, const QString& t4,
                                   const QString& t5, LONG value) = 0;
  virtual HRESULT SendPenTrayCode6() = 0;
  virtual HRESULT SendPenTrayCode5() = 0;
  virtual bool GetPenEventsFlag() = 0;
  virtual void ClearPenEventsFlag() = 0;
  virtual HRESULT ForwardWindowControlEvent(int movieId, float d1, float d2, float d3, float d4, float m1, float m2,
                                            float m3, float m4) = 0;
  virtual int GetMovieId() = 0;
  virtual bool IsAcceptingDrops() = 0;
  virtual void DisconnectComponents() = 0;
  virtual bool CheckWindowTypeParam() = 0;
  virtual HRESULT GetMovieFolder(CFolderPath* folder) = 0;
  virtual bool CheckWmodeParam() = 0;
  virtual bool SetPersistenceData(const QString& text) = 0;
  virtual void SetWindowType(const std::string& value) = 0;
  virtual bool ApplyWindowType() = 0;
  virtual void SetFrameEnabled(bool enabled) = 0;
  virtual void SetTitleBar(int movieId, bool shown) = 0;
  virtual HRESULT SendWindowControlNoticeB() = 0;
  virtual HRESULT SendWindowControlNoticeA() = 0;
  virtual void AnnounceFocus() = 0;
  virtual void AnnounceFocusLost() = 0;
  virtual void RequestPersistence() = 0;
  virtual bool HasPersistence() = 0;
  virtual bool GetChangedFlag() = 0;
  virtual void ClearChangedFlag() = 0;
  virtual bool GetPersistenceData(QString* text) = 0;
  virtual void GetResourcesXml(QString* xml) = 0;
  virtual void SetResourcesXml(const QString& xml) = 0;
  virtual void SetTransparency(int movieId, bool forced, bool liveHit) = 0;
  virtual void EnableInteractionTracking() = 0;
  virtual void PromptPlayerUpdateOnce() = 0;
  virtual void* GetReservedPointer() = 0;
};

struct IDropTargetAnnotation : IUnknown {
  static constexpr IID kIID = platform::MakeGuid("{E60C7274-63EB-4DB7-A6CA-2EDEEC2C22AD}");
  virtual HRESULT OnDragEnter(LONG typeCode, LONG unused) = 0;
  virtual HRESULT OnDragOver(const Gdiplus::PointF& point) = 0;
  virtual HRESULT OnDragLeave() = 0;
  virtual HRESULT OnDrop(LONG unused, const std::vector<CFilePath>& files, const Gdiplus::PointF& point) = 0;
  virtual bool AcceptsDataType(LONG typeCode) = 0;
  virtual bool IsAcceptingDrops() = 0;
  virtual HRESULT GetDropTargetName(CFilePath* path) = 0;
};

// The name the page engine's drop data type codes stand for ("other" for unknown codes).
QString GetDropDataTypeName(LONG code);

// The movie parameters: names and values; names compare lower-cased, and a search lower-cases the
// stored names in place, so names written after any search are in lower case.
class CFlashParams {
 public:
  void SetParam(const std::string& name, const std::string& value);
  std::string GetParam(const std::string& name);
  size_t Count() const { return m_names.size(); }
  const std::string& Name(size_t i) const { return m_names[i]; }
  const std::string& Value(size_t i) const { return m_values[i]; }

 private:
  int Find(const std::string& name);
  std::vector<std::string> m_names;
  std::vector<std::string> m_values;
};

// The movie's resource files: ids, full paths in the resources folder and types; an id added
// again replaces its entry's type and path.
class CFlashResource {
 public:
  void Add(const QString& id, const CFilePath& path, const QString& type);
  void Clear();
  size_t GetCount() const { return m_ids.size(); }
  const QString& Id(size_t i) const { return m_ids[i]; }
  const CFilePath& Path(size_t i) const { return m_paths[i]; }
  const QString& Type(size_t i) const { return m_types[i]; }
  // Reads the element and its following "resource" siblings; hrefs that would leave the
  // resources folder of the movie folder are skipped.
  void Read(const TiXmlElement* first, const CFolderPath& movieFolder);
  // The "resource" elements as written inside "persistence".
  void Write(IKAVRAXMLWriter* writer) const;

 private:
  std::vector<QString> m_ids;
  std::vector<CFilePath> m_paths;
  std::vector<QString> m_types;
};

class CoAnnotationFlash final : public CAnnotationBase,
                                public IAnnotation4ActiveContent,
                                public IFileBasedAnnotation,
                                public IFlashAnnotation,
                                public IDropTargetAnnotation {
 public:
  CoAnnotationFlash(ITempFileManager* files, LONG kind);
  ~CoAnnotationFlash() override;

  // IUnknown, shared by all interfaces.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return CAnnotationBase::AddRef(); }
  ULONG Release() override { return CAnnotationBase::Release(); }

  // IAnnotation4Base
  HRESULT ReadSvg(const TiXmlElement* element) override;
  HRESULT WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) override;
  HRESULT GetBounds(RECT* bounds, bool withHandles, float zoom) override;
  HRESULT Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth, float clipHeight, bool drawAlways,
               float zoom) override;
  HRESULT Reserved24(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT DrawSelection(ZDGraphicsContext* context, float zoom, DWORD handleFlags, bool active) override;
  HRESULT DragHandle(LONG hitCode, float zoom, float x, float y, bool keepAspect, float* distance) override;
  HRESULT Offset(float dx, float dy) override;
  LONG GetKind() override { return m_kind; }
  void StopActiveContent() override { SetActive(nullptr); }
  LONG HitTestHandles(float x, float y, float zoom, DWORD requestFlags) override;
  LONG HitTestMenuHandle(float x, float y, float zoom, DWORD requestFlags) override;
  LONG HitTestBody(float x, float y, float zoom, DWORD requestFlags) override;
  void DeflateByStroke(Gdiplus::RectF* rect, float zoom) override;
  void InflateByStroke(Gdiplus::RectF* rect, float zoom) override;

  // IAnnotation4ActiveContent, IFileBasedAnnotation
  HRESULT SetActive(IRedrawAdvise* observer) override;
  HRESULT GetFilePath(CFilePath*) override { return E_NOTIMPL; }

  // IFlashAnnotation
  HRESULT DrawPreview(ZDGraphicsContext* context) override;
  HRESULT SetFocus(bool focused, float x, float y, float zoom) override;
  HRESULT OnLeftButtonDown(UINT keyFlags, float x, float y, float zoom) override;
  HRESULT OnMouseMove(UINT keyFlags, float x, float y, float zoom) override;
  HRESULT OnLeftButtonUp(UINT keyFlags, float x, float y, float zoom) override;
  HRESULT OnRightButtonDown(UINT keyFlags, LONG x, LONG y) override;
  HRESULT OnRightButtonUp(UINT keyFlags, LONG x, LONG y) override;
  HRESULT OnKeyDown(UINT keyCode, UINT keyData) override;
  HRESULT OnChar(UINT value1, UINT value2, UINT character) override;
  HRESULT OnKeyUp(UINT keyCode, UINT keyData) override;
  HRESULT RequestRedraw(LONG, LONG) override;
  LONG ExecutePlayerCommand(LONG command) override;
  HRESULT Shutdown() override;
  HRESULT OpenMovie(LONG flags) override;
  HRESULT GetMovieFilePath(CFilePath* path) override;
  HRESULT SaveSnapshot(LONG left, LONG top, LONG right, LONG bottom, float scale, CFilePath* path) override;
  HRESULT PageToMovie(Gdiplus::PointF* out, float x, float y) override;
  HRESULT MovieToPage(Gdiplus::PointF* out, float x, float y) override;
  bool SetDropDataType(const QString& typeName, std::vector<CFilePath>* files) override;
  HRESULT SendPenData(float x, float y, const QString& t1, const QString& t2, const QString& t3, const QString& t4,
                      LONG value) override;
  HRESULT SendPenMove(float x, float y, LONG value) override;
  HRESULT SendPenDown(float x, float y, LONG value) override;
  HRESULT SendPenTrayEvent(const QString& t1, const QString& t2, const QString& t3, const QString& t4,
                           const QString& t5, LONG value) override;
  HRESULT SendPenTrayCode6() override;
  HRESULT SendPenTrayCode5() override;
  bool GetPenEventsFlag() override { return m_penEvents; }
  void ClearPenEventsFlag() override { m_penEvents = false; }
  HRESULT ForwardWindowControlEvent(int movieId, float d1, float d2, float d3, float d4, float m1, float m2, float m3,
                                    float m4) override;
  int GetMovieId() override { return m_movieId; }
  bool IsAcceptingDrops() override { return m_dropTarget; }
  void DisconnectComponents() override;
  bool CheckWindowTypeParam() override;
  HRESULT GetMovieFolder(CFolderPath* folder) override;
  bool CheckWmodeParam() override;
  bool SetPersistenceData(const QString& text) override;
  void SetWindowType(const std::string& value) override { m_params.SetParam("windowtype", value); }
  bool ApplyWindowType() override;
  void SetFrameEnabled(bool enabled) override { m_frameEnabled = enabled; }
  void SetTitleBar(int movieId, bool shown) override;
  HRESULT SendWindowControlNoticeB() override;
  HRESULT SendWindowControlNoticeA() override;
  void AnnounceFocus() override;
  void AnnounceFocusLost() override;
  void RequestPersistence() override;
  bool HasPersistence() override;
  bool GetChangedFlag() override { return m_changed; }
  void ClearChangedFlag() override { m_changed = false; }
  bool GetPersistenceData(QString* text) override;
  void GetResourcesXml(QString* xml) override;
  void SetResourcesXml(const QString& xml) override;
  void SetTransparency(int movieId, bool forced, bool liveHit) override;
  void EnableInteractionTracking() override {}
  void PromptPlayerUpdateOnce() override;
  void* GetReservedPointer() override { return nullptr; }

  // IDropTargetAnnotation
  HRESULT OnDragEnter(LONG typeCode, LONG unused) override;
  HRESULT OnDragOver(const Gdiplus::PointF& point) override;
  HRESULT OnDragLeave() override;
  HRESULT OnDrop(LONG unused, const std::vector<CFilePath>& files, const Gdiplus::PointF& point) override;
  bool AcceptsDataType(LONG typeCode) override;
  HRESULT GetDropTargetName(CFilePath* path) override;

  // Offered members of the object.
  bool MarkInteraction() {
    m_changed = true;
    return true;
  }
  HRESULT HideFrame();
  // Typed views of movie parameters.
  bool GetLoopParam();
  void SetLoopParam(bool loop);
  bool GetPlayingParam();
  bool GetMenuParam();
  bool GetDeviceFontParam();
  void GetQualityParam(std::string* value);
  void GetWmodeParam(std::string* value);
  void GetScaleModeParam(std::string* value);
  // Writes the text in the ANSI code page as "startingfile.txt" in the folder; an empty text
  // writes nothing, and a failure is not reported.
  void WriteStartingFile(LONG unused, const CFolderPath& folder, const QString& text);
  // "xlink:href" as the element carries it (the file token), and from the object's second
  // href, which nothing sets.
  HRESULT WriteMovieHref(LONG unused, IKAVRAXMLWriter* writer);
  HRESULT WriteMovieHref(IKAVRAXMLWriter* writer);
  // Read the sizes of an element, or of the first "swf" element below it, and keep nothing.
  HRESULT ProbeSize(const TiXmlElement* element);
  void ProbeLegacySwfSize(const TiXmlElement* element);
  CFlashParams& Params() { return m_params; }
  const std::string& PersistenceText() const { return m_persistence; }
  const CFlashResource& Resources() const { return m_resources; }
  const QString& Title() const { return m_title; }
  bool IsFrameEnabled() const { return m_frameEnabled; }
  float TitleBarHeight() const { return m_titleBarHeight; }
  bool IsPenSmoothing() const { return m_penSmoothing; }
  const Gdiplus::RectF& MovieRect() const { return m_movieRect; }
  SIZE NativeSize() const { return m_nativeSize; }
  const CFilePath& MoviePath() const { return m_moviePath; }
  const QString& DropDataType() const { return m_dropType; }
  const std::vector<CFilePath>& DroppedFiles() const { return m_droppedFiles; }
  void SetTemporaryFlashFolder(const CFolderPath& folder) { m_tempFolder = folder; }
  // Hands the object its container (the reader does this through CreateFlashContainer).
  void SetContainer(IFlashInterface* container);
  IFlashInterface* Container() const { return m_container; }
  // The movie's request for a new size in its own units: the object keeps its centre.
  void OnResizeRequest(int width, int height);

 protected:
  HRESULT GetKindProperty(CAnnProp& value) override;
  float SelectionLift(LONG part, bool hit, float zoom) const override;
  HRESULT SetKindProperty(const CAnnProp& value) override;

 private:
  struct Connections;
  void ConnectComponentSignals();
  void UpdateMovieRect();
  Gdiplus::PointF MovieScale();
  Gdiplus::PointF PointerToMovie(float x, float y, float zoom);
  LPARAM PackPoint(const Gdiplus::PointF& point) const;
  void Forward(UINT message, WPARAM wParam, const Gdiplus::PointF& point);
  void ReadPersistence(const TiXmlElement* element);
  void ReadMovieSource(const TiXmlElement* element);
  HRESULT WritePictureForm(int mode, IKAVRAXMLWriter* writer);
  void WritePersistence(IKAVRAXMLWriter* writer);
  // The folder-relative href joined to the movie's folder; empty when it would leave the folder.
  CFilePath JoinToMovieFolder(const std::string& href) const;
  Gdiplus::RectF TitleBarRect(float zoom) const;
  bool TitleBarApplies() const;
  HRESULT SendDropData(const std::vector<CFilePath>& files);
  HRESULT BuildDropData(const CFilePath& source, std::string* dndData, QString* typeName);
  void EmptyTemporaryFolder();

  bool m_persistenceSet = false;
  LONG m_openFlags = 0;
  bool m_opened = false;  // the container was asked to open the movie
  CFlashParams m_params;
  float m_zoom = 1.0f;
  Gdiplus::RectF m_movieRect{0, 0, 0, 0};
  SIZE m_nativeSize{64, 64};
  IRedrawAdvise* m_redraw = nullptr;
  CFilePath m_moviePath;
  std::string m_givenFileName;
  std::string m_persistence;
  std::string m_helpLink;
  std::string m_aboutLink;
  IFlashInterface* m_container = nullptr;
  QString m_fileToken;
  QString m_secondHref;  // written by the one-argument WriteMovieHref; nothing sets it
  QString m_resourcesFolderName = QStringLiteral("resources");
  bool m_penEvents = false;
  int m_movieId;
  std::unique_ptr<Connections> m_connections;
  std::vector<Gdiplus::PointF> m_penHistory;
  bool m_changed = false;
  LONG m_kind;
  bool m_transparencyForced = false;
  bool m_liveHit = true;
  bool m_frameEnabled = true;
  bool m_penSmoothing = false;
  QString m_title;
  bool m_titleBarShown = true;
  float m_titleBarHeight = 5.0f;
  bool m_dropTarget = false;
  QString m_dropType;
  bool m_dropPending = false;
  bool m_dropTypeKnown = false;
  std::vector<CFilePath> m_droppedFiles;
  CFlashResource m_resources;
  CFolderPath m_tempFolder;
  bool m_focusAnnounced = false;
};

IAnnotation4Base* CreateFlashAnnotation(ITempFileManager* files);
IAnnotation4Base* CreateFlashVideoAnnotation(ITempFileManager* files);
