// Laying rich text out: filling a layout control (rich_edit_control.h) from the model and reading
// its lines back into paragraphs, lines and runs with absolute positions, and the operations built
// on that — laying out again at a width, applying a font to a whole text, RTF in and out, and the
// texts made from a string in one font.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <string_view>

#include "annotations/text/text_properties.h"

float TwipsToTextUnits(int twips);
int TextUnitsToTwips(float units);
// 2 for a space, 1 for Hebrew and Arabic (U+0590 to U+06FF), 0 for everything else.
int GetDirectionClass(QChar c);
// Codes 10 to 13.
bool IsLineBreakCharacter(QChar c);

// The text laid out again at the width, with that width fixed.
std::unique_ptr<CTextProperties> RelayoutTextAtWidth(const CTextProperties& text, float width);
// The text with the attributes of the font's mask applied to every character.
std::unique_ptr<CTextProperties> ApplyFontToText(const CTextProperties& text, const CFontInfo& font);
// The text laid out in a wrapping control of the rectangle's size at the zoom (to hundredths).
std::unique_ptr<CTextProperties> CreateTextAnnotationInWindow(const CTextProperties& text, int left, int top, int right,
                                                              int bottom, double zoom);
// The string in one font, laid out in a control of the size and shrunk to its content.
std::unique_ptr<CTextProperties> CreateTextFromString(const QString& string, const CFontInfo& font, int width,
                                                      int height, bool wrap);
// RTF laid out at the width (0: 800), shrunk, then laid out again at the shrunk width; null with
// the reader's error when the RTF cannot be read.
std::unique_ptr<CTextProperties> CreateTextFromRtf(std::string_view rtf, int width, HRESULT* result = nullptr);
// The common font of an RTF text laid out at the width (0: 800), mask included.
HRESULT GetRtfCommonFont(std::string_view rtf, int width, CFontInfo& font);
// "builtin" when an installed font of the symbol character set has the face, else "unicode".
QString GetSymbolFontEncoding(const QString& face);
