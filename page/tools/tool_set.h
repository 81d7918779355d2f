// CToolSet: the palette behind the toolbar's tool pickers, kept in the file "ToolsMenu.xml": the
// ready-made pens, highlighters, creative pens, text tools, connectors, shapes and erasers that
// the tool manager makes a contact's tool from. Read once at start, completed with built-in tools
// where the file holds too few, and written back when tools were customised.
//
// Rules:
// - The file is input from outside (another user's, a damaged or a hostile one): it is read with
//   the guarded XML reader and the annotation readers only, up to kMaxToolSetFileBytes,
//   kMaxToolSetMenus groups and kMaxToolsOfOneKind tools of each kind; only elements of the
//   group's own kind are read (others are skipped unread), every value read is clamped to what
//   the tools can use, and an object that would come back as another tool (a text without runs
//   names no font) is no tool. A set written and read again has the same values. A file that cannot be read or breaks a
//   bound is applied not at all: every list is built in and IsLoaded answers false; the file itself is left as it is
//   until customised tools replace it. A kind read with too few tools is replaced by its built-in list as a whole; one
//   that reaches its threshold stays exactly as read.
// - Erasers and creative pens are always the built-in ones and are never written.
// - Writing goes through the core's save primitive: the new file is complete on disk before it
//   replaces the old one, which is never truncated first. A missing file is written at load; after
//   that it is written only when a customised tool changed since it was read or last written (the
//   destructor saves customised tools). The path is the caller's, so tests never touch a user's
//   folder.
// - A file that cannot be written is made writable (its read-only attribute cleared) and tried
//   again; after that the set is written to a unique "ToolsMenu.xml" in the temporary folder from
//   then on, and CannotSaveToItsFile answers true.
// - The set owns the eraser images; the pen and highlighter images are the caller's and must
//   outlive the set and every tool made from it. UI thread only.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/files/path.h"
#include "core/zd/zd_image.h"
#include "page/tools/builtin_tools.h"
#include "page/tools/drawing_tool.h"

class TiXmlElement;

inline constexpr size_t kMaxToolSetFileBytes = 1 << 20;
inline constexpr size_t kMaxToolSetMenus = 64;
inline constexpr size_t kMaxToolsOfOneKind = 256;

class CToolSet {
 public:
  CToolSet(const CFilePath& path, ZDImage* penImage, ZDImage* hilighterImage,
           std::vector<std::unique_ptr<ZDImage>> eraserImages);
  ~CToolSet();
  CToolSet(const CToolSet&) = delete;
  CToolSet& operator=(const CToolSet&) = delete;

  // Reads the file and completes the lists (see the rules); answers the error of the write that a
  // missing file needed and that failed, else S_OK.
  HRESULT Load();
  // Writes every group (shapes, connectors, pens, hilighters, fonts2) to the file.
  HRESULT WriteFile();

  // 1 for the selection kind, the pen count for kind 2, the list length for kinds 3 to 8, else 0.
  LONG GetToolCount(LONG kind) const;
  // A new tool copied from an entry (one reference for the caller); kind 2 counts the pens and then
  // the highlighters. An index outside the list picks entry 0; null for an empty list or another
  // kind. Kind 1 answers the one selection tool with one more reference.
  CDrawingTool* CreateTool(LONG kind, LONG index);
  // The entry (addressed as in CreateTool) takes its values from the object; kinds 2 to 8 only.
  void CustomizeTool(LONG kind, LONG index, IAnnotation4Base* source);
  // Every value of every tool as text, kind by kind: two sets with the same text draw the same.
  std::string DescribeToolValues() const;

  // False when the file was there but could not be read (its tools were not used), or when a new
  // file could not be written.
  bool IsLoaded() const { return m_loaded; }
  // True when customised tools cannot be saved into the tool set file (the set writes to the
  // temporary folder instead, where nothing reads them at the next start).
  bool CannotSaveToItsFile() const { return m_usedFallbackPath || !m_pathWritable; }
  bool UsedFallbackPath() const { return m_usedFallbackPath; }
  const CFilePath& GetPath() const { return m_path; }

 private:
  using ToolLists = std::array<std::vector<CDrawingTool*>, kToolKindLimit>;

  // The file's tools into lists of their own; nothing is applied unless the whole file reads.
  HRESULT ReadFile(ToolLists& read);
  HRESULT ReadMenu(const TiXmlElement* menu, ToolLists& read);
  CDrawingTool* MakeToolFromObject(LONG kind, IAnnotation4Base* object) const;
  // The whole file as it would be written now.
  std::string ComposeFile();
  HRESULT SaveText(const std::string& text);
  // Whether the file at the path would take a write (probed without changing it).
  bool ProbePath() const;
  CDrawingTool* Entry(LONG kind, LONG index) const;
  static void ReleaseAll(ToolLists& lists);

  ToolLists m_lists;
  CDrawingTool* m_selectionTool;
  CFilePath m_path;
  std::vector<std::unique_ptr<ZDImage>> m_eraserImages;
  CToolImages m_images;
  // Customised since the file was read or last written.
  bool m_changed = false;
  bool m_loaded = true;
  bool m_usedFallbackPath = false;
  bool m_pathWritable = true;
};
