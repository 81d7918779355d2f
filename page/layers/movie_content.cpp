// Movie SVG: unescaping, parsing, the file rules and the package build.
#include "page/layers/movie_content.h"

#include <tinyxml.h>

#include <QFileInfo>

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/files/zip_package.h"
#include "core/xml/xml_reader.h"

namespace {

// A movie's SVG text goes through two stages that meet in CMovieSvg. ParseMovieSvg restores the
// CDATA marks, parses the text and sorts the root's children into body markup and resource
// entries, without judging the names it finds. BuildMovieSvgPackage does that judging: it checks
// each entry's folder name and file before copying, then writes the page and zips the folder. A
// refused entry is skipped and the build goes on, while a failed folder, page or archive ends it.
const QString kEscapedOpen = QStringLiteral("{![CDATA["), kEscapedClose = QStringLiteral("]]}");

// Stream printing adds no indentation or line breaks, so the body gains no white space between
// elements.
std::string Serialised(const TiXmlElement* element) {
  TiXmlPrinter printer;
  printer.SetStreamPrinting();
  element->Accept(&printer);
  return printer.Str();
}

// The added slash keeps a sibling out: "/a/movie2/x.png" is not below "/a/movie". An empty folder
// path must be refused first, because the prefix would then be a bare "/" and match any path that
// starts with one.
bool IsBelow(const QString& canonicalFolder, const QString& canonicalFile) {
  return !canonicalFolder.isEmpty() && canonicalFile.startsWith(canonicalFolder + u'/');
}

}  // namespace

QString UnescapeMovieCdata(const QString& text) {
  // This covers both -1, no opener, and 0, an opener at the very start; closers then stay as they
  // are too.
  if (text.indexOf(kEscapedOpen) <= 0) return text;
  QString plain = text;
  plain.replace(kEscapedOpen, QStringLiteral("<![CDATA["));
  plain.replace(kEscapedClose, QStringLiteral("]]>"));
  return plain;
}

HRESULT ParseMovieSvg(const QString& text, CMovieSvg* svg) {
  if (!svg) return E_POINTER;
  *svg = CMovieSvg();
  // The result was cleared first and both failures below come before anything is added, so E_FAIL
  // leaves an empty CMovieSvg.
  TiXmlDocument document;
  const std::string utf8 = UnescapeMovieCdata(text).toStdString();
  if (FAILED(ParseXmlString(document, utf8))) return E_FAIL;
  const TiXmlElement* root = GetXmlRootElement(&document);
  if (!root) return E_FAIL;
  for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (child->ValueStr() != "defs") {
      svg->body += Serialised(child);
      continue;
    }
    for (const TiXmlElement* item = child->FirstChildElement(); item; item = item->NextSiblingElement()) {
      if (QString::fromStdString(item->ValueStr()).compare(u"resource", Qt::CaseInsensitive) != 0) continue;
      const char* folder = item->Attribute("galleryitemfolder");
      const char* href = item->Attribute("xlink:href");
      // A missing attribute becomes an empty string. An empty href is refused later by
      // FileBelowFolder, while an empty folder is allowed.
      svg->resources.push_back({QString::fromUtf8(folder ? folder : ""), QString::fromUtf8(href ? href : "")});
    }
  }
  return S_OK;
}

bool IsPlainComponentName(const QString& name) {
  return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
         !name.contains(u':') && !name.contains(QChar(0));
}

CFilePath FileBelowFolder(const CFolderPath& folder, const QString& name) {
  if (name.isEmpty() || folder.IsEmpty() || name.contains(QChar(0))) return {};
  QString relative = name;
  relative.replace(u'\\', u'/');
  // A drive-qualified name means nothing here; refusing it keeps the path rules from reading it.
  if (relative.size() > 1 && relative[1] == u':') return {};
  const QString candidate = relative.startsWith(u'/') ? relative : folder.ToString() + u'/' + relative;
  const QFileInfo file(candidate);
  // The canonical path is empty when the file does not exist. With folder "/m", the name
  // "../x.png" resolves to "/x.png" and fails the test below; an absolute name goes through the
  // same test.
  const QString canonical = file.canonicalFilePath();
  if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) return {};
  // The folder is resolved as well, since it may itself be reached through a link and would then
  // not match the file's resolved path.
  if (!IsBelow(QFileInfo(folder.ToString()).canonicalFilePath(), canonical)) return {};
  return CFilePath(canonical);
}

HRESULT BuildMovieSvgPackage(const CMovieSvg& svg, const CFolderPath& movieFolder, CFolderPath* scratch,
                             CFilePath* package) {
  if (!scratch || !package) return E_POINTER;
  const CFolderPath made = MakePrivateTempFolder(QStringLiteral("movie-content"));
  if (made.IsEmpty()) return E_FAIL;
  CFolderPath creator = made;
  creator.Append(QStringLiteral("AnnCreator"));
  if (!CreateFolderTree(creator)) {
    DeleteFolderTree(made);
    return E_FAIL;
  }
  for (const CMovieSvgResource& resource : svg.resources) {
    // The folder names and the files come from the movie: plain names, files of its own folder.
    if (!resource.folder.isEmpty() && !IsPlainComponentName(resource.folder)) continue;
    const CFilePath source = FileBelowFolder(movieFolder, resource.href);
    if (source.IsEmpty()) continue;
    CFolderPath target = creator;
    target.Append(resource.folder);
    CreateFolderTree(target);
    // The target name comes from the resolved file, not from the href. When two entries lead to
    // the same target the first copy stays, and a copy that fails does not stop the build.
    CopyFilePath(source, target.Combine(source.GetFileNamePart()), true);
  }
  // The page gets a new bare root element; attributes of the movie's own root are not carried
  // over.
  const std::string page = "<svg>" + svg.body + "</svg>";
  // The archive lies beside the zipped folder, not in it, so it cannot take itself in.
  const CFilePath archive = made.Combine(QStringLiteral("dropped.galleryitem"));
  if (FAILED(WriteBufferToFile(creator.Combine(QStringLiteral("page0.svg")), page.data(),
                               static_cast<DWORD>(page.size()))) ||
      !ZipFolder(creator, archive)) {
    DeleteFolderTree(made);
    return E_FAIL;
  }
  *scratch = made;
  *package = archive;
  return S_OK;
}
