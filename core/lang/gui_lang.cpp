/*
 * Keeps one process-wide pointer to the current language and answers direction questions through
 * it at the time of the call. SetGUILang tells no observer, so NotifyGUILangChange has to follow
 * it for windows to be mirrored.
 */
#include "core/lang/gui_lang.h"

#include "core/win/window_layer_calls.h"
#include "core/zd/zd_text.h"
#include "platform/win/window_constants.h"

namespace {

CGenericGUILang g_genericLanguage;
// Borrowed, so the object must stay alive until another is set; null until the first set or get.
IGUILang* g_language = nullptr;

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
  return IsGUILangRightToLeft() ? flags | MB_RIGHT | MB_RTLREADING : flags;
}

DWORD AdjustExStyleForLanguage(DWORD exStyle) { return IsGUILangRightToLeft() ? exStyle | WS_EX_LAYOUTRTL : exStyle; }

void CGUILangChangeWindowObserver::OnLanguageChanged(bool rightToLeft) {
  const auto& setWindowRightToLeft = WindowLayerCalls().setWindowRightToLeft;
  // An observer without a window is skipped.
  if (setWindowRightToLeft && m_observedWindow) setWindowRightToLeft(m_observedWindow, rightToLeft, false);
}

void NotifyGUILangChange(const std::vector<CGUILangChangeWindowObserver*>& observers) {
  // Read once before the loop, so the observers all get the same direction even if one switches
  // the language.
  const bool rightToLeft = IsGUILangRightToLeft();
  for (CGUILangChangeWindowObserver* observer : observers)
    if (observer) observer->OnLanguageChanged(rightToLeft);
}
