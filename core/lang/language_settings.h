// The language settings of the user, shared with the board software through the settings store
// (per user, under "Software\KAVRA Technologies Inc.\Language"): the UI language, the language of
// handwriting recognition, and whether the board software's language is used for recognition.
#pragma once

#include <QList>

#include "core/lang/gui_lang.h"

class CKAVRALanguageSettingsCache final : public IGUILang {
 public:
  // Loads the settings and registers the language-change message.
  CKAVRALanguageSettingsCache();

  bool IsRightToLeft() override { return m_rightToLeft; }
  void Reload() override;
  bool IsEastAsian() override { return m_eastAsian; }
  // The UI language; loads the settings first while it is still 0.
  LANGID GetLanguageId() override;
  // The language-and-country code of the UI language, "fr_FR".
  QString GetLanguageCode() override;

  LANGID GetRecognitionLanguageId() const { return m_recognitionLanguage; }
  bool GetUseBoardLanguage() const { return m_useBoardLanguage; }
  // Stores and writes the language; with announce, every running instance is told
  // ("ACTIVATEOTHERLANGUAGE"). The direction flags stay until Reload.
  void SetLanguageId(LANGID language, bool announce);
  void SetRecognitionLanguageId(LANGID language, bool announce);
  void SetUseBoardLanguage(bool use);
  // The languages offered for recognition; answers their number, 12.
  int GetLanguageIdList(QList<LANGID>& languages) const;

 private:
  void Announce();

  LANGID m_language = 0;
  LANGID m_recognitionLanguage = 0;
  UINT m_activateOtherLanguage = 0;
  bool m_rightToLeft = false;
  bool m_useBoardLanguage = true;
  bool m_eastAsian = false;
};

// The one instance, made and loaded on first use; it lives until the process ends.
CKAVRALanguageSettingsCache& GetLanguageSettings();
