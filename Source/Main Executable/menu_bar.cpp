// The menu bar's tables and their builder.
#include "Source/Main Executable/menu_bar.h"

#include <QStringList>
#include <iterator>

#include "core/lang/resource_manager.h"
#include "platform/win/text.h"

namespace {

enum class Row { Item, Plain, Grayed, Separator, Submenu, End, KeyOnly, Recent, MailOnly, MailEnd, VideoItem };

struct CMenuRow {
  Row kind;
  UINT id = 0;
  const char* text = nullptr;
  const char* key = nullptr;
};

constexpr CMenuRow kZoomMenu[] = {
    {Row::Item, 629, "50%"},
    {Row::Item, 630, "75%"},
    {Row::Item, 631, "100%"},
    {Row::Item, 632, "125%"},
    {Row::Item, 633, "150%"},
    {Row::Item, 634, "200%"},
    {Row::Item, 635, "300%"},
    {Row::Separator},
    {Row::Item, 640, "Entire Page"},
    {Row::Item, 638, "Page Width"},
    {Row::Separator},
    {Row::Item, 644, "Single Page Display"},
    {Row::Item, 645, "Dual Page Display"},
    {Row::Grayed, 646, "Pin Page"},
};

constexpr CMenuRow kFileMenu[] = {
    {Row::Item, 57600, "New", "C+N"},
    {Row::Item, 57601, "Open...", "C+O"},
    {Row::Item, 57603, "Save", "C+S"},
    {Row::Item, 30082, "Save As..."},
    {Row::KeyOnly, 57603, nullptr, "C+S"},
    {Row::Item, 562, "Save Page As Gallery Item..."},
    {Row::Separator},
    {Row::Item, 570, "Import..."},
    {Row::Submenu, 0, "Export"},
    {Row::Item, 567, "Web Page..."},
    {Row::Item, 568, "Image Files..."},
    {Row::Item, 565, "PDF..."},
    {Row::Item, 566, "PowerPoint..."},
    {Row::End},
    {Row::Item, 569, "Timed Saves..."},
    {Row::Separator},
    {Row::Item, 57607, "Print...", "C+P"},
    {Row::MailOnly},
    {Row::Submenu, 0, "Send To"},
    {Row::Item, 30375, "Mail Recipient..."},
    {Row::Item, 30374, "Mail Recipient (As PDF)..."},
    {Row::End},
    {Row::Separator},
    {Row::MailEnd},
    {Row::Recent},
    {Row::Separator},
    {Row::Item, 30008, "Exit"},
};

constexpr CMenuRow kEditMenu[] = {
    {Row::Item, 57643, "Undo", "C+Z"},
    {Row::Item, 57644, "Redo", "C+Y"},
    {Row::Separator},
    {Row::Item, 30503, "Clone", "C+D"},
    {Row::Item, 57635, "Cut", "C+X"},
    {Row::Item, 57634, "Copy", "C+C"},
    {Row::Item, 57637, "Paste", "C+V"},
    {Row::Item, 30030, "Delete", "Del"},
    {Row::Separator},
    {Row::Item, 30498, "Text..."},
    {Row::Separator},
    {Row::Item, 30031, "Select All", "C+A"},
    {Row::Plain, 30035, "Select All Locked Notes"},
    {Row::Item, 30421, "Spelling Check...", "F7"},
    {Row::Separator},
    {Row::Item, 30038, "Clear Page", "C+L"},
    {Row::Item, 30088, "Delete Page"},
};

constexpr CMenuRow kViewMenu[] = {
    {Row::Item, 563, "Page Sorter", "A+1"},
    {Row::Item, 30445, "Gallery", "A+2"},
    {Row::Item, 30111, "Attachments", "A+3"},
    {Row::Separator},
    {Row::Item, 30055, "Next Page", "PgDn"},
    {Row::Item, 30056, "Previous Page", "PgUp"},
    {Row::Separator},
    {Row::Item, 30134, "Screen Capture Toolbar"},
    {Row::Item, 715, "Screen Shade"},
    {Row::Separator},
    {Row::Item, 30459, "Auto-Hide Side Bar"},
    {Row::Separator},
    {Row::Item, 30120, "Full Screen", "A+Enter"},
    {Row::Submenu, 0, "Zoom"},  // the Zoom menu built first
    {Row::End},
    {Row::Separator},
    {Row::Item, 30546, "Show All Links", "A+L"},
    {Row::Item, 30547, "Show All Links When Page Opens"},
    {Row::KeyOnly, 30057, nullptr, "Home"},
    {Row::KeyOnly, 30058, nullptr, "End"},
    {Row::KeyOnly, 108, nullptr, "Esc"},
};

constexpr CMenuRow kInsertMenu[] = {
    {Row::Item, 30039, "Blank Page", "C+M"},
    {Row::Separator},
    {Row::Item, 30068, "Picture File..."},
    {Row::Item, 30069, "Picture From Scanner..."},
    {Row::Item, 30490, "Flash File..."},
    {Row::VideoItem, 30491},
    {Row::Item, 30070, "Gallery Item File..."},
    {Row::Separator},
    {Row::Item, 641, "Link..."},
    {Row::Item, 6024, "Sound..."},
};

constexpr CMenuRow kFormatMenu[] = {
    {Row::Item, 30048, "Bold", "C+B"},
    {Row::Item, 547, "Underline", "C+U"},
    {Row::Item, 30049, "Italic", "C+I"},
    {Row::Separator},
    {Row::Item, 30476, "Set Item Properties...", "F4"},
    {Row::Item, 30504, "Set Picture Transparency..."},
    {Row::Submenu, 0, "Locking"},
    {Row::Item, 20023, "Unlock", "C+J"},
    {Row::Item, 20021, "Lock In Place", "C+K"},
    {Row::Item, 20020, "Allow Move"},
    {Row::Item, 20019, "Allow Move and Rotate"},
    {Row::End},
    {Row::Separator},
    {Row::Item, 20027, "Infinite Cloner"},
    {Row::Item, 30457, "Background Color..."},
};

// The Draw menu registers its keys first, the tool buttons' included.
constexpr CMenuRow kDrawKeys[] = {
    {Row::KeyOnly, 30040, nullptr, "C+G"},      {Row::KeyOnly, 30041, nullptr, "C+R"},
    {Row::KeyOnly, 30461, nullptr, "C+S+PgUp"}, {Row::KeyOnly, 30064, nullptr, "C+S+PgDn"},
    {Row::KeyOnly, 614, nullptr, "C+PgUp"},     {Row::KeyOnly, 29, nullptr, "C+PgDn"},
    {Row::KeyOnly, 30042, nullptr, "C+1"},      {Row::KeyOnly, 30291, nullptr, "C+2"},
    {Row::KeyOnly, 30292, nullptr, "C+3"},      {Row::KeyOnly, 1271, nullptr, "C+4"},
    {Row::KeyOnly, 30352, nullptr, "C+5"},      {Row::KeyOnly, 30293, nullptr, "C+6"},
    {Row::KeyOnly, 30355, nullptr, "C+7"},
};

constexpr CMenuRow kDrawMenu[] = {
    {Row::Item, 30040, "Group", "C+G"},
    {Row::Item, 30041, "Ungroup", "C+R"},
    {Row::Separator},
    {Row::Submenu, 0, "Flip"},
    {Row::Item, 30033, "Left/Right"},
    {Row::Item, 30034, "Up/Down"},
    {Row::End},
    {Row::Submenu, 0, "Order"},
    {Row::Item, 30461, "Bring to Front", "C+S+PgUp"},
    {Row::Item, 30064, "Send to Back", "C+S+PgDn"},
    {Row::Item, 614, "Bring Forward", "C+PgUp"},
    {Row::Item, 29, "Send Backward", "C+PgDn"},
    {Row::End},
    {Row::Separator},
    {Row::Item, 30042, "Select", "C+1"},
};

constexpr CMenuRow kHelpMenu[] = {
    {Row::Item, 57667, "Contents...", "F1"},
    {Row::Item, 30458, "Check for Updates..."},
    {Row::Separator},
    {Row::Item, 30549, "Learn More..."},
    {Row::Submenu, 0, "Customer Experience Program"},
    {Row::Item, 30542, "Feedback tracking ON"},
    {Row::Item, 30545, "Feedback tracking OFF"},
    {Row::Item, 30544, "Submit feature request"},
    {Row::End},
    {Row::Separator},
    {Row::Item, 30029, "About KAVRA Pagora Interactive Viewer..."},
};

// The tool submenus: kind, name, key; a null name is a separator.
struct CToolSubmenuRow {
  int kind;
  const char* name;
  const char* key;
};
constexpr CToolSubmenuRow kToolSubmenus[] = {
    {2, "Pen", "C+2"},  {4, "Creative Pen", "C+3"}, {0, nullptr, nullptr}, {8, "Eraser", "C+4"}, {0, nullptr, nullptr},
    {6, "Line", "C+5"}, {7, "Shapes", "C+6"},       {0, nullptr, nullptr}, {5, "Text", "C+7"},
};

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

QString ItemText(const char* text, const char* key) {
  QString item = Translated(text);
  if (key) item += u'\t' + TranslatedKeys(key);
  return item;
}

void AppendToolSubmenu(HMENU menu, const CToolSubmenuRow& row, const CToolSubmenuSource& submenuOf) {
  HMENU popup = submenuOf ? submenuOf(row.kind) : nullptr;
  if (!popup) popup = CreatePopupMenu();
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), platform::WStr(ItemText(row.name, row.key)));
}

struct CBuilder {
  const CMenuBarOptions& options;
  CMenuBar& result;
  HMENU zoom = nullptr;

  template <size_t N>
  void Fill(HMENU menu, const CMenuRow (&rows)[N]) {
    std::vector<HMENU> stack{menu};
    std::vector<QString> submenuTexts;
    bool skipping = false;
    for (const CMenuRow& row : rows) {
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
          for (UINT id = cmd::kRecentFirst; id <= cmd::kRecentLast; ++id) AppendMenuW(current, MF_STRING, id, u"");
          break;
        case Row::Submenu:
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
  const std::pair<const char*, void (*)(CBuilder&, HMENU)> menus[] = {
      {"File", [](CBuilder& b, HMENU m) { b.Fill(m, kFileMenu); }},
      {"Edit", [](CBuilder& b, HMENU m) { b.Fill(m, kEditMenu); }},
      {"View", [](CBuilder& b, HMENU m) { b.Fill(m, kViewMenu); }},
      {"Insert", [](CBuilder& b, HMENU m) { b.Fill(m, kInsertMenu); }},
      {"Format", [](CBuilder& b, HMENU m) { b.Fill(m, kFormatMenu); }},
      {"Draw",
       [](CBuilder& b, HMENU m) {
         b.Fill(m, kDrawKeys);
         b.Fill(m, kDrawMenu);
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
  AppendMenuW(menu, MF_SEPARATOR, static_cast<UINT_PTR>(-1), nullptr);
  for (const CToolSubmenuRow& row : kToolSubmenus) {
    if (row.name)
      AppendToolSubmenu(menu, row, submenuOf);
    else
      AppendMenuW(menu, MF_SEPARATOR, static_cast<UINT_PTR>(-1), nullptr);
  }
}

HMENU BuildFullScreenMenu(const CToolSubmenuSource& submenuOf) {
  HMENU menu = CreatePopupMenu();
  const CMenuRow rows[] = {
      {Row::Item, 30039, "Insert Blank Page", "C+M"},
      {Row::Item, 57643, "Undo", "C+Z"},
      {Row::Item, 57644, "Redo", "C+Y"},
      {Row::Separator},
      {Row::Item, 715, "Screen Shade"},
      {Row::Item, 30042, "Select", "C+1"},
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
  if (code <= 0 || code >= static_cast<int>(std::size(kUndoNames))) return QString();
  return QString::fromLatin1(kUndoNames[code]);
}

QString UndoCaption(const QString& verb, int code, const QString& keyText) {
  return QStringLiteral("%1 %2\t%3").arg(verb, UndoActionName(code), keyText);
}
