// The HTML export: the SVG document, the copies in the page folder and the host page.
#include "exchange/html_export.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "core/files/streams.h"
#include "core/win/file_queries.h"
#include "core/xml/xml_writer.h"
#include "document/attachment_files.h"
#include "document/interfaces/temp_file_manager.h"
#include "document/pagora_document.h"
#include "exchange/html_templates.h"

namespace {

using namespace html_templates;

// Counts UTF-16 units of the title, without the three dots that are added to a shortened one.
constexpr int kMaxThumbnailChars = 20;
// The page SVG's write mode for the export.
constexpr int kExportPageMode = 4;
constexpr const char* kDefaultVersion = "9.5";
constexpr std::u16string_view kSupportFiles[] = {u"svgcheck.js", u"svgcheck.vbs"};
constexpr std::u16string_view kPictures[] = {
    u"ArrowUp.gif",           u"ArrowUpDisabled.gif",    u"ArrowDown.gif",
    u"ArrowDownDisabled.gif", u"ArrowLeft.gif",          u"ArrowLeftDisabled.gif",
    u"ArrowRight.gif",        u"ArrowRightDisabled.gif", u"header_logo.gif"};

struct CLanguageFonts {
  std::initializer_list<LANGID> languages;
  CHtmlFonts fonts;
};
// The whole language id is compared, so an id not listed here takes kOtherFonts even if it belongs
// to a related language. The last number is the width per byte that HtmlTextWidth uses.
const CLanguageFonts kLanguageFonts[] = {
    {{1025}, {"Arial", "Courier New", 4.2f}},       {{1028, 2052}, {"SimSun", "SimSun", 4.5f}},
    {{1041}, {"MS PGothic", "MS PGothic", 4.5f}},   {{1042}, {"Gulim", "Gulim", 4.5f}},
    {{1049, 1058}, {"Arial", "Courier New", 3.8f}},
};
constexpr CHtmlFonts kOtherFonts{"Arial", "Courier New", 7.3f};

// The template with each "%s", "%d" or "%i" replaced by the next value and "%%" by "%".
std::string Fill(std::string_view format, std::initializer_list<std::string> values) {
  // "%d: %s %%" with "3" and "a" gives "3: a %". Inserted values are not scanned again, so a "%"
  // in a title stays as it is. Placeholders take the values strictly in order whatever their
  // letter; one without a value left vanishes, and surplus values are ignored. Widths such as
  // "%02d" are not understood.
  std::string out;
  out.reserve(format.size() + 64);
  auto next = values.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // A single "%" at the very end has no letter after it and is copied.
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    const char kind = format[++i];
    if (kind == '%') {
      out += '%';
    } else if (next != values.end()) {
      out += *next++;
    }
  }
  return out;
}

std::string Utf8(const QString& text) { return WideToUtf8(text); }
std::string Number(long long value) { return std::to_string(value); }

// The major and minor file version of the viewer's program file, "9.5" when it cannot be read.
std::string VersionText(const QString& programFolder) {
  DWORD most = 0, least = 0;
  if (programFolder.isEmpty() || !GetFileVersionNumbers(programFolder + QStringLiteral("/Pagora"), most, least))
    return kDefaultVersion;
  // The high half of the first number is the major version and the low half the minor: 0x00090005
  // gives "9.5".
  return Number(most >> 16) + '.' + Number(most & 0xFFFF);
}

// An address of a file in the page folder, relative to the host page: the characters that would
// end the attribute or the script string around it, or start an escape, are percent-encoded.
std::string RelativeAddress(const std::string& utf8) {
  // "a#1.txt" becomes "a%231.txt". A slash and the bytes of non-ASCII letters pass unchanged. The
  // "%" is encoded too, or a file really named "a%20b" would be looked up as "a b".
  std::string out;
  for (const char c : utf8) {
    if (c == '"' || c == '\'' || c == '<' || c == '>' || c == '&' || c == '%' || c == '\\' || c == '#' || c == '?') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
      out += kHex[static_cast<unsigned char>(c) & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// Writes the file's whole content in one step: the file appears only complete.
HRESULT WriteFileText(const CFilePath& path, std::string_view bytes) {
  CFileReplacement file;
  if (!file.Begin(path)) return E_FAIL;
  // Leaving before Commit means the target is not replaced. An empty text skips the write but
  // still commits, which gives an empty file.
  if (!bytes.empty() && !file.Write(bytes.data(), bytes.size())) return E_FAIL;
  return file.Commit() ? S_OK : E_FAIL;
}

struct CAttachmentEntry {
  QString name;  // the model's key
  int kind = 0;
  QString shown;  // the name shown in the list
  QString link;   // what the viewer opens: the copy's file name or the address
  LONG size = 0;
};

std::vector<CAttachmentEntry> ListAttachments(IAttachmentsModel* model) {
  std::vector<CAttachmentEntry> list;
  if (!model || model->GetCount() <= 0) return list;
  std::vector<QString> names;
  model->GetNames(&names);
  for (const QString& name : names) {
    CAttachmentEntry entry;
    entry.name = name;
    // An attachment without information keeps this kind but stays in the list, so that the entries
    // after it keep their positions, which the SVG and the script both use as numbers.
    entry.kind = -1;
    IPublicAttachmentInfo* info = nullptr;
    if (SUCCEEDED(model->GetAttachmentInfo(name, &info)) && info) {
      entry.kind = info->GetKind();
      info->GetName(&entry.shown);
      entry.size = info->GetSize();
      if (entry.kind == kAttachmentWebLink) {
        info->GetTarget(&entry.link);
        // A web link without an address falls back to its shown name.
        if (entry.link.isEmpty()) entry.link = entry.shown;
      } else {
        // The same cleaned name is used for the copy on disk and for the link in the script, so
        // the two agree.
        entry.link = AttachmentCopyName(entry.shown);
      }
    }
    list.push_back(entry);
  }
  return list;
}

// The attachment labels and the script's links both go through this test, so each label has its
// link. The counts written to the script use the full list instead.
bool IsListed(const CAttachmentEntry& entry) {
  return entry.kind == kAttachmentFileCopy || entry.kind == kAttachmentWebLink;
}

// The tab positions of the navigation bar, in the order of the script variables.
std::vector<int> NavigationBar(const std::vector<QString>& texts, float factor) {
  // The bar is laid out from the right edge at 990 towards the left. With the factor 4.5 and three
  // texts of 10 bytes each, every text is 45 wide, s is 22 and h is 11, which gives 811, 864, 878,
  // 931 and 945.
  const int w1 = HtmlTextWidth(Utf8(texts[1]).size(), factor);
  const int w2 = HtmlTextWidth(Utf8(texts[2]).size(), factor);
  const int w3 = HtmlTextWidth(Utf8(texts[3]).size(), factor);
  const int s = HtmlTextWidth(5, factor);
  const int h = s / 2;
  return {990 - 2 * s - w1 - w2 - w3, 987 - h - s - w2 - w3, 990 - s - w2 - w3, 987 - h - w3, 990 - w3};
}

std::string PageTitles(IPageListModel* pages, const std::vector<QString>& names, const CHtmlExportRequest& request,
                       const CHtmlFonts& fonts) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    // Pages are numbered from 1, and BuildSvg gives the page groups the same numbers.
    const int n = static_cast<int>(i) + 1;
    INotePageModel* page = pages->GetPageModel(names[i]);
    const std::string name = EscapeXmlText(Utf8(page ? page->GetPageTitle() : QString()));
    const std::string word = EscapeXmlText(Utf8(request.texts[0]));
    // Page 2 named "Cells" with the word "Page" gives "Page 2: " and "Cells". Right to left the
    // parts swap: "Cells", then " :2 Page". The texts are escaped before they enter the template,
    // whose own markup must stay as it is.
    const std::string first = request.rightToLeft ? name : word + ' ' + Number(n) + ": ";
    const std::string second = request.rightToLeft ? " :" + Number(n) + ' ' + word : name;
    out += Fill(kPageTitle, {Number(n), fonts.main, first, second});
    const QString thumb = page ? MakeThumbnailTitle(page, n, request.texts, request.rightToLeft) : QString();
    out += Fill(kThumbTitle, {Number(n), fonts.second, EscapeXmlText(Utf8(thumb))});
  }
  return out;
}

std::string ScriptBlock(int pageCount, const std::vector<CAttachmentEntry>& attachments,
                        const std::vector<QString>& texts, const CHtmlFonts& fonts) {
  std::string out(kScriptStart);
  // The count includes attachments that are not listed, because the links below are stored by
  // their position in the full list.
  out += Fill(kScriptCounts, {Number(pageCount), Number(static_cast<long long>(attachments.size()))});
  const std::vector<int> bar = NavigationBar(texts, fonts.widthFactor);
  out += Fill(kScriptNavBar, {Number(bar[0]), Number(bar[1]), Number(bar[2]), Number(bar[3]), Number(bar[4])});
  if (!attachments.empty()) {
    out += Fill(kScriptAttachLinks, {Number(static_cast<long long>(attachments.size()))});
    for (size_t i = 0; i < attachments.size(); ++i) {
      // Skipping an entry leaves a gap in the script's positions and does not shift those that
      // follow.
      if (!IsListed(attachments[i])) continue;
      // A copy's link is a file name and must be encoded as an address; a web link is an address
      // already, and encoding its "%" or "?" would change it. Both are then escaped for the script
      // string.
      const std::string link = attachments[i].kind == kAttachmentFileCopy ? RelativeAddress(Utf8(attachments[i].link))
                                                                          : Utf8(attachments[i].link);
      // Positions count from 0 here, while the SVG's attachment labels count from 1.
      out += Fill(kScriptAttachLink, {Number(static_cast<long long>(i)), EscapeScriptString(link)});
    }
  }
  out += kScriptEnd;
  return out;
}

// The SVG document into memory; the caller writes it once everything else is in place.
HRESULT BuildSvg(IPageListModel* pages, const std::vector<CAttachmentEntry>& attachments,
                 const CHtmlExportRequest& request, const CHtmlFonts& fonts, const QString& title, std::string* svg) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  std::vector<QString> names;
  pages->CopyPageNames(&names);

  // Everything up to the first page is gathered in one string and written raw, so each user text
  // in it must be escaped beforehand.
  std::string head(kSvgHeader);
  head += PageTitles(pages, names, request, fonts);
  for (size_t i = 0; i < attachments.size(); ++i) {
    if (!IsListed(attachments[i])) continue;
    head += Fill(kAttachment,
                 {Number(static_cast<long long>(i) + 1), fonts.main, EscapeXmlText(Utf8(attachments[i].shown))});
  }
  head += Fill(kProjectTitle, {fonts.main, EscapeXmlText(Utf8(title))});
  head += Fill(kViewTabs, {fonts.second, EscapeXmlText(Utf8(request.texts[1])), fonts.second,
                           EscapeXmlText(Utf8(request.texts[2]))});
  // The tab appears under the same condition as the link table in the script: at least one
  // attachment, listed or not.
  if (!attachments.empty()) head += Fill(kAttachmentsTab, {fonts.second, EscapeXmlText(Utf8(request.texts[3]))});
  head += kFixedDefinitions;
  head += kPageDisplayStart;
  HRESULT hr = writer->WriteRaw(head);
  for (size_t i = 0; SUCCEEDED(hr) && i < names.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    INotePageModel* page = pages->GetPageModel(names[i]);
    // A page that cannot be had ends the export; leaving it out would break the numbering already
    // written to the titles and the script.
    if (!page) return E_FAIL;
    hr = writer->WriteRaw(Fill(kPageGroupStart, {Number(n)}));
    // The first failure stops the loop and, through hr, every later write.
    if (SUCCEEDED(hr)) hr = page->WritePage(writer, kExportPageMode, n);
    if (SUCCEEDED(hr)) hr = writer->WriteRaw(kPageGroupEnd);
  }
  if (SUCCEEDED(hr)) hr = writer->WriteRaw(kPageDisplayEnd);
  if (SUCCEEDED(hr))
    hr = writer->WriteRaw(ScriptBlock(static_cast<int>(names.size()), attachments, request.texts, fonts));
  if (SUCCEEDED(hr)) {
    // The viewer's own content is read from the installed Data folder and follows the script
    // block, just before the closing tag.
    const CFilePath viewer =
        CFolderPath(request.programFolder + QStringLiteral("/Data")).Combine(QStringLiteral("coredrawing.xml"));
    hr = writer->WriteRawTextFromFile(viewer);
  }
  if (SUCCEEDED(hr)) hr = writer->WriteRaw(kSvgEnd);
  if (FAILED(hr)) return hr;
  *svg = writer->GetString();
  return S_OK;
}

// Copies a file attachment into the page folder under its copy name.
HRESULT CopyAttachment(IAttachmentsModel* model, const CAttachmentEntry& entry, const CFolderPath& folder) {
  // The link of a file attachment is a name without slashes, so the target lies directly in the
  // page folder.
  const CFilePath target = folder.Combine(entry.link);
  // A link placed there would lead the copy out of the folder: the link goes, not its target.
  if (IsSymbolicLink(target) && !DeleteFileForced(target)) return E_FAIL;
  CComPtr<IStream> stream;
  model->OpenAttachmentStream(std::addressof(stream), entry.name);
  // A negative size would turn into a huge count in the unsigned comparison below.
  if (!stream || entry.size < 0) return E_FAIL;
  QByteArray bytes(entry.size, Qt::Uninitialized);
  ULONG done = 0;
  // A stream may deliver less than was asked, so reading goes on until the announced size is
  // reached. With 1000 bytes and a first read of 600, the next asks for 400. A stream that ends
  // early is a failure, and nothing is written; a size of 0 skips the loop and gives an empty
  // file.
  while (done < static_cast<ULONG>(entry.size)) {
    ULONG read = 0;
    const HRESULT hr = stream->Read(bytes.data() + done, static_cast<ULONG>(entry.size) - done, &read);
    if (FAILED(hr)) return hr;
    if (read == 0) return E_FAIL;
    done += read;
  }
  return WriteFileText(target, std::string_view(bytes.constData(), bytes.size()));
}

// The sound references the pages' SVG names (soundtoken attributes, as XML attribute text).
std::vector<QString> SoundReferences(const std::string& svg) {
  // The leading space makes sure that a whole attribute name matches and not the end of a longer
  // one.
  static constexpr std::string_view kAttribute = " soundtoken=\"";
  std::vector<QString> found;
  for (size_t at = svg.find(kAttribute); at != std::string::npos; at = svg.find(kAttribute, at + 1)) {
    const size_t start = at + kAttribute.size();
    // A quote within the value is written as an entity, so the next plain quote is the end.
    // Without one the text is cut off and the search stops.
    const size_t end = svg.find('"', start);
    if (end == std::string::npos) break;
    QString reference = QString::fromUtf8(svg.data() + start, static_cast<qsizetype>(end - start));
    // The ampersand must come last: "&amp;lt;" stands for the text "&lt;", and decoding it first
    // would turn that into "<".
    reference.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    // A sound used on several pages is copied once; the order of first appearance is kept.
    if (std::find(found.begin(), found.end(), reference) == found.end()) found.push_back(reference);
  }
  return found;
}

// The reference as a path inside the page folder, or nothing when it is not a plain relative name.
QString ConfinedRelativeName(const QString& reference) {
  // "sounds/a.mp3" comes back unchanged. "../a.mp3", "/a.mp3" and "a//b" give an empty string, the
  // last two because splitting leaves an empty part. A part that AttachmentCopyName would alter,
  // such as ".a", is refused as well, not corrected, since the page would still ask for the old
  // name.
  QString name = reference;
  name.replace(u'\\', u'/');
  const QStringList parts = name.split(u'/');
  for (const QString& part : parts)
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || AttachmentCopyName(part) != part)
      return QString();
  return name;
}

// Each sound of the pages beside the SVG document, where its reference (relative to it) finds it.
HRESULT CopySounds(ITempFileManager* files, const std::string& svg, const CFolderPath& pageFolder) {
  // Without a file manager no reference can be resolved, so the export goes on without sounds.
  if (!files) return S_OK;
  for (const QString& reference : SoundReferences(svg)) {
    // The source is looked up by the reference as the page wrote it, the target by its checked
    // form. A sound that is refused or not found is skipped, while one that exists but cannot be
    // copied fails the export.
    const QString name = ConfinedRelativeName(reference);
    const CFilePath source = files->ResolveFileLink(reference);
    if (name.isEmpty() || source.IsEmpty() || !FileExists(source)) continue;
    const CFilePath target = pageFolder.Combine(name);
    // A link placed where the copy goes would lead it out of the page folder.
    if (!CreateFolderTree(target.GetFolder()) || IsSymbolicLink(CFilePath(target.GetFolder()))) return E_FAIL;
    if (IsSymbolicLink(target) && !DeleteFileForced(target)) return E_FAIL;
    if (!CopyFilePath(source, target, false)) return E_FAIL;
  }
  return S_OK;
}

// Every listed file is required: the first one that cannot be copied ends the export.
HRESULT CopyInstalledFiles(const QString& programFolder, const CFolderPath& pageFolder) {
  const CFolderPath data(programFolder + QStringLiteral("/Data"));
  for (std::u16string_view name : kSupportFiles) {
    const QString file = QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
    if (!CopyFilePath(data.Combine(file), pageFolder.Combine(file), false)) return E_FAIL;
  }
  CFolderPath images = pageFolder;
  images.Append(QStringLiteral("images"));
  if (!CreateFolderTree(images)) return E_FAIL;
  CFolderPath source = data;
  source.Append(QStringLiteral("images"));
  for (std::u16string_view name : kPictures) {
    const QString file = QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
    if (!CopyFilePath(source.Combine(file), images.Combine(file), false)) return E_FAIL;
  }
  return S_OK;
}

std::string HostPage(const std::string& version, const QString& title, const std::vector<QString>& texts) {
  // The title is needed in two forms: escaped as HTML text, and encoded as an address for the
  // folder and the SVG file. "a#b" leads to "a%23b/a%23b.svg". The slash is added after encoding.
  // The values must stay in the order of the placeholders in kHostPage.
  const std::string t = Utf8(title);
  const std::string folder = RelativeAddress(t) + '/';
  const std::string svg = folder + RelativeAddress(t) + ".svg";
  return Fill(kHostPage,
              {version, EscapeHtmlText(t), EscapeScriptString(Utf8(texts[4])), EscapeScriptString(Utf8(texts[5])),
               EscapeScriptString(Utf8(texts[6])), EscapeScriptString(Utf8(texts[7])), folder + "svgcheck.js",
               folder + "svgcheck.vbs", svg, svg});
}

}  // namespace

CHtmlFonts HtmlFontsFor(LANGID language) {
  for (const CLanguageFonts& entry : kLanguageFonts) {
    for (LANGID id : entry.languages)
      if (id == language) return entry.fonts;
  }
  return kOtherFonts;
}

// Counts UTF-8 bytes, not characters, so a letter of two bytes counts twice. The result is an
// estimate for the layout, with its fraction cut off.
int HtmlTextWidth(size_t utf8Bytes, float widthFactor) {
  // The single-precision factor, multiplied at double precision: 5 × 4.2f is 20.99999…, so 20.
  return static_cast<int>(static_cast<double>(utf8Bytes) * static_cast<double>(widthFactor));
}

// Reduces a name to one plain file name: "docs\plan.txt" gives "plan.txt", while "..", a blank
// name or one ending in a slash gives "attachment". ConfinedRelativeName also uses it as a test,
// by checking that a name comes back unchanged, so a stricter rule here also drops sounds from the
// export.
QString AttachmentCopyName(const QString& name) {
  QString last = name;
  last.replace(u'\\', u'/');
  // Without a slash the search gives -1, and adding 1 keeps the whole name.
  last = last.mid(last.lastIndexOf(u'/') + 1);
  last = RemoveCharsOfSet(last);
  last.remove(QChar(0));
  while (last.startsWith(u'.')) last.remove(0, 1);  // no "..", no hidden file
  return last.trimmed().isEmpty() ? QStringLiteral("attachment") : last;
}

// Each input character is looked at once, so the "&" of an entity just written is not escaped
// again. The apostrophe is left alone, so in an attribute the result belongs between double
// quotes.
std::string EscapeXmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// For strings in double quotes; an apostrophe is not escaped. "</b>" becomes "\x3C/b\x3E", which
// the script reads back as the same text.
std::string EscapeScriptString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      // "]]>" would end the CDATA block and "</" the HTML script element: the signs go escaped.
      case '>': out += "\\x3E"; break;
      case '<': out += "\\x3C"; break;
      default:
        // U+2028 and U+2029 end a line in a script too.
        if (static_cast<unsigned char>(c) == 0xE2 && i + 2 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          // The character takes three bytes in UTF-8; the loop itself steps over the first, this
          // over the other two.
          i += 2;
        } else {
          out += c;
        }
    }
  }
  return out;
}

// Quotes stay as they are, so the result fits between tags but not in an attribute.
std::string EscapeHtmlText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

QString MakeThumbnailTitle(INotePageModel* page, int pageNumber, const std::vector<QString>& texts, bool rightToLeft) {
  const QString name = page ? page->GetPageTitle() : QString();
  // A title of 20 characters stays whole; one of 25 becomes its first 20 and three dots. Right to
  // left the dots come first and the last 20 characters are kept.
  if (name.size() > kMaxThumbnailChars) {
    return rightToLeft ? QStringLiteral("...") + name.right(kMaxThumbnailChars)
                       : name.left(kMaxThumbnailChars) + QStringLiteral("...");
  }
  // A page without a title, or a null page, is named by its number: "Page 3", or "3 Page" right to
  // left.
  if (name.isEmpty()) {
    const QString word = texts.empty() ? QString() : texts[0];
    const QString number = QString::number(pageNumber);
    return rightToLeft ? number + u' ' + word : word + u' ' + number;
  }
  return name;
}

HRESULT ExportPagesAsHtml(IPageListModel* pages, IAttachmentsModel* attachments, const CHtmlExportRequest& request) {
  // The helpers index the texts without checking, so they rely on this test.
  if (!pages || request.texts.size() < kHtmlExportTextCount) return E_INVALIDARG;
  const CHtmlFonts fonts = HtmlFontsFor(request.language);
  const std::string version = VersionText(request.programFolder);
  const CFilePath target(request.targetPath);
  const CFolderPath folder = target.GetFolder();
  const QString title = target.GetTitle();
  // Neither may be empty: "/title" or "folder/.svg" would be files nobody chose.
  if (folder.IsEmpty() || title.isEmpty()) return E_INVALIDARG;
  CFolderPath pageFolder = folder;
  pageFolder.Append(title);
  // With tolerateMissingFolder set, a failure here is passed over and shows only if a later write
  // into the folder fails.
  if (!CreateFolderTree(pageFolder) && !request.tolerateMissingFolder) return E_FAIL;

  const std::vector<CAttachmentEntry> list = ListAttachments(attachments);
  std::string svg;
  // The SVG is built before any file is copied, both because CopySounds reads its references and
  // because a page that fails then leaves no copies behind.
  HRESULT hr = BuildSvg(pages, list, request, fonts, title, &svg);
  if (FAILED(hr)) return hr;
  for (const CAttachmentEntry& entry : list) {
    // A web link has nothing to copy; only its address goes into the script.
    if (entry.kind != kAttachmentFileCopy) continue;
    hr = CopyAttachment(attachments, entry, pageFolder);
    if (FAILED(hr)) return hr;
  }
  hr = CopySounds(request.mediaFiles, svg, pageFolder);
  if (FAILED(hr)) return hr;
  hr = CopyInstalledFiles(request.programFolder, pageFolder);
  if (FAILED(hr)) return hr;
  hr = WriteFileText(pageFolder.Combine(title + QStringLiteral(".svg")), svg);
  if (FAILED(hr)) return hr;
  // The host page comes last, so a new one is written only once all it refers to is in place. A
  // failure on the way does not remove what was already copied.
  return WriteFileText(folder.Combine(title + QStringLiteral(".html")), HostPage(version, title, request.texts));
}

HRESULT ExportDocumentAsHtml(IPagoraDocument* document, const CHtmlExportRequest& request) {
  if (!document) return E_INVALIDARG;
  // The request belongs to the caller, so the document's file manager is filled in on a copy, and
  // only where the caller gave none.
  CHtmlExportRequest withMedia = request;
  if (!withMedia.mediaFiles) withMedia.mediaFiles = document->GetTempFileManager();
  return ExportPagesAsHtml(document->GetPageListModel(), document->GetAttachmentsModel(), withMedia);
}
