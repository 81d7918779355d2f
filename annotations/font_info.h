// The description of one font of rich text: face, size in text units, colour, styles, script
// position, and the mask of which attributes are defined. Copied by value. A mask bit set with
// face always goes with the character-set bit.
#pragma once

#include <QString>

#include "platform/win/rich_edit_formats.h"
#include "platform/win/types.h"

// Bold, italic, underline, strike-out, subscript, superscript, character set, face, colour, size.
constexpr DWORD FONTINFO_MASK_ALL = 0xE803000F;

class CFontInfo {
 public:
  CFontInfo() = default;
  // Every attribute defined; strike-out, pitch and family and the script fields are 0.
  CFontInfo(const QString& face, BYTE charSet, float size, bool bold, bool italic, bool underline, COLORREF color);

  // Same look: sizes within 0.01, equal styles, colour, face (with case), pitch and family and
  // script flags. The character set and the mask are not compared.
  bool Equals(const CFontInfo& other) const;
  // Clears the mask bit of every defined attribute that differs from the other's.
  void IntersectWith(const CFontInfo& other);
  // Keeps defined only what the other also defines with the same value: the font that a group of
  // objects with these two fonts shows as its own.
  void MergeWith(const CFontInfo& other);
  // "Face - size", as the font preview shows it.
  QString GetDescription() const;
  // Takes the face (with its character set), styles, colour and size that the format defines.
  void SetFromCharFormat(const CHARFORMAT2W& format);
  // The format with this font's mask; the height is the size truncated, in twips.
  CHARFORMAT2W ToCharFormat() const;

  bool operator==(const CFontInfo&) const = default;

  DWORD mask = 0;
  float scriptWidth = 0;
  float scriptSize = 0;  // drawn and measured at this size when not 0 (sub- and superscript)
  float scriptOffsetX = 0;
  float baselineOffset = 0;  // added to the baseline; negative moves the text up
  float size = 0;
  QString faceName;
  COLORREF color = 0;
  BYTE bold = 0;
  BYTE italic = 0;
  BYTE underline = 0;
  BYTE strikeOut = 0;
  BYTE charSet = 0;
  BYTE pitchAndFamily = 0;
  BYTE subscript = 0;
  BYTE superscript = 0;
};

bool FloatsNearlyEqual(float a, float b, float tolerance);
bool IsSingleCharacter(const QString& text, QChar character);
// Alpha in the top byte, then red, green and blue of the 0x00BBGGRR colour.
DWORD MakeArgbFromColorRef(BYTE alpha, COLORREF color);

// The rich edit control's character format: mask 0xE8000007, height points × 20.
CHARFORMAT2W MakeCharFormat(bool bold, bool italic, bool underline, int pointSize, const QString& face, BYTE charSet,
                            COLORREF color);
