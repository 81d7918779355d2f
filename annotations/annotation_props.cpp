// The property table and the value classes that are not plain values.
#include "annotations/annotation_props.h"

#include <array>

#include "annotations/annotation.h"

namespace {

// Turns a kind code into its mask bit, so kind 3 gives 8. It has no range check, unlike KindBit,
// and is meant for the ANNKIND constants that build the masks below.
constexpr DWORD K(LONG kind) { return 1u << kind; }

// Every kind, kind 0 (no properties of its own) and the group included: the base answers these.
constexpr DWORD kAll = 0xFFFu;
constexpr DWORD kInk = K(ANNKIND_PEN) | K(ANNKIND_HIGHLIGHTER) | K(ANNKIND_FANCY_PEN);
// Built from kInk, so a kind added there also gains the rows that use this mask, such as the line
// width.
constexpr DWORD kLineBased = kInk | K(ANNKIND_SHAPE) | K(ANNKIND_LINE);
// Both kinds answer ANNPROP_CHILDREN, which hands out the array of their child objects.
constexpr DWORD kCompound = K(ANNKIND_GROUP) | K(ANNKIND_METAFILE);
constexpr DWORD kFlash = K(ANNKIND_FLASH) | K(ANNKIND_FLASH_VIDEO);
constexpr DWORD kShapeAndMetafile = K(ANNKIND_SHAPE) | K(ANNKIND_METAFILE);
// As the set mask of the two cap rows, this lets a shape accept a line cap although the get mask
// of those rows leaves the shape out.
constexpr DWORD kStyledLines = K(ANNKIND_SHAPE) | K(ANNKIND_LINE) | K(ANNKIND_PEN);
// Subtracting from kAll keeps bit 0, so a kind with no properties of its own still answers the
// colour. Only the picture, the metafile and the fancy pen are excluded.
constexpr DWORD kNoColor = kAll & ~(K(ANNKIND_PICTURE) | K(ANNKIND_METAFILE) | K(ANNKIND_FANCY_PEN));
// The same subtraction for opacity: the two kinds removed here neither answer nor accept it
// through the table.
constexpr DWORD kNoOpacity = kAll & ~(K(ANNKIND_HIGHLIGHTER) | K(ANNKIND_FANCY_PEN));
constexpr DWORD kText = K(ANNKIND_TEXT);

using C = AnnPropClass;

// One row per id, in id order.
constexpr std::array<AnnPropInfo, kAnnPropLimit> kTable{{
    {0, "ANNPROP_COLOR", C::Color, kNoColor, kNoColor},
    {1, "ANNPROP_FILL_COLOR", C::Color, K(ANNKIND_SHAPE) | kText | kCompound, K(ANNKIND_SHAPE) | kText | kCompound},
    {2, "ANNPROP_LINE_WIDTH", C::Long, kLineBased | kText, kLineBased | kText},
    {3, "ANNPROP_OPACITY", C::Long, kNoOpacity, kNoOpacity},
    {4, "ANNPROP_LOCK_FLAGS", C::Long, kAll, kAll},
    {5, "ANNPROP_INFINITE_CLONER", C::Bool, kAll, kAll},
    {6, "ANNPROP_OBJECT_ID", C::Long, kAll, kAll},
    {7, "ANNPROP_COMMENT", C::String, kAll, kAll},
    {8, "ANNPROP_LINK", C::String, kAll, kAll},
    {9, "ANNPROP_LINK_RESOLVED", C::String, kAll, 0},
    {10, "ANNPROP_LINK_AREA", C::Long, kAll, kAll},
    {11, "ANNPROP_SOUND", C::String, kAll, kAll},
    {12, "ANNPROP_SOUND_LAUNCH", C::Long, kAll, kAll},
    {13, "ANNPROP_SOUND_RESOLVED", C::String, kAll, 0},
    {14, "ANNPROP_FLAG_14", C::Bool, kAll, kFlash},
    {15, "ANNPROP_CHILD_STROKE_MARGIN", C::Float, kCompound, 0},
    {16, "ANNPROP_STROKE_MARGIN", C::Float, kInk | K(ANNKIND_LINE), 0},
    {17, "ANNPROP_START_CAP", C::LineCap, K(ANNKIND_LINE) | K(ANNKIND_PEN), kStyledLines},
    {18, "ANNPROP_END_CAP", C::LineCap, K(ANNKIND_LINE) | K(ANNKIND_PEN), kStyledLines},
    {19, "ANNPROP_DASH_STYLE", C::DashStyle, kStyledLines | kText, kStyledLines | kText},
    {20, "ANNPROP_DRAWN_WIDTH", C::Float, kInk, kInk},
    {21, "ANNPROP_SNAP_HINT", C::String, kAll, kAll},
    {22, "ANNPROP_FLAG_22", C::Bool, kAll, 0},
    {23, "ANNPROP_TEXT_PROPERTIES", C::TextProperties, kText, kText},
    {24, "ANNPROP_TEXT_SHAPE", C::TextShape, kText, kText},
    {25, "ANNPROP_PLAIN_TEXT", C::String, kText, kText},
    {26, "ANNPROP_FONT_INFO", C::FontInfo, kText, kText},
    {27, "ANNPROP_TEXT_TOOLBAR_27", C::Long, 0, 0},
    {28, "ANNPROP_TEXT_TOOLBAR_28", C::Long, 0, 0},
    {29, "ANNPROP_TEXT_TOOLBAR_29", C::Bool, 0, 0},
    {30, "ANNPROP_LINE_DIRECTION", C::Long, K(ANNKIND_LINE), K(ANNKIND_LINE)},
    {31, "ANNPROP_PICTURE_FILL", C::Bool, K(ANNKIND_SHAPE), K(ANNKIND_SHAPE)},
    {32, "ANNPROP_IMAGE_IS_FORMAT_4", C::Bool, K(ANNKIND_PICTURE), 0},
    {33, "ANNPROP_FILE_TOKEN", C::String, K(ANNKIND_PICTURE) | kFlash, 0},
    {34, "ANNPROP_IMAGE_FILE_PATH", C::String, K(ANNKIND_PICTURE), 0},
    {35, "ANNPROP_FLASH_FILE_PATH", C::String, kFlash, 0},
    {36, "ANNPROP_FLASH_FILE_NAME", C::String, 0, kFlash},
    {37, "ANNPROP_FLASH_ABOUT_PATH", C::String, kFlash, 0},
    {38, "ANNPROP_FLASH_HELP_PATH", C::String, kFlash, 0},
    {39, "ANNPROP_FLASH_STATE_39", C::Bool, kFlash, 0},
    {40, "ANNPROP_FLASH_STATE_40", C::Bool, kFlash, 0},
    // The Flash object's title and transparency (annotations/media/flash_annotation.h).
    {41, "ANNPROP_FLASH_TITLE", C::String, kFlash, kFlash},
    {42, "ANNPROP_FLASH_TRANSPARENCY", C::Long, kFlash, kFlash},
    {43, "ANNPROP_FLASH_REGISTERED", C::Bool, kFlash, kFlash},
    {44, "ANNPROP_BOARDMERE_DATA", C::String, kAll, kAll},
    {45, "ANNPROP_SHAPE_TYPE", C::Long, K(ANNKIND_SHAPE), 0},
    {46, "ANNPROP_MIRROR_H", C::Bool, kAll, kAll},
    {47, "ANNPROP_MIRROR_V", C::Bool, kAll, kAll},
    {48, "ANNPROP_SHAPE_REVEAL_STATE", C::Bool, K(ANNKIND_SHAPE), kShapeAndMetafile},
    {49, "ANNPROP_HATCH_ON", C::Bool, 0, kShapeAndMetafile},
    {50, "ANNPROP_HATCH_FROM_PICFILL", C::Bool, 0, kShapeAndMetafile},
    {51, "ANNPROP_HATCH_IF_FILL", C::Color, 0, kShapeAndMetafile},
    {52, "ANNPROP_HATCH_FROM_REVEAL", C::Bool, 0, kShapeAndMetafile},
    {53, "ANNPROP_HAS_METAFILE_CHILD", C::Bool, K(ANNKIND_GROUP), 0},
    {54, "ANNPROP_HATCH_COMMIT", C::Bool, 0, kShapeAndMetafile},
    {55, "ANNPROP_IMAGE_FORMAT", C::Long, K(ANNKIND_PICTURE), 0},
    {56, "ANNPROP_CHILDREN", C::AnnotationArray, kCompound, 0},
    {57, "ANNPROP_ONCLICK", C::String, kAll, 0},
    {58, "ANNPROP_ONMOUSEDOWN", C::String, kAll, 0},
    {59, "ANNPROP_ONMOUSEMOVE", C::String, kAll, 0},
    {60, "ANNPROP_ONMOUSEUP", C::String, kAll, 0},
    {61, "ANNPROP_METADATA_TOKEN", C::String, kAll, kAll},
    {62, "ANNPROP_METADATA_RESOLVED", C::String, kAll, 0},
}};

// Runs at compile time and compares each row's id with its position. A row left out of the
// initializer would leave a zero-filled entry at the end, whose id 0 does not match index 62, so
// the count is checked as well as the order.
constexpr bool RowsInIdOrder() {
  for (size_t i = 0; i < kTable.size(); ++i) {
    if (kTable[i].id != static_cast<LONG>(i)) return false;
  }
  return true;
}
// FindAnnPropInfo uses the id directly as the array index. A row out of place would silently give
// an id another id's class and masks, so the build stops instead.
static_assert(RowsInIdOrder(), "the property table is indexed by id");

}  // namespace

// Accepts ids 0 to 62 and answers null for others, negative ones included. The row lives in static
// storage, so callers may keep the pointer and must not free it.
const AnnPropInfo* FindAnnPropInfo(LONG id) {
  if (id < 0 || id >= kAnnPropLimit) return nullptr;
  return &kTable[static_cast<size_t>(id)];
}

// Picks the get or set mask of the row and tests the kind's bit in it. For example,
// ANNPROP_LINK_RESOLVED has kAll for get and 0 for set, so every kind may answer it and none may
// change it.
bool KindSupportsProperty(LONG kind, LONG id, bool set) {
  const AnnPropInfo* info = FindAnnPropInfo(id);
  if (!info) return false;
  // KindBit maps a kind outside 1 to 11 to bit 0, so an unknown kind is allowed just what the base
  // answers.
  return ((set ? info->setKinds : info->getKinds) & KindBit(kind)) != 0;
}

// Looks up the id's value class in the table and makes an object holding that class's default, not
// its mixed-value marker: a new line cap is LINECAP_FLAT, not LINECAP_MIXED. The caller owns the
// result and must handle null.
CAnnProp* NewPropertyValue(LONG id) {
  const AnnPropInfo* info = FindAnnPropInfo(id);
  if (!info) return nullptr;
  switch (info->valueClass) {
    case C::Long: return new CLongProp(id);
    case C::Color: return new CColorProp(id);
    case C::Float: return new CFloatProp(id);
    case C::Bool: return new CBoolProp(id);
    case C::String: return new CStringProp(id);
    case C::LineCap: return new CLineCapProp(id);
    case C::DashStyle: return new CDashStyleProp(id);
    // The id is not passed because this class fixes it at 23, the one row with this value class.
    case C::TextProperties: return new CTextPropertiesPtr();
    case C::TextShape: return new CTextShape(id);
    case C::AnnotationArray: return new CAnnotationArrayPtrProp(id);
    // The font value cannot be made here, so a caller that walks all ids must expect null for
    // ANNPROP_FONT_INFO although the id has a row.
    case C::FontInfo:
    case C::None: return nullptr;
  }
  return nullptr;
}

CTextShape::CTextShape(LONG id) : CAnnProp(id) {}

// The in-class initializer sets m_shape to null before the body runs, so SetShape takes a
// reference on the new shape and finds no old one to release.
CTextShape::CTextShape(LONG id, IAnnotation4Base* shape, float x, float y, float width, float height)
    : CAnnProp(id), layoutX(x), layoutY(y), layoutWidth(width), layoutHeight(height) {
  SetShape(shape);
}

// The pointer is not copied in the initializer list: SetShape must add a reference for this
// object, or the two destructors would release one reference twice.
CTextShape::CTextShape(const CTextShape& other)
    : CAnnProp(other),
      layoutX(other.layoutX),
      layoutY(other.layoutY),
      layoutWidth(other.layoutWidth),
      layoutHeight(other.layoutHeight) {
  SetShape(other.m_shape);
}

CTextShape& CTextShape::operator=(const CTextShape& other) {
  if (this != &other) {
    // The base assignment copies the id too, which Assign alone leaves as it was.
    CAnnProp::operator=(other);
    Assign(other);
  }
  return *this;
}

// Gives back the one reference this value holds, so the shape may be destroyed here if nobody else
// holds it.
CTextShape::~CTextShape() { SetShape(nullptr); }

// The copy takes its own reference, so it stays usable after the original is gone.
CAnnProp* CTextShape::Clone() const { return new CTextShape(*this); }

void CTextShape::Reset() { SetShape(nullptr); }

// Copies the shape and the four layout values but not the id. A value of another class, or the
// object itself, changes nothing.
void CTextShape::Assign(const CAnnProp& other) {
  const auto* same = dynamic_cast<const CTextShape*>(&other);
  if (!same || same == this) return;
  SetShape(same->m_shape);
  layoutX = same->layoutX;
  layoutY = same->layoutY;
  layoutWidth = same->layoutWidth;
  layoutHeight = same->layoutHeight;
}

// The single place where m_shape changes, which keeps the count at one reference per non-null
// pointer. Passing null just drops the current shape.
void CTextShape::SetShape(IAnnotation4Base* shape) {
  // Reference the new shape before the old one goes, so setting the same shape keeps it alive.
  if (shape) shape->AddRef();
  if (m_shape) m_shape->Release();
  m_shape = shape;
}
