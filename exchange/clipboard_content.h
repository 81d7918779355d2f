// CClipboardContent: what one copy or drag took: page objects in selection order, or one page,
// and the payloads made from them on first request.
//
// Rules: the content holds a reference on each object, so later edits of the page never reach
// what was copied before it renders. A page is rendered whole when the content is made (its
// SVG, a gallery item file of it and an 800 by 600 preview picture) and not looked at again: a
// cut page is deleted while its copy waits on the clipboard. A single picture object gives its
// picture and a PNG file of it when the content is made. The files live in the temporary
// root and go with the content. A payload that cannot be written is empty, never an error.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/files/path.h"
#include "platform/win/types.h"

struct IAnnotation4Base;
struct INotePageModel;
class ZDBitmap;

class CClipboardContent {
 public:
  explicit CClipboardContent(const std::vector<IAnnotation4Base*>& annotations);
  // A page: its file for other programs and the gallery is named after itemName ("pagora" when
  // that leaves nothing), so that an item made of it carries the page's name as its title.
  explicit CClipboardContent(INotePageModel* page, const QString& itemName = QString());
  ~CClipboardContent();
  CClipboardContent(const CClipboardContent&) = delete;
  CClipboardContent& operator=(const CClipboardContent&) = delete;

  bool HasAnnotations() const { return !m_annotations.empty(); }
  bool IsPage() const { return m_bPage; }
  // Exactly one text object without a framing shape.
  bool IsSingleText() const { return m_bSingleText; }
  // At least one object, and all of them pen strokes.
  bool AllPenStrokes() const;
  // "<svg>" and each object's element "</svg>", no declaration.
  const std::string& ObjectPayload();
  // The page's own SVG document.
  const std::string& PagePayload();
  // The plain text of the single text object; empty otherwise.
  QString PlainText() const;
  // The page as a gallery item file and its preview picture; empty paths when not written.
  const CFilePath& PageFile() const { return m_pageFile; }
  const CFilePath& PreviewFile() const { return m_previewFile; }
  // A single picture object's picture as a PNG file, what a file manager keeps of a dragged
  // picture; an empty path otherwise.
  const CFilePath& PictureFile() const { return m_pictureFile; }
  // Whether there is a picture for other programs: a page's preview or a single picture's own.
  bool HasPicture() const { return m_preview != nullptr; }
  // That picture as a packed DIB (a new block for the caller), null without one.
  HGLOBAL PreviewDib() const;

 private:
  void TakePicture(IAnnotation4Base* picture);

  std::vector<IAnnotation4Base*> m_annotations;
  bool m_bPage = false;
  std::vector<CFilePath> m_temporaryFiles;
  CFilePath m_pageFile;
  CFilePath m_previewFile;
  CFilePath m_pictureFile;
  std::unique_ptr<ZDBitmap> m_preview;
  std::string m_objectPayload;
  std::string m_pagePayload;
  bool m_bSingleText = false;
};
