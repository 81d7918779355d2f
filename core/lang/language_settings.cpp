/*
 * Holds the language settings in memory and writes each change through to the settings store.
 * Reload reads the stored values and derives the direction flags and a missing recognition
 * language from the UI language. The setters change only their own value, so the derived ones
 * follow at the next Reload. Announce broadcasts a registered message through the window layer
 * when there is one.
 */
#include "core/lang/language_settings.h"

#include "core/lang/language_ids.h"
#include "core/settings/settings_store.h"
#include "core/win/window_layer_calls.h"

namespace {

const QString kLanguageKey = QStringLiteral("Software\\KAVRA Technologies Inc.\\Language");
const QString kLanguageValue = QStringLiteral("LanguageID");
const QString kRecognitionValue = QStringLiteral("RecognitionLanguageID");
const QString kUseBoardLanguageValue = QStringLiteral("UseBoardLanguageAsRecoLanguage");
const QString kActivateOtherLanguage = QStringLiteral("ACTIVATEOTHERLANGUAGE");

constexpr int kUserScope = 1;

UINT RegisterLanguageMessage() {
  // Without a window layer the message is not registered (0) and announcements reach nobody.
  const auto& registerWindowMessage = WindowLayerCalls().registerWindowMessage;
  return registerWindowMessage ? registerWindowMessage(kActivateOtherLanguage) : 0;
}

}  // namespace

CKAVRALanguageSettingsCache::CKAVRALanguageSettingsCache() {
  Reload();
  m_activateOtherLanguage = RegisterLanguageMessage();
}

// The UI language must be settled first, because the values after it derive from it. With nothing
// stored and a Danish user (1030), the UI language stays 1030 and recognition becomes 1031. The
// derived values are not written back to the store.
void CKAVRALanguageSettingsCache::Reload() {
  LANGID language = static_cast<LANGID>(GetSettingInt(kUserScope, kLanguageKey, kLanguageValue, 0));
  if (language == 0) language = GetUserDefaultLanguageId();
  m_language = MapToSupportedLanguage(language);
  m_rightToLeft = IsRightToLeftLanguage(m_language);
  m_eastAsian = IsEastAsianLanguage(m_language);
  m_recognitionLanguage = static_cast<LANGID>(GetSettingInt(kUserScope, kLanguageKey, kRecognitionValue, 0));
  if (m_recognitionLanguage == 0) m_recognitionLanguage = MapLanguageFallback(m_language);
  m_useBoardLanguage = GetSettingInt(kUserScope, kLanguageKey, kUseBoardLanguageValue, 1) != 0;
}

LANGID CKAVRALanguageSettingsCache::GetLanguageId() {
  // 0 remains when nothing is stored and the user's default is unknown; each call then tries
  // again.
  if (m_language == 0) Reload();
  return m_language;
}

QString CKAVRALanguageSettingsCache::GetLanguageCode() { return GetLanguageCodeWithCountry(m_language); }

// The identifier is kept as given, while Reload maps it: 1033 set here reads back as 1033 until
// Reload turns it into 4105. The store is written before the announcement, so a receiver that
// reloads finds the new value.
void CKAVRALanguageSettingsCache::SetLanguageId(LANGID language, bool announce) {
  m_language = language;
  SetSettingInt(kUserScope, kLanguageKey, kLanguageValue, language);
  if (announce) Announce();
}

// Storing 0 makes the next Reload derive the recognition language from the UI language again.
void CKAVRALanguageSettingsCache::SetRecognitionLanguageId(LANGID language, bool announce) {
  m_recognitionLanguage = language;
  SetSettingInt(kUserScope, kLanguageKey, kRecognitionValue, language);
  if (announce) Announce();
}

void CKAVRALanguageSettingsCache::SetUseBoardLanguage(bool use) {
  m_useBoardLanguage = use;
  SetSettingInt(kUserScope, kLanguageKey, kUseBoardLanguageValue, use ? 1 : 0);
}

// Replaces the list's content. 2057 is offered here although MapLanguageFallback never yields it,
// so it comes into use only by explicit choice.
int CKAVRALanguageSettingsCache::GetLanguageIdList(QList<LANGID>& languages) const {
  languages = {1028, 1031, 1036, 1040, 1041, 1042, 1043, 2052, 2057, 2070, 3082, 4105};
  return static_cast<int>(languages.size());
}

void CKAVRALanguageSettingsCache::Announce() {
  // The window layer may have arrived after the settings were made.
  if (!m_activateOtherLanguage) m_activateOtherLanguage = RegisterLanguageMessage();
  const auto& broadcastMessage = WindowLayerCalls().broadcastMessage;
  if (broadcastMessage && m_activateOtherLanguage) broadcastMessage(m_activateOtherLanguage, 0, 0);
}

CKAVRALanguageSettingsCache& GetLanguageSettings() {
  // Never deleted, so code that runs during process exit can still use the settings.
  static auto* settings = new CKAVRALanguageSettingsCache();
  return *settings;
}
