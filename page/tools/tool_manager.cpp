/*
 * Tracks shared, reference-counted drawing tools in two tables, one by pointer contact and one by
 * kind. The setters build a tool from values and the pickers take one from the tool set; both hand
 * it to GiveTool, which files it in the two tables and then tells the observer. Selecting a
 * default tool only copies an entry from the kind table to contacts. A third table,
 * m_currentIndex, remembers which tool-set entry was chosen for each kind, and property changes
 * can set it to -1.
 */
#include "page/tools/tool_manager.h"

#include "page/tools/connector_tool.h"
#include "page/tools/eraser_tool.h"
#include "page/tools/fancy_pen_tool.h"
#include "page/tools/hilighter_tool.h"
#include "page/tools/pen_tool.h"
#include "page/tools/selection_tool.h"
#include "page/tools/shape_tool.h"

CToolManager::CToolManager(const CFilePath& toolSetPath, const std::map<LONG, QString>& names,
                           const QString& customizeText, ZDImage* penImage, ZDImage* hilighterImage,
                           std::vector<std::unique_ptr<ZDImage>> eraserImages)
    : m_toolSet(std::make_unique<CToolSet>(toolSetPath, penImage, hilighterImage, std::move(eraserImages))),
      m_penImage(penImage),
      m_highlighterImage(hilighterImage) {
  // Entry 0 of each kind is the starting default, which agrees with the zeros in m_currentIndex.
  // Slot 0 (no tool) stays null, and so does a kind whose list is empty, so users of this table
  // test for null. CreateTool's reference passes to the slot.
  for (LONG kind = TOOLKIND_SELECTION; kind < kToolKindLimit; ++kind) {
    m_defaultTools[static_cast<size_t>(kind)] = m_toolSet->CreateTool(kind, 0);
  }
  SetToolTexts(names, customizeText);
}

CToolManager::~CToolManager() {
  for (CDrawingTool*& tool : m_defaultTools) {
    if (tool) tool->Release();
    tool = nullptr;
  }
  for (auto& [contact, tool] : m_contactTools) tool->Release();
  m_contactTools.clear();
  // The tool set saves customised tools as it goes.
  m_toolSet.reset();
}

// The pointer is borrowed: a caller that keeps it past the next tool change needs its own
// reference. Looking up with find adds no null entry, so the destructor can release every entry
// untested.
CDrawingTool* CToolManager::ToolOf(LONG contact) const {
  const auto found = m_contactTools.find(contact);
  return found == m_contactTools.end() ? nullptr : found->second;
}

LONG CToolManager::GetCurrentToolKind() { return GetToolKind(m_currentContact); }

LONG CToolManager::GetToolKind(LONG contact) {
  CDrawingTool* tool = ToolOf(contact);
  return tool ? tool->GetKind() : TOOLKIND_NONE;
}

bool CToolManager::GetContactFlag(LONG contact) {
  const auto found = m_contactFlags.find(contact);
  return found != m_contactFlags.end() && found->second;
}

void CToolManager::SetToolDescription(LONG contact, const QString& text) {
  if (text.isEmpty()) {
    m_toolDescriptions.erase(contact);
  } else {
    m_toolDescriptions[contact] = text;
  }
}

HRESULT CToolManager::GetCurrentToolProperty(CAnnProp& value) { return GetToolProperty(m_currentContact, value); }

HRESULT CToolManager::GetToolProperty(LONG contact, CAnnProp& value) {
  CDrawingTool* tool = ToolOf(contact);
  return tool ? tool->GetProperty(value) : E_UNEXPECTED;
}

// Fills the caller's string and returns that same string; a contact without a description empties
// it.
QString& CToolManager::GetToolDescription(QString& text, LONG contact) {
  const auto found = m_toolDescriptions.find(contact);
  text = found == m_toolDescriptions.end() ? QString() : found->second;
  return text;
}

bool CToolManager::HasToolDescription(LONG contact) {
  const auto found = m_toolDescriptions.find(contact);
  return found != m_toolDescriptions.end() && !found->second.isEmpty();
}

// The clone gives GetProperty an object of the same property type to fill. If the tool lacks the
// property and leaves the clone alone, it still equals value, so nothing is set and the answer is
// false.
bool CToolManager::ChangeProperty(CDrawingTool* tool, const CAnnProp& value) {
  std::unique_ptr<CAnnProp> current(value.Clone());
  tool->GetProperty(*current);
  if (current->Equals(value)) return false;
  tool->SetProperty(value);
  return true;
}

// For example, contact 0 holds the pen from entry 3: a new width turns m_currentIndex[2] from 3 to
// -1, while setting the width it already has leaves 3.
void CToolManager::SetToolProperty(LONG contact, const CAnnProp& value) {
  CDrawingTool* tool = ToolOf(contact);
  if (!tool || !ChangeProperty(tool, value)) return;
  // The toolbar shows contact 0's tool: only its change leaves the chosen entry behind.
  if (contact == 0 && IsKind(tool->GetKind())) m_currentIndex[static_cast<size_t>(tool->GetKind())] = -1;
}

void CToolManager::SetDefaultToolProperty(LONG kind, const CAnnProp& value) {
  if (!IsKind(kind)) return;
  CDrawingTool* tool = m_defaultTools[static_cast<size_t>(kind)];
  if (tool && ChangeProperty(tool, value)) m_currentIndex[static_cast<size_t>(kind)] = -1;
}

void CToolManager::CreateAnnotation(IAnnotation4Base** annotation, LONG contact, ITempFileManager* context) {
  if (!annotation) return;
  CDrawingTool* tool = ToolOf(contact);
  *annotation = tool ? tool->CreateAnnotation(context) : nullptr;
}

// No setter here builds a text tool, so this default comes from the tool set, at start or through
// SelectToolFromSet.
void CToolManager::CreateDefaultTextAnnotation(IAnnotation4Base** annotation, ITempFileManager* context) {
  if (!annotation) return;
  CDrawingTool* tool = m_defaultTools[TOOLKIND_TEXT];
  *annotation = tool ? tool->CreateAnnotation(context) : nullptr;
}

// The caller keeps its own reference. AddRef comes before Release because the slot may already
// hold this very tool, whose last reference could otherwise go.
void CToolManager::PutContactTool(LONG contact, CDrawingTool* tool) {
  tool->AddRef();
  CDrawingTool*& slot = m_contactTools[contact];
  if (slot) slot->Release();
  slot = tool;
}

// Consumes one reference: two are added for the tables and the caller's is dropped at the end. The
// observer is called after both tables are updated, so it can query the new state, and before the
// final Release, so the tool outlives the call even if the observer replaces it.
void CToolManager::GiveTool(LONG contact, CDrawingTool* tool) {
  if (!tool) return;
  const LONG kind = tool->GetKind();
  if (IsKind(kind)) {
    CDrawingTool*& fallback = m_defaultTools[static_cast<size_t>(kind)];
    tool->AddRef();
    if (fallback) fallback->Release();
    fallback = tool;
  }
  PutContactTool(contact, tool);
  if (m_observer) m_observer->OnCurrentToolChanged(GetToolKind(contact), contact);
  tool->Release();
}

void CToolManager::SetSelectionTool(LONG contact) { GiveTool(contact, new CSelectionTool); }

// Width comes first here but colour comes first in the constructor; both are LONG, so the compiler
// would not notice a swap.
void CToolManager::SetHilighterTool(LONG contact, LONG width, LONG colour) {
  GiveTool(contact, new CHilighterTool(colour, width, m_highlighterImage));
}

void CToolManager::SetPenTool(LONG contact, LONG colour, LONG width, LONG opacity, LONG dashStyle, LONG startCap,
                              LONG endCap) {
  GiveTool(contact, new CPenTool(colour, width, opacity, dashStyle, startCap, endCap, m_penImage));
}

void CToolManager::SetEraserTool(LONG contact, LONG width) { GiveTool(contact, new CEraserTool(nullptr, width)); }

void CToolManager::SetShapeTool(LONG contact, LONG colour, LONG width, LONG fillColour, LONG opacity,
                                const std::string& svgText, LONG dashStyle) {
  GiveTool(contact, new CShapeTool(colour, width, fillColour, opacity, svgText, dashStyle));
}

void CToolManager::SetConnectorTool(LONG contact, LONG colour, LONG width, LONG opacity, LONG dashStyle, LONG startCap,
                                    LONG endCap) {
  GiveTool(contact, new CConnectorTool(colour, width, opacity, dashStyle, startCap, endCap));
}

void CToolManager::SetFancyPenTool(LONG contact, LONG width, LONG opacity, const std::string& svgText,
                                   ZDImage* previewImage) {
  GiveTool(contact, new CFancyPenTool(width, opacity, svgText, previewImage));
}

void CToolManager::SetToolTexts(const std::map<LONG, QString>& names, const QString& customizeText) {
  m_toolNames = names;
  m_customizeText = customizeText;
}

// The tool is already its kind's default, so GiveTool is not needed and the observer hears once,
// after both contacts are set. With contact 0 current, the second put just replaces the tool with
// itself.
void CToolManager::SelectDefaultToolOfKind(LONG kind) {
  if (!IsKind(kind)) return;
  CDrawingTool* tool = m_defaultTools[static_cast<size_t>(kind)];
  if (!tool) return;
  PutContactTool(m_currentContact, tool);
  PutContactTool(0, tool);
  if (m_observer) m_observer->OnCurrentToolChanged(GetToolKind(0), 0);
}

void CToolManager::SelectToolFromSet(LONG kind, LONG index) {
  if (!IsKind(kind)) return;
  // Stored before GiveTool so that an observer asking for the index gets the new one. It is the
  // index as requested: with 6 pens, pen index 7 yields highlighter 1, yet 7 is kept under the pen
  // kind.
  m_currentIndex[static_cast<size_t>(kind)] = index;
  CDrawingTool* tool = m_toolSet->CreateTool(kind, index);
  if (!tool) return;
  if (m_currentContact != 0) {
    // Each GiveTool call consumes a reference, so two calls need a second one.
    tool->AddRef();
    GiveTool(m_currentContact, tool);
  }
  GiveTool(0, tool);
}

// An invalid kind answers 0, which is also the index of a first entry.
LONG CToolManager::GetCurrentToolIndex(LONG kind) const {
  return IsKind(kind) ? m_currentIndex[static_cast<size_t>(kind)] : 0;
}

// The tools are copies, so changing one leaves the set's entry alone; the selection kind instead
// yields the set's single shared tool.
void CToolManager::GetToolsOfKind(LONG kind, std::vector<CDrawingTool*>& tools) {
  const LONG count = m_toolSet->GetToolCount(kind);
  for (LONG i = 0; i < count; ++i) {
    if (CDrawingTool* tool = m_toolSet->CreateTool(kind, i)) tools.push_back(tool);
  }
}

// Tools already handed out are copies and keep their old values. Sources should not outnumber the
// kind's entries: an index past the end falls back to entry 0, or for pens runs on into the
// highlighters.
void CToolManager::CustomizeTools(LONG kind, const std::vector<IAnnotation4Base*>& sources) {
  for (size_t i = 0; i < sources.size(); ++i) m_toolSet->CustomizeTool(kind, static_cast<LONG>(i), sources[i]);
}
