// CoAnnotationMetafile (see annotation_metafile.h for its rules).
#include "annotations/media/annotation_metafile.h"

#include "core/xml/xml_writer.h"

namespace {

// The reveal and hatch properties are matched as a range of ids, so a new id placed between those
// two bounds is handed to the children as well.
bool IsPassedToChildren(LONG id) {
  return id == ANNPROP_OPACITY || (id >= ANNPROP_SHAPE_REVEAL_STATE && id <= ANNPROP_HATCH_FROM_REVEAL) ||
         id == ANNPROP_HATCH_COMMIT;
}

// A child that does not answer the property with S_OK counts as having no picture fill.
bool HasPictureFill(IAnnotation4Base* child) {
  CBoolProp fill(ANNPROP_PICTURE_FILL);
  return child->GetProperty(fill) == S_OK && fill.Value();
}

}  // namespace

IAnnotation4Base* CreateMetafileAnnotation(ITempFileManager* files) { return new CoAnnotationMetafile(files); }

HRESULT CoAnnotationMetafile::SetProperty(const CAnnProp& value) {
  const LONG id = value.GetId();
  if (id == ANNPROP_COLOR) return E_NOTIMPL;
  if (id == ANNPROP_FILL_COLOR) {
    for (IAnnotation4Base* child : Children())
      if (HasPictureFill(child)) child->SetProperty(value);
    return S_OK;
  }
  if (IsPassedToChildren(id)) {
    for (IAnnotation4Base* child : Children()) child->SetProperty(value);
    return S_OK;
  }
  return CCompoundAnnotation::SetProperty(value);
}

HRESULT CoAnnotationMetafile::GetProperty(CAnnProp& value) {
  switch (value.GetId()) {
    case ANNPROP_COLOR: return E_NOTIMPL;
    case ANNPROP_FILL_COLOR:
      // The first child with a picture fill speaks for all, since SetProperty gives them the same
      // colour.
      for (IAnnotation4Base* child : Children())
        if (HasPictureFill(child)) return child->GetProperty(value);
      return E_NOTIMPL;
    case ANNPROP_OPACITY:
      if (Children().empty()) return E_INVALIDARG;
      return Children().front()->GetProperty(value);
    default: return CCompoundAnnotation::GetProperty(value);
  }
}

HRESULT CoAnnotationMetafile::ReadSvg(const TiXmlElement* element) {
  const HRESULT hr = CCompoundAnnotation::ReadSvg(element);
  if (FAILED(hr)) return hr;
  // Runs from the back, so a removal does not shift the children still to be visited. Both extents
  // must be zero: a level line from (0,5) to (10,5) stays.
  for (size_t i = Children().size(); i-- > 0;) {
    float l = 0, t = 0, r = 0, b = 0;
    Children()[i]->GetRect(&l, &t, &r, &b);
    if (l == r && t == b) RemoveChildAt(i);
  }
  // The frame is computed again because the removed children no longer belong in it.
  return RecomputeFrame();
}

HRESULT CoAnnotationMetafile::WriteSvg(int mode, IKAVRAXMLWriter* writer, int page) {
  if (!writer) return E_INVALIDARG;
  // Decided before the link is opened, so the picture form does not leave an unclosed link
  // element. Below, the group is closed before the link, which keeps the nesting right.
  if (MustWriteAsPicture(mode)) return WriteAsPicture(writer);
  WriteHtmlLinkStart(mode, writer, page);
  writer->StartElement("g");
  writer->WriteAttribute("class", "metafile");
  WriteCommonSvgAttributes(mode, writer);
  WriteChildren(mode, writer);
  writer->EndElement("g");
  return WriteHtmlLinkEnd(mode, writer, page);
}
