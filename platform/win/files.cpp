/*
 * Answers attribute queries and wildcard listings from lstat, stat and readdir, in the terms of
 * the Windows calls. AttributesOf is the shared core: both the single query and the listing get
 * their bits from it. FindFirstFileW reads the whole folder into a FindState, sorts it and hands
 * the state out as the handle; FindNextFileW walks that snapshot and FindClose frees it. A listing
 * therefore doesn't notice files that appear or vanish after it began, and each handle it returns
 * has to be closed.
 */
#include "platform/win/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

std::u16string Fold(std::u16string_view s) {
  QString q = QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())).toCaseFolded();
  return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size()));
}

// On a mismatch the last "*" takes one more character and matching resumes after it. With "*ab"
// against "aab", the first "a" matches, "b" fails on the second "a", so the star swallows one
// character and "ab" then matches the rest.
bool GlobMatch(std::u16string_view p, std::u16string_view n) {
  // Iterative match with backtracking to the last "*".
  size_t pi = 0, ni = 0, star = std::u16string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == u'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == u'*') {
      star = pi++;
      mark = ni;
    } else if (star != std::u16string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

FILETIME ToFileTime(const struct timespec& ts) {
  return platform::FileTimeFromUnixTime(static_cast<LONGLONG>(ts.tv_sec), ts.tv_nsec);
}

// Returns INVALID_FILE_ATTRIBUTES with errno still set, for the caller to turn into the last
// error. The name comes separately because the hidden bit depends on its spelling alone. For a
// link, out receives the target's data, so size and times describe the target.
DWORD AttributesOf(const std::string& path, std::u16string_view name, struct stat* out) {
  struct stat lst;
  if (::lstat(path.c_str(), &lst) != 0) return INVALID_FILE_ATTRIBUTES;
  struct stat st = lst;
  DWORD attrs = 0;
  if (S_ISLNK(lst.st_mode)) {
    attrs |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (::stat(path.c_str(), &st) != 0) st = lst;  // a dangling link describes itself
  }
  if (S_ISDIR(st.st_mode)) attrs |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) attrs |= FILE_ATTRIBUTE_READONLY;
  if (!name.empty() && name[0] == u'.' && name != u"." && name != u"..") attrs |= FILE_ATTRIBUTE_HIDDEN;
  // NORMAL is valid only on its own, so it is added when no other bit was set.
  if (attrs == 0) attrs = FILE_ATTRIBUTE_NORMAL;
  if (out) *out = st;
  return attrs;
}

std::u16string_view LastComponent(std::u16string_view path) {
  size_t slash = path.find_last_of(u'/');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

struct FindEntry {
  std::u16string name;
  DWORD attributes;
  struct stat st;
};

// The object behind a find handle: a finished list and the index of the entry that FindNextFileW
// gives next.
struct FindState {
  std::vector<FindEntry> entries;
  size_t next = 0;
};

// Resetting the structure first also ends the name: the copy writes no terminator, and names of
// MAX_PATH units or more were kept out of the list. The creation time is st_ctim, the last change
// of the inode.
void Fill(const FindEntry& e, WIN32_FIND_DATAW* data) {
  *data = WIN32_FIND_DATAW{};
  data->dwFileAttributes = e.attributes;
  data->ftCreationTime = ToFileTime(e.st.st_ctim);
  data->ftLastAccessTime = ToFileTime(e.st.st_atim);
  data->ftLastWriteTime = ToFileTime(e.st.st_mtim);
  ULONGLONG size = (e.attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : static_cast<ULONGLONG>(e.st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  std::copy(e.name.begin(), e.name.end(), data->cFileName);
}

}  // namespace

namespace platform {

std::string FsPath(std::u16string_view path) { return Utf16ToUtf8(path); }
std::string FsPath(LPCWSTR path) { return Utf16ToUtf8(path ? std::u16string_view(path) : std::u16string_view()); }

bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name) {
  std::u16string p = Fold(pattern), n = Fold(name);
  if (p == u"*.*") p = u"*";
  // The length test keeps a lone "." a plain name. "*." becomes "*" once names with a dot are
  // refused, so "readme" matches and "a.txt" does not.
  if (p.size() > 1 && p.back() == u'.' && p != u"..") {
    // "name." and "*." ask for names without an extension.
    p.pop_back();
    if (n.find(u'.') != std::u16string::npos && n != u"." && n != u"..") return false;
  }
  return GlobMatch(p, n);
}

}  // namespace platform

DWORD GetFileAttributesW(LPCWSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::u16string_view p(path);
  DWORD attrs = AttributesOf(platform::FsPath(p), LastComponent(p), nullptr);
  if (attrs == INVALID_FILE_ATTRIBUTES) platform::SetLastErrorFromErrno();
  return attrs;
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) {
  std::string fs = platform::FsPath(path);
  struct stat st;
  if (fs.empty() || ::lstat(fs.c_str(), &st) != 0) {
    platform::SetLastErrorFromErrno();
    return FALSE;
  }
  if (S_ISLNK(st.st_mode)) return TRUE;  // links have no mode of their own
  // Keeps the permission, set-id and sticky bits and drops the file type.
  mode_t mode = st.st_mode & 07777;
  // Clearing the attribute gives back only the owner's bit: 0664 becomes 0444 when set and 0644
  // when cleared again.
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH))
                                                : (mode | S_IWUSR);
  if (::chmod(fs.c_str(), mode) != 0) {
    platform::SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
  if (!pattern || !*pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string_view full(pattern);
  size_t slash = full.find_last_of(u'/');
  std::u16string folder = slash == std::u16string_view::npos ? u"." : std::u16string(full.substr(0, slash));
  // For "/name" the part before the slash is empty, which has to mean the root and not the current
  // folder.
  if (slash == 0) folder = u"/";
  std::u16string_view namePattern = slash == std::u16string_view::npos ? full : full.substr(slash + 1);
  if (namePattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }

  std::string fsFolder = platform::FsPath(folder);
  struct stat folderStat;
  // stat follows links, so a link to a folder can be listed too.
  if (::stat(fsFolder.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }

  auto state = std::make_unique<FindState>();
  std::string prefix = fsFolder == "/" ? "/" : fsFolder + "/";
  const bool plain = namePattern.find_first_of(u"*?") == std::u16string_view::npos;
  if (plain) {
    // A plain name finds that entry: with its own case when it exists so, else with another.
    FindEntry e{std::u16string(namePattern), 0, {}};
    e.attributes = AttributesOf(prefix + platform::FsPath(namePattern), e.name, &e.st);
    if (e.attributes != INVALID_FILE_ATTRIBUTES && e.name.size() < MAX_PATH) state->entries.push_back(std::move(e));
  }
  if (!state->entries.empty()) {
    // found as it is
  } else if (DIR* dir = ::opendir(fsFolder.c_str())) {
    // Reached for wildcards, and for a plain name that does not exist in the given case. The plain
    // name then takes the first entry that matches without case, in the order the folder yields
    // them.
    while (dirent* d = ::readdir(dir)) {
      std::u16string name = platform::Utf8ToUtf16(d->d_name);
      if (name.size() >= MAX_PATH || !platform::MatchesWildcard(namePattern, name)) continue;
      if ((name == u"." || name == u"..") && fsFolder == "/") continue;
      FindEntry e{std::move(name), 0, {}};
      // The path uses the raw bytes of the entry, not the converted name, so it reaches the file
      // even if the conversion changed something. An entry that vanished meanwhile is skipped.
      e.attributes = AttributesOf(prefix + d->d_name, e.name, &e.st);
      if (e.attributes != INVALID_FILE_ATTRIBUTES) state->entries.push_back(std::move(e));
      if (plain && !state->entries.empty()) break;
    }
    ::closedir(dir);
    std::sort(state->entries.begin(), state->entries.end(), [](const FindEntry& a, const FindEntry& b) {
      int c = QString::fromUtf16(a.name.data(), static_cast<qsizetype>(a.name.size()))
                  .compare(QString::fromUtf16(b.name.data(), static_cast<qsizetype>(b.name.size())), Qt::CaseInsensitive);
      // Names that differ only in case compare equal above; the exact comparison gives them a
      // fixed order.
      return c != 0 ? c < 0 : a.name < b.name;
    });
  } else {
    platform::SetLastErrorFromErrno();
    return INVALID_HANDLE_VALUE;
  }

  if (state->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  Fill(state->entries[0], data);
  state->next = 1;
  SetLastError(ERROR_SUCCESS);
  // Ownership passes to the caller through the handle; FindClose deletes it.
  return state.release();
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) {
  auto* state = static_cast<FindState*>(find);
  if (!state || find == INVALID_HANDLE_VALUE || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // At the end the caller's data stays as the previous call filled it.
  if (state->next >= state->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  Fill(state->entries[state->next++], data);
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  if (!find || find == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete static_cast<FindState*>(find);
  return TRUE;
}
