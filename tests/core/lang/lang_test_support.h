// Helpers of the language tests: ".strings" files in their byte forms, the user's locale, and
// the process-wide language state put back after a test.
#pragma once

#include <QString>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/lang/gui_lang.h"
#include "core/lang/resource_manager.h"
#include "core/lang/ui_language.h"
#include "core/win/window_layer_calls.h"
#include "support/environment.h"

// Texts show as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace lang_test {

enum class Bom { kNone, kLittleEndian, kBigEndian };

// The UTF-16 bytes of a text; big-endian only with its byte-order mark.
inline std::string Utf16Bytes(std::u16string_view text, Bom bom = Bom::kLittleEndian) {
  std::string bytes;
  const bool big = bom == Bom::kBigEndian;
  auto put = [&](char16_t unit) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += big ? high : low;
    bytes += big ? low : high;
  };
  if (bom != Bom::kNone) put(0xFEFF);
  for (char16_t unit : text) put(unit);
  return bytes;
}

// Writes <folder>/<subfolder>/Pagora.strings.
inline void WriteTable(const std::string& folder, const std::string& subfolder, std::u16string_view text,
                       Bom bom = Bom::kLittleEndian) {
  testing_support::WriteFile(folder + "/" + subfolder + "/Pagora.strings", Utf16Bytes(text, bom));
}

// The user's locale as the environment names it, for the lifetime of the object.
class CUserLocale {
 public:
  explicit CUserLocale(const char* locale) {
    if (const char* old = std::getenv("LC_ALL")) m_previous = old;
    ::setenv("LC_ALL", locale, 1);
  }
  ~CUserLocale() {
    if (m_previous)
      ::setenv("LC_ALL", m_previous->c_str(), 1);
    else
      ::unsetenv("LC_ALL");
  }

 private:
  std::optional<std::string> m_previous;
};

// A UI language of fixed facts.
class CFixedLanguage final : public IGUILang {
 public:
  CFixedLanguage(LANGID language, bool rightToLeft, bool eastAsian)
      : m_language(language), m_rightToLeft(rightToLeft), m_eastAsian(eastAsian) {}
  bool IsRightToLeft() override { return m_rightToLeft; }
  void Reload() override {}
  bool IsEastAsian() override { return m_eastAsian; }
  LANGID GetLanguageId() override { return m_language; }
  QString GetLanguageCode() override { return {}; }

 private:
  LANGID m_language;
  bool m_rightToLeft;
  bool m_eastAsian;
};

// Puts the translator, the current language, the program folder and the window layer back as a
// new process has them.
class CLanguageStateReset {
 public:
  CLanguageStateReset() { Reset(); }
  ~CLanguageStateReset() { Reset(); }

 private:
  static void Reset() {
    SetResourceLanguage(0, {}, {});
    ReleaseResourceManager();
    LoadToolkitTranslations(0);
    SetGUILang(nullptr);
    SetProgramFolder({});
    SetWindowLayerCalls({});
  }
};

}  // namespace lang_test
