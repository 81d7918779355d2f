// The character and paragraph formats that rich text is filled in and read back with: the fields
// and bits of the rich edit control's formats, which the text model's fonts mirror. Heights and
// indents are in twips; a text unit is 15 twips.
#pragma once

#include <QString>

#include "platform/win/types.h"

// Character format mask bits (which fields are defined) and effect bits (their values).
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_SUBSCRIPT = 0x00010000;
constexpr DWORD CFM_SUPERSCRIPT = 0x00020000;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
// Every field the control keeps per character.
constexpr DWORD CFM_KEPT = 0xE803000F;

constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_STRIKEOUT = 0x00000008;
constexpr DWORD CFE_SUBSCRIPT = 0x00010000;
constexpr DWORD CFE_SUPERSCRIPT = 0x00020000;

constexpr BYTE ANSI_CHARSET_ID = 0;
constexpr BYTE SYMBOL_CHARSET_ID = 2;

// The extended character format. The face is held as wide text (the control's 32-character
// buffer is no limit here).
struct CHARFORMAT2W {
  UINT cbSize = 116;
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  LONG yHeight = 0;  // twips
  LONG yOffset = 0;
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  QString szFaceName;

  bool operator==(const CHARFORMAT2W&) const = default;
};

constexpr DWORD PFM_STARTINDENT = 0x00000001;
constexpr DWORD PFM_OFFSET = 0x00000004;
constexpr DWORD PFM_ALIGNMENT = 0x00000008;
constexpr DWORD PFM_NUMBERING = 0x00000020;

constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;
constexpr WORD PFA_JUSTIFY = 4;

constexpr WORD PFN_NONE = 0;
constexpr WORD PFN_BULLET = 1;

struct PARAFORMAT2 {
  UINT cbSize = 188;
  DWORD dwMask = 0;
  WORD wNumbering = PFN_NONE;
  LONG dxStartIndent = 0;  // twips
  LONG dxOffset = 0;       // twips, of the lines after the first
  WORD wAlignment = PFA_LEFT;

  bool operator==(const PARAFORMAT2&) const = default;
};
