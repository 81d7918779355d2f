// CPropertyUiTexts: the translated texts that property popups, tool menus and the properties
// dialog show: [0] the title, then [1] "Outline Color" to [24] "Sample" in the fixed order below.
// The caller translates them; the record only carries them.
#pragma once

#include <QString>
#include <array>

struct CPropertyUiTexts {
  enum Index {
    kTitle = 0,
    kOutlineColor = 1,
    kFillColor = 2,
    kMore = 3,
    kNoFill = 4,
    kLineThickness = 5,
    kLineEnds = 6,
    kLineStyle = 7,
    kTransparency = 8,
    kStart = 9,
    kEnd = 10,
    kLineProperties = 11,
    kFontName = 12,
    kFontSize = 13,
    kBold = 14,
    kItalic = 15,
    kUnderline = 16,
    kFont = 17,
    kFontStyle = 18,
    kOK = 19,
    kCancel = 20,
    kAddTool = 21,
    kRemove = 22,
    kHelp = 23,
    kSample = 24,
    kCount = 25
  };
  std::array<QString, kCount> texts;

  const QString& operator[](int index) const { return texts.at(static_cast<size_t>(index)); }
  QString& operator[](int index) { return texts.at(static_cast<size_t>(index)); }
  // The English texts, untranslated.
  static CPropertyUiTexts English();
};
