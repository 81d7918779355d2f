// The menu bar's tables and their builder.
#include "Source/Main Executable/menu_bar.h"

#include <QStringList>
#include <iterator>

#include "core/lang/resource_manager.h"
#include "page/tools/tool_kind.h"
#include "platform/win/text.h"

namespace {

// Builds the menu bar, its accelerator list and the full-screen popup from constant row tables,
// and names undo actions by code. BuildMenuBar runs CBuilder::Fill over the tables; Fill walks the
// rows in order, keeps a stack of open submenus, and adds to the menu and to the shared
// accelerator list in the same pass. Tool submenus have a separate table, read by
// AppendToolSubmenus and by the full-screen popup, with popups taken from a caller's function or
// created empty. Mnemonics are set last, by one TranslateMenu call over the finished tree.
enum class Row { Item, Plain, Grayed, Separator, Submenu, End, KeyOnly, Recent, MailOnly, MailEnd, VideoItem };

// The defaults let a row give only what its kind needs, as {Row::Separator} does. In a row that
// makes an item, a null key means no text after the tab and no accelerator.
struct CMenuRow {
  Row kind;
  UINT id = 0;
  const char* text = nullptr;
  const char* key = nullptr;
};

constexpr CMenuRow kZoomMenu[] = {
    {Row::Item, cmd::kZoom50, "50%"},
    {Row::Item, cmd::kZoom75, "75%"},
    {Row::Item, cmd::kZoom100, "100%"},
    {Row::Item, cmd::kZoom125, "125%"},
    {Row::Item, cmd::kZoom150, "150%"},
    {Row::Item, cmd::kZoom200, "200%"},
    {Row::Item, cmd::kZoom300, "300%"},
    {Row::Separator},
    {Row::Item, cmd::kZoomEntirePage, "Entire Page"},
    {Row::Item, cmd::kZoomPageWidth, "Page Width"},
    {Row::Separator},
    {Row::Item, cmd::kSinglePageDisplay, "Single Page Display"},
    {Row::Item, cmd::kDualPageDisplay, "Dual Page Display"},
    {Row::Grayed, cmd::kPinPage, "Pin Page"},
};

// The rows between MailOnly and MailEnd hold a whole submenu with its End, plus the separator
// after it, so dropping them leaves the submenu stack balanced. Without mail, the recent entries
// come directly after Print.
constexpr CMenuRow kFileMenu[] = {
    {Row::Item, cmd::kFileNew, "New", "C+N"},
    {Row::Item, cmd::kFileOpen, "Open...", "C+O"},
    {Row::Item, cmd::kFileSave, "Save", "C+S"},
    {Row::Item, cmd::kFileSaveAs, "Save As..."},
    {Row::KeyOnly, cmd::kFileSave, nullptr, "C+S"},
    {Row::Item, cmd::kSavePageAsGalleryItem, "Save Page As Gallery Item..."},
    {Row::Separator},
    {Row::Item, cmd::kFileImport, "Import..."},
    {Row::Submenu, 0, "Export"},
    {Row::Item, cmd::kExportWebPage, "Web Page..."},
    {Row::Item, cmd::kExportImageFiles, "Image Files..."},
    {Row::Item, cmd::kExportPdf, "PDF..."},
    {Row::Item, cmd::kExportPowerPoint, "PowerPoint..."},
    {Row::End},
    {Row::Item, cmd::kTimedSaves, "Timed Saves..."},
    {Row::Separator},
    {Row::Item, cmd::kFilePrint, "Print...", "C+P"},
    {Row::MailOnly},
    {Row::Submenu, 0, "Send To"},
    {Row::Item, cmd::kMailRecipient, "Mail Recipient..."},
    {Row::Item, cmd::kMailRecipientAsPdf, "Mail Recipient (As PDF)..."},
    {Row::End},
    {Row::Separator},
    {Row::MailEnd},
    {Row::Recent},
    {Row::Separator},
    {Row::Item, cmd::kExit, "Exit"},
};

constexpr CMenuRow kEditMenu[] = {
    {Row::Item, cmd::kUndo, "Undo", "C+Z"},
    {Row::Item, cmd::kRedo, "Redo", "C+Y"},
    {Row::Separator},
    {Row::Item, cmd::kClone, "Clone", "C+D"},
    {Row::Item, cmd::kCut, "Cut", "C+X"},
    {Row::Item, cmd::kCopy, "Copy", "C+C"},
    {Row::Item, cmd::kPaste, "Paste", "C+V"},
    {Row::Item, cmd::kDelete, "Delete", "Del"},
    {Row::Separator},
    {Row::Item, cmd::kTextTool, "Text..."},
    {Row::Separator},
    {Row::Item, cmd::kSelectAll, "Select All", "C+A"},
    {Row::Plain, cmd::kSelectAllLocked, "Select All Locked Notes"},
    {Row::Item, cmd::kSpellingCheck, "Spelling Check...", "F7"},
    {Row::Separator},
    {Row::Item, cmd::kClearPage, "Clear Page", "C+L"},
    {Row::Item, cmd::kDeletePage, "Delete Page"},
};

// End must follow the Zoom row at once: Fill attaches the finished popup and pushes a null handle,
// so a row placed between the two would be appended to no menu. The KeyOnly rows at the bottom add
// accelerators and no items.
constexpr CMenuRow kViewMenu[] = {
    {Row::Item, cmd::kPageSorter, "Page Sorter", "A+1"},
    {Row::Item, cmd::kGallery, "Gallery", "A+2"},
    {Row::Item, cmd::kAttachments, "Attachments", "A+3"},
    {Row::Separator},
    {Row::Item, cmd::kNextPage, "Next Page", "PgDn"},
    {Row::Item, cmd::kPreviousPage, "Previous Page", "PgUp"},
    {Row::Separator},
    {Row::Item, cmd::kScreenCaptureToolbar, "Screen Capture Toolbar"},
    {Row::Item, cmd::kScreenShade, "Screen Shade"},
    {Row::Separator},
    {Row::Item, cmd::kAutoHide, "Auto-Hide Side Bar"},
    {Row::Separator},
    {Row::Item, cmd::kFullScreen, "Full Screen", "A+Enter"},
    {Row::Submenu, 0, "Zoom"},  // the Zoom menu built first
    {Row::End},
    {Row::Separator},
    {Row::Item, cmd::kShowAllLinks, "Show All Links", "A+L"},
    {Row::Item, cmd::kShowLinksOnOpen, "Show All Links When Page Opens"},
    {Row::KeyOnly, cmd::kFirstPage, nullptr, "Home"},
    {Row::KeyOnly, cmd::kLastPage, nullptr, "End"},
    {Row::KeyOnly, cmd::kLeaveFullScreen, nullptr, "Esc"},
};

constexpr CMenuRow kInsertMenu[] = {
    {Row::Item, cmd::kInsertBlankPage, "Blank Page", "C+M"},
    {Row::Separator},
    {Row::Item, cmd::kInsertPictureFile, "Picture File..."},
    {Row::Item, cmd::kInsertFromScanner, "Picture From Scanner..."},
    {Row::Item, cmd::kInsertFlashFile, "Flash File..."},
    {Row::VideoItem, cmd::kVideoFile},
    {Row::Item, cmd::kInsertGalleryItemFile, "Gallery Item File..."},
    {Row::Separator},
    {Row::Item, cmd::kInsertLink, "Link..."},
    {Row::Item, cmd::kInsertSound, "Sound..."},
};

constexpr CMenuRow kFormatMenu[] = {
    {Row::Item, cmd::kBold, "Bold", "C+B"},
    {Row::Item, cmd::kUnderline, "Underline", "C+U"},
    {Row::Item, cmd::kItalic, "Italic", "C+I"},
    {Row::Separator},
    {Row::Item, cmd::kItemProperties, "Set Item Properties...", "F4"},
    {Row::Item, cmd::kPictureTransparency, "Set Picture Transparency..."},
    {Row::Submenu, 0, "Locking"},
    {Row::Item, cmd::kUnlock, "Unlock", "C+J"},
    {Row::Item, cmd::kLockInPlace, "Lock In Place", "C+K"},
    {Row::Item, cmd::kAllowMove, "Allow Move"},
    {Row::Item, cmd::kAllowMoveAndRotate, "Allow Move and Rotate"},
    {Row::End},
    {Row::Separator},
    {Row::Item, cmd::kInfiniteCloner, "Infinite Cloner"},
    {Row::Item, cmd::kBackgroundColor, "Background Color..."},
};

// The Draw menu registers its keys first, the tool buttons' included.
constexpr CMenuRow kDrawKeys[] = {
    {Row::KeyOnly, cmd::kGroup, nullptr, "C+G"},
    {Row::KeyOnly, cmd::kUngroup, nullptr, "C+R"},
    {Row::KeyOnly, cmd::kBringToFront, nullptr, "C+S+PgUp"},
    {Row::KeyOnly, cmd::kSendToBack, nullptr, "C+S+PgDn"},
    {Row::KeyOnly, cmd::kBringForward, nullptr, "C+PgUp"},
    {Row::KeyOnly, cmd::kSendBackward, nullptr, "C+PgDn"},
    {Row::KeyOnly, cmd::kSelectTool, nullptr, "C+1"},
    {Row::KeyOnly, cmd::kPensTool, nullptr, "C+2"},
    {Row::KeyOnly, cmd::kCreativePensTool, nullptr, "C+3"},
    {Row::KeyOnly, cmd::kErasersTool, nullptr, "C+4"},
    {Row::KeyOnly, cmd::kLinesTool, nullptr, "C+5"},
    {Row::KeyOnly, cmd::kShapesTool, nullptr, "C+6"},
    {Row::KeyOnly, cmd::kTextToolButton, nullptr, "C+7"},
};

// The keys here repeat those in kDrawKeys, so a change must be made in both tables; otherwise the
// item would show one key while the old one stayed registered.
constexpr CMenuRow kDrawMenu[] = {
    {Row::Item, cmd::kGroup, "Group", "C+G"},
    {Row::Item, cmd::kUngroup, "Ungroup", "C+R"},
    {Row::Separator},
    {Row::Submenu, 0, "Flip"},
    {Row::Item, cmd::kFlipLeftRight, "Left/Right"},
    {Row::Item, cmd::kFlipUpDown, "Up/Down"},
    {Row::End},
    {Row::Submenu, 0, "Order"},
    {Row::Item, cmd::kBringToFront, "Bring to Front", "C+S+PgUp"},
    {Row::Item, cmd::kSendToBack, "Send to Back", "C+S+PgDn"},
    {Row::Item, cmd::kBringForward, "Bring Forward", "C+PgUp"},
    {Row::Item, cmd::kSendBackward, "Send Backward", "C+PgDn"},
    {Row::End},
    {Row::Separator},
    {Row::Item, cmd::kSelectTool, "Select", "C+1"},
};

constexpr CMenuRow kHelpMenu[] = {
    {Row::Item, cmd::kHelpContents, "Contents...", "F1"},
    {Row::Item, cmd::kCheckForUpdates, "Check for Updates..."},
    {Row::Separator},
    {Row::Item, cmd::kLearnMore, "Learn More..."},
    {Row::Submenu, 0, "Customer Experience Program"},
    {Row::Item, cmd::kFeedbackOn, "Feedback tracking ON"},
    {Row::Item, cmd::kFeedbackOff, "Feedback tracking OFF"},
    {Row::Item, cmd::kSubmitFeatureRequest, "Submit feature request"},
    {Row::End},
    {Row::Separator},
    {Row::Item, cmd::kAbout, "About KAVRA Pagora Interactive Viewer..."},
};

// The tool submenus: kind, name, key; a null name is a separator.
struct CToolSubmenuRow {
  int kind;
  const char* name;
  // Used for display only. The accelerators for these tools come from the kDrawKeys rows, so "C+2"
  // for the pen has to match the key of kPensTool there.
  const char* key;
};
constexpr CToolSubmenuRow kToolSubmenus[] = {
    {TOOLKIND_PEN, "Pen", "C+2"},
    {TOOLKIND_FANCY_PEN, "Creative Pen", "C+3"},
    {TOOLKIND_NONE, nullptr, nullptr},
    {TOOLKIND_ERASER, "Eraser", "C+4"},
    {TOOLKIND_NONE, nullptr, nullptr},
    {TOOLKIND_CONNECTOR, "Line", "C+5"},
    {TOOLKIND_SHAPE, "Shapes", "C+6"},
    {TOOLKIND_NONE, nullptr, nullptr},
    {TOOLKIND_TEXT, "Text", "C+7"},
};

// The index is the undo record's action code, so entries can't be reordered or removed without
// changing what existing codes mean. Code 18 gives "Writing". Some codes share a name, such as 4,
// 5 and 41 for "Insert Link".
constexpr const char* kUndoNames[] = {
    "",
    "Color",
    "Fill Color",
    "Line Thickness",
    "Insert Link",
    "Insert Link",
    "Locking Change",
    "Text Change",
    "Text Italic",
    "Text Bold",
    "Text Underline",
    "Text Font Change",
    "Line Ends",
    "Flip",
    "Clear Page",
    "Text",
    "Paste",
    "Erasing",
    "Writing",
    "Shape",
    "Line",
    "Clone",
    "Background Transparency",
    "Order Change",
    "Delete",
    "Ungroup",
    "Group",
    "Recognize",
    "Resize",
    "Rotate",
    "Move",
    "Drag Copy",
    "Drop",
    "Remove from Container",
    "Transparency",
    "Rename Page",
    "Drag and Drop",
    "Dash Style",
    "Background Color",
    "Property Changes",
    "Insert",
    "Insert Link",
    "Delete Attachment",
    "Add Attachment",
    "Add Page",
    "Clone Page",
    "Delete Page",
    "Drag Copy Page",
    "Screen Capture",
    "Screen Shade",
    "Add Template",
    "Sound",
    "Video",
    "Sound",
    "Move Screen Shade",
    "Show Screen Shade",
    "Hide Screen Shade",
    "Infinite Cloner Change",
    "Cut",
};
static_assert(std::size(kUndoNames) == 59);

// The English texts are the translation keys; without a translator they are shown as they are.
// Every text and key name is translated as it is appended; then the whole tree gets its mnemonics
// in its language (TranslateMenu), which also brings East Asian menus into their form.
QString Translated(const char* english) {
  IKavraResourceManager* translator = GetResourceManager();
  return translator ? translator->Translate(english) : QString::fromLatin1(english);
}

// The modifiers' names follow the language, the key itself keeps its name ("Strg+Umschalt+PgUp").
QString TranslatedKeys(const char* key) {
  const QString keys = KeyDisplayText(QString::fromLatin1(key));
  IKavraResourceManager* translator = GetResourceManager();
  return translator ? translator->TranslateKeyNames(keys) : keys;
}

// Windows sets the part after the tab in a column of its own. Without a translator, "Save" with
// "C+S" becomes "Save", a tab and "Ctrl+S"; a null key leaves the text alone.
QString ItemText(const char* text, const char* key) {
  QString item = Translated(text);
  if (key) item += u'\t' + TranslatedKeys(key);
  return item;
}

void AppendToolSubmenu(HMENU menu, const CToolSubmenuRow& row, const CToolSubmenuSource& submenuOf) {
  HMENU popup = submenuOf ? submenuOf(row.kind) : nullptr;
  if (!popup) popup = CreatePopupMenu();
  // Attaching with MF_POPUP means that DestroyMenu on this menu destroys the popup as well. A
  // popup shared with another menu has to be detached with RemoveMenu first if it is to live on.
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), platform::WStr(ItemText(row.name, row.key)));
}

struct CBuilder {
  const CMenuBarOptions& options;
  CMenuBar& result;
  HMENU zoom = nullptr;

  template <size_t N>
  void Fill(HMENU menu, const CMenuRow (&rows)[N]) {
    // The top is the menu that rows are added to. Submenu pushes, End pops, and the menu passed in
    // stays at the bottom, so every Submenu row needs its own End, and an extra End would leave
    // back() with nothing to return.
    std::vector<HMENU> stack{menu};
    std::vector<QString> submenuTexts;
    bool skipping = false;
    for (const CMenuRow& row : rows) {
      // The two markers are handled ahead of the skip test. If MailEnd were skipped like the other
      // rows, nothing after it would be added.
      if (row.kind == Row::MailOnly) {
        skipping = !options.mailAvailable;
        continue;
      }
      if (row.kind == Row::MailEnd) {
        skipping = false;
        continue;
      }
      if (skipping) continue;
      HMENU current = stack.back();
      switch (row.kind) {
        case Row::Item:
        case Row::Plain:
        case Row::Grayed:
          AppendMenuW(current, MF_STRING | (row.kind == Row::Grayed ? MF_GRAYED : 0), row.id,
                      platform::WStr(ItemText(row.text, row.key)));
          // The same key string feeds the menu text and the accelerator, which keeps the two in
          // step. The id is cut to 16 bits, so command ids must stay below 65536.
          if (row.key) AddAccelerator(result.accelerators, static_cast<WORD>(row.id), QString::fromLatin1(row.key));
          break;
        case Row::VideoItem:
          AppendMenuW(current, MF_STRING, row.id,
                      platform::WStr(Translated(options.videoConverterInstalled ? "Video File..." : "Flash Video File...")));
          break;
        case Row::KeyOnly:
          AddAccelerator(result.accelerators, static_cast<WORD>(row.id), QString::fromLatin1(row.key));
          break;
        case Row::Separator: AppendMenuW(current, MF_SEPARATOR, static_cast<UINT_PTR>(-1), nullptr); break;
        case Row::Recent:
          // Adds one item with empty text for each id in the range, the last included, so each
          // recent entry has its place and command id from the start.
          for (UINT id = cmd::kRecentFirst; id <= cmd::kRecentLast; ++id) AppendMenuW(current, MF_STRING, id, u"");
          break;
        case Row::Submenu:
          // The row is recognised by its English text, so renaming it in the table would turn it
          // into an ordinary, empty submenu.
          if (QString::fromLatin1(row.text) == QStringLiteral("Zoom")) {
            AppendMenuW(current, MF_POPUP, reinterpret_cast<UINT_PTR>(zoom), platform::WStr(Translated("Zoom")));
            stack.push_back(nullptr);  // its items are already there
          } else {
            HMENU submenu = CreatePopupMenu();
            AppendMenuW(current, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), platform::WStr(Translated(row.text)));
            stack.push_back(submenu);
          }
          break;
        case Row::End: stack.pop_back(); break;
        case Row::MailOnly:
        case Row::MailEnd: break;
      }
    }
  }
};

}  // namespace

QString KeyDisplayText(const QString& keys) {
  // The last part is the key and those before it are modifiers, which is why S can be both: "C+S"
  // gives "Ctrl+S", while the S in "C+S+PgUp" gives "Shift+". A key alone, such as "F7", comes
  // back unchanged, and an unknown modifier letter is dropped.
  QStringList parts = keys.split(u'+');
  const QString key = parts.takeLast();
  QString text;
  for (const QString& modifier : parts) {
    if (modifier == u'C') text += QStringLiteral("Ctrl+");
    if (modifier == u'A') text += QStringLiteral("Alt+");
    if (modifier == u'S') text += QStringLiteral("Shift+");
  }
  return text + key;
}

CMenuBar BuildMenuBar(const CMenuBarOptions& options) {
  CMenuBar result;
  CBuilder builder{options, result};
  builder.zoom = CreatePopupMenu();
  builder.Fill(builder.zoom, kZoomMenu);
  // The order sets the indices in result.menus: Draw comes sixth, which CMenuBar::kDrawMenu = 5
  // relies on. The lambdas capture nothing, so they convert to plain function pointers and get the
  // builder as an argument.
  const std::pair<const char*, void (*)(CBuilder&, HMENU)> menus[] = {
      {"File", [](CBuilder& b, HMENU m) { b.Fill(m, kFileMenu); }},
      {"Edit", [](CBuilder& b, HMENU m) { b.Fill(m, kEditMenu); }},
      {"View", [](CBuilder& b, HMENU m) { b.Fill(m, kViewMenu); }},
      {"Insert", [](CBuilder& b, HMENU m) { b.Fill(m, kInsertMenu); }},
      {"Format", [](CBuilder& b, HMENU m) { b.Fill(m, kFormatMenu); }},
      {"Draw",
       [](CBuilder& b, HMENU m) {
         // Registered before the Draw items, so these keys lead the menu's part of the accelerator
         // list. The Group, Ungroup, Order and Select rows then pass their keys to AddAccelerator
         // a second time.
         b.Fill(m, kDrawKeys);
         b.Fill(m, kDrawMenu);
         // Counts top-level entries only: Group, Ungroup, a separator, Flip, Order, a separator
         // and Select make 7, so the tool items start at zero-based position 7. It must be read
         // before they are appended.
         b.result.drawToolPosition = GetMenuItemCount(m);
         if (b.options.appendToolItems)
           b.options.appendToolItems(m);
         else
           AppendToolSubmenus(m);
       }},
      {"Help", [](CBuilder& b, HMENU m) { b.Fill(m, kHelpMenu); }},
  };
  for (const auto& [name, fill] : menus) {
    HMENU menu = CreatePopupMenu();
    fill(builder, menu);
    result.menus.push_back(menu);
  }
  result.bar = CreateMenu();
  for (size_t i = 0; i < result.menus.size(); ++i) {
    AppendMenuW(result.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(result.menus[i]),
                platform::WStr(Translated(menus[i].first)));
  }
  // The mnemonics are chosen once every text is in its language (and East Asian menus take
  // their English letters in parentheses).
  TranslateMenu(result.bar);
  return result;
}

void AppendToolSubmenus(HMENU menu, const CToolSubmenuSource& submenuOf) {
  // Ten entries are appended in all: this separator, then six submenus and the three separators
  // that the table marks with a null name.
  AppendMenuW(menu, MF_SEPARATOR, static_cast<UINT_PTR>(-1), nullptr);
  for (const CToolSubmenuRow& row : kToolSubmenus) {
    if (row.name)
      AppendToolSubmenu(menu, row, submenuOf);
    else
      AppendMenuW(menu, MF_SEPARATOR, static_cast<UINT_PTR>(-1), nullptr);
  }
}

// Shows keys but registers none: those it names are registered by the bar's Insert, Edit and Draw
// tables. The caller receives a menu attached to no window or parent, so it has to call
// DestroyMenu when done with it.
HMENU BuildFullScreenMenu(const CToolSubmenuSource& submenuOf) {
  HMENU menu = CreatePopupMenu();
  const CMenuRow rows[] = {
      {Row::Item, cmd::kInsertBlankPage, "Insert Blank Page", "C+M"},
      {Row::Item, cmd::kUndo, "Undo", "C+Z"},
      {Row::Item, cmd::kRedo, "Redo", "C+Y"},
      {Row::Separator},
      {Row::Item, cmd::kScreenShade, "Screen Shade"},
      {Row::Item, cmd::kSelectTool, "Select", "C+1"},
  };
  for (const CMenuRow& row : rows) {
    if (row.kind == Row::Separator) {
      AppendMenuW(menu, MF_SEPARATOR, static_cast<UINT_PTR>(-1), nullptr);
    } else {
      AppendMenuW(menu, MF_STRING, row.id, platform::WStr(ItemText(row.text, row.key)));
    }
  }
  // The same tool submenus as the Draw menu's, without the separators among them.
  for (const CToolSubmenuRow& row : kToolSubmenus)
    if (row.name) AppendToolSubmenu(menu, row, submenuOf);
  // A popup reached from a button is still walked with the keyboard: its letters as the bar's.
  TranslateMenu(menu);
  return menu;
}

QString UndoActionName(int code) {
  // Codes outside 1 to 58 are stopped before the index is used, negative ones included. The size
  // is cast to int so that the comparison stays signed.
  if (code <= 0 || code >= static_cast<int>(std::size(kUndoNames))) return QString();
  return QString::fromLatin1(kUndoNames[code]);
}

QString UndoCaption(const QString& verb, int code, const QString& keyText) {
  // The three-string arg fills the places in one pass, so a percent sequence inside the verb or
  // the key text is not taken for a place marker. With code 0 the name is empty, and the verb is
  // followed by a space and the tab.
  return QStringLiteral("%1 %2\t%3").arg(verb, UndoActionName(code), keyText);
}
