// CPropertiesDialog: the modal dialog in which the user edits the drawing properties (colours,
// thickness, line ends and style, transparency, font) of the selection or of the tools of one
// tool category, on a private sample object shown in a preview.
//
// Rules:
// - Nothing reaches the page or the tool set before OK: selection mode edits a group of clones
//   and hands back the changed values; tools mode edits clones of the tools and hands them back.
// - Which panels exist follows what the sample answers: colour, line and font panels only for
//   answered properties; the transparency panel always, hidden without opacity.
// - Each panel edit is recorded with its last value; OK returns one value per changed property in
//   the fixed order thickness, opacity, start, end, fill, outline, dash style, font. A value set
//   back to where it started still counts as changed.
// - Tools mode opened with no tool chosen (-1) edits the first tool: OK answers 0, the tool the
//   sample was, so the caller keeps the edits (-1 is what the caller takes for Cancel).
// - UI thread only; the panels report synchronously from their message handling.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/font_info.h"
#include "dialogs/change_notifier.h"
#include "dialogs/property_ui_texts.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/dialog.h"

class CColourPanel;
class CLinePropertyPanel;
class CTextPropertyPanel;
class CTransparencyPanel;
class ZDImage;
struct IAnnotation4List;
struct ITempFileManager;

class CPropertiesDialog : public CDialog, public IChangeNotifier {
 public:
  static constexpr UINT kToolListId = 110;
  static constexpr UINT kHelpButtonId = 9;
  static constexpr int kClientWidth = 750;
  static constexpr int kMinimumClientHeight = 400;

  // Selection mode: the sample is a group of clones of the objects.
  CPropertiesDialog(const QString& title, const std::vector<IAnnotation4Base*>& selection,
                    const CPropertyUiTexts& texts, DWORD helpId, const std::vector<ZDImage*>* stepImages,
                    ITempFileManager* files, COLORREF* customColours, CWnd* owner);
  // Tools mode: the sample is the clone of the tool at the index (the first for -1).
  CPropertiesDialog(const QString& title, const std::vector<IAnnotation4Base*>& tools, int index,
                    const CPropertyUiTexts& texts, DWORD helpId, ZDImage* penImage, ZDImage* highlighterImage,
                    const std::vector<ZDImage*>* stepImages, ITempFileManager* files, COLORREF* customColours,
                    CWnd* owner);
  ~CPropertiesDialog() override;

  // S_OK, or E_INVALIDARG for tools mode with no tools or an index past the end.
  HRESULT Status() const { return m_status; }

  void OnChange(const CAnnProp& value, bool redraw) override;
  BOOL OnInitDialog() override;

  // Selection mode after OK: a new value per changed property (the caller frees them).
  void AppendChanges(std::vector<CAnnProp*>& values) const;
  // Tools mode after OK: a reference on each edited copy, in the order of the tools.
  void AppendTools(std::vector<IAnnotation4Base*>& tools) const;
  // The index OK answers in tools mode.
  int ResultIndex() const;

  IAnnotation4Base* Sample() const { return m_sample; }
  int CurrentIndex() const { return m_index; }
  CColourPanel* ColourPanel() const { return m_colour.get(); }
  CLinePropertyPanel* LinePanel() const { return m_line.get(); }
  CTransparencyPanel* TransparencyPanel() const { return m_transparency.get(); }
  CTextPropertyPanel* FontPanel() const { return m_font.get(); }
  CListBox& ToolList() { return m_list; }
  const CRect& PreviewRect() const { return m_preview; }
  int PanelWidth() const { return m_panelWidth; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnHelpInfo(HELPINFO* info) override;
  void OnPaint() override;
  void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) override;

 private:
  // One recorded property: whether it changed and its last value.
  struct CChange {
    bool changed = false;
    std::unique_ptr<CAnnProp> value;
  };

  void Construct(const QString& title, const CPropertyUiTexts& texts, DWORD helpId);
  int CreatePanels();
  void FillPanels(bool firstTime);
  void SelectTool(int index);
  void DrawPreview(HDC dc);
  void DrawToolItem(LPDRAWITEMSTRUCT dis);
  void RefitSampleText();
  void InvalidatePreview();
  void ShowHelp();
  template <class T>
  bool Ask(T& value) const;
  CChange* ChangeOf(LONG id);

  bool m_toolsMode = false;
  HRESULT m_status = S_OK;
  QString m_title;
  CPropertyUiTexts m_texts;
  DWORD m_helpId = 0;
  IAnnotation4Base* m_sample = nullptr;    // one reference; in tools mode also in the list
  std::vector<IAnnotation4Base*> m_tools;  // one reference each
  int m_index = -1;
  int m_passedIndex = -1;
  ZDImage* m_penImage = nullptr;
  ZDImage* m_highlighterImage = nullptr;
  const std::vector<ZDImage*>* m_stepImages = nullptr;
  ITempFileManager* m_files = nullptr;
  COLORREF* m_customColours = nullptr;
  CWnd* m_owner = nullptr;

  std::unique_ptr<CColourPanel> m_colour;
  std::unique_ptr<CLinePropertyPanel> m_line;
  std::unique_ptr<CTransparencyPanel> m_transparency;
  std::unique_ptr<CTextPropertyPanel> m_font;
  bool m_twoColours = false;
  int m_panelWidth = 0;
  int m_stackHeight = 0;
  CRect m_preview;
  CListBox m_list;
  CButton m_ok, m_cancel, m_help;

  CChange m_outline, m_fill, m_width, m_opacity, m_dash, m_start, m_end, m_fontChange;
};

// The selection's properties: true after OK, with the changed values appended (caller frees them).
// The position is accepted and not used: the dialog opens where its template says.
bool ShowPropertiesDialog(HWND owner, const RECT* position, const QString& title,
                          const std::vector<IAnnotation4Base*>& selection, const CPropertyUiTexts& texts, DWORD helpId,
                          std::vector<CAnnProp*>& values, const std::vector<ZDImage*>* stepImages,
                          ITempFileManager* files, COLORREF* customColours);
// The tools of a category: -1 on Cancel (and for arguments that show no dialog); on OK the edited
// copies (one reference each) and the index of the current tool.
int ShowToolPropertiesDialog(HWND owner, const RECT* position, const QString& title,
                             const std::vector<IAnnotation4Base*>& tools, int index, const CPropertyUiTexts& texts,
                             DWORD helpId, ZDImage* penImage, ZDImage* highlighterImage,
                             std::vector<IAnnotation4Base*>& outTools, const std::vector<ZDImage*>* stepImages,
                             ITempFileManager* files, COLORREF* customColours);
