// CClipboardContent: what one copy or drag took: page objects in selection order, or one page,
// and the payloads made from them on first request.
//
// Rules: the content holds a reference on each object, so later edits of the page never reach
// what was copied before it renders. A payload that cannot be written is empty, never an error.
#pragma once

#include <string>
#include <vector>

#include "core/files/path.h"

struct IAnnotation4Base;
struct INotePageModel;

class CClipboardContent {
 public:
  explicit CClipboardContent(const std::vector<IAnnotation4Base*>& annotations);
  explicit CClipboardContent(INotePageModel* page);
  ~CClipboardContent();
  CClipboardContent(const CClipboardContent&) = delete;
  CClipboardContent& operator=(const CClipboardContent&) = delete;

  bool HasAnnotations() const { return !m_annotations.empty(); }
  bool IsPage() const { return m_page != nullptr; }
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

 private:
  std::vector<IAnnotation4Base*> m_annotations;
  INotePageModel* m_page = nullptr;
  std::vector<CFilePath> m_temporaryFiles;
  std::string m_objectPayload;
  std::string m_pagePayload;
  bool m_bSingleText = false;
};
