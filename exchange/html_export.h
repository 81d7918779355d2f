// The HTML export: a document as a small web site that a browser opens from disk — the host page
// "<title>.html" beside the page folder "<title>/", which holds one SVG document with every page,
// the installed viewer's detection scripts and pictures, and copies of the document's files.
//
// Rules: the SVG document and the host page are the exact templates of html_templates.h filled
// with UTF-8 texts; the browser-side viewer is the installed "Data/coredrawing.xml", copied in
// unchanged. Texts from the document are escaped where they land: XML character data in the SVG,
// script string literals in the script blocks (never holding "]]>" or "</"), HTML text in the
// host page's title, and a percent-encoded file name in its addresses. A sound a page names is
// copied only under a plain relative name (no "..", no absolute path, no character a file name
// cannot hold). An attachment's copy is
// named by one sanitised file-name component of its name, so nothing is written outside the page
// folder. Each of the two files appears only complete (written aside and renamed into place); the
// page folder and what was copied into it stay when a later step fails. The fonts, the width
// factor and the version are chosen at the start of every call; nothing is kept. UI thread only.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct IPagoraDocument;
struct IPageListModel;
struct INotePageModel;
struct IAttachmentsModel;
struct ITempFileManager;

// The translated texts, in this order: "Page", "Normal View", "Slide Sorter View",
// "Attachments", and the four texts of the host page's SVG viewer check.
inline constexpr size_t kHtmlExportTextCount = 8;

struct CHtmlExportRequest {
  QString targetPath;     // only its folder and its title are used
  QString programFolder;  // holds "Data" with the installed web files
  std::vector<QString> texts;
  bool tolerateMissingFolder = false;
  bool rightToLeft = false;
  LANGID language = 0;
  // Resolves the pages' sound references to their files, which are copied into the page folder
  // under the same relative name so the lesson plays them; null: no sound is copied.
  ITempFileManager* mediaFiles = nullptr;
};

// S_OK when both files were written, else the code of the first failing step; E_INVALIDARG for
// fewer than 8 texts or a target without a folder or a title.
HRESULT ExportDocumentAsHtml(IPagoraDocument* document, const CHtmlExportRequest& request);
// The same over the document's pages and attachments (the attachments model may be null).
HRESULT ExportPagesAsHtml(IPageListModel* pages, IAttachmentsModel* attachments, const CHtmlExportRequest& request);

// A page's title in the thumbnail strip: its name, cut to 20 characters with "...", or the page
// word and number for an unnamed page.
QString MakeThumbnailTitle(INotePageModel* page, int pageNumber, const std::vector<QString>& texts, bool rightToLeft);

// The fonts and text-width factor of the interface language.
struct CHtmlFonts {
  const char* main;
  const char* second;
  float widthFactor;
};
CHtmlFonts HtmlFontsFor(LANGID language);
// The width of a text: its UTF-8 byte count times the factor, truncated.
int HtmlTextWidth(size_t utf8Bytes, float widthFactor);

// The file name an attachment's copy takes in the page folder: the last component of the name,
// without the characters file names cannot hold; "attachment" when nothing usable is left.
QString AttachmentCopyName(const QString& name);

std::string EscapeXmlText(std::string_view text);
std::string EscapeScriptString(std::string_view text);
std::string EscapeHtmlText(std::string_view text);
