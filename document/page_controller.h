// The page controller (INotePageController, CNotePageController): the editing side of one page.
//
// Rules: every change to a page's content goes through here; the controller records the undo step
// (callers record right before they change) and turns changes into repaint requests. Objects are
// referred to by object id; a new object is registered first and then placed. While a redraw batch
// is open, repaints join into one dirty rectangle, repainted once when the outermost batch closes
// with flushing; while changes are held, repaints leave the thumbnail alone. Ink strokes written
// close together in time and place collect in one group object (see AddInkStroke). Tick counts
// come from the injectable clock. UI thread only.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "core/files/path.h"
#include "core/zd/zd_types.h"
#include "document/page_model.h"
#include "document/spatial_index.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

class CAnnProp;
class CPageSvgContent;
class TiXmlElement;
class ZDRegion;
class IInkGroup;
struct IAnnotation4Base;
struct IDocumentServicesForSubObjects;

struct INotePageController {
  virtual ~INotePageController() = default;
  virtual HRESULT AddAnnotation(LONG id, int index) = 0;
  virtual void RemoveAnnotation(LONG id) = 0;
  virtual HRESULT MoveAnnotationsToBack(const std::vector<LONG>& ids) = 0;
  virtual HRESULT MoveAnnotationsToFront(const std::vector<LONG>& ids) = 0;
  virtual HRESULT AddInkStroke(LONG id) = 0;
  virtual void EndInkGroup() = 0;
  virtual HRESULT EraseAtPoint(float x, float y, float size) = 0;
  virtual HRESULT EraseInPolygon(const Gdiplus::PointF corners[4]) = 0;
  virtual HRESULT EraseInRegion(const ZDRegion& region) = 0;
  virtual HRESULT SplitErasedStrokes() = 0;
  virtual void ClearPage() = 0;
  virtual HRESULT SetAnnotationProperty(LONG id, const CAnnProp& value, LONG* newId) = 0;
  virtual HRESULT SetAnnotationProperties(LONG id, const std::vector<const CAnnProp*>& values, LONG* newId) = 0;
  virtual HRESULT ToggleBoolProperty(const std::vector<LONG>& ids, LONG propertyId) = 0;
  virtual float ResizeAnnotation(LONG id, float x, float y, bool keepAspect, float zoom) = 0;
  virtual float RotateAnnotation(LONG id, float x, float y, float zoom) = 0;
  virtual void RotateAnnotationBy(LONG id, float degrees) = 0;
  virtual void OffsetAnnotation(LONG id, float dx, float dy, float zoom) = 0;
  // The id of the new picture object that replaces the object, -1 when none could be made.
  virtual LONG ReplacePictureFile(LONG id, const CFilePath& file) = 0;
  virtual HRESULT PasteAnnotations(const std::vector<IAnnotation4Base*>& objects, Gdiplus::PointF* point,
                                   bool lockAndSendBack, bool cascade, LONG unused1, LONG unused2, bool centre,
                                   std::vector<LONG>* ids) = 0;
  virtual HRESULT UngroupAnnotation(LONG groupId, std::vector<LONG>* childIds) = 0;
  // The page read from a page root element, repainted when it loaded.
  virtual HRESULT LoadFromSvg(const TiXmlElement* root) = 0;
  virtual HRESULT LoadFromSnapshot(CPageSvgContent& record) = 0;
  // Sets a property on an object inside a group by rebuilding the group around a copy of the
  // object; the new group takes the old one's place. E_UNEXPECTED when the id names no group.
  virtual HRESULT SetGroupChildProperty(LONG groupId, LONG childId, const CAnnProp& value, LONG* newGroupId,
                                        LONG* newChildId) = 0;
  virtual LONG RegisterAnnotation(IAnnotation4Base* annotation) = 0;
  virtual void SetBackgroundColor(LONG colour) = 0;
  virtual void SetBackgroundPattern(IAnnotation4Base* picture) = 0;
  virtual void SetRepeatingPattern(IAnnotation4Base* picture) = 0;
  virtual void SetPageTitle(const QString& title) = 0;
  virtual void SetScreenShade(LONG left, LONG top, LONG right, LONG bottom, LONG type, bool final) = 0;
  virtual void SetPageHeight(LONG height) = 0;
  // True when the page grew.
  virtual bool SnapAnnotations(LONG unused1, LONG unused2, const std::vector<LONG>& ids) = 0;
  virtual HRESULT RecordPageState(int kind, bool keepSeparate) = 0;
  virtual HRESULT RecordSingleItemProperty(const std::vector<LONG>& ids, const CAnnProp& value) = 0;
  virtual HRESULT RecordItemProperty(const std::vector<LONG>& ids, const std::vector<const CAnnProp*>& values) = 0;
  virtual HRESULT RecordMirror(const std::vector<LONG>& ids, LONG propertyId) = 0;
  virtual HRESULT RecordBackgroundColor() = 0;
  virtual HRESULT RecordPageName() = 0;
  virtual HRESULT RecordScreenShade(int kind) = 0;
  virtual HRESULT RecordScreenShadeChange() = 0;
  virtual void DropLastUndo() = 0;
  virtual void DropUndoRecord(int index) = 0;
  virtual void RecordDragOffPage() = 0;
  virtual void RefreshThumbnail() = 0;
  virtual int BeginUndoCompound(int kind) = 0;
  virtual void EndUndoCompound() = 0;
  virtual void RedrawPage() = 0;
  virtual void BeginRedrawBatch() = 0;
  virtual void EndRedrawBatch(bool flush) = 0;
  virtual void HoldChanges() = 0;
  virtual void ReleaseChanges() = 0;
  // Grows whenever objects of the page may have moved or changed size, so caches of where they
  // lie (the painting's index) know when they are stale.
  virtual unsigned GetGeometryVersion() const = 0;
  // Objects changed their geometry by a road that does not pass through here (a live move, a
  // movie's own resize, a property set on the object itself): every index of the page forgets.
  virtual void NoteGeometryChanged() = 0;
};

struct INotePageControllerUndoHelper {
  virtual ~INotePageControllerUndoHelper() = default;
  virtual void RestoreObjectStates(const std::vector<LONG>& ids, const std::vector<CObjectState>& states) = 0;
  virtual HRESULT SetAnnotationProperty(LONG id, const CAnnProp& value, LONG* newId) = 0;
  virtual void RestoreObjectGeometry(LONG id, float rotation, float left, float top, float right, float bottom) = 0;
  virtual void BeginRedrawBatch() = 0;
  virtual void EndRedrawBatch(bool flush) = 0;
  virtual void SetBackgroundColor(LONG colour) = 0;
  virtual void SetPageTitle(const QString& title) = 0;
  virtual void SetBackgroundPattern(IAnnotation4Base* picture) = 0;
  virtual void SetRepeatingPattern(IAnnotation4Base* picture) = 0;
  virtual void SetScreenShade(LONG left, LONG top, LONG right, LONG bottom, LONG type, bool final) = 0;
  virtual HRESULT ToggleBoolProperty(const std::vector<LONG>& ids, LONG propertyId) = 0;
};

class CNotePageController final : public INotePageController, public INotePageControllerUndoHelper {
 public:
  CNotePageController(IDocumentServicesForSubObjects* services, CNotePageModel* model);
  ~CNotePageController() override;
  CNotePageController(const CNotePageController&) = delete;
  CNotePageController& operator=(const CNotePageController&) = delete;

  HRESULT AddAnnotation(LONG id, int index) override;
  void RemoveAnnotation(LONG id) override;
  HRESULT MoveAnnotationsToBack(const std::vector<LONG>& ids) override;
  HRESULT MoveAnnotationsToFront(const std::vector<LONG>& ids) override;
  HRESULT AddInkStroke(LONG id) override;
  void EndInkGroup() override;
  HRESULT EraseAtPoint(float x, float y, float size) override;
  HRESULT EraseInPolygon(const Gdiplus::PointF corners[4]) override;
  HRESULT EraseInRegion(const ZDRegion& region) override;
  HRESULT SplitErasedStrokes() override;
  void ClearPage() override;
  HRESULT SetAnnotationProperty(LONG id, const CAnnProp& value, LONG* newId) override;
  HRESULT SetAnnotationProperties(LONG id, const std::vector<const CAnnProp*>& values, LONG* newId) override;
  HRESULT ToggleBoolProperty(const std::vector<LONG>& ids, LONG propertyId) override;
  float ResizeAnnotation(LONG id, float x, float y, bool keepAspect, float zoom) override;
  float RotateAnnotation(LONG id, float x, float y, float zoom) override;
  void RotateAnnotationBy(LONG id, float degrees) override;
  void OffsetAnnotation(LONG id, float dx, float dy, float zoom) override;
  LONG ReplacePictureFile(LONG id, const CFilePath& file) override;
  HRESULT PasteAnnotations(const std::vector<IAnnotation4Base*>& objects, Gdiplus::PointF* point, bool lockAndSendBack,
                           bool cascade, LONG unused1, LONG unused2, bool centre, std::vector<LONG>* ids) override;
  HRESULT UngroupAnnotation(LONG groupId, std::vector<LONG>* childIds) override;
  HRESULT LoadFromSvg(const TiXmlElement* root) override;
  HRESULT LoadFromSnapshot(CPageSvgContent& record) override;
  HRESULT SetGroupChildProperty(LONG groupId, LONG childId, const CAnnProp& value, LONG* newGroupId,
                                LONG* newChildId) override;
  LONG RegisterAnnotation(IAnnotation4Base* annotation) override;
  void SetBackgroundColor(LONG colour) override;
  void SetBackgroundPattern(IAnnotation4Base* picture) override;
  void SetRepeatingPattern(IAnnotation4Base* picture) override;
  void SetPageTitle(const QString& title) override;
  void SetScreenShade(LONG left, LONG top, LONG right, LONG bottom, LONG type, bool final) override;
  void SetPageHeight(LONG height) override;
  bool SnapAnnotations(LONG unused1, LONG unused2, const std::vector<LONG>& ids) override;
  HRESULT RecordPageState(int kind, bool keepSeparate) override;
  HRESULT RecordSingleItemProperty(const std::vector<LONG>& ids, const CAnnProp& value) override;
  HRESULT RecordItemProperty(const std::vector<LONG>& ids, const std::vector<const CAnnProp*>& values) override;
  HRESULT RecordMirror(const std::vector<LONG>& ids, LONG propertyId) override;
  HRESULT RecordBackgroundColor() override;
  HRESULT RecordPageName() override;
  HRESULT RecordScreenShade(int kind) override;
  HRESULT RecordScreenShadeChange() override;
  void DropLastUndo() override;
  void DropUndoRecord(int index) override;
  void RecordDragOffPage() override;
  void RefreshThumbnail() override;
  int BeginUndoCompound(int kind) override;
  void EndUndoCompound() override;
  void RedrawPage() override;
  void BeginRedrawBatch() override { ++m_batchDepth; }
  void EndRedrawBatch(bool flush) override;
  void HoldChanges() override { ++m_holdCount; }
  void ReleaseChanges() override;
  unsigned GetGeometryVersion() const override { return m_geometryVersion; }
  void NoteGeometryChanged() override;

  void RestoreObjectStates(const std::vector<LONG>& ids, const std::vector<CObjectState>& states) override;
  void RestoreObjectGeometry(LONG id, float rotation, float left, float top, float right, float bottom) override;

  void RequestRedraw(const RECT& rect, bool noThumbnail);
  void InvalidateAnnotation(LONG id, bool noThumbnail);
  bool IsInGroup(LONG groupId, LONG id);
  static void CopyCommonProperties(IAnnotation4Base* from, IAnnotation4Base* to);

  CNotePageModel* GetModel() const { return m_model; }
  IInkGroup* GetCurrentInkGroup() const { return m_inkGroup.get(); }

 private:
  // The object under the id with one reference held for the scope, or empty.
  struct Ref;
  Ref Object(LONG id) const;
  RECT BoundsOf(IAnnotation4Base* annotation, float zoom) const;
  void GrowAndNotify();
  HRESULT RecreateWithProperties(LONG id, IAnnotation4Base* annotation, const std::vector<const CAnnProp*>& values,
                                 LONG* newId);
  // Erases with every object, or with those whose bounds meet the box when there is one.
  template <class Erase>
  HRESULT EraseWith(const Gdiplus::RectF* box, Erase erase);
  bool SplitInto(IAnnotation4Base* annotation, std::vector<IAnnotation4Base*>* pieces);
  // A group's replacement after splitting its children; null when nothing changed.
  std::unique_ptr<IInkGroup> SplitGroup(IAnnotation4Base* group, bool* changed);
  void AddPieces(std::vector<IAnnotation4Base*>& pieces, int index);
  // The group rebuilt around a registered copy of the child that took the value (recursively
  // through child groups that hold it); null on failure.
  std::unique_ptr<IInkGroup> RebuildGroupWith(IAnnotation4Base* group, LONG childId, const CAnnProp& value,
                                              LONG* newChildId, HRESULT* hr);

  std::unique_ptr<IInkGroup> m_inkGroup;
  DWORD m_inkStepStart = 0;
  LONG m_inkGroupId = -1;
  CNotePageModel* m_model;
  IDocumentServicesForSubObjects* m_services;
  int m_batchDepth = 0;
  RECT m_dirty{};
  int m_holdCount = 0;
  // Where the objects lie, for the eraser's steps; stale after every change but erasing.
  CSpatialIndex m_eraseIndex;
  bool m_erasing = false;
  unsigned m_geometryVersion = 0;
};
