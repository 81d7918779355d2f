// Annotation utilities.
#include "annotations/annotation_utils.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "annotations/transform_routines.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/zd_backing_store.h"
#include "core/zd/zd_image.h"

using Gdiplus::PointF;

namespace {

// Compared without regard to case by IsAttachmentLink, and without asking for a separator after
// it.
constexpr std::string_view kAttachmentPrefix = "file://attachments";
// Used both to recognise a data URI and as the prefix handed over when a file is written as one,
// so the two directions stay matched.
constexpr std::string_view kDataPrefix = "data:;base64,";

// A null object counts as kind 0, which lets the kind tests below take null without a check of
// their own.
LONG KindOf(IAnnotation4Base* annotation) { return annotation ? annotation->GetKind() : 0; }

// Answers false for a null object, for any result other than S_OK and for a stored false, so
// callers cannot tell these cases apart.
bool GetBool(IAnnotation4Base* annotation, LONG id) {
  CBoolProp value(id);
  return annotation && annotation->GetProperty(value) == S_OK && value.Value();
}

// Joins the rectangles that the bounds callback returns, skipping null entries before the callback
// sees them. An empty array, or one with only nulls, gives the zero rectangle.
template <class Bounds>
RECT UnionOfBounds(const CAnnotationArray& annotations, Bounds bounds) {
  RECT all{};
  bool first = true;
  for (IAnnotation4Base* annotation : annotations) {
    if (!annotation) continue;
    const RECT one = bounds(annotation);
    // The first rectangle is taken whole. Joining it to the zero start value would pull in the
    // origin: a lone object from 50 to 80 would come out as 0 to 80.
    if (first) {
      all = one;
      first = false;
      continue;
    }
    all.left = std::min(all.left, one.left);
    all.top = std::min(all.top, one.top);
    all.right = std::max(all.right, one.right);
    all.bottom = std::max(all.bottom, one.bottom);
  }
  return all;
}

// The annotation must not be null; UnionOfBounds has already dropped such entries.
RECT BoundsOf(IAnnotation4Base* annotation, bool withHandles, float zoom) {
  RECT rect{};
  annotation->GetBounds(&rect, withHandles, zoom);
  return rect;
}

// The flag starts as false, so a target that leaves the value untouched is treated as not mirrored
// and gets true.
void ToggleMirror(IAnnotation4Base* target, LONG id) {
  CBoolProp flag(id);
  target->GetProperty(flag);
  target->SetProperty(CBoolProp(id, !flag.Value()));
}

}  // namespace

// --- Float bounds ---------------------------------------------------------------------------

void CFloatBounds::Add(const PointF& point) {
  // The first point sets both ends of each range, so the fields' earlier values never count.
  // Adding (3, 5) and then (1, 9) gives X from 1 to 3 and Y from 5 to 9.
  if (m_empty) {
    m_minX = m_maxX = point.X;
    m_minY = m_maxY = point.Y;
    m_empty = false;
    return;
  }
  m_minX = std::min(m_minX, point.X);
  m_maxX = std::max(m_maxX, point.X);
  m_minY = std::min(m_minY, point.Y);
  m_maxY = std::max(m_maxY, point.Y);
}

void CFloatBounds::Merge(const CFloatBounds& other) {
  // Empty bounds hold no meaningful limits, so they must not take part in the comparison; an empty
  // receiver simply takes over the other's limits.
  if (other.m_empty) return;
  if (m_empty) {
    *this = other;
    return;
  }
  m_minX = std::min(m_minX, other.m_minX);
  m_maxX = std::max(m_maxX, other.m_maxX);
  m_minY = std::min(m_minY, other.m_minY);
  m_maxY = std::max(m_maxY, other.m_maxY);
}

// --- Kind tests and common flags ------------------------------------------------------------

bool IsTextAnnotation(IAnnotation4Base* annotation) { return KindOf(annotation) == ANNKIND_TEXT; }
bool IsGroupAnnotation(IAnnotation4Base* annotation) { return KindOf(annotation) == ANNKIND_GROUP; }
bool IsImageAnnotation(IAnnotation4Base* annotation) { return KindOf(annotation) == ANNKIND_PICTURE; }
bool IsFlashAnnotation(IAnnotation4Base* annotation) {
  const LONG kind = KindOf(annotation);
  return kind == ANNKIND_FLASH || kind == ANNKIND_FLASH_VIDEO;
}

// The array belongs to the compound, so the pointer must not be freed or kept beyond the
// compound's life. Null means no object or no answer to the property, while an empty array is a
// valid result.
const CAnnotationArray* GetAnnotationChildren(IAnnotation4Base* annotation) {
  if (!annotation) return nullptr;
  CAnnotationArrayPtrProp children(ANNPROP_CHILDREN);
  if (annotation->GetProperty(children) != S_OK) return nullptr;
  return children.Value();
}

// Walks nested groups to the leaves and stops at the first one that is not a pen. An empty group,
// or one that yields no child array, counts as pen only.
bool IsPenInkOnly(IAnnotation4Base* annotation) {
  if (!IsGroupAnnotation(annotation)) return KindOf(annotation) == ANNKIND_PEN;
  const CAnnotationArray* children = GetAnnotationChildren(annotation);
  if (!children) return true;
  return std::all_of(children->begin(), children->end(), [](IAnnotation4Base* child) { return IsPenInkOnly(child); });
}

// Searches nested groups too, but a text object passed directly gives false because only groups
// are looked into.
bool GroupContainsText(IAnnotation4Base* annotation) {
  if (!IsGroupAnnotation(annotation)) return false;
  const CAnnotationArray* children = GetAnnotationChildren(annotation);
  if (!children) return false;
  return std::any_of(children->begin(), children->end(),
                     [](IAnnotation4Base* child) { return IsTextAnnotation(child) || GroupContainsText(child); });
}

// True when at least one bit of the mask is set, not necessarily all of them. The mixed marker -1
// has every bit set, so it matches any positive mask.
bool HasLockFlags(IAnnotation4Base* annotation, LONG mask) {
  CLongProp flags(ANNPROP_LOCK_FLAGS);
  return annotation && annotation->GetProperty(flags) == S_OK && (flags.Value() & mask) > 0;
}

bool IsInfiniteCloner(IAnnotation4Base* annotation) { return GetBool(annotation, ANNPROP_INFINITE_CLONER); }
bool HasBackgroundItemFlag(IAnnotation4Base* annotation) { return GetBool(annotation, ANNPROP_FLAG_22); }

// Zero stands for both a null object and a failed read, so a caller cannot tell it from an object
// whose id is 0.
LONG GetAnnotationId(IAnnotation4Base* annotation) {
  CLongProp id(ANNPROP_OBJECT_ID);
  if (!annotation || FAILED(annotation->GetProperty(id))) return 0;
  return id.Value();
}

// Null is ruled out first, since GetAnnotationId would turn it into 0 and match a list that holds
// 0.
bool IsAnnotationIdInList(IAnnotation4Base* annotation, const std::vector<LONG>& ids) {
  if (!annotation) return false;
  return std::find(ids.begin(), ids.end(), GetAnnotationId(annotation)) != ids.end();
}

HRESULT SplitAnnotationStrokes(IAnnotation4Base* annotation, LONG option, bool* split) {
  if (!annotation) return E_INVALIDARG;
  // The local flag lets callers pass null for split, and leaves their variable unchanged when the
  // call fails.
  bool wasSplit = false;
  const HRESULT hr = annotation->SplitStrokes(&wasSplit, option);
  if (SUCCEEDED(hr) && split) *split = wasSplit;
  return hr;
}

// --- Moving, turning, mirroring and scaling -------------------------------------------------

PointF GetAnnotationCenter(IAnnotation4Base* annotation) {
  float left = 0, top = 0, right = 0, bottom = 0;
  if (annotation) annotation->GetRect(&left, &top, &right, &bottom);
  return PointF((left + right) / 2, (top + bottom) / 2);
}

// Moves the object's centre along a circle around the point, then adds the same angle to its own
// rotation. Both steps are needed: the offset alone would move it without turning it, the rotation
// alone would turn it in place.
void RotateAnnotationAboutPoint(IAnnotation4Base* annotation, const PointF& point, float degrees) {
  if (!annotation || degrees == 0) return;
  const PointF centre = GetAnnotationCenter(annotation);
  PointF turned = centre;
  RotatePointAboutCentre(&turned, point, degrees);
  annotation->Offset(turned.X - centre.X, turned.Y - centre.Y);
  annotation->SetRotation(annotation->GetRotation() + degrees);
}

// Reflects the target across the reference's centre lines, once for each mirror flag set on the
// reference. Running it twice restores the target, which is why the undo can use the same
// function.
void ApplyReferenceMirror(IAnnotation4Base* reference, IAnnotation4Base* target) {
  if (!reference || !target) return;
  const PointF referenceCentre = GetAnnotationCenter(reference);
  const PointF targetCentre = GetAnnotationCenter(target);
  if (GetBool(reference, ANNPROP_MIRROR_H)) {
    // Reflection sends x to 2c - x, so the shift is 2c - 2x. With the reference centre at 100 and
    // the target centre at 30, the target moves by 140 to 170. This changes no Y value, so the
    // centre read above still serves the vertical step.
    target->Offset(2 * referenceCentre.X - 2 * targetCentre.X, 0);
    ToggleMirror(target, ANNPROP_MIRROR_H);
  }
  if (GetBool(reference, ANNPROP_MIRROR_V)) {
    target->Offset(0, 2 * referenceCentre.Y - 2 * targetCentre.Y);
    ToggleMirror(target, ANNPROP_MIRROR_V);
  }
}

void ApplyReferenceTransform(IAnnotation4Base* reference, IAnnotation4Base* target) {
  if (!reference || !target) return;
  // The mirror comes before the rotation. Swapping the two would give another result whenever both
  // are in effect, and UndoReferenceTransform relies on this order.
  ApplyReferenceMirror(reference, target);
  RotateAnnotationAboutPoint(target, GetAnnotationCenter(reference), reference->GetRotation());
}

void UndoReferenceTransform(IAnnotation4Base* reference, IAnnotation4Base* target) {
  if (!reference || !target) return;
  // Steps are undone in reverse: the rotation is taken back first, then the mirror, which is its
  // own inverse.
  RotateAnnotationAboutPoint(target, GetAnnotationCenter(reference), -reference->GetRotation());
  ApplyReferenceMirror(reference, target);
}

// Scales about the origin, so the position changes along with the size: (10, 20, 30, 40) with
// factor 2 becomes (20, 40, 60, 80).
void ScaleAnnotation(IAnnotation4Base* annotation, float factor) {
  if (!annotation) return;
  float left = 0, top = 0, right = 0, bottom = 0;
  annotation->GetRect(&left, &top, &right, &bottom);
  annotation->SetRect(left * factor, top * factor, right * factor, bottom * factor);
}

// --- Bounds of arrays -----------------------------------------------------------------------

RECT GetAnnotationsBounds(const CAnnotationArray& annotations, float zoom) {
  return UnionOfBounds(annotations, [zoom](IAnnotation4Base* a) { return BoundsOf(a, true, zoom); });
}

RECT GetAnnotationsBoundsAtUnitZoom(const CAnnotationArray& annotations) {
  return GetAnnotationsBounds(annotations, 1.0f);
}

RECT GetAnnotationArrayBounds(const CAnnotationArray& annotations) {
  return UnionOfBounds(annotations, [](IAnnotation4Base* a) { return BoundsOf(a, false, 1.0f); });
}

// --- Rendering ------------------------------------------------------------------------------

namespace {

struct RenderSize {
  int width;
  int height;
};

// Chooses the bitmap size from the bounds and the requested sides, where a side of zero or less
// means not given. With both sides given they form a box, with one given the other follows from
// the aspect, and with neither the bounds' own size is used.
RenderSize ChooseRenderSize(float boundsWidth, float boundsHeight, int width, int height, bool keepAspect) {
  // Bounds less than one unit high are treated as square, which avoids dividing by zero.
  float aspect = boundsHeight < 1 ? 1.0f : boundsWidth / boundsHeight;
  // Bounds with no width give an aspect of 0, which the division by aspect below could not take.
  // Written with a negation, the test catches NaN as well.
  if (!(aspect > 0)) aspect = 1.0f;
  RenderSize size{0, 0};
  // Very narrow bounds are sent here even without a height, because the next branch divides by
  // boundsWidth.
  if (width > 0 && (height > 0 || boundsWidth < 1)) {
    size = {width, height};
    // Fits by height first, then by width if that is too wide. Bounds of 200 by 100 in a 100 by
    // 100 box first give a width of 200, which exceeds 100, so the size becomes 100 by 50.
    if (keepAspect) {
      size.width = static_cast<int>(aspect * static_cast<float>(height));
      if (size.width > width) size = {width, std::min(height, static_cast<int>(static_cast<float>(width) / aspect))};
    }
  } else if (width > 0) {
    // Bounds of 200 by 100 with a width of 50 give a height of 25.
    size = {width, static_cast<int>(boundsHeight / boundsWidth * static_cast<float>(width))};
  } else if (height > 0) {
    size = {boundsHeight < 1 ? 0 : static_cast<int>(aspect * static_cast<float>(height)), height};
  } else {
    size = {static_cast<int>(boundsWidth), static_cast<int>(boundsHeight)};
  }
  // Truncation or thin bounds can leave a side at 0, so each side is raised to at least one pixel.
  size.width = std::max(size.width, 1);
  size.height = std::max(size.height, 1);
  return size;
}

}  // namespace

// Measures the object without handles at zoom 1, sizes a store to suit, and draws with the bounds'
// top left corner moved to the bitmap's origin. Returns null for a null object or when the store
// has no context.
std::unique_ptr<ZDBackingStore> RenderAnnotationToStore(IAnnotation4Base* annotation, int width, int height,
                                                        bool keepAspect) {
  if (!annotation) return nullptr;
  RECT bounds{};
  annotation->GetBounds(&bounds, false, 1.0f);
  const auto boundsWidth = static_cast<float>(bounds.right - bounds.left);
  const auto boundsHeight = static_cast<float>(bounds.bottom - bounds.top);
  const RenderSize size = ChooseRenderSize(boundsWidth, boundsHeight, width, height, keepAspect);

  auto store = std::make_unique<ZDBackingStore>(size.width, size.height, true);
  ZDGraphicsContext* context = store->GetContext();
  if (!context) return nullptr;
  // Text is drawn on white, as it is on a page; everything else keeps a transparent background.
  if (IsTextAnnotation(annotation)) store->FillRect(0xFFFFFFFFu);
  context->SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  // One scale serves both directions, so the drawing is not distorted. The larger ratio wins:
  // bounds of 200 by 100 on a 100 by 100 bitmap give 0.5 and 1, so 1 is used and the drawing runs
  // past the right edge. The inner limits of 1 prevent division by zero.
  const float scale = std::max(static_cast<float>(size.width) / std::max(boundsWidth, 1.0f),
                               static_cast<float>(size.height) / std::max(boundsHeight, 1.0f));
  context->ScaleTransform(scale, scale);
  context->TranslateTransform(static_cast<float>(-bounds.left), static_cast<float>(-bounds.top));
  annotation->Draw(context, 0, 0, 10000, 10000, true, 1.0f);
  return store;
}

// The bitmap is detached because the store is destroyed on return.
ZDBitmap* RenderAnnotationToBitmap(IAnnotation4Base* annotation, int width, int height, bool keepAspect) {
  std::unique_ptr<ZDBackingStore> store = RenderAnnotationToStore(annotation, width, height, keepAspect);
  return store ? store->DetachBitmap() : nullptr;
}

// --- Referenced files -----------------------------------------------------------------------

void CollectReferencedFiles(IAnnotation4Base* annotation, std::vector<CFilePath>& pictures,
                            std::vector<CFilePath>& sounds, std::vector<CFilePath>& attachments) {
  if (!annotation) return;
  CStringProp sound(ANNPROP_SOUND_RESOLVED);
  if (annotation->GetProperty(sound) == S_OK) sounds.emplace_back(sound.Value());
  CStringProp picture(ANNPROP_IMAGE_FILE_PATH);
  if (annotation->GetProperty(picture) == S_OK) pictures.emplace_back(picture.Value());
  CStringProp link(ANNPROP_LINK);
  // The raw link decides whether this is an attachment, but the resolved form goes into the list.
  // Web links and page commands are therefore left out.
  if (annotation->GetProperty(link) == S_OK && IsAttachmentLink(link.Value())) {
    CStringProp resolved(ANNPROP_LINK_RESOLVED);
    if (annotation->GetProperty(resolved) == S_OK) attachments.emplace_back(resolved.Value());
  }
  if (!IsGroupAnnotation(annotation)) return;
  if (const CAnnotationArray* children = GetAnnotationChildren(annotation)) {
    for (IAnnotation4Base* child : *children) CollectReferencedFiles(child, pictures, sounds, attachments);
  }
}

// --- Links ----------------------------------------------------------------------------------

bool IsAttachmentLink(const QString& link) {
  return link.size() >= static_cast<qsizetype>(kAttachmentPrefix.size()) &&
         link.left(kAttachmentPrefix.size()).compare(QLatin1String(kAttachmentPrefix), Qt::CaseInsensitive) == 0;
}

// Returns false and sets kind when the text starts with a known prefix. Returns true for empty or
// unrecognised text and then leaves kind untouched, so the caller must not read it without having
// set it.
bool ClassifyLinkTarget(const QString& text, BYTE* kind) {
  if (text.isEmpty()) return true;
  static constexpr std::array<const char*, 10> kWebSchemes = {
      "http://", "https://",    "ftp://",    "mailto:", "gopher://",
      "nntp://", "prospero://", "telnet://", "news:",   "wais://"};
  const QString lower = text.toLower();
  for (const char* scheme : kWebSchemes) {
    if (lower.startsWith(QLatin1String(scheme))) {
      *kind = 0;
      return false;
    }
  }
  if (lower.startsWith(QLatin1String("file://"))) {
    *kind = 1;
    return false;
  }
  struct Script {
    const char* text;
    BYTE kind;
  };
  static constexpr std::array<Script, 5> kScripts = {
      {{"page://", 6}, {"firstPage();", 2}, {"lastPage();", 3}, {"nextPage();", 5}, {"previousPage();", 4}}};
  for (const Script& script : kScripts) {
    if (text.startsWith(QLatin1String(script.text))) {
      *kind = script.kind;
      return false;
    }
  }
  return true;
}

// The array must own its values, such as those from NewPropertyValue or Clone. Clearing it
// afterwards leaves no dangling pointers, and null entries do no harm.
void FreeAnnotationArray(std::vector<CAnnProp*>& values) {
  for (CAnnProp* value : values) delete value;
  values.clear();
}

// --- Data URIs ------------------------------------------------------------------------------

bool IsDataUri(std::string_view text) { return text.substr(0, kDataPrefix.size()) == kDataPrefix; }

namespace {

// Guesses the extension from the first decoded bytes. Eight base64 characters hold up to six
// bytes, enough for the signatures tested here; data that cannot be decoded or matches none of
// them is named .jpeg.
QString ExtensionFromSignature(std::string_view data) {
  QByteArray head;
  if (!Base64Decode(data.substr(0, 8), head)) head.clear();
  // The size check lets short data fail the test instead of reading past the end.
  const auto at = [&](int i, char c) { return head.size() > i && head[i] == c; };
  if (at(1, 'P') && at(2, 'N') && at(3, 'G')) return QStringLiteral(".png");
  if (at(0, 'F') && at(1, 'W') && at(2, 'S')) return QStringLiteral(".swf");
  if (at(0, 'F') && at(1, 'L') && at(2, 'V')) return QStringLiteral(".flv");
  if (at(0, 'G') && at(1, 'I') && at(2, 'F')) return QStringLiteral(".gif");
  return QStringLiteral(".jpeg");
}

}  // namespace

// An extension given by the caller takes precedence over the signature. The path is set before
// decoding, so after a decoding failure it names a file that has been deleted; check the result
// before using it.
HRESULT SaveDataUriToTempFile(std::string_view text, CFilePath* path, const QString& extension) {
  if (!path || !IsDataUri(text)) return E_INVALIDARG;
  const std::string_view data = text.substr(kDataPrefix.size());
  *path = MakeUniqueTempPath(extension.isEmpty() ? ExtensionFromSignature(data) : extension);
  const HRESULT hr = Base64DecodeToFile(*path, data);
  // The name was reserved with an empty file; bad data leaves nothing behind.
  if (FAILED(hr)) DeleteFileForced(*path);
  return hr;
}

HRESULT WriteFileAsBase64Attribute(const CFilePath& path, std::string_view name, IKAVRAXMLWriter* writer) {
  if (!writer) return E_INVALIDARG;
  std::string text;
  // The file is read completely before the writer is touched, so a read failure adds no attribute.
  const HRESULT hr = ReadFileAsBase64(path, text, kDataPrefix);
  if (FAILED(hr)) return hr;
  writer->WriteAttribute(name, text);
  return S_OK;
}
