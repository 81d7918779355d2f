// CToolManager: the application's one tool manager. It owns the tool set and gives each pointer
// contact its tool: from the tool set (the pickers), by kind (the toolbar's buttons), or from
// values (the board's pen tray).
//
// Rules:
// - A tool is shared: the same tool can sit under several contacts and be its kind's default tool
//   (the one most recently given to any contact), so a property change through one path shows
//   through all of them. Every map entry holds one reference.
// - Every tool given to a contact becomes its kind's default and is reported to the observer with
//   the contact's new kind and the contact.
// - The tool set's reports are asked here: whether its file was read (IsToolSetLoaded), and
//   whether customised tools can be kept (CustomToolsCannotBeSaved), so the main window tells the
//   user at start, not at exit.
// - The images are the caller's and outlive the manager; the eraser images pass to the tool set.
//   UI thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/files/path.h"
#include "page/tools/drawing_tool.h"
#include "page/tools/tool_manager_interface.h"
#include "page/tools/tool_set.h"

class CToolManager final : public IToolManager {
 public:
  CToolManager(const CFilePath& toolSetPath, const std::map<LONG, QString>& names, const QString& customizeText,
               ZDImage* penImage, ZDImage* hilighterImage, std::vector<std::unique_ptr<ZDImage>> eraserImages);
  ~CToolManager() override;
  CToolManager(const CToolManager&) = delete;
  CToolManager& operator=(const CToolManager&) = delete;

  LONG GetCurrentToolKind() override;
  LONG GetToolKind(LONG contact) override;
  LONG GetCurrentContact() override { return m_currentContact; }
  bool GetContactFlag(LONG contact) override;
  void SetCurrentContact(LONG contact) override { m_currentContact = contact; }
  void SetContactFlag(LONG contact, bool flag) override { m_contactFlags[contact] = flag; }
  void SetToolDescription(LONG contact, const QString& text) override;
  HRESULT GetCurrentToolProperty(CAnnProp& value) override;
  HRESULT GetToolProperty(LONG contact, CAnnProp& value) override;
  QString& GetToolDescription(QString& text, LONG contact) override;
  bool HasToolDescription(LONG contact) override;
  void SetToolProperty(LONG contact, const CAnnProp& value) override;
  void SetDefaultToolProperty(LONG kind, const CAnnProp& value) override;
  void CreateAnnotation(IAnnotation4Base** annotation, LONG contact, ITempFileManager* context) override;
  void CreateDefaultTextAnnotation(IAnnotation4Base** annotation, ITempFileManager* context) override;
  void SetSelectionTool(LONG contact) override;
  void SetHilighterTool(LONG contact, LONG width, LONG colour) override;
  void SetPenTool(LONG contact, LONG colour, LONG width, LONG opacity, LONG dashStyle, LONG startCap,
                  LONG endCap) override;
  void SetEraserTool(LONG contact, LONG width) override;
  void SetShapeTool(LONG contact, LONG colour, LONG width, LONG fillColour, LONG opacity, const std::string& svgText,
                    LONG dashStyle) override;
  void SetConnectorTool(LONG contact, LONG colour, LONG width, LONG opacity, LONG dashStyle, LONG startCap,
                        LONG endCap) override;
  void SetFancyPenTool(LONG contact, LONG width, LONG opacity, const std::string& svgText,
                       ZDImage* previewImage) override;
  void SetToolTexts(const std::map<LONG, QString>& names, const QString& customizeText) override;

  // The main window sets itself once; not owned.
  void SetCurrentToolObserver(ICurrentToolChangedNotifier* observer) { m_observer = observer; }
  // The kind's default tool to the current contact and to contact 0; then the observer hears
  // (kind of contact 0, 0).
  void SelectDefaultToolOfKind(LONG kind);
  // A new tool from the tool set's entry to the current contact, and to contact 0 as well.
  void SelectToolFromSet(LONG kind, LONG index);
  // The tool set's entry last chosen for the kind, or -1 once its tool was customised.
  LONG GetCurrentToolIndex(LONG kind) const;
  // Appends a new tool per tool-set entry of the kind; the caller owns the references.
  void GetToolsOfKind(LONG kind, std::vector<CDrawingTool*>& tools);
  // Tool-set entry i of the kind takes its values from source i.
  void CustomizeTools(LONG kind, const std::vector<IAnnotation4Base*>& sources);

  bool IsToolSetLoaded() const { return m_toolSet->IsLoaded(); }
  bool CustomToolsCannotBeSaved() const { return m_toolSet->CannotSaveToItsFile(); }
  const std::map<LONG, QString>& GetToolNames() const { return m_toolNames; }
  const QString& GetCustomizeText() const { return m_customizeText; }

 private:
  CDrawingTool* ToolOf(LONG contact) const;
  static bool IsKind(LONG kind) { return kind > TOOLKIND_NONE && kind < kToolKindLimit; }
  // Gives the contact the tool, taking the caller's reference.
  void GiveTool(LONG contact, CDrawingTool* tool);
  void PutContactTool(LONG contact, CDrawingTool* tool);
  // The property change of both Set...Property operations; true when the value changed.
  static bool ChangeProperty(CDrawingTool* tool, const CAnnProp& value);

  std::unique_ptr<CToolSet> m_toolSet;
  std::array<LONG, kToolKindLimit> m_currentIndex{};
  std::array<CDrawingTool*, kToolKindLimit> m_defaultTools{};
  std::map<LONG, CDrawingTool*> m_contactTools;
  std::map<LONG, bool> m_contactFlags;
  std::map<LONG, QString> m_toolDescriptions;
  LONG m_currentContact = 0;
  ICurrentToolChangedNotifier* m_observer = nullptr;
  std::map<LONG, QString> m_toolNames;
  QString m_customizeText;
  ZDImage* m_penImage;
  ZDImage* m_highlighterImage;
};
