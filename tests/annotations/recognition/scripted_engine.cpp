// A scripted handwriting engine for the tests: it answers the words given in the environment and
// writes every call it gets to a log file, so the tests see the calls of each copy they load.
//
// PAGORA_SCRIPTED_LOG: the log file (one line per call); PAGORA_SCRIPTED_WORDS: the answers,
// words separated by ";" and alternatives by "|"; PAGORA_SCRIPTED_DICT "status:size" for
// CgrGetDictStatus; PAGORA_SCRIPTED_FREE the answer of CgrFreeDict. Built once more without
// CgrGetAnswers (SCRIPTED_WITHOUT_ANSWERS) for the library that lacks an entry point.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "annotations/recognition/engine/cgr_api.h"

// Stands in for a handwriting engine behind a C interface, with C names and default visibility so
// that the functions can be looked up by name. A context is created, a dictionary loaded, a
// session opened and strokes passed in; the strokes are only logged. Closing the session fills the
// context with the scripted words, and CgrGetAnswers reads them from there. The script comes from
// the environment at the moment of each call, so a test can change it between calls.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One entry per word, each a list of its alternatives. CgrGetAnswers hands out pointers into these
// strings, which stay valid until the next CgrCloseSession or CgrCloseContext.
struct Context {
  std::vector<std::vector<std::string>> words;
};

// An unset variable reads as empty, since a std::string must not be built from null.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Opens for appending and closes again for every line, so several loaded copies can share one file
// and a test can read a line as soon as the call returns.
void Log(const std::string& line) {
  const std::string path = Env("PAGORA_SCRIPTED_LOG");
  if (path.empty()) return;
  if (FILE* file = std::fopen(path.c_str(), "a")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  // Without this, empty text would give one empty part, and an unset script would count as one
  // word. Elsewhere empty parts are kept: "a;" gives "a" and "".
  if (text.empty()) return parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  parts.push_back(text.substr(start));
  return parts;
}

// Looks up the library that holds Log. Log has internal linkage, so each copy finds its own path
// and not that of another copy.
std::string OwnFileName() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&Log), &info) || !info.dli_fname) return "?";
  return info.dli_fname;
}

// Each separately loaded copy counts from 100, which is why the expected "open" line of a fresh
// engine names dictionary 100.
int g_nextDictionary = 100;

}  // namespace

EXPORT uint32_t CgrGetRecID(void) { return 7; }

EXPORT CGRCTX CgrCreateContext(void) {
  Log("create " + OwnFileName());
  return new Context;
}

EXPORT int CgrCloseContext(CGRCTX context) {
  Log("closecontext");
  delete static_cast<Context*>(context);
  return 0;
}

EXPORT int CgrLoadDict(const char* vocabulary, CGRHDICT* handle) {
  *handle = g_nextDictionary++;
  Log("loaddict " + std::to_string(*handle) + " " + vocabulary);
  return 0;
}

EXPORT int CgrFreeDict(CGRHDICT* handle) {
  Log("freedict " + std::to_string(*handle));
  const std::string answer = Env("PAGORA_SCRIPTED_FREE");
  return answer.empty() ? 0 : std::atoi(answer.c_str());
}

// "3:40" answers status 3 and size 40, "3" answers status 3 and size 0, and an unset variable
// gives 0 for both.
EXPORT int CgrGetDictStatus(int32_t* size, CGRHDICT handle) {
  Log("status " + std::to_string(handle));
  const std::vector<std::string> parts = Split(Env("PAGORA_SCRIPTED_DICT"), ':');
  *size = parts.size() > 1 ? std::atoi(parts[1].c_str()) : 0;
  return parts.empty() ? 0 : std::atoi(parts[0].c_str());
}

EXPORT int CgrSaveDict(char* buffer, CGRHDICT handle) {
  Log("save " + std::to_string(handle));
  const std::vector<std::string> parts = Split(Env("PAGORA_SCRIPTED_DICT"), ':');
  const int size = parts.size() > 1 ? std::atoi(parts[1].c_str()) : 0;
  // Writes exactly the scripted size with no terminator, so the caller's buffer must hold what
  // CgrGetDictStatus reported.
  for (int i = 0; i < size; ++i) buffer[i] = static_cast<char>('a' + i % 26);
  return 0;
}

EXPORT int CgrOpenSession(const CGRSETTINGS* s, CGRCTX) {
  char line[128];
  std::snprintf(line, sizeof line, "open %x %d %d %d %d %d", static_cast<unsigned>(s->mode), s->reserved1,
                s->mainDictionary, s->userDictionary, s->reserved2, s->reserved3);
  Log(line);
  return 0;
}

EXPORT int CgrRecognize(int32_t count, const CGRPOINT* points, CGRCTX) {
  std::string line = "stroke " + std::to_string(count);
  for (int32_t i = 0; i < count; ++i) line += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
  Log(line);
  return 0;
}

EXPORT int CgrCloseSession(CGRCTX context) {
  Log("close");
  auto* c = static_cast<Context*>(context);
  // Replaces the answers of the previous session, so words from two sessions never mix.
  c->words.clear();
  for (const std::string& word : Split(Env("PAGORA_SCRIPTED_WORDS"), ';')) c->words.push_back(Split(word, '|'));
  return 0;
}

#ifndef SCRIPTED_WITHOUT_ANSWERS
// The word count is answered before the indices are checked. For "ink|link;text" it is 2; word 0
// has 2 alternatives and word 1 has 1. An index out of range gives 0, which is a null pointer when
// text was asked for.
EXPORT intptr_t CgrGetAnswers(int32_t question, int32_t word, int32_t alternative, CGRCTX context) {
  const auto& words = static_cast<Context*>(context)->words;
  if (question == CGR_ANSWER_WORD_COUNT) return static_cast<intptr_t>(words.size());
  if (word < 0 || static_cast<size_t>(word) >= words.size()) return 0;
  if (question == CGR_ANSWER_ALTERNATIVE_COUNT) return static_cast<intptr_t>(words[word].size());
  if (alternative < 0 || static_cast<size_t>(alternative) >= words[word].size()) return 0;
  return reinterpret_cast<intptr_t>(words[word][alternative].c_str());
}
#endif
