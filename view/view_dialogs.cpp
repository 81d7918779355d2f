// The real dialogs of the view's host services.
#include "view/view_dialogs.h"

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "core/lang/resource_manager.h"
#include "core/zd/zd_graphics.h"
#include "dialogs/color_popup.h"
#include "dialogs/convert_background_transparent_dlg.h"
#include "dialogs/insert_hyperlink.h"
#include "dialogs/kavra_file_dialog.h"
#include "dialogs/page_link_panel.h"
#include "dialogs/properties_dialog.h"
#include "dialogs/property_ui_texts.h"
#include "dialogs/sound_dialog.h"
#include "dialogs/sound_player.h"
#include "document/pagora_document.h"
#include "platform/ui/common_dialogs.h"
#include "view/whiteboard_view.h"

namespace {

// Supplies the modal dialogs that the view reaches through the callables in CViewServices.
// FillRealDialogs puts a lambda into each empty entry, and nearly each of them passes the view on
// to one of the Run functions here. Those build a dialog from the current values, run it, and copy
// the answer out before the dialog object is destroyed; a cancelled choice comes back as an empty
// optional or an empty list. Labels go through the resource manager's Translate each time a dialog
// is built. CDocumentPageLinkSource feeds the link dialog's page panel straight from the document.
QString Tr(const char* english) { return GetResourceManager()->Translate(english); }

CPropertyUiTexts TranslatedPropertyTexts() {
  CPropertyUiTexts texts = CPropertyUiTexts::English();
  // The English text serves as the lookup key. The UTF-8 buffer is a temporary that lives until
  // the end of this statement, long enough for the call.
  for (QString& text : texts.texts) text = GetResourceManager()->Translate(text.toUtf8().constData());
  // Set after the loop, so the title is replaced with text already translated and is not sent
  // through Translate a second time.
  texts[CPropertyUiTexts::kTitle] = Tr("Selection Properties");
  return texts;
}

// The page panel's pages: the document's page list, its current page, and each page drawn
// straight into the preview (the dialog keeps nothing between paints).
class CDocumentPageLinkSource final : public IPageLinkSource {
 public:
  // Keeps a plain pointer and does not own the document, so a source must not outlive it;
  // RunLinkDialog creates one for the length of a single dialog.
  explicit CDocumentPageLinkSource(CPagoraDocument* document) : m_document(document) {}

  std::vector<QString> CopyPageNames() override {
    std::vector<QString> names;
    if (IPageListModel* pages = m_document->GetPageListModel()) pages->CopyPageNames(&names);
    return names;
  }
  QString CurrentPageName() override {
    QString name;
    if (IDocumentUIState* state = m_document->GetUIState()) state->GetCurrentPageName(&name);
    return name;
  }
  QString PageTitle(const QString& name) override {
    INotePageModel* page = Page(name);
    return page ? page->GetPageTitle() : QString();
  }
  // Prepares no image: the answer just says whether the page exists, and the drawing waits for
  // DrawThumbnailInRect.
  bool RenderThumbnail(const QString& name, int, int) override { return Page(name) != nullptr; }
  void DropThumbnail(const QString&) override {}
  void DrawThumbnailInRect(const QString& name, HDC dc, const RECT& rect, COLORREF fill) override {
    // The background is painted before the page is looked up, so an unknown name leaves a plain
    // filled rectangle. The brush belongs to this code and is deleted after use to avoid leaking a
    // GDI object.
    HBRUSH brush = ::CreateSolidBrush(fill);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
    INotePageModel* page = Page(name);
    if (!page) return;
    std::unique_ptr<ZDGraphicsContext> context(CreateGraphicsFromHDC(dc));
    // DrawPage takes a position and a size, not two corners: a rect from left 10 to right 110 is
    // passed as x 10 and width 100.
    if (context) page->DrawPage(context.get(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  }

 private:
  // Null when the document has no page list, the name is empty or no page goes by it; callers
  // treat these cases alike.
  INotePageModel* Page(const QString& name) {
    IPageListModel* pages = m_document->GetPageListModel();
    return pages && !name.isEmpty() ? pages->GetPageModel(name) : nullptr;
  }
  CPagoraDocument* m_document;
};

std::optional<CLinkChoice> RunLinkDialog(CWhiteboardView* view, const CLinkChoice& now) {
  CPagoraDocument* document = view->GetDocument();
  // Page links need the document's pages; without a document the page tab stays disabled.
  std::unique_ptr<CDocumentPageLinkSource> pages;
  // Declared after the source and before the dialog. Locals are destroyed in reverse order, so the
  // dialog goes first, then the panel, then the source the panel points to.
  std::unique_ptr<CPageLinkCWnd> pagePanel;
  if (document) {
    pages = std::make_unique<CDocumentPageLinkSource>(document);
    pagePanel = std::make_unique<CPageLinkCWnd>();
    pagePanel->SetSource(pages.get());
  }
  CInsertHyperlink dialog(now.link, document ? document->GetAttachmentsModel() : nullptr,
                          static_cast<int>(now.launchArea), now.wholeObjectTaken, view, pagePanel.get());
  dialog.SetLastUsedFolders(view->Services().lastUsedFolders);
  // Anything but OK gives an empty optional, which keeps a cancelled dialog apart from a choice
  // with empty fields.
  if (dialog.DoModal() != IDOK) return std::nullopt;
  CLinkChoice answer;
  answer.link = dialog.GetLink();
  answer.displayName = dialog.GetDisplayName();
  answer.launchArea = dialog.GetLaunchArea();
  dialog.GetFileToCopy(&answer.fileToCopy);
  return answer;
}

bool RunPropertiesDialog(CWhiteboardView* view, const std::vector<IAnnotation4Base*>& objects, const RECT& place,
                         std::vector<CAnnProp*>* values) {
  CPagoraDocument* document = view->GetDocument();
  const CPropertyUiTexts texts = TranslatedPropertyTexts();
  // The bool and the changed values come straight from ShowPropertiesDialog, which fills the
  // caller's vector. Without a document the dialog gets no temp file manager.
  return ShowPropertiesDialog(view->m_hWnd, &place, texts[CPropertyUiTexts::kTitle], objects, texts, 600, *values,
                              nullptr, document ? document->GetTempFileManager() : nullptr,
                              view->Host()->CustomColors());
}

std::optional<LONG> RunColorPopup(CWhiteboardView* view, POINT at, LONG current, BYTE kind) {
  const CColorPopupTexts texts{Tr("More..."), Tr("No Fill"), Tr("Outline Color"), Tr("Fill Color")};
  HWND main = view->Host()->MainWindow();
  // The main window serves as the second window when the host has one; otherwise the view stands
  // in for it. The custom colours come from the host, the same source the properties dialog uses.
  CColorPopup popup(view, main ? CWnd::FromHandle(main) : view, at.x, at.y, static_cast<COLORREF>(current),
                    view->Host()->CustomColors(), kind == 1, texts, view->Host()->IsToolbarAtBottom());
  if (popup.DoModal() != 1) return std::nullopt;
  return static_cast<LONG>(popup.GetResultColor());
}

// The Insert Sound dialog over the view's sound choice. Launch mode 0 (property 12) is the corner
// icon, anything else the whole object; the view hands the mode over negated and negates the
// answer back, so the whole object answers -1.
std::optional<CSoundChoice> RunSoundDialog(CWhiteboardView* view, const CSoundChoice& now) {
  CSoundDialog dialog(now.file, now.launchMode == 0, now.resolved, now.wholeObjectTaken, view);
  if (dialog.DoModal() != IDOK) return std::nullopt;
  CSoundChoice answer;
  answer.file = dialog.GetSound();
  // A mode of 0 comes in as the corner icon and goes out as 0 again. A stored mode of 1 arrives as
  // -1, shows as the whole object, and leaves as -1, which the view turns back into 1.
  answer.launchMode = dialog.IsCorner() ? 0 : -1;
  return answer;
}

// The Picture Transparency dialog on the picture's file, its background white: the new picture
// file on OK (none when it could not be written).
std::optional<CFilePath> RunPictureTransparencyDialog(CWhiteboardView* view, const CFilePath& picture) {
  CConvertBackgroundTransparentDlg dialog(view, picture, RGB(255, 255, 255));
  // Cancelling and an empty result path give the same empty answer, so the caller cannot tell them
  // apart.
  if (dialog.DoModal() != IDOK || dialog.GetResultPath().IsEmpty()) return std::nullopt;
  return dialog.GetResultPath();
}

std::vector<CFilePath> RunInsertFileDialog(CWhiteboardView* view, UINT command) {
  const QString filter = InsertFileFilter(command);
  // A command without a filter opens no dialog and gives an empty list, just as cancelling does.
  if (filter.isEmpty()) return {};
  // The dialog is given a pointer into filter's own text, so filter has to stay alive and
  // unchanged while the dialog exists.
  CKAVRAFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT,
                          reinterpret_cast<LPCWSTR>(filter.utf16()), view, CKAVRAFileDialog::OpenFileNameSize());
  std::vector<CFilePath> files;
  if (dialog.DoModal() != IDOK) return files;
  // GetNextPathName moves the position on with each call and sets it to 0 after the last file,
  // which ends the loop. With multiple selection one run can yield several paths.
  for (INT_PTR position = dialog.GetStartPosition(); position;) files.emplace_back(dialog.GetNextPathName(position));
  return files;
}

}  // namespace

// Only the label is translated. In English the Flash entry reads "Flash Files (*.swf)|*.swf||",
// where the second bar at the end closes the whole list. Semicolons separate patterns within one
// entry.
QString InsertFileFilter(UINT command) {
  // Filter texts as the file dialog reads them: pairs of label and patterns, each ended by '|'.
  switch (command) {
    case 30068:
      // The extensions appear twice, first as text shown to the user and then as the patterns that
      // match files, so a new type has to be added in both places.
      return Tr("Picture Files") + QStringLiteral(
                                       " (*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.wmf;*.emf)|"
                                       "*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.wmf;*.emf||");
    case 30490: return Tr("Flash Files") + QStringLiteral(" (*.swf)|*.swf||");
    case 30491: return Tr("Flash Video Files") + QStringLiteral(" (*.flv)|*.flv||");
    case 30070:
      return Tr("Gallery Item Files") + QStringLiteral(" (*.galleryitem;*.gallery)|*.galleryitem;*.gallery||");
    default: return QString();
  }
}

// The lambdas keep the plain view pointer, so the services must not be called after the view is
// gone. The services pointer itself is used during this call alone. A second call changes nothing,
// because each entry is filled by then.
void FillRealDialogs(CWhiteboardView* view, CViewServices* services) {
  if (!services->chooseLink) services->chooseLink = [view](const CLinkChoice& now) { return RunLinkDialog(view, now); };
  if (!services->chooseSound)
    services->chooseSound = [view](const CSoundChoice& now) { return RunSoundDialog(view, now); };
  if (!services->editProperties)
    services->editProperties = [view](const std::vector<IAnnotation4Base*>& objects, const RECT& place,
                                      std::vector<CAnnProp*>* values) {
      return RunPropertiesDialog(view, objects, place, values);
    };
  if (!services->chooseColor)
    services->chooseColor = [view](POINT at, LONG current, BYTE kind) {
      return RunColorPopup(view, at, current, kind);
    };
  // Needs no view, since the player is made from the file path alone.
  if (!services->createSoundPlayer)
    services->createSoundPlayer = [](const CFilePath& file) { return CreateSoundPlayer(file); };
  if (!services->chooseInsertFiles)
    services->chooseInsertFiles = [view](UINT command) { return RunInsertFileDialog(view, command); };
  if (!services->chooseTransparency)
    services->chooseTransparency = [view](const CFilePath& picture) {
      return RunPictureTransparencyDialog(view, picture);
    };
}
