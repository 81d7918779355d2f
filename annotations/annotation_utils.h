// Small functions over page objects: kind tests, common flags, centres, rotating, mirroring and
// scaling objects, bounds of arrays of objects, rendering an object into a bitmap, the files an
// object refers to, link classification, data URIs and a float bounding-box accumulator.
//
// Rules: they keep no state and work through IAnnotation4Base and the property values; the tests
// answer false for null objects and the bounds functions an empty rectangle for an empty array.
// Rendering draws with draw-always set: a rendering is an image, so screen-only effects stay off.
#pragma once

#include <QString>
#include <memory>
#include <string_view>
#include <vector>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "core/files/path.h"

class ZDBackingStore;
class ZDBitmap;

// The extent of a set of points.
class CFloatBounds {
 public:
  void Add(const Gdiplus::PointF& point);
  void Add(float x, float y) { Add(Gdiplus::PointF(x, y)); }
  void Merge(const CFloatBounds& other);

  bool IsEmpty() const { return m_empty; }
  float MinX() const { return m_minX; }
  float MaxX() const { return m_maxX; }
  float MinY() const { return m_minY; }
  float MaxY() const { return m_maxY; }
  float Width() const { return m_maxX - m_minX; }
  float Height() const { return m_maxY - m_minY; }
  Gdiplus::RectF Extent() const { return Gdiplus::RectF(m_minX, m_minY, Width(), Height()); }

 private:
  bool m_empty = true;
  float m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0;
};

// Kind tests; false for null.
bool IsTextAnnotation(IAnnotation4Base* annotation);
bool IsGroupAnnotation(IAnnotation4Base* annotation);
bool IsImageAnnotation(IAnnotation4Base* annotation);
bool IsFlashAnnotation(IAnnotation4Base* annotation);  // movie or video
// A pen, or a group whose children are all pens or such groups (an empty group counts).
bool IsPenInkOnly(IAnnotation4Base* annotation);
// A group with a text object at any depth.
bool GroupContainsText(IAnnotation4Base* annotation);
// The children of a compound (ANNPROP_CHILDREN), or null for any other object.
const CAnnotationArray* GetAnnotationChildren(IAnnotation4Base* annotation);

bool HasLockFlags(IAnnotation4Base* annotation, LONG mask);
bool IsInfiniteCloner(IAnnotation4Base* annotation);
bool HasBackgroundItemFlag(IAnnotation4Base* annotation);
// The object id, or 0 when it cannot be read.
LONG GetAnnotationId(IAnnotation4Base* annotation);
bool IsAnnotationIdInList(IAnnotation4Base* annotation, const std::vector<LONG>& ids);
// SplitStrokes; on success the flag tells whether the object was split.
HRESULT SplitAnnotationStrokes(IAnnotation4Base* annotation, LONG option, bool* split);

Gdiplus::PointF GetAnnotationCenter(IAnnotation4Base* annotation);
// Moves the object so that its centre turns by the angle about the point, and adds the angle to
// its rotation; nothing for 0.
void RotateAnnotationAboutPoint(IAnnotation4Base* annotation, const Gdiplus::PointF& point, float degrees);
// For each axis in which the reference is mirrored: moves the target to its mirror position about
// the reference's centre line and toggles the target's mirror flag.
void ApplyReferenceMirror(IAnnotation4Base* reference, IAnnotation4Base* target);
// Mirror, then turn about the reference's centre by its rotation; and the inverse.
void ApplyReferenceTransform(IAnnotation4Base* reference, IAnnotation4Base* target);
void UndoReferenceTransform(IAnnotation4Base* reference, IAnnotation4Base* target);
// Scales the frame about the page origin.
void ScaleAnnotation(IAnnotation4Base* annotation, float factor);

// Unions of GetBounds: with handles at the zoom, with handles at zoom 1, and without handles at
// zoom 1.
RECT GetAnnotationsBounds(const CAnnotationArray& annotations, float zoom);
RECT GetAnnotationsBoundsAtUnitZoom(const CAnnotationArray& annotations);
RECT GetAnnotationArrayBounds(const CAnnotationArray& annotations);

// The object drawn into a new bitmap (the caller owns it), or null. Width and height not above 0
// are taken from the object's bounds; keepAspect fits the bounds' proportions into the size.
ZDBitmap* RenderAnnotationToBitmap(IAnnotation4Base* annotation, int width, int height, bool keepAspect);
// The same drawing into a backing store the caller owns; null when the store cannot be made.
std::unique_ptr<ZDBackingStore> RenderAnnotationToStore(IAnnotation4Base* annotation, int width, int height,
                                                        bool keepAspect);

// Appends the object's sound file, picture file and attachment (a group: its children's, at any
// depth).
void CollectReferencedFiles(IAnnotation4Base* annotation, std::vector<CFilePath>& pictures,
                            std::vector<CFilePath>& sounds, std::vector<CFilePath>& attachments);

// "file://attachments": a link into the document's attachments folder (compared without case).
bool IsAttachmentLink(const QString& link);

// The link kind of a link text. True when the text is NOT a recognised link (the kind is then left
// alone); false with the kind set when it is. Schemes ignore case, the page scripts keep it.
bool ClassifyLinkTarget(const QString& text, BYTE* kind);

// Deletes every value and empties the array.
void FreeAnnotationArray(std::vector<CAnnProp*>& values);

// "data:;base64," at the start.
bool IsDataUri(std::string_view text);
// Decodes a data URI into a new file in the temporary root, named from "PGRTemp" and the given
// extension, or one chosen by the data's signature (".png", ".swf", ".flv", ".gif", else ".jpeg").
// E_INVALIDARG for a text without the prefix; otherwise the decoder's answer (E_FAIL, leaving no
// file, for bad data).
HRESULT SaveDataUriToTempFile(std::string_view text, CFilePath* path, const QString& extension);
// The attribute as "data:;base64," and the Base64 text of the file's bytes; the read error, with
// nothing written, when the file cannot be read.
HRESULT WriteFileAsBase64Attribute(const CFilePath& path, std::string_view name, IKAVRAXMLWriter* writer);
