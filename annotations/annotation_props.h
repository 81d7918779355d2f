// Property values: the typed value objects (CAnnProp and its family) that GetProperty and
// SetProperty take, the property ids, and the one table that says which kinds answer which id.
//
// Rules: a value is a plain object owned by whoever constructs it (on the stack as a rule); Clone
// hands a heap copy to the caller. A value never checks that its id suits its class: callers pair
// them as the table of ids says (ValueClassOf). Equals and Assign between values of different
// classes answer false and change nothing. The Reset markers stand for a mixed value (a group whose
// children disagree). Only CTextShape owns what it points to (one reference on its shape).
// The font value (CFontInfoProp) has its own header, annotations/font_info_prop.h.
#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "platform/win/types.h"

struct IAnnotation4Base;
class CTextProperties;

// Property ids.
enum : LONG {
  ANNPROP_COLOR = 0,
  ANNPROP_FILL_COLOR = 1,
  ANNPROP_LINE_WIDTH = 2,
  ANNPROP_OPACITY = 3,
  ANNPROP_LOCK_FLAGS = 4,
  ANNPROP_INFINITE_CLONER = 5,
  ANNPROP_OBJECT_ID = 6,
  ANNPROP_COMMENT = 7,
  ANNPROP_LINK = 8,
  ANNPROP_LINK_RESOLVED = 9,
  ANNPROP_LINK_AREA = 10,
  ANNPROP_SOUND = 11,
  ANNPROP_SOUND_LAUNCH = 12,
  ANNPROP_SOUND_RESOLVED = 13,
  ANNPROP_FLAG_14 = 14,
  ANNPROP_CHILD_STROKE_MARGIN = 15,
  ANNPROP_STROKE_MARGIN = 16,
  ANNPROP_START_CAP = 17,
  ANNPROP_END_CAP = 18,
  ANNPROP_DASH_STYLE = 19,
  ANNPROP_DRAWN_WIDTH = 20,
  ANNPROP_SNAP_HINT = 21,
  ANNPROP_FLAG_22 = 22,
  ANNPROP_TEXT_PROPERTIES = 23,
  ANNPROP_TEXT_SHAPE = 24,
  ANNPROP_PLAIN_TEXT = 25,
  ANNPROP_FONT_INFO = 26,
  ANNPROP_TEXT_TOOLBAR_27 = 27,
  ANNPROP_TEXT_TOOLBAR_28 = 28,
  ANNPROP_TEXT_TOOLBAR_29 = 29,
  ANNPROP_LINE_DIRECTION = 30,
  ANNPROP_PICTURE_FILL = 31,
  ANNPROP_IMAGE_IS_FORMAT_4 = 32,
  ANNPROP_FILE_TOKEN = 33,
  ANNPROP_IMAGE_FILE_PATH = 34,
  ANNPROP_FLASH_FILE_PATH = 35,
  ANNPROP_FLASH_FILE_NAME = 36,
  ANNPROP_FLASH_ABOUT_PATH = 37,
  ANNPROP_FLASH_HELP_PATH = 38,
  ANNPROP_FLASH_STATE_39 = 39,
  ANNPROP_FLASH_STATE_40 = 40,
  ANNPROP_FLASH_REGISTERED = 43,
  ANNPROP_BOARDMERE_DATA = 44,
  ANNPROP_SHAPE_TYPE = 45,
  ANNPROP_MIRROR_H = 46,
  ANNPROP_MIRROR_V = 47,
  ANNPROP_SHAPE_REVEAL_STATE = 48,
  ANNPROP_HATCH_ON = 49,
  ANNPROP_HATCH_FROM_PICFILL = 50,
  ANNPROP_HATCH_IF_FILL = 51,
  ANNPROP_HATCH_FROM_REVEAL = 52,
  ANNPROP_HAS_METAFILE_CHILD = 53,
  ANNPROP_HATCH_COMMIT = 54,
  ANNPROP_IMAGE_FORMAT = 55,
  ANNPROP_CHILDREN = 56,
  ANNPROP_ONCLICK = 57,
  ANNPROP_ONMOUSEDOWN = 58,
  ANNPROP_ONMOUSEMOVE = 59,
  ANNPROP_ONMOUSEUP = 60,
  ANNPROP_METADATA_TOKEN = 61,
  ANNPROP_METADATA_RESOLVED = 62,
};
// One past the largest id.
inline constexpr LONG kAnnPropLimit = 63;

// Line-end codes (ids 17 and 18) and dash codes (id 19), with their mixed-value markers.
enum : LONG {
  LINECAP_FLAT = 0,
  LINECAP_NO_ANCHOR = 16,
  LINECAP_SQUARE = 17,
  LINECAP_ROUND = 18,
  LINECAP_DIAMOND = 19,
  LINECAP_ARROW = 20,
  LINECAP_MIXED = 255,
};
enum : LONG {
  DASH_SOLID = 0,
  DASH_DASH = 1,
  DASH_DOT = 2,
  DASH_DASH_DOT = 3,
  DASH_DASH_DOT_DOT = 4,
  DASH_MIXED = 5,
};

// Colour markers of the model: none, and never set.
inline constexpr LONG kColorNone = -1;
inline constexpr LONG kColorUnset = -2;

class CAnnProp {
 public:
  explicit CAnnProp(LONG id) : m_id(id) {}
  virtual ~CAnnProp() = default;
  // A heap copy with the same id and value, owned by the caller.
  virtual CAnnProp* Clone() const = 0;
  // True when other is of the same class and holds an equal value; ids are not compared.
  virtual bool Equals(const CAnnProp& other) const = 0;
  // Sets the value to the class's mixed-value marker.
  virtual void Reset() = 0;
  // Copies the value (not the id) from a value of the same class.
  virtual void Assign(const CAnnProp& other) = 0;

  LONG GetId() const { return m_id; }

 protected:
  CAnnProp(const CAnnProp&) = default;
  CAnnProp& operator=(const CAnnProp&) = default;

 private:
  LONG m_id;
};

// The value classes that carry one plain value; Derived gives the marker.
template <class Derived, class T>
class CPlainProp : public CAnnProp {
 public:
  CPlainProp(LONG id, T value) : CAnnProp(id), m_value(std::move(value)) {}

  const T& Value() const { return m_value; }
  void SetValue(T value) { m_value = std::move(value); }

  CAnnProp* Clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
  bool Equals(const CAnnProp& other) const override {
    const auto* same = dynamic_cast<const Derived*>(&other);
    return same && same->m_value == m_value;
  }
  void Reset() override { m_value = static_cast<const Derived&>(*this).Marker(); }
  void Assign(const CAnnProp& other) override {
    if (const auto* same = dynamic_cast<const Derived*>(&other)) m_value = same->m_value;
  }

 private:
  T m_value;
};

class CLongProp final : public CPlainProp<CLongProp, LONG> {
 public:
  explicit CLongProp(LONG id, LONG value = 0) : CPlainProp(id, value) {}
  // The lock flags' marker is all bits set.
  LONG Marker() const { return GetId() == 4 ? -1 : 0; }
};

class CColorProp final : public CPlainProp<CColorProp, LONG> {
 public:
  explicit CColorProp(LONG id, LONG value = kColorUnset) : CPlainProp(id, value) {}
  LONG Marker() const { return kColorUnset; }
};

class CFloatProp final : public CPlainProp<CFloatProp, float> {
 public:
  explicit CFloatProp(LONG id, float value = 0) : CPlainProp(id, value) {}
  float Marker() const { return 0; }
};

class CBoolProp final : public CPlainProp<CBoolProp, bool> {
 public:
  explicit CBoolProp(LONG id, bool value = false) : CPlainProp(id, value) {}
  bool Marker() const { return false; }
};

class CStringProp final : public CPlainProp<CStringProp, QString> {
 public:
  explicit CStringProp(LONG id, QString value = QString()) : CPlainProp(id, std::move(value)) {}
  QString Marker() const { return QStringLiteral("?"); }
};

class CLineCapProp final : public CPlainProp<CLineCapProp, LONG> {
 public:
  explicit CLineCapProp(LONG id, LONG value = LINECAP_FLAT) : CPlainProp(id, value) {}
  LONG Marker() const { return LINECAP_MIXED; }
};

class CDashStyleProp final : public CPlainProp<CDashStyleProp, LONG> {
 public:
  explicit CDashStyleProp(LONG id, LONG value = DASH_SOLID) : CPlainProp(id, value) {}
  LONG Marker() const { return DASH_MIXED; }
};

// The rich text of a text object; the pointer is not owned by the value. The id is always 23.
class CTextPropertiesPtr final : public CPlainProp<CTextPropertiesPtr, CTextProperties*> {
 public:
  explicit CTextPropertiesPtr(CTextProperties* value = nullptr) : CPlainProp(23, value) {}
  CTextProperties* Marker() const { return nullptr; }
};

// The children of a compound, valid while the compound lives; not owned by the value.
using CAnnotationArray = std::vector<IAnnotation4Base*>;
class CAnnotationArrayPtrProp final : public CPlainProp<CAnnotationArrayPtrProp, const CAnnotationArray*> {
 public:
  explicit CAnnotationArrayPtrProp(LONG id, const CAnnotationArray* value = nullptr) : CPlainProp(id, value) {}
  const CAnnotationArray* Marker() const { return nullptr; }
};

// The framing shape of a text object (one reference held) and its four layout values: the text
// area's x and y fractions and its width and height factors.
class CTextShape final : public CAnnProp {
 public:
  explicit CTextShape(LONG id);
  CTextShape(LONG id, IAnnotation4Base* shape, float layoutX, float layoutY, float layoutWidth, float layoutHeight);
  CTextShape(const CTextShape& other);
  CTextShape& operator=(const CTextShape& other);
  ~CTextShape() override;
  static CTextShape CTextShapeWithValues(LONG id, IAnnotation4Base* shape, float layoutX, float layoutY,
                                         float layoutWidth, float layoutHeight) {
    return CTextShape(id, shape, layoutX, layoutY, layoutWidth, layoutHeight);
  }

  CAnnProp* Clone() const override;
  // Two shapes values are never equal.
  bool Equals(const CAnnProp&) const override { return false; }
  // Releases the shape; the layout values stay.
  void Reset() override;
  void Assign(const CAnnProp& other) override;

  IAnnotation4Base* Shape() const { return m_shape; }
  // Holds a reference on the new shape and releases the old one.
  void SetShape(IAnnotation4Base* shape);

  float layoutX = 0;
  float layoutY = 0;
  float layoutWidth = 1.0f;
  float layoutHeight = 1.0f;

 private:
  IAnnotation4Base* m_shape = nullptr;
};

// The value class that each id expects.
enum class AnnPropClass : BYTE {
  None,
  Long,
  Color,
  Float,
  Bool,
  String,
  LineCap,
  DashStyle,
  TextProperties,
  TextShape,
  FontInfo,
  AnnotationArray
};

// One row of the property table: the id's name, its value class, and the kinds that answer it,
// as masks of kind bits (KindBit). Kind 0 stands for a kind with no properties of its own: it
// answers what the base answers for every kind.
struct AnnPropInfo {
  LONG id;
  const char* name;
  AnnPropClass valueClass;
  DWORD getKinds;
  DWORD setKinds;
};

constexpr DWORD KindBit(LONG kind) { return (kind > 0 && kind < 12) ? (1u << kind) : 1u; }

// The row of an id, or null for an id outside the table (those past 62); rows 41 and 42 are the
// Flash object's own (annotations/media/flash_annotation.h).
const AnnPropInfo* FindAnnPropInfo(LONG id);
// True when the table lets a kind answer (get) or change (set) the id. The group is judged by its
// own rule (it asks its children) and is listed only for the ids it answers itself.
bool KindSupportsProperty(LONG kind, LONG id, bool set);
// A new value of the class the id expects (CLongProp for 27 and 28, CBoolProp for 29), or null
// for an id without one and for the font value, which annotations/text makes.
CAnnProp* NewPropertyValue(LONG id);
