/*
 * Checks the properties dialog in its two uses: changing one selection of objects, and changing a
 * list of tools. Changes enter through OnChange or a click on a panel and are applied to a sample,
 * not to the objects passed in. After OK they come out as a list of property values, or for tools
 * as changed copies. A UI script queued before each modal run does the work inside it. What the
 * dialog hands back belongs to the test, which frees it, while CObjects releases the objects the
 * test made.
 */
#include "dialogs/properties_dialog.h"

#include <gtest/gtest.h>

#include <memory>

#include "annotations/annotation_factory.h"
#include "annotations/font_info_prop.h"
#include "annotations/text/text_annotation.h"
#include "core/win/standard_colors.h"
#include "dialogs/colour_panel.h"
#include "dialogs/help_launcher.h"
#include "dialogs/line_property_panel.h"
#include "dialogs/text_property_panel.h"
#include "dialogs/transparency_panel.h"
#include "platform/ui/script.h"
#include "support/ui_test.h"

namespace {

using testing_support::CRecordingWnd;
using testing_support::UiTest;
using testing_support::WidgetOf;

// Objects made from SVG text, released at the end of the test.
class CObjects {
 public:
  ~CObjects() {
    for (IAnnotation4Base* o : m_all) o->Release();
  }
  // The parser hands its reference over through the pointer, and Keep takes charge of it. If
  // parsing fails the pointer stays null, and the test is marked as failed with the SVG text in
  // the message.
  IAnnotation4Base* Svg(const std::string& text) {
    IAnnotation4Base* object = nullptr;
    EXPECT_EQ(ParseAnnotationFromSvgText(text, nullptr, &object), S_OK) << text;
    return Keep(object);
  }
  // Just the outline colour varies. Tests rely on the fixed rest: a fill, which brings the second
  // colour grid, and a width of 3, which they compare with after editing.
  IAnnotation4Base* Shape(const char* stroke) {
    return Svg(std::string(R"(<ellipse cx="50" cy="50" rx="40" ry="30" fill="#00ff00" stroke=")") + stroke +
               R"(" stroke-width="3"/>)");
  }
  IAnnotation4Base* Pen() { return Keep(CreateAnnotationOfKind(ANNKIND_PEN, nullptr)); }
  IAnnotation4Base* Text() {
    CFontInfo font(u"Liberation Sans"_qs, 0, 20, false, false, false, 0);
    return Keep(CreateTextAnnotation(u"Hello"_qs, font, nullptr, 300, 100, true));
  }
  // Takes over the caller's reference without adding one, so an object passed here must not be
  // released elsewhere. Null fails the test but is not stored, which keeps the destructor from
  // calling Release on it.
  IAnnotation4Base* Keep(IAnnotation4Base* object) {
    EXPECT_NE(object, nullptr);
    if (object) m_all.push_back(object);
    return object;
  }

 private:
  std::vector<IAnnotation4Base*> m_all;
};

class CRecordingHelp : public IHelpLauncher {
 public:
  void ShowHelp(HWND, DWORD contextId, UINT command) override { calls.emplace_back(contextId, command); }
  std::vector<std::pair<DWORD, UINT>> calls;
};

class PropertiesDialogTest : public UiTest {
 protected:
  void SetUp() override { ASSERT_TRUE(m_owner.CreateTopLevel()); }
  void TearDown() override {
    m_owner.DestroyWindow();
    UiTest::TearDown();
  }
  // The dialog is returned unrun and stays alive after its run, so that a test can still ask it
  // for the changes and the sample. 600 is the help context that the help test expects back.
  std::unique_ptr<CPropertiesDialog> Selection(const std::vector<IAnnotation4Base*>& objects) {
    return std::make_unique<CPropertiesDialog>(u"Selection Properties"_qs, objects, m_texts, 600, nullptr, nullptr,
                                               m_custom, &m_owner);
  }
  // Runs the dialog with the action working it, then ending it with the answer.
  INT_PTR Run(CPropertiesDialog& dialog, std::function<void(CPropertiesDialog&)> action, INT_PTR answer) {
    // The script must exist before DoModal, which calls the lambda while the dialog is open. Both
    // live within this call, so capturing the action and the answer by reference holds.
    platform::ui::CUiScript script;
    script.Dialog([&](HWND) {
      action(dialog);
      return answer;
    });
    return dialog.DoModal();
  }
  static std::vector<LONG> Ids(const std::vector<CAnnProp*>& values) {
    std::vector<LONG> ids;
    for (const CAnnProp* v : values) ids.push_back(v->GetId());
    return ids;
  }
  // Values filled in by AppendChanges belong to the caller. Clearing the list after deleting them
  // leaves no stale pointers for a later use.
  static void Free(std::vector<CAnnProp*>& values) {
    for (CAnnProp* v : values) delete v;
    values.clear();
  }

  CRecordingWnd m_owner;
  CPropertyUiTexts m_texts = CPropertyUiTexts::English();
  COLORREF m_custom[16] = {};
  // Destroyed with the fixture, after the test body has ended, so the objects outlive the dialogs
  // that were given them.
  CObjects m_objects;
};

TEST_F(PropertiesDialogTest, PanelsFollowWhatTheSelectionAnswers) {
  // A pen has a colour but no fill, so one grid; a shape has both, so two. Text has no line to set
  // but has a font.
  struct Case {
    const char* name;
    std::vector<IAnnotation4Base*> objects;
    bool colour, twoGrids, line, transparencyShown, font;
  } cases[] = {
      {"pen", {m_objects.Pen()}, true, false, true, true, false},
      {"shape", {m_objects.Shape("#ff0000")}, true, true, true, true, false},
      {"text", {m_objects.Text()}, true, false, false, true, true},
  };
  for (Case& c : cases) {
    std::unique_ptr<CPropertiesDialog> dialog = Selection(c.objects);
    Run(
        *dialog,
        [&](CPropertiesDialog& d) {
          EXPECT_EQ(d.ColourPanel() != nullptr, c.colour) << c.name;
          if (d.ColourPanel()) EXPECT_EQ(d.ColourPanel()->HasTwoGrids(), c.twoGrids) << c.name;
          EXPECT_EQ(d.LinePanel() != nullptr, c.line) << c.name;
          // The transparency panel is expected for every kind of object, and just its visibility
          // is in question, unlike the other panels, which may be null. A failed ASSERT leaves the
          // lambda, not the test.
          ASSERT_NE(d.TransparencyPanel(), nullptr);
          EXPECT_EQ(d.TransparencyPanel()->IsWindowVisible() != FALSE, c.transparencyShown) << c.name;
          EXPECT_EQ(d.FontPanel() != nullptr, c.font) << c.name;
          // The least width depends on the grids: two need 330, one needs 265.
          EXPECT_EQ(d.PanelWidth() >= (c.twoGrids ? 330 : 265), true) << c.name;
          CRect client;
          d.GetClientRect(&client);
          EXPECT_EQ(client.Width(), 750) << c.name;
          EXPECT_GE(client.Height(), 400) << c.name;
          EXPECT_EQ(d.GetWindowText(), u"Selection Properties"_qs);
          // 9 is IDHELP, the button that the help test clicks.
          EXPECT_TRUE(d.GetDlgItem(IDOK) && d.GetDlgItem(IDCANCEL) && d.GetDlgItem(9)) << c.name;
        },
        IDCANCEL);
  }
}

TEST_F(PropertiesDialogTest, OkHandsBackTheLastValueOfEachChangeInTheFixedOrder) {
  std::unique_ptr<CPropertiesDialog> dialog = Selection({m_objects.Shape("#ff0000")});
  CFontInfo font(u"Liberation Serif"_qs, 0, 12, true, false, false, 0);
  const INT_PTR result = Run(
      *dialog,
      [&](CPropertiesDialog& d) {
        // As a COLORREF 0x0000FF is red, the outline colour the shape already has; it is reported
        // as a change all the same.
        d.OnChange(CColorProp(ANNPROP_COLOR, 0x0000FF), true);
        d.OnChange(CFontInfoProp(font), true);
        d.OnChange(CDashStyleProp(ANNPROP_DASH_STYLE, 2), true);
        d.OnChange(CLongProp(ANNPROP_LINE_WIDTH, 6), true);
        d.OnChange(CLongProp(ANNPROP_LINE_WIDTH, 3), true);  // back to where it started: still a change
        d.OnChange(CLongProp(ANNPROP_OPACITY, 89), true);
        // -1 stands for no fill and must come out as -1, not as a colour.
        d.OnChange(CColorProp(ANNPROP_FILL_COLOR, -1), true);
        d.OnChange(CLineCapProp(ANNPROP_END_CAP, 20), true);
        d.OnChange(CLineCapProp(ANNPROP_START_CAP, 17), true);
        d.OnChange(CLongProp(ANNPROP_LOCK_FLAGS, 30), true);  // not a property of the dialog
      },
      IDOK);
  ASSERT_EQ(result, IDOK);
  std::vector<CAnnProp*> values;
  dialog->AppendChanges(values);
  // Ten calls leave eight values: the two line widths become one and the lock flags are dropped.
  // The order is the dialog's own, not that of the calls, where the outline colour came first and
  // the end cap before the start cap.
  EXPECT_EQ(Ids(values), (std::vector<LONG>{ANNPROP_LINE_WIDTH, ANNPROP_OPACITY, ANNPROP_START_CAP, ANNPROP_END_CAP,
                                            ANNPROP_FILL_COLOR, ANNPROP_COLOR, ANNPROP_DASH_STYLE, ANNPROP_FONT_INFO}));
  // An ASSERT, because the fixed positions read below would run past the end of a shorter list.
  ASSERT_EQ(values.size(), 8u);
  EXPECT_EQ(dynamic_cast<CLongProp*>(values[0])->Value(), 3);
  EXPECT_EQ(dynamic_cast<CColorProp*>(values[4])->Value(), -1);
  EXPECT_EQ(dynamic_cast<CFontInfoProp*>(values[7])->Value().faceName, u"Liberation Serif"_qs);
  // The sample took the edits; the object on the page did not.
  CLongProp width(ANNPROP_LINE_WIDTH);
  // The sample can still be asked after the run. It remains the dialog's, so it is not released
  // here.
  dialog->Sample()->GetProperty(width);
  EXPECT_EQ(width.Value(), 3);
  Free(values);
}

TEST_F(PropertiesDialogTest, OkWithoutChangesAndCancelThroughTheEntry) {
  IAnnotation4Base* shape = m_objects.Shape("#ff0000");
  std::vector<CAnnProp*> values;
  platform::ui::CUiScript script;
  script.Dialog(IDOK).Dialog([](HWND dialog) {
    // A change, then the caption's close button: Cancel, nothing handed back.
    auto* d = dynamic_cast<CPropertiesDialog*>(CWnd::FromHandlePermanent(dialog));
    // The lookup gives the window object that already belongs to the handle, or null. If it were
    // null the change would be skipped, but the close message would still end the dialog.
    if (d) d->OnChange(CLongProp(ANNPROP_OPACITY, 51), true);
    ::SendMessageW(dialog, WM_CLOSE, 0, 0);
    // Has no effect, since the close message has already ended the dialog as cancelled; the second
    // call below answers false.
    return static_cast<INT_PTR>(IDOK);
  });
  // OK without a change answers true with an empty list, so the caller has to go by the answer,
  // not by the list, to tell OK from Cancel.
  EXPECT_TRUE(ShowPropertiesDialog(m_owner, nullptr, u"Selection Properties"_qs, {shape}, m_texts, 600, values, nullptr,
                                   nullptr, m_custom));
  EXPECT_TRUE(values.empty());
  EXPECT_FALSE(ShowPropertiesDialog(m_owner, nullptr, u"Selection Properties"_qs, {shape}, m_texts, 600, values,
                                    nullptr, nullptr, m_custom));
  EXPECT_TRUE(values.empty());
  // The cancelled change to 51 reached no further than the dialog: the shape is still fully
  // opaque.
  CLongProp opacity(ANNPROP_OPACITY);
  shape->GetProperty(opacity);
  EXPECT_EQ(opacity.Value(), 255);
}

TEST_F(PropertiesDialogTest, RedAndBlueShapesShowNoOutlineCellAndTakeThePickedGreen) {
  std::unique_ptr<CPropertiesDialog> dialog = Selection({m_objects.Shape("#ff0000"), m_objects.Shape("#0000ff")});
  const int green = 13;  // a standard colour's cell
  Run(
      *dialog,
      [&](CPropertiesDialog& d) {
        CColourPanel* panel = d.ColourPanel();
        ASSERT_NE(panel, nullptr);
        // The two outlines differ, so there is no common colour to show, and -1 means that no cell
        // is marked.
        EXPECT_EQ(panel->IndexOfColour(panel->CurrentColour(CColourPanel::kOutline)), -1);
        // The panel is asked for the cell's place, so the test needs no pixel numbers of its own
        // and survives a change of layout.
        const CRect cell = panel->GridCellRect(CColourPanel::kOutline, green);
        const QPoint at(cell.CenterPoint().x, cell.CenterPoint().y);
        // The pointer moves onto the cell before the click, as a real mouse would, so the panel
        // has seen it there when the button goes down.
        testing_support::SendMouse(WidgetOf(*panel), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        testing_support::Click(WidgetOf(*panel), at);
      },
      IDOK);
  std::vector<CAnnProp*> values;
  dialog->AppendChanges(values);
  // One value stands for both shapes. The fill colour is missing from the list because nobody
  // touched it.
  ASSERT_EQ(Ids(values), std::vector<LONG>{ANNPROP_COLOR});
  EXPECT_EQ(dynamic_cast<CColorProp*>(values[0])->Value(), static_cast<LONG>(GetStandardColor(green)));
  Free(values);
}

TEST_F(PropertiesDialogTest, ToolsModeEditsCopiesAndAnswersTheCurrentTool) {
  IAnnotation4Base* a = m_objects.Shape("#ff0000");
  IAnnotation4Base* b = m_objects.Shape("#0000ff");
  std::vector<IAnnotation4Base*> out;
  platform::ui::CUiScript script;
  script.Dialog([](HWND window) {
    auto* d = dynamic_cast<CPropertiesDialog*>(CWnd::FromHandlePermanent(window));
    if (!d) return static_cast<INT_PTR>(IDCANCEL);
    EXPECT_EQ(d->ToolList().GetCount(), 2);
    d->OnChange(CLongProp(ANNPROP_LINE_WIDTH, 10), true);  // tool A
    // Setting the selection from code sends no notification, so the next statement sends
    // LBN_SELCHANGE by hand. Without it the dialog would not learn of the switch, and the opacity
    // below would go to tool A.
    d->ToolList().SetCurSel(1);
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(CPropertiesDialog::kToolListId, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(d->ToolList().m_hWnd));
    d->OnChange(CLongProp(ANNPROP_OPACITY, 130), true);  // tool B
    return static_cast<INT_PTR>(IDOK);
  });
  // After OK the answer is the index of the tool that was current at the end, here 1, although the
  // dialog opened on 0.
  EXPECT_EQ(ShowToolPropertiesDialog(m_owner, nullptr, u"Customize Shapes..."_qs, {a, b}, 0, m_texts, 610, nullptr,
                                     nullptr, out, nullptr, nullptr, m_custom),
            1);
  ASSERT_EQ(out.size(), 2u);
  // The tools handed back are copies, not the objects passed in.
  EXPECT_NE(out[0], a);
  CLongProp width(ANNPROP_LINE_WIDTH), opacity(ANNPROP_OPACITY);
  // Each change is looked for on its own tool: the width set before the switch on the first, the
  // opacity set after it on the second.
  out[0]->GetProperty(width);
  out[1]->GetProperty(opacity);
  EXPECT_EQ(width.Value(), 10);
  EXPECT_EQ(opacity.Value(), 130);
  a->GetProperty(width);
  EXPECT_EQ(width.Value(), 3);  // the tools passed in stay as they were
  // The copies are not in CObjects, so the test has to release them itself.
  for (IAnnotation4Base* t : out) t->Release();
}

TEST_F(PropertiesDialogTest, ToolsModeWithoutACurrentToolKeepsTheEditsOfTheFirst) {
  IAnnotation4Base* a = m_objects.Shape("#ff0000");
  std::vector<IAnnotation4Base*> out;
  platform::ui::CUiScript script;
  script.Dialog([](HWND window) {
    auto* d = dynamic_cast<CPropertiesDialog*>(CWnd::FromHandlePermanent(window));
    // A starting index of -1 is allowed and leaves the list without a selection. Changes are still
    // taken, and they go to the first tool.
    EXPECT_EQ(d->ToolList().GetCurSel(), -1);
    d->OnChange(CLongProp(ANNPROP_LINE_WIDTH, 21), true);
    return static_cast<INT_PTR>(IDOK);
  });
  // Answering -1 here would read as Cancel to the caller; the sample was the first tool.
  EXPECT_EQ(ShowToolPropertiesDialog(m_owner, nullptr, u"Customize Shapes..."_qs, {a, m_objects.Shape("#0000ff")}, -1,
                                     m_texts, 610, nullptr, nullptr, out, nullptr, nullptr, m_custom),
            0);
  ASSERT_EQ(out.size(), 2u);
  CLongProp width(ANNPROP_LINE_WIDTH);
  out[0]->GetProperty(width);
  EXPECT_EQ(width.Value(), 21);
  for (IAnnotation4Base* t : out) t->Release();
  // The pointers are dead after Release. Emptying the list also prepares the last check, that none
  // of the following calls adds a tool.
  out.clear();

  // Cancel answers -1; no tools or an index past the end show no dialog at all.
  script.Dialog(IDCANCEL);
  EXPECT_EQ(ShowToolPropertiesDialog(m_owner, nullptr, QString(), {a}, 0, m_texts, 610, nullptr, nullptr, out, nullptr,
                                     nullptr, m_custom),
            -1);
  // Taken after the cancelled dialog, so that an unchanged number below proves that neither of the
  // next two calls opened one.
  const size_t requests = script.Requests().size();
  // With no tools, even index 0 is past the end; in the next call index 1 is past the end of a
  // list of one.
  EXPECT_EQ(ShowToolPropertiesDialog(m_owner, nullptr, QString(), {}, 0, m_texts, 610, nullptr, nullptr, out, nullptr,
                                     nullptr, m_custom),
            -1);
  EXPECT_EQ(ShowToolPropertiesDialog(m_owner, nullptr, QString(), {a}, 1, m_texts, 610, nullptr, nullptr, out, nullptr,
                                     nullptr, m_custom),
            -1);
  EXPECT_EQ(script.Requests().size(), requests);
  EXPECT_TRUE(out.empty());
}

TEST_F(PropertiesDialogTest, HelpButtonAndF1ShowTheContext) {
  CRecordingHelp help;
  // The launcher is a setting shared by all dialogs. The previous one is kept and put back before
  // the check, so that no later test calls into this local object.
  IHelpLauncher* previous = SetHelpLauncher(&help);
  std::unique_ptr<CPropertiesDialog> dialog = Selection({m_objects.Pen()});
  Run(
      *dialog,
      [](CPropertiesDialog& d) {
        testing_support::Click(WidgetOf(*d.GetDlgItem(9)), QPoint(5, 5));
        // WM_HELP is the message that F1 leads to. The structure is all zeros, so the 600 in the
        // second call comes from the dialog, not from the message.
        HELPINFO info{};
        ::SendMessageW(d, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      },
      IDCANCEL);
  SetHelpLauncher(previous);
  // Two equal entries, one from the button and one from the message: both ways must ask for the
  // same context with the same command.
  EXPECT_EQ(help.calls, (std::vector<std::pair<DWORD, UINT>>{{600, 15}, {600, 15}}));
}

}  // namespace
