// The page model (INotePageModel, CNotePageModel): one page of a document — its objects in drawing
// order, title, background, height, screen shade and snap guides.
//
// Rules: objects are known by object id (the document's serial numbers, also stored in each object
// as its id property). The drawing order is a list of ids, index 0 bottom-most; the object map
// keeps every object ever registered (one reference each), so removing an object only takes its id
// out of the order and undo records can bring the very same object back. Every change goes through
// the page controller; readers use INotePageModel. The page is 800 units wide and 600 to 2200 high.
// Snap points made while drawing comments are kept apart from the stored guides, so painting
// never changes what the page saves. UI thread only.
#pragma once

#include <QString>
#include <unordered_map>
#include <vector>

#include "core/files/path.h"
#include "core/zd/zd_types.h"
#include "document/snap.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct IAnnotation4Base;
struct IDocumentServicesForSubObjects;
struct IKAVRAXMLWriter;
class CPageSvgContent;
class ZDGraphicsContext;

inline constexpr int kPageWidth = 800;
inline constexpr int kMinPageHeight = 600;
inline constexpr int kMaxPageHeight = 2200;
inline constexpr LONG kWhite = 0xFFFFFF;

// One object's geometry as a page-state undo record keeps it.
struct CObjectState {
  LONG id = -1;
  float left = 0, right = 0, top = 0, bottom = 0;
  float rotation = 0;
  LONG lineDirection = 0;  // straight lines only
  bool mirrorV = false;    // property 47
  bool mirrorH = false;    // property 46
};

struct CScreenShade {
  LONG left = 0, top = 0, right = 0, bottom = 0, type = 0;
};

struct INotePageModel {
  virtual ~INotePageModel() = default;
  virtual int GetAnnotationCount() = 0;
  // A new reference, or null past the end.
  virtual IAnnotation4Base* GetAnnotationAt(int index) = 0;
  // The top-most object hit (a new reference) with its hit code; ids in the skip list are passed.
  virtual IAnnotation4Base* HitTestAnnotations(LONG x, LONG y, float zoom, DWORD flags, LONG* hitCode,
                                               const std::vector<LONG>* skip) = 0;
  virtual int IndexOfAnnotation(LONG id) = 0;
  virtual int IndexOfAnnotationById(IAnnotation4Base* annotation) = 0;
  virtual bool ContainsAnnotation(LONG id) = 0;
  // Whether in the order or not (a new reference); null for an unknown id.
  virtual IAnnotation4Base* GetAnnotationById(LONG id) = 0;
  virtual bool HasPageLinkTo(const QString& pageName) = 0;
  virtual bool HasAttachmentLink(const std::vector<QString>& attachmentNames) = 0;
  virtual IAnnotation4Base* GetBackgroundPattern() = 0;
  virtual IAnnotation4Base* GetRepeatingPattern() = 0;
  virtual LONG GetPageHeight() = 0;
  virtual LONG GetContentHeight() = 0;
  virtual int GetThumbnailWidth() = 0;
  virtual QString GetPageTitle() = 0;
  // Answers the type.
  virtual LONG GetScreenShade(LONG* left, LONG* top, LONG* right, LONG* bottom) = 0;
  virtual LONG GetBackgroundColor() = 0;
  // The page drawn to fit the largest size, saved as an image file chosen by the extension;
  // the save's failure is answered.
  virtual HRESULT ExportPageImage(const CFilePath& path, int maxWidth, int maxHeight, bool lowQuality) = 0;
  // The page as its page file element, in the write mode.
  virtual HRESULT WritePage(IKAVRAXMLWriter* writer, int mode, int pageIndex) = 0;
  virtual HRESULT ExportAsGalleryItem(const CFilePath& package) = 0;
  // A new page record filled with this page; the caller owns it.
  virtual HRESULT CreateSnapshot(CPageSvgContent** record) = 0;
  // The page drawn into the rectangle (pixels), live Flash objects included.
  virtual void DrawPage(ZDGraphicsContext* context, LONG x, LONG y, LONG width, LONG height) = 0;
  virtual RECT GetThumbnailRect(LONG left, LONG top, LONG right) = 0;
  virtual void UpdateThumbnail() = 0;
  virtual bool IsBlank(bool countLockedObjects) = 0;
  virtual void DrawSnapTargets(ZDGraphicsContext* context) = 0;
  virtual void DrawObjectComments(ZDGraphicsContext* context) = 0;
  // The drawing order's ids, index 0 bottom-most; valid until the order changes.
  virtual const std::vector<LONG>& GetOrder() const = 0;
  // Grows with every change of the drawing order, so caches of it know when they are stale.
  virtual unsigned GetOrderVersion() const = 0;
};

struct INotePageModelUndoHelper {
  virtual ~INotePageModelUndoHelper() = default;
  // The order into ids and one state per object; with descend, groups add their children's
  // states depth first after their own. Answers the number of ids.
  virtual int CaptureObjectStates(std::vector<LONG>* ids, std::vector<CObjectState>* states, bool descend) = 0;
  virtual IAnnotation4Base* GetAnnotationById(LONG id) = 0;
  virtual LONG GetBackgroundColor() = 0;
  virtual IAnnotation4Base* GetBackgroundPattern() = 0;
  virtual IAnnotation4Base* GetRepeatingPattern() = 0;
  virtual QString GetPageName() = 0;
  virtual QString GetPageTitle() = 0;
  virtual LONG GetScreenShade(LONG* left, LONG* top, LONG* right, LONG* bottom) = 0;
};

class CNotePageModel final : public INotePageModel, public INotePageModelUndoHelper {
 public:
  CNotePageModel(IDocumentServicesForSubObjects* services, const QString& pageName, const QString& pageTitle);
  ~CNotePageModel() override;
  CNotePageModel(const CNotePageModel&) = delete;
  CNotePageModel& operator=(const CNotePageModel&) = delete;

  // INotePageModel
  int GetAnnotationCount() override { return static_cast<int>(m_order.size()); }
  IAnnotation4Base* GetAnnotationAt(int index) override;
  IAnnotation4Base* HitTestAnnotations(LONG x, LONG y, float zoom, DWORD flags, LONG* hitCode,
                                       const std::vector<LONG>* skip) override;
  int IndexOfAnnotation(LONG id) override;
  int IndexOfAnnotationById(IAnnotation4Base* annotation) override;
  bool ContainsAnnotation(LONG id) override { return IndexOfAnnotation(id) >= 0; }
  IAnnotation4Base* GetAnnotationById(LONG id) override;
  bool HasPageLinkTo(const QString& pageName) override;
  bool HasAttachmentLink(const std::vector<QString>& attachmentNames) override;
  IAnnotation4Base* GetBackgroundPattern() override;
  IAnnotation4Base* GetRepeatingPattern() override;
  LONG GetPageHeight() override { return m_height; }
  LONG GetContentHeight() override;
  int GetThumbnailWidth() override { return m_thumbnailWidth; }
  QString GetPageTitle() override { return m_title; }
  LONG GetScreenShade(LONG* left, LONG* top, LONG* right, LONG* bottom) override;
  LONG GetBackgroundColor() override { return m_background; }
  HRESULT ExportPageImage(const CFilePath& path, int maxWidth, int maxHeight, bool lowQuality) override;
  HRESULT WritePage(IKAVRAXMLWriter* writer, int mode, int pageIndex) override;
  HRESULT ExportAsGalleryItem(const CFilePath& package) override;
  HRESULT CreateSnapshot(CPageSvgContent** record) override;
  void DrawPage(ZDGraphicsContext* context, LONG x, LONG y, LONG width, LONG height) override;
  RECT GetThumbnailRect(LONG left, LONG top, LONG right) override;
  void UpdateThumbnail() override;
  bool IsBlank(bool countLockedObjects) override;
  void DrawSnapTargets(ZDGraphicsContext* context) override;
  void DrawObjectComments(ZDGraphicsContext* context) override;

  // INotePageModelUndoHelper
  int CaptureObjectStates(std::vector<LONG>* ids, std::vector<CObjectState>* states, bool descend) override;
  QString GetPageName() override { return m_name; }

  // Gives the object the next serial number as its id and keeps it (one reference); a group's
  // children without an id are registered the same way. The id is not put into the order.
  LONG RegisterAnnotation(IAnnotation4Base* annotation);
  // -1 or past the count puts it on top. An infinite cloner placed on the page stops being one
  // and loses its lock. E_INVALIDARG for -1 or an id not registered here.
  HRESULT InsertAnnotationId(LONG id, int index);
  void RemoveAnnotationId(LONG id);
  void RemoveUnlockedAnnotations();
  // True when the page grew to hold its lowest object (plus a margin of 30, at most 2200).
  bool GrowToFitContent();
  void SetMinimumHeight(LONG height);
  // With final set, a shade close to an edge snaps to that edge and becomes a full shade.
  void SetScreenShade(LONG left, LONG top, LONG right, LONG bottom, LONG type, bool final);
  void SetBackgroundColor(LONG colour) { m_background = colour; }
  void SetPageTitle(const QString& title) { m_title = title; }
  void SetBackgroundPattern(IAnnotation4Base* picture);
  void SetRepeatingPattern(IAnnotation4Base* picture);
  // Takes the record's shade, height (at least 600), title, colour, guides and pictures, and
  // registers its objects and puts them on top, in order; objects already here stay.
  HRESULT LoadFromSnapshot(CPageSvgContent& record);
  // Fills the record with this page (references added).
  void SaveToSnapshot(CPageSvgContent& record);
  // Replaces the group in the order by its children, which take its mirror state and rotation.
  HRESULT UngroupById(LONG groupId, std::vector<LONG>* childIds);
  // Appends every object of the order (a new reference each).
  void CollectAnnotations(std::vector<IAnnotation4Base*>* annotations);
  // Undo and redo replace the whole drawing order.
  void SetOrder(const std::vector<LONG>& ids) {
    m_order = ids;
    ++m_orderVersion;
  }
  unsigned GetOrderVersion() const override { return m_orderVersion; }
  const std::vector<LONG>& GetOrder() const override { return m_order; }

  CSnapGuideList& SnapGuides() { return m_snaps; }
  // The nearest guide named so, among the stored guides and the comment points of the last paint.
  bool FindSnapTarget(float x, float y, const std::string& name, Gdiplus::PointF* caught) const;

 private:
  IAnnotation4Base* Lookup(LONG id) const;
  float LowestObjectBottom(float start);
  void CaptureObject(IAnnotation4Base* annotation, std::vector<CObjectState>* states, bool descend);

  int m_thumbnailWidth = 80;
  std::vector<LONG> m_order;
  unsigned m_orderVersion = 0;
  std::unordered_map<LONG, IAnnotation4Base*> m_objects;
  QString m_name;
  IDocumentServicesForSubObjects* m_services;
  CScreenShade m_shade;
  CSnapGuideList m_snaps;
  CSnapGuideList m_commentSnaps;  // rebuilt at every comment paint, never saved
  LONG m_height = kMinPageHeight;
  QString m_title;
  LONG m_background = kWhite;
  IAnnotation4Base* m_pattern = nullptr;
  IAnnotation4Base* m_repeatingPattern = nullptr;
};

// The object's state record (its geometry, line direction and mirror flags).
CObjectState CaptureObjectState(IAnnotation4Base* annotation);
