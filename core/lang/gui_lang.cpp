#include "core/lang/gui_lang.h"

#include "core/zd/zd_text.h"

namespace {

constexpr UINT kMessageBoxRightToLeft = 0x00080000 | 0x00100000;  // MB_RIGHT | MB_RTLREADING
constexpr DWORD kLayoutRightToLeft = 0x00400000;                   // WS_EX_LAYOUTRTL

CGenericGUILang g_genericLanguage;
IGUILang* g_language = nullptr;
IGUILangWindowLayer* g_windowLayer = nullptr;

}  // namespace

void SetGUILang(IGUILang* language) {
  g_language = language ? language : &g_genericLanguage;
  // Text layout and mirrored drawing follow the direction of the current language.
  SetZDRightToLeftQuery([] { return IsGUILangRightToLeft(); });
}

IGUILang* GetGUILang() {
  if (!g_language) g_language = &g_genericLanguage;
  return g_language;
}

bool IsGUILangRightToLeft() { return GetGUILang()->IsRightToLeft(); }

UINT AdjustMessageBoxFlagsForLanguage(UINT flags) {
  return IsGUILangRightToLeft() ? flags | kMessageBoxRightToLeft : flags;
}

DWORD AdjustExStyleForLanguage(DWORD exStyle) {
  return IsGUILangRightToLeft() ? exStyle | kLayoutRightToLeft : exStyle;
}

void SetGUILangWindowLayer(IGUILangWindowLayer* layer) { g_windowLayer = layer; }

IGUILangWindowLayer* GetGUILangWindowLayer() { return g_windowLayer; }

void CGUILangChangeWindowObserver::OnLanguageChanged(bool rightToLeft) {
  if (g_windowLayer && m_observedWindow) g_windowLayer->SetWindowRightToLeft(m_observedWindow, rightToLeft, false);
}

void NotifyGUILangChange(const std::vector<CGUILangChangeWindowObserver*>& observers) {
  const bool rightToLeft = IsGUILangRightToLeft();
  for (CGUILangChangeWindowObserver* observer : observers)
    if (observer) observer->OnLanguageChanged(rightToLeft);
}
