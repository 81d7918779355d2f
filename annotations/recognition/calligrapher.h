// The recognizer over the per-language handwriting engine: one engine library per language group,
// each with a vocabulary file, found under the board software's folder and loaded at run time.
//
// Rules: engine libraries are loaded by absolute path only (LoadLibraryW refuses anything else);
// the last place looked in is the board folder of our own installation, never the system's
// library search. Library names keep the table's stems with the platform's ".so" ending. A
// recognizer without an engine answers false or E_FAIL to everything. Each vocabulary file is
// loaded once and freed when the recognizer is destroyed.
#pragma once

#include <QString>
#include <map>

#include "annotations/recognition/engine/cgr_api.h"
#include "annotations/recognition/ink_recognizer.h"
#include "platform/win/process.h"

// The engine library and vocabulary file names of a recognition language; an empty library means
// no engine of its own (East Asian languages without the fallback flag).
struct CCalligrapherFiles {
  QString library;
  QString vocabulary;
};
CCalligrapherFiles GetCalligrapherFiles(LANGID language, bool fallback);

// The board folder of our own installation (with a trailing "/"): lib/pagora/board beside the
// program's bin folder. It stands in for the system library search of older board software.
QString GetInstalledBoardFolder();

class CCalligrapher final : public IKAVRAInkRecognizer {
 public:
  CCalligrapher() = default;
  ~CCalligrapher() override;
  CCalligrapher(const CCalligrapher&) = delete;
  CCalligrapher& operator=(const CCalligrapher&) = delete;

  bool LoadEngineForLanguage(LANGID language, bool fallback);
  bool LoadEngineForRecognitionLanguage(bool fallback);
  bool LoadDefaultEngine();
  // Binds all eleven entry points; on success the context is created and the session's
  // dictionaries cleared.
  bool LoadEngine(const QString& libraryPath);
  bool LoadDictionary(const QString& vocabularyPath);

  bool BeginRecognition(bool flagA, bool flagB) override;
  bool AddStroke(const std::vector<Gdiplus::PointF>& points) override;
  HRESULT Recognize(std::vector<QString>& results) override;
  bool EndRecognition() override;
  bool SupportsOption5() override { return true; }
  bool SupportsOption6() override { return true; }

  CGRCTX CreateContext();
  bool BeginRecognitionWithUserDictionary(const QString& vocabularyPath, bool flagA, bool flagB);
  void GetJoinedAnswers(QString& text);
  bool FreeDictionary(const QString& vocabularyPath);
  bool SaveDictionary(const QString& vocabularyPath);

  bool HasEngine() const { return m_library != nullptr; }
  const QString& GetVocabularyPath() const { return m_vocabularyPath; }

  // The stroke as the engine takes it: x stretched by 1.3, points closer than 3 units to the last
  // kept one dropped, the rest truncated to 16 bits.
  static std::vector<CGRPOINT> ThinStroke(const std::vector<Gdiplus::PointF>& points);

 private:
  struct Entries {
    PFN_CgrGetRecID getRecId = nullptr;
    PFN_CgrCloseContext closeContext = nullptr;
    PFN_CgrFreeDict freeDict = nullptr;
    PFN_CgrCreateContext createContext = nullptr;
    PFN_CgrLoadDict loadDict = nullptr;
    PFN_CgrGetDictStatus getDictStatus = nullptr;
    PFN_CgrSaveDict saveDict = nullptr;
    PFN_CgrOpenSession openSession = nullptr;
    PFN_CgrCloseSession closeSession = nullptr;
    PFN_CgrRecognize recognize = nullptr;
    PFN_CgrGetAnswers getAnswers = nullptr;
  };

  // Loads the engine and its vocabulary from the folder; `languages` puts the language
  // libraries (all but the default one) in its "Languages" subfolder.
  bool LoadFromFolder(const QString& folder, const CCalligrapherFiles& files, bool languages);
  void UseVocabulary(const QString& path);
  bool BindEntries(HMODULE library, Entries& entries) const;
  bool OpenSession(CGRHDICT userDictionary, bool flagA, bool flagB);
  CGRHDICT DictionaryOf(const QString& path) const;
  // The alternatives of every word the engine reports, in word order.
  std::vector<std::vector<QString>> ReadAnswers() const;
  void Unload();

  HMODULE m_library = nullptr;
  Entries m_entries;
  CGRSETTINGS m_settings{};
  CGRCTX m_context = nullptr;
  bool m_inputOpen = false;
  std::map<QString, CGRHDICT> m_dictionaries;
  QString m_vocabularyPath;
};
