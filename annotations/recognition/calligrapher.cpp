// The recognizer over the per-language handwriting engine (see calligrapher.h).
#include "annotations/recognition/calligrapher.h"

#include <QFileInfo>
#include <array>

#include "core/files/file_system.h"
#include "core/lang/language_settings.h"
#include "core/lang/program_file.h"
#include "core/win/registry_values.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace {

const QString kBoardSoftwareKey =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Install Information");
const QString kBoardService7Key =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Service\\7.0\\Install Information");
// Looked at only in the search for the default engine; LoadEngineForLanguage does not try this key
// for a language's own library.
const QString kBoardService6Key =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Service\\6.0\\Install Information");
const QString kBoardDirectoryValue = QStringLiteral("Board Directory");
// LoadFromFolder also compares against this name to decide whether a library belongs in the
// "Languages" subfolder.
const QString kDefaultLibrary = QStringLiteral("Callig.so");
const QString kDefaultVocabulary = QStringLiteral("Calligrapher.voc");
// The value that tells the folder holds at most MAX_PATH characters.
constexpr qsizetype kMaxFolderChars = 260;

struct LanguageFiles {
  std::initializer_list<LANGID> languages;
  const char16_t* library;
  const char16_t* vocabulary;
};

// Ids are compared whole, sublanguage included. An id that is in no row gets the default pair or,
// if kWithoutEngine lists it, depends on the fallback flag.
const std::array<LanguageFiles, 6> kLanguageFiles = {{
    {{1027, 1069, 1110, 3082}, u"CalligSpn.so", u"CgrSpn430k.voc"},
    {{1030, 1031, 1035, 1044, 1053}, u"CalligGer.so", u"CgrGer250k.voc"},
    {{1036}, u"CalligFrn.so", u"CgrFrn200k.voc"},
    {{1040}, u"CalligIta.so", u"CgrItl200k.voc"},
    {{1043}, u"CalligDut.so", u"CgrDut170k.voc"},
    {{1046, 2070}, u"CalligPt.so", u"CgrPt135k.voc"},
}};

// Languages that have no engine of their own: only the fallback flag gives them the default one.
constexpr std::array<LANGID, 7> kWithoutEngine = {1025, 1028, 1029, 1041, 1042, 1055, 2052};

bool Contains(std::initializer_list<LANGID> list, LANGID language) {
  for (LANGID entry : list)
    if (entry == language) return true;
  return false;
}

QString WithSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

// A folder value of the board software's installation keys; empty when it cannot be read.
QString ReadFolderValue(HKEY root, const QString& key, const QString& value) {
  // A failed read, an empty value and one that is too long all end as an empty string, which the
  // callers take as "skip this place".
  QString folder;
  if (!RegQueryStringValue(root, key, value, folder) || folder.isEmpty() || folder.size() > kMaxFolderChars) return {};
  return folder;
}

template <class Fn>
bool Bind(HMODULE library, const char* name, Fn& entry) {
  entry = reinterpret_cast<Fn>(GetProcAddress(library, name));
  return entry != nullptr;
}

}  // namespace

// The table is asked first, so the fallback flag has no effect on a language listed there. For
// 1041, fallback gives "Callig.so", while without it the library is empty and
// LoadEngineForLanguage gives up. An id in neither list, such as 1033, gets the default pair
// either way.
CCalligrapherFiles GetCalligrapherFiles(LANGID language, bool fallback) {
  for (const LanguageFiles& files : kLanguageFiles)
    if (Contains(files.languages, language))
      return {QString::fromUtf16(files.library), QString::fromUtf16(files.vocabulary)};
  for (LANGID without : kWithoutEngine)
    if (without == language && !fallback) return {QString(), kDefaultVocabulary};
  return {kDefaultLibrary, kDefaultVocabulary};
}

QString GetInstalledBoardFolder() {
  const QString program = GetModuleFileName();
  // Without an absolute program path the folder would depend on the current directory, so the
  // answer is empty and LoadDefaultEngine skips it. For "/opt/app/bin/viewer" the result is
  // "/opt/app/bin/../lib/pagora/board/".
  if (!program.startsWith(u'/')) return {};
  return QFileInfo(program).absolutePath() + QStringLiteral("/../lib/pagora/board/");
}

CCalligrapher::~CCalligrapher() { Unload(); }

// The order matters: the context and the dictionaries are released through functions inside the
// library, so FreeLibrary comes after them. The entry points are then reset because they would
// point into unloaded code. m_vocabularyPath stays, but with the map empty DictionaryOf answers 0
// for it.
void CCalligrapher::Unload() {
  if (!m_library) return;
  if (m_context) m_entries.closeContext(m_context);
  for (auto& [path, handle] : m_dictionaries) m_entries.freeDict(&handle);
  m_dictionaries.clear();
  FreeLibrary(m_library);
  m_library = nullptr;
  m_context = nullptr;
  m_inputOpen = false;
  m_entries = {};
}

bool CCalligrapher::BindEntries(HMODULE library, Entries& e) const {
  return Bind(library, "CgrGetRecID", e.getRecId) && Bind(library, "CgrCloseContext", e.closeContext) &&
         Bind(library, "CgrFreeDict", e.freeDict) && Bind(library, "CgrCreateContext", e.createContext) &&
         Bind(library, "CgrLoadDict", e.loadDict) && Bind(library, "CgrGetDictStatus", e.getDictStatus) &&
         Bind(library, "CgrSaveDict", e.saveDict) && Bind(library, "CgrOpenSession", e.openSession) &&
         Bind(library, "CgrCloseSession", e.closeSession) && Bind(library, "CgrRecognize", e.recognize) &&
         Bind(library, "CgrGetAnswers", e.getAnswers);
}

bool CCalligrapher::LoadEngine(const QString& libraryPath) {
  HMODULE library = LoadLibraryW(platform::WStr(libraryPath));
  if (!library) return false;
  // Binding goes into a local copy, so a library that lacks an entry point is dropped while the
  // engine loaded earlier keeps working with its dictionaries.
  Entries entries;
  if (!BindEntries(library, entries)) {
    FreeLibrary(library);
    return false;
  }
  // A recognizer holds one engine: the one loaded before goes with its dictionaries.
  Unload();
  m_library = library;
  m_entries = entries;
  m_context = m_entries.createContext();
  m_inputOpen = false;
  // Dictionary handles belong to the engine that made them, so those of the old engine must not
  // reach a session of the new one.
  m_settings.mainDictionary = 0;
  m_settings.userDictionary = 0;
  return true;
}

bool CCalligrapher::LoadDictionary(const QString& vocabularyPath) {
  // This test can come before the engine check because Unload empties the map: an entry here means
  // that the current engine holds the dictionary.
  if (m_dictionaries.count(vocabularyPath)) return true;
  if (!m_library) return false;
  QByteArray bytes;
  if (ReadWholeFile(CFilePath(vocabularyPath), bytes) == 0) return false;
  // QByteArray keeps a zero byte after its data, which ends the vocabulary for the engine.
  CGRHDICT handle = 0;
  if (m_entries.loadDict(bytes.constData(), &handle) != 0) return false;
  m_dictionaries[vocabularyPath] = handle;
  return true;
}

// A vocabulary that fails to load does not fail the engine. The path is cleared, and OpenSession
// then passes 0 as the main dictionary.
void CCalligrapher::UseVocabulary(const QString& path) {
  m_vocabularyPath = path;
  if (!LoadDictionary(path)) m_vocabularyPath.clear();
}

bool CCalligrapher::LoadFromFolder(const QString& folder, const CCalligrapherFiles& files, bool languages) {
  const QString base = WithSlash(folder);
  // The test is on the library and not on the name passed in, so a vocabulary is looked for beside
  // its library. With languages set and folder "/b", "CalligGer.so" is taken from "/b/Languages/",
  // "Callig.so" from "/b/".
  auto place = [&](const QString& name) {
    return languages && files.library != kDefaultLibrary ? base + QStringLiteral("Languages/") + name : base + name;
  };
  if (!LoadEngine(place(files.library))) return false;
  UseVocabulary(place(files.vocabulary));
  return true;
}

// Tries the board folder with its "Languages" subfolder, then the service folder without one, then
// the default engine. True therefore does not prove that the language's own library was loaded. An
// empty library name returns before anything is unloaded, so an earlier engine stays in place.
bool CCalligrapher::LoadEngineForLanguage(LANGID language, bool fallback) {
  const CCalligrapherFiles files = GetCalligrapherFiles(language, fallback);
  if (files.library.isEmpty()) return false;
  const QString board = ReadFolderValue(HKEY_LOCAL_MACHINE, kBoardSoftwareKey, kBoardDirectoryValue);
  if (!board.isEmpty() && LoadFromFolder(board, files, true)) return true;
  const QString service = ReadFolderValue(HKEY_LOCAL_MACHINE, kBoardService7Key, kBoardDirectoryValue);
  if (!service.isEmpty() && LoadFromFolder(service, files, false)) return true;
  return LoadDefaultEngine();
}

bool CCalligrapher::LoadEngineForRecognitionLanguage(bool fallback) {
  return LoadEngineForLanguage(GetLanguageSettings().GetRecognitionLanguageId(), fallback);
}

bool CCalligrapher::LoadDefaultEngine() {
  const CCalligrapherFiles files{kDefaultLibrary, kDefaultVocabulary};
  // The installation keys of the board software and service, then the board software's own
  // program key under the classes root.
  const std::array<std::pair<HKEY, QString>, 3> keys = {{{HKEY_LOCAL_MACHINE, kBoardSoftwareKey},
                                                         {HKEY_LOCAL_MACHINE, kBoardService7Key},
                                                         {HKEY_LOCAL_MACHINE, kBoardService6Key}}};
  // The first folder whose library loads and binds ends the search; a missing vocabulary there
  // does not move it on to the next key.
  for (const auto& [root, key] : keys) {
    const QString folder = ReadFolderValue(root, key, kBoardDirectoryValue);
    if (!folder.isEmpty() && LoadFromFolder(folder, files, false)) return true;
  }
  const QString exeDir =
      ReadFolderValue(HKEY_CLASSES_ROOT, QStringLiteral("Software\\KAVRABoard"), QStringLiteral("ExeDir"));
  if (!exeDir.isEmpty() && LoadFromFolder(exeDir, files, false)) return true;
  // Last, our own installation's board folder by its absolute path (never a search by name).
  const QString installed = GetInstalledBoardFolder();
  return !installed.isEmpty() && LoadFromFolder(installed, files, false);
}

// Answers 0 for a path that was not loaded, and that 0 goes into the session settings in place of
// a handle.
CGRHDICT CCalligrapher::DictionaryOf(const QString& path) const {
  auto found = m_dictionaries.find(path);
  return found == m_dictionaries.end() ? 0 : found->second;
}

bool CCalligrapher::OpenSession(CGRHDICT userDictionary, bool flagA, bool flagB) {
  // The flags combine freely: none gives 0x12, flagA 0x412, flagB 0x812, both 0xC12.
  m_settings.mode = (flagA ? 0x412 : 0x12) | (flagB ? 0x800 : 0);
  m_settings.reserved1 = 0;
  m_settings.mainDictionary = DictionaryOf(m_vocabularyPath);
  m_settings.userDictionary = userDictionary;
  m_settings.reserved2 = 0;
  m_settings.reserved3 = 0;
  if (!m_library || !m_context || m_entries.openSession(&m_settings, m_context) != 0) return false;
  m_inputOpen = true;
  return true;
}

bool CCalligrapher::BeginRecognition(bool flagA, bool flagB) { return OpenSession(0, flagA, flagB); }

// The user dictionary must have been loaded with LoadDictionary under the same path; otherwise its
// handle is 0 and the session opens just as BeginRecognition would open it.
bool CCalligrapher::BeginRecognitionWithUserDictionary(const QString& vocabularyPath, bool flagA, bool flagB) {
  return OpenSession(DictionaryOf(vocabularyPath), flagA, flagB);
}

CGRCTX CCalligrapher::CreateContext() {
  if (!m_library) return nullptr;
  m_context = m_entries.createContext();
  m_inputOpen = false;
  m_settings.mainDictionary = 0;
  m_settings.userDictionary = 0;
  return m_context;
}

std::vector<CGRPOINT> CCalligrapher::ThinStroke(const std::vector<Gdiplus::PointF>& points) {
  std::vector<CGRPOINT> kept;
  float lastX = 0, lastY = 0;
  for (const Gdiplus::PointF& point : points) {
    const float x = point.X * 1.3f, y = point.Y;
    const float dx = x - lastX, dy = y - lastY;
    // The first point is kept whatever its place, since lastX and lastY start at 0 and say nothing
    // yet. Distance is measured from the last kept point before truncation: for x = 0, 2, 3 on one
    // level the stretched values are 0, 2.6, 3.9, so the second is dropped and the third is stored
    // as 3.
    if (!kept.empty() && dx * dx + dy * dy <= 9.0f) continue;
    kept.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
    lastX = x;
    lastY = y;
  }
  return kept;
}

// Does not look at m_inputOpen, so the caller must have had a successful BeginRecognition first.
bool CCalligrapher::AddStroke(const std::vector<Gdiplus::PointF>& points) {
  if (!m_library || !m_context) return false;
  const std::vector<CGRPOINT> stroke = ThinStroke(points);
  return m_entries.recognize(static_cast<int32_t>(stroke.size()), stroke.data(), m_context) == 0;
}

bool CCalligrapher::EndRecognition() {
  if (!m_library || !m_context || !m_inputOpen) return false;
  // Cleared before the engine is called, so a second EndRecognition answers false without closing
  // again, even when the first close failed.
  m_inputOpen = false;
  return m_entries.closeSession(m_context) == 0;
}

// Callers must check m_library first, as the entry point is null without an engine. A word without
// alternatives still gets an empty row, so the number of rows equals the engine's word count.
std::vector<std::vector<QString>> CCalligrapher::ReadAnswers() const {
  std::vector<std::vector<QString>> words;
  const intptr_t wordCount = m_entries.getAnswers(CGR_ANSWER_WORD_COUNT, 0, 0, m_context);
  for (int32_t word = 0; word < wordCount; ++word) {
    std::vector<QString>& alternatives = words.emplace_back();
    const intptr_t count = m_entries.getAnswers(CGR_ANSWER_ALTERNATIVE_COUNT, word, 0, m_context);
    for (int32_t alternative = 0; alternative < count; ++alternative) {
      const auto* text =
          reinterpret_cast<const char*>(m_entries.getAnswers(CGR_ANSWER_TEXT, word, alternative, m_context));
      // The text is copied because the engine owns it only until the next session. A null text
      // becomes an empty string, so later alternatives keep their index.
      alternatives.push_back(text ? QString::fromStdU16String(platform::AnsiToUtf16(text)) : QString());
    }
  }
  return words;
}

// One word gives all its alternatives, two words give up to four pairs, and three or more give a
// single line of first choices.
HRESULT CCalligrapher::Recognize(std::vector<QString>& results) {
  results.clear();
  if (!m_library) return E_FAIL;
  const std::vector<std::vector<QString>> words = ReadAnswers();
  if (words.empty()) return E_FAIL;
  if (words.size() == 1) {
    results = words[0];
  } else if (words.size() == 2) {
    const std::vector<QString>& first = words[0];
    if (first.empty()) return E_FAIL;
    const size_t secondCount = std::min<size_t>(words[1].size(), 2);
    // The second word's choice changes slowest: {a, b} and {c, d} give "a c", "b c", "a d", "b d".
    for (size_t b = 0; b < secondCount; ++b) {
      results.push_back(first[0] + u' ' + words[1][b]);
      if (first.size() > 1) results.push_back(first[1] + u' ' + words[1][b]);
    }
  } else {
    QString joined;
    GetJoinedAnswers(joined);
    results.push_back(joined);
  }
  return S_OK;
}

// Words without alternatives are left out before joining, so they leave no double space.
void CCalligrapher::GetJoinedAnswers(QString& text) {
  text.clear();
  if (!m_library) return;
  QStringList firsts;
  for (const std::vector<QString>& alternatives : ReadAnswers())
    if (!alternatives.empty()) firsts.append(alternatives[0]);
  text = firsts.join(u' ');
}

bool CCalligrapher::FreeDictionary(const QString& vocabularyPath) {
  auto found = m_dictionaries.find(vocabularyPath);
  if (!m_library || found == m_dictionaries.end()) return false;
  // The entry is erased only after the engine has freed it; after a failure it stays in the map
  // and Unload tries again.
  if (m_entries.freeDict(&found->second) != 0) return false;
  m_dictionaries.erase(found);
  return true;
}

bool CCalligrapher::SaveDictionary(const QString& vocabularyPath) {
  auto found = m_dictionaries.find(vocabularyPath);
  if (!m_library || found == m_dictionaries.end()) return false;
  int32_t size = 0;
  // An unchanged dictionary counts as saved and its file is not touched. The same call fills in
  // size, which the buffer needs because saveDict is given no length.
  if (m_entries.getDictStatus(&size, found->second) != CGR_DICT_MODIFIED) return true;
  if (size < 0) return false;
  QByteArray buffer(size, Qt::Uninitialized);
  if (m_entries.saveDict(buffer.data(), found->second) != 0) return false;
  // Saved in one step: the old file stays whole until the new one is complete.
  return SUCCEEDED(WriteBufferToFile(CFilePath(vocabularyPath), buffer.constData(), static_cast<DWORD>(size)));
}
