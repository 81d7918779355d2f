// Texts the main window hands out: the toolbar's tooltips by command id, and the record of the
// translated labels that property popups, tool menus and the properties dialog share.
//
// Rules: tooltips are translated and cut to 79 characters (the notification's buffer holds 80
// with its terminator); an id without a tooltip gives an empty text. Two tooltips follow the
// window's state: full screen and where the toolbar is.
#pragma once

#include <QString>
#include <array>

constexpr int kToolTipMaximumLength = 79;

QString ToolTipText(unsigned id, bool fullScreen, bool toolbarOnBottom);

// Entry 0 is a title its user sets; 1 to 24 the fixed labels.
struct CPropertyUiTexts {
  std::array<QString, 25> texts;
  void LoadTranslated();
};
