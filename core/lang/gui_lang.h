// The current UI language of the process: the language of the texts, whether it is written right
// to left, whether it is Chinese, Japanese or Korean; and the windows that follow a change of it.
#pragma once

#include <QString>
#include <vector>

#include "platform/win/types.h"

class IGUILang {
 public:
  virtual ~IGUILang() = default;
  virtual bool IsRightToLeft() = 0;
  // Reads the language settings again.
  virtual void Reload() = 0;
  virtual bool IsEastAsian() = 0;
  virtual LANGID GetLanguageId() = 0;
  virtual QString GetLanguageCode() = 0;
};

// The built-in default, in force until the program installs its language settings.
class CGenericGUILang final : public IGUILang {
 public:
  bool IsRightToLeft() override { return false; }
  void Reload() override {}
  bool IsEastAsian() override { return true; }
  LANGID GetLanguageId() override { return 0; }
  QString GetLanguageCode() override { return QStringLiteral("en_CA"); }
};

// Makes the object (not owned) the current language; null installs the built-in default.
void SetGUILang(IGUILang* language);
// The current language; the built-in default when none was set.
IGUILang* GetGUILang();
bool IsGUILangRightToLeft();
// The flags with MB_RIGHT | MB_RTLREADING added when the current language is right to left.
UINT AdjustMessageBoxFlagsForLanguage(UINT flags);
// The extended style with WS_EX_LAYOUTRTL added when the current language is right to left.
DWORD AdjustExStyleForLanguage(DWORD exStyle);

// A window that follows a change of the UI language: by default it is mirrored to the new
// direction through the window layer (core/win/window_layer_calls.h); without one nothing is
// mirrored. The main frame window keeps a list of these.
class CGUILangChangeWindowObserver {
 public:
  virtual ~CGUILangChangeWindowObserver() = default;
  virtual void OnLanguageChanged(bool rightToLeft);

  void SetObservedWindow(HWND window) { m_observedWindow = window; }
  HWND GetObservedWindow() const { return m_observedWindow; }

 protected:
  HWND m_observedWindow = nullptr;
};

// Tells every observer of the list (null entries skipped) the direction of the current language.
void NotifyGUILangChange(const std::vector<CGUILangChangeWindowObserver*>& observers);
