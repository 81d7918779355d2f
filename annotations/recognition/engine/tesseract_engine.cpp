// A handwriting engine over optical character recognition: the strokes of a session are drawn
// as pen lines into a bitmap, the bitmap is read as one line of text, and every word read is
// matched against the vocabulary, whose nearest words become its alternatives.
//
// Rules: one OCR instance per context, made with the context (its start-up is the slow part);
// recognition runs on the caller's thread alone; the language of the traineddata comes from the library's own build
// (engine_language.c). The vocabulary is case-insensitive; a read word that is in it comes first, otherwise the nearest
// vocabulary word does when it is close enough, and the word as read follows. Answers are
// Windows-1252 texts owned by the context.
#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/capi.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "annotations/recognition/engine/cgr_api.h"

extern "C" const char* const CgrEngineLanguage;

namespace {

constexpr size_t kMaxAlternatives = 5;
// The ink is drawn so that its height is this many pixels, with a white border around it.
constexpr double kInkHeight = 60;
constexpr int kBorder = 20;
constexpr int kPenWidth = 4;

struct Dictionary {
  std::vector<std::string> words;          // as listed
  std::vector<std::string> lowerWords;     // the same in lower case
  std::unordered_set<std::string> folded;  // lower case
};

struct Context {
  TessBaseAPI* ocr = nullptr;
  bool open = false;
  CGRHDICT mainDictionary = 0;
  std::vector<std::vector<CGRPOINT>> strokes;
  std::vector<std::vector<std::string>> answers;
};

std::mutex g_lock;
std::map<CGRHDICT, std::shared_ptr<Dictionary>> g_dictionaries;
CGRHDICT g_nextDictionary = 1;

std::shared_ptr<Dictionary> FindDictionary(CGRHDICT handle) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto found = g_dictionaries.find(handle);
  return found == g_dictionaries.end() ? nullptr : found->second;
}

std::string Fold(const std::string& word) {
  std::string folded = word;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// UTF-8 to Windows-1252 for the characters both share (all of Latin-1); others become "?".
std::string ToAnsi(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      out += code >= 0xA0 && code < 0x100 ? static_cast<char>(code) : '?';
      i += 2;
    } else {
      out += '?';
      ++i;
      while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

// The row buffer is the caller's, so that matching against a whole vocabulary allocates once.
size_t EditDistance(const std::string& a, const std::string& b, std::vector<size_t>& row) {
  row.resize(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The read word without the punctuation OCR tends to put around handwriting.
std::string Trimmed(const std::string& word) {
  size_t start = 0, end = word.size();
  while (start < end && std::ispunct(static_cast<unsigned char>(word[start]))) ++start;
  while (end > start && std::ispunct(static_cast<unsigned char>(word[end - 1]))) --end;
  return word.substr(start, end - start);
}

std::vector<std::string> Alternatives(const std::string& read, const Dictionary* dictionary) {
  std::vector<std::string> alternatives;
  const std::string word = Trimmed(read).empty() ? read : Trimmed(read);
  if (!dictionary) return {word};
  const std::string folded = Fold(word);
  const bool known = dictionary->folded.count(folded) != 0;
  const size_t limit = std::max<size_t>(1, folded.size() / 3);
  std::vector<std::pair<size_t, const std::string*>> near;
  std::vector<size_t> row;
  for (size_t i = 0; i < dictionary->words.size(); ++i) {
    const std::string& lower = dictionary->lowerWords[i];
    if (lower.size() + limit < folded.size() || lower.size() > folded.size() + limit) continue;
    const size_t distance = EditDistance(folded, lower, row);
    if (distance <= limit && distance > 0) near.emplace_back(distance, &dictionary->words[i]);
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (known) alternatives.push_back(word);
  for (const auto& [distance, entry] : near) {
    if (alternatives.size() >= kMaxAlternatives) break;
    if (std::find(alternatives.begin(), alternatives.end(), *entry) == alternatives.end())
      alternatives.push_back(*entry);
  }
  if (!known) alternatives.insert(alternatives.begin() + (alternatives.empty() ? 0 : 1), word);
  if (alternatives.size() > kMaxAlternatives) alternatives.resize(kMaxAlternatives);
  return alternatives;
}

// The strokes drawn black on white; x is narrowed back by the 1.3 the caller stretched it by.
PIX* Render(const std::vector<std::vector<CGRPOINT>>& strokes) {
  double minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  for (const auto& stroke : strokes)
    for (const CGRPOINT& p : stroke) {
      minX = std::min<double>(minX, p.x / 1.3);
      maxX = std::max<double>(maxX, p.x / 1.3);
      minY = std::min<double>(minY, p.y);
      maxY = std::max<double>(maxY, p.y);
    }
  if (minX > maxX) return nullptr;
  const double scale = kInkHeight / std::max(maxY - minY, 10.0);
  const int width = static_cast<int>((maxX - minX) * scale) + 2 * kBorder;
  const int height = static_cast<int>((maxY - minY) * scale) + 2 * kBorder;
  if (width > 8000 || height > 8000) return nullptr;
  PIX* pix = pixCreate(width, height, 1);
  if (!pix) return nullptr;
  auto at = [&](const CGRPOINT& p, int& x, int& y) {
    x = kBorder + static_cast<int>((p.x / 1.3 - minX) * scale);
    y = kBorder + static_cast<int>((p.y - minY) * scale);
  };
  for (const auto& stroke : strokes) {
    for (size_t i = 0; i < stroke.size(); ++i) {
      int x1, y1, x2, y2;
      at(stroke[i], x1, y1);
      at(stroke[i + 1 < stroke.size() ? i + 1 : i], x2, y2);
      pixRenderLine(pix, x1, y1, x2, y2, kPenWidth, L_SET_PIXELS);
    }
  }
  return pix;
}

void Read(Context& context) {
  context.answers.clear();
  // One line of a few words gains nothing from the OCR's worker threads (no parallel region is
  // made active), and their spinning costs seconds on a busy machine.
  omp_set_max_active_levels(0);
  PIX* pix = Render(context.strokes);
  if (!pix || !context.ocr) {
    pixDestroy(&pix);
    return;
  }
  TessBaseAPISetImage2(context.ocr, pix);
  if (TessBaseAPIRecognize(context.ocr, nullptr) == 0) {
    const std::shared_ptr<Dictionary> dictionary = FindDictionary(context.mainDictionary);
    TessResultIterator* words = TessBaseAPIGetIterator(context.ocr);
    if (words) {
      do {
        char* text = TessResultIteratorGetUTF8Text(words, tesseract::RIL_WORD);
        if (text && *text) {
          std::vector<std::string>& answer = context.answers.emplace_back();
          for (const std::string& alternative : Alternatives(text, dictionary.get()))
            answer.push_back(ToAnsi(alternative));
        }
        TessDeleteText(text);
      } while (TessResultIteratorNext(words, tesseract::RIL_WORD));
      TessResultIteratorDelete(words);
    }
  }
  TessBaseAPIClear(context.ocr);
  pixDestroy(&pix);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) uint32_t CgrGetRecID(void) { return 0x50474F31; }

__attribute__((visibility("default"))) CGRCTX CgrCreateContext(void) {
  auto context = std::make_unique<Context>();
  context->ocr = TessBaseAPICreate();
  if (!context->ocr || TessBaseAPIInit3(context->ocr, nullptr, CgrEngineLanguage) != 0) {
    if (context->ocr) TessBaseAPIDelete(context->ocr);
    return nullptr;
  }
  TessBaseAPISetPageSegMode(context->ocr, tesseract::PSM_SINGLE_LINE);
  TessBaseAPISetVariable(context->ocr, "debug_file", "/dev/null");
  return context.release();
}

__attribute__((visibility("default"))) int CgrCloseContext(CGRCTX handle) {
  auto* context = static_cast<Context*>(handle);
  if (!context) return -1;
  TessBaseAPIEnd(context->ocr);
  TessBaseAPIDelete(context->ocr);
  delete context;
  return 0;
}

__attribute__((visibility("default"))) int CgrLoadDict(const char* vocabulary, CGRHDICT* handle) {
  if (!vocabulary || !handle) return -1;
  auto dictionary = std::make_shared<Dictionary>();
  const char* line = vocabulary;
  while (*line) {
    const char* end = std::strchr(line, '\n');
    std::string word(line, end ? static_cast<size_t>(end - line) : std::strlen(line));
    if (!word.empty() && word.back() == '\r') word.pop_back();
    // Possessive forms of the word lists add nothing a recognizer could tell apart.
    if (!word.empty() && word.find('\'') == std::string::npos) {
      dictionary->lowerWords.push_back(Fold(word));
      dictionary->folded.insert(dictionary->lowerWords.back());
      dictionary->words.push_back(std::move(word));
    }
    if (!end) break;
    line = end + 1;
  }
  std::lock_guard<std::mutex> lock(g_lock);
  *handle = g_nextDictionary++;
  g_dictionaries[*handle] = std::move(dictionary);
  return 0;
}

__attribute__((visibility("default"))) int CgrFreeDict(CGRHDICT* handle) {
  if (!handle) return -1;
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_dictionaries.erase(*handle) == 0) return -1;
  *handle = 0;
  return 0;
}

// This engine does not learn words, so a dictionary never has changes to save.
__attribute__((visibility("default"))) int CgrGetDictStatus(int32_t* size, CGRHDICT handle) {
  if (!size || !FindDictionary(handle)) return -1;
  *size = 0;
  return 0;
}

__attribute__((visibility("default"))) int CgrSaveDict(char*, CGRHDICT handle) {
  return FindDictionary(handle) ? 0 : -1;
}

__attribute__((visibility("default"))) int CgrOpenSession(const CGRSETTINGS* settings, CGRCTX handle) {
  auto* context = static_cast<Context*>(handle);
  if (!context || !settings) return -1;
  context->open = true;
  context->mainDictionary = settings->mainDictionary;
  context->strokes.clear();
  context->answers.clear();
  return 0;
}

__attribute__((visibility("default"))) int CgrRecognize(int32_t count, const CGRPOINT* points, CGRCTX handle) {
  auto* context = static_cast<Context*>(handle);
  if (!context || !context->open || count < 0 || (count > 0 && !points)) return -1;
  if (count > 0) context->strokes.emplace_back(points, points + count);
  return 0;
}

__attribute__((visibility("default"))) int CgrCloseSession(CGRCTX handle) {
  auto* context = static_cast<Context*>(handle);
  if (!context || !context->open) return -1;
  context->open = false;
  Read(*context);
  return 0;
}

__attribute__((visibility("default"))) intptr_t CgrGetAnswers(int32_t question, int32_t word, int32_t alternative,
                                                              CGRCTX handle) {
  auto* context = static_cast<Context*>(handle);
  if (!context) return 0;
  const auto& answers = context->answers;
  switch (question) {
    case CGR_ANSWER_WORD_COUNT: return static_cast<intptr_t>(answers.size());
    case CGR_ANSWER_ALTERNATIVE_COUNT:
      return word >= 0 && static_cast<size_t>(word) < answers.size() ? static_cast<intptr_t>(answers[word].size()) : 0;
    case CGR_ANSWER_TEXT:
      if (word < 0 || static_cast<size_t>(word) >= answers.size() || alternative < 0 ||
          static_cast<size_t>(alternative) >= answers[word].size())
        return 0;
      return reinterpret_cast<intptr_t>(answers[word][alternative].c_str());
    default: return 0;
  }
}

}  // extern "C"
