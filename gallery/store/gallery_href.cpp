// The confinement of item hrefs to their manifest's folder.
#include "gallery/store/gallery_href.h"

#include "core/files/file_system.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

}  // namespace

bool IsConfinedGalleryHref(std::u16string_view href) {
  if (href.empty() || IsSeparator(href.front())) return false;
  // A colon anywhere: a drive prefix, and the path value treats a drive inside a path as a new
  // start ("folder/D:/x" is "D:/x"); Windows names, which these files come from, hold none.
  if (href.find(u':') != std::u16string_view::npos) return false;
  size_t start = 0;
  for (size_t i = 0; i <= href.size(); ++i) {
    if (i < href.size() && href[i] == 0) return false;
    if (i == href.size() || IsSeparator(href[i])) {
      if (href.substr(start, i - start) == u"..") return false;
      start = i + 1;
    }
  }
  return true;
}

CFilePath ResolveGalleryHref(const CFolderPath& folder, std::u16string_view href) {
  if (folder.IsEmpty() || !IsConfinedGalleryHref(href)) return {};
  QString name = QString::fromUtf16(href.data(), static_cast<qsizetype>(href.size()));
  name.replace(u'\\', u'/');
  const CFilePath path = folder.Combine(name);
  if (path.IsEmpty() || !IsPathBelowFolder(path, folder)) return {};
  return path;
}
