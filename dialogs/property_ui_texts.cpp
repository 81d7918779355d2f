// The English property texts.
#include "dialogs/property_ui_texts.h"

// Fills the texts by position, so the strings must stand in the order of the Index enum: the
// fourth, "More...", is read back as texts[kMore]. A new text needs its place in both.
CPropertyUiTexts CPropertyUiTexts::English() {
  CPropertyUiTexts t;
  t.texts = {u"Properties"_qs,     u"Outline Color"_qs,   u"Fill Color"_qs,  u"More..."_qs,      u"No Fill"_qs,
             u"Line Thickness"_qs, u"Line Ends"_qs,       u"Line Style:"_qs, u"Transparency"_qs, u"Start:"_qs,
             u"End:"_qs,           u"Line Properties"_qs, u"Font Name:"_qs,  u"Font Size:"_qs,   u"Bold"_qs,
             u"Italic"_qs,         u"Underline"_qs,       u"Font"_qs,        u"Font Style"_qs,   u"OK"_qs,
             u"Cancel"_qs,         u"Add Tool"_qs,        u"Remove"_qs,      u"Help"_qs,         u"Sample"_qs};
  return t;
}
