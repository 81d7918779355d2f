// CEnhancedFlashLayer: the page layer between the page engine and the Flash movies on the page.
// Pen and eraser strokes that start on a movie's live area go to the movie when it takes the
// pen, and are replayed down the chain as ordinary page input when it has not claimed them
// within a second; OLE drags over a movie that takes drops go to the movie; the content,
// drag-out and window-control messages of the movie hub's host components become page objects
// and page changes.
//
// Rules: the host components are reached through the broker each time; one that is not
// registered is skipped and its messages never come. The eleven connections are cut when the layer
// is destroyed. Messages naming a movie that no object on the page plays, or data that make no
// object, change nothing. Files a movie names are taken only from below its own folder, the
// document's working folder or the gallery's content folders (links resolved first), dropped
// items only from what was dropped on it (the movie's own copies). The stopwatch reads an
// injectable clock (seconds). The drag-and-drop layer, page, tool manager and UI state outlive
// the layer. A movie's resize, title and transparency requests are each one undo step (none when
// nothing changes). UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "page/layers/layer_hosts.h"
#include "page/layers/page_layer.h"
#include "platform/com/com_ptr.h"

class CAnnProp;
class CDragAndDropLayer;
struct IAnnotation4Base;
struct IDropTargetAnnotation;
struct IFlashAnnotation;
struct IToolManager;
struct IWhiteboardPageUtilities;

class CEnhancedFlashLayer final : public CPageLayer {
 public:
  using Clock = std::function<double()>;
  static constexpr int kConnections = 11;

  CEnhancedFlashLayer(const CLayerHosts& hosts, CPageLayer* next);
  ~CEnhancedFlashLayer() override;

  HRESULT OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG* capture) override;
  HRESULT OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  void OnToolChanged(LONG toolKind, LONG contact) override;
  HRESULT OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  void OnContactCancelled(LONG contact) override;
  HRESULT OnContextMenu(UINT flags, LONG x, LONG y) override { return CPageLayer::OnContextMenu(flags, x, y); }
  void OnDragEnter(LONG dropKind, ZDImage* dragImage, BYTE copy, LONG x, LONG y) override {
    CPageLayer::OnDragEnter(dropKind, dragImage, copy, x, y);
  }
  HRESULT OnDrop(LONG dropKind, LONG x, LONG y, const std::vector<CFilePath>& files) override;
  bool CanAcceptDrop(LONG dropKind, LONG x, LONG y) override;
  void OnDragLeave() override;
  bool OnDragOver(LONG dropKind, BYTE copy, LONG x, LONG y) override;
  bool TakeFlashDragFlag() override;

  // Linked by the chain once every layer stands.
  void SetDragDropLayer(CDragAndDropLayer* layer) { m_dragDropLayer = layer; }
  // The subscriptions to the injection, window-control and drag-and-drop host components, in
  // that order; the page connects once the chain is built.
  void ConnectInjection();
  void ConnectWindowControl();
  void ConnectDragAndDrop();
  // The process clock by default; tests give their own.
  void SetClock(Clock clock) { m_clock = std::move(clock); }

  // The message handlers, as the host components call them.
  void OnContent(int movieId, int x, int y, const QString& type, const QString& data);
  void OnText(int movieId, int x, int y, const QString& text);
  void OnCapture(int movieId, int x, int y, int left, int top, int right, int bottom);
  void OnDragOut(int movieId, const QString& data, const QString& type);
  void OnDragOutCapture(int movieId, int left, int top, int right, int bottom);
  void OnDroppedItems(int movieId, const QString& text);
  void OnMove(int movieId, int dx, int dy);
  void OnGeometryRequest(int movieId);
  void OnResizeRequest(int movieId, int width, int height);
  void OnTitle(int movieId, const QString& title);
  void OnTransparency(int movieId, bool transparent, bool clickThrough);
  void OnRedrawRequest();

  // The three makers of objects from movie data (a new reference in *made).
  HRESULT MakeFromFile(const CFilePath& file, IAnnotation4Base** made);
  HRESULT MakeFromText(const QString& text, IAnnotation4Base** made);
  HRESULT MakeFromSvg(const QString& text, int movieId, IAnnotation4Base** made);

 private:
  struct QueuedPoint {
    LONG x, y;
  };
  HRESULT StartStroke(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG* capture, LONG mode);
  HRESULT ContinueStroke(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG mode);
  HRESULT EndStroke(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG mode);
  bool StrokeGoesToMovie(IFlashAnnotation* movie, USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x,
                         LONG y);
  // The movie whose live area is at the point, with its enhanced interface (null without one).
  CComPtr<IAnnotation4Base> MovieAt(LONG x, LONG y, float zoom, CComPtr<IFlashAnnotation>& movie);
  CComPtr<IDropTargetAnnotation> DropTargetAt(LONG x, LONG y);
  CComPtr<IFlashAnnotation> FindMovie(int movieId);
  CComPtr<IFlashAnnotation> FindMovie(int movieId, CComPtr<IAnnotation4Base>& object);
  // A file the movie names, confined to its folder.
  CFilePath MovieFile(int movieId, const QString& name);
  HRESULT MakeFromMovieData(int movieId, const QString& type, const QString& data, bool textToo,
                            IAnnotation4Base** made);
  HRESULT MakeFromCapture(int movieId, int left, int top, int right, int bottom, IAnnotation4Base** made);
  void PlaceForMovie(int movieId, float x, float y, IAnnotation4Base* made);
  void PlaceOnTop(IAnnotation4Base* made, float left, float top);
  // Sets a property of the movie's object with its undo step.
  void SetMovieProperty(int movieId, const CAnnProp& value);
  void StartDragOut(IAnnotation4Base* made);
  LONG PenMode(USHORT contact);
  void PenStrings(LONG contact, QString strings[5]);
  double Now() const;

  IToolManager* m_tools;
  IWhiteboardPageUtilities* m_page;
  CDragAndDropLayer* m_dragDropLayer = nullptr;
  bool m_penOnMovie = false;
  bool m_pointerDown = false;
  bool m_deciding = false;
  double m_strokeStart = 0;
  std::vector<QueuedPoint> m_queued;
  // The movie a stroke began on, its pen mode and the stroke's last point.
  CComPtr<IFlashAnnotation> m_strokeMovie;
  LONG m_strokeMode = 0;
  POINT m_strokePoint{};
  POINT m_lastPointer{};
  // Injection (content, text, capture), window control (move, geometry, resize, title,
  // transparency), drag and drop (drag out, drag-out capture, dropped items); -99 while not
  // connected.
  int m_connections[kConnections] = {-99, -99, -99, -99, -99, -99, -99, -99, -99, -99, -99};
  POINT m_lastDrop{};
  bool m_flashDragOut = false;
  CComPtr<IDropTargetAnnotation> m_dropTarget;
  Clock m_clock;
};
