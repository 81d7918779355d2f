// CoAnnotationCollection, the group: a compound that users make by grouping objects, that
// collects consecutive ink strokes, and that holds the pieces of converted text and of printed or
// imported pages. Through IAnnotation4List the page engine, the document model and the clipboard
// add, remove and enumerate its children.
//
// Rules: a group presents its children's properties as its own (the common value, the mixed
// marker with S_FALSE when they differ; for the font, what all their fonts share) and hands what
// is set to every child. It keeps a flat list of every child and grandchild (no references) for
// its widest line. In the file each child stands at its page position and rotation; reading turns
// the children back into the group's unrotated frame, so a rotated group survives a write and a
// read. A group read with no child that could be read fails to read, as the element factory
// refuses a "g" group with no children.
#pragma once

#include "annotations/annotation_compound.h"

struct IAnnotation4List : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = IID_IAnnotation4List;

  virtual LONG GetCount() = 0;
  // The child with a reference added; null past the end.
  virtual HRESULT GetAt(LONG index, IAnnotation4Base** child) = 0;
  virtual LONG IndexOf(IAnnotation4Base* child) = 0;
  // S_FALSE when it is no child.
  virtual HRESULT Remove(IAnnotation4Base* child) = 0;
  // The first direct child with a snap hint, with a reference added; S_FALSE when none has one.
  virtual HRESULT FindSnapHintChild(IAnnotation4Base** child) = 0;
  // Index -1 or past the end appends; E_INVALIDARG for null or an object that is no page item.
  virtual HRESULT InsertAt(IAnnotation4Base* child, LONG index) = 0;
  virtual HRESULT AppendFrom(IAnnotation4List* other) = 0;
  virtual HRESULT Clear() = 0;

 protected:
  ~IAnnotation4List() override = default;
};

class CoAnnotationCollection final : public CCompoundAnnotation, public IAnnotation4List {
 public:
  explicit CoAnnotationCollection(ITempFileManager* files) : CCompoundAnnotation(files) {}

  // IUnknown, for both interfaces.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return CCompoundAnnotation::AddRef(); }
  ULONG Release() override { return CCompoundAnnotation::Release(); }

  // IAnnotation4List
  LONG GetCount() override { return static_cast<LONG>(Children().size()); }
  HRESULT GetAt(LONG index, IAnnotation4Base** child) override;
  LONG IndexOf(IAnnotation4Base* child) override;
  HRESULT Remove(IAnnotation4Base* child) override;
  HRESULT FindSnapHintChild(IAnnotation4Base** child) override;
  HRESULT InsertAt(IAnnotation4Base* child, LONG index) override;
  HRESULT AppendFrom(IAnnotation4List* other) override;
  HRESULT Clear() override;

  // IAnnotation4Base
  LONG GetKind() override { return ANNKIND_GROUP; }
  HRESULT GetProperty(CAnnProp& value) override;
  HRESULT SetProperty(const CAnnProp& value) override;
  HRESULT SetInkStyle(LONG unused1, LONG unused2, LONG colour, float thickness, LONG transparency) override;
  HRESULT GetBounds(RECT* bounds, bool withHandles, float zoom) override;
  HRESULT EraseAtPoint(float x, float y, float radius, RECT* changed) override;
  HRESULT EraseInPolygon(const Gdiplus::PointF corners[4], RECT* changed) override;
  HRESULT EraseInRegion(const ZDRegion& region, RECT* changed) override;
  HRESULT GetPoints(LONG selector, std::vector<Gdiplus::PointF>* points, LONG option) override;
  HRESULT SplitStrokes(bool* split, LONG option) override;
  // With children, each child draws its own inside the group's rotation and mirroring (as the
  // children themselves are drawn); then the group draws its own.
  HRESULT DrawLinkIcon(ZDGraphicsContext* context, float zoom) override;
  HRESULT DrawSoundIcon(ZDGraphicsContext* context, float zoom) override;
  HRESULT DrawDecorations(ZDGraphicsContext* context, float zoom, DWORD animationStartTick) override;
  bool MustWriteAsPicture(int mode) override;
  HRESULT WriteSvg(int mode, IKAVRAXMLWriter* writer, int page) override;
  HRESULT ReadSvg(const TiXmlElement* element) override;

  const CAnnotationArray& Flattened() const { return m_flattened; }
  LONG WidestLine() const { return m_widestLine; }

 private:
  void AddFlattened(IAnnotation4Base* child);
  void RebuildFlattened();
  HRESULT AggregateFromChildren(CAnnProp& value);
  // Runs the drawing for each child with the group's drawing transform; the transform is restored.
  template <class DrawChild>
  void DrawInChildren(ZDGraphicsContext* context, DrawChild draw);
  // A rectangle a child reports in the group's frame, as the box of its page position.
  RECT ToPage(RECT rect);

  CAnnotationArray m_flattened;
  LONG m_widestLine = 0;
};

IAnnotation4Base* CreateGroupAnnotation(ITempFileManager* files);
