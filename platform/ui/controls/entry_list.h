// What combo boxes and list boxes share: their entries and the messages that read or change
// only those, owner-drawn items, and the MFC wrappers' reading of an entry's text.
#pragma once

#include <QStyledItemDelegate>
#include <functional>
#include <vector>

#include "platform/ui/controls/control_base.h"
#include "platform/win/text.h"

class CWnd;

namespace platform::ui::detail {

// The text a message carries in lParam.
inline QString TextOf(LPARAM lParam) { return platform::QStr(reinterpret_cast<LPCWSTR>(lParam)); }

// Where a text goes in a sorted list (case ignored, as the system sorts list texts).
template <class Entries>
int SortedPosition(const Entries& entries, const QString& text) {
  int i = 0;
  for (const auto& e : entries) {
    if (QString::compare(text, e.text, Qt::CaseInsensitive) < 0) break;
    ++i;
  }
  return i;
}

// The first entry after start (wrapping) whose text begins with or equals a text, case ignored.
template <class Entries>
LRESULT FindEntry(const Entries& entries, int start, const QString& text, bool exact) {
  const int n = static_cast<int>(entries.size());
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    if (start < 0) i = k - 1;
    const QString& t = entries[static_cast<size_t>(i)].text;
    if (exact ? t.compare(text, Qt::CaseInsensitive) == 0 : t.startsWith(text, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

struct CEntry {
  QString text;
  ULONG_PTR data = 0;
  int height = -1;  // measured height of a variable owner-drawn item
};

// The numbers of the messages combo boxes and list boxes share.
struct CEntryMessages {
  UINT add, insert, remove, reset, count, getText, getTextLength, find, findExact, getData, setData;
  DWORD sorted, hasStrings;
  LRESULT resetAnswer;
};

// What combo boxes and list boxes share: their entries (text, item data, measured height) and
// the messages that read or change only those. Both answer -1 (CB_ERR, LB_ERR) for errors.
class CEntryListControl : public CControlBase {
 public:
  CEntryListControl(CWindow* w, const CEntryMessages& messages) : CControlBase(w), m_messages(messages) {}

 protected:
  // Answers an entry message; false for the control's other messages.
  bool EntryMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual bool OwnerDrawn() const = 0;
  bool HasStrings() const { return !OwnerDrawn() || (Style() & m_messages.hasStrings); }
  int Count() const { return static_cast<int>(m_entries.size()); }
  // The widget's rows.
  virtual void InsertRow(int index, const QString& text) = 0;
  virtual void RemoveRow(int index) = 0;
  virtual void ClearRows() = 0;

  std::vector<CEntry> m_entries;
  int m_quiet = 0;

 private:
  LRESULT Insert(int index, LPARAM lParam);

  const CEntryMessages& m_messages;
};

constexpr CEntryMessages kComboMessages{
    CB_ADDSTRING,  CB_INSERTSTRING,    CB_DELETESTRING, CB_RESETCONTENT, CB_GETCOUNT, CB_GETLBTEXT,   CB_GETLBTEXTLEN,
    CB_FINDSTRING, CB_FINDSTRINGEXACT, CB_GETITEMDATA,  CB_SETITEMDATA,  CBS_SORT,    CBS_HASSTRINGS, TRUE};
constexpr CEntryMessages kListBoxMessages{
    LB_ADDSTRING,  LB_INSERTSTRING,    LB_DELETESTRING, LB_RESETCONTENT, LB_GETCOUNT, LB_GETTEXT,     LB_GETTEXTLEN,
    LB_FINDSTRING, LB_FINDSTRINGEXACT, LB_GETITEMDATA,  LB_SETITEMDATA,  LBS_SORT,    LBS_HASSTRINGS, 0};

// Owner-drawn items of combo boxes and list boxes.
class COwnerDrawDelegate final : public QStyledItemDelegate {
 public:
  COwnerDrawDelegate(HWND window, UINT type, std::function<QSize(int)> size, std::function<ULONG_PTR(int)> data,
                     QWidget* clientOf, QObject* parent)
      : QStyledItemDelegate(parent),
        m_window(window),
        m_type(type),
        m_size(std::move(size)),
        m_data(std::move(data)),
        m_clientOf(clientOf) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override { return m_size(index.row()); }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    CWindow* w = Find(m_window);
    if (!w) return;
    UINT state = ((option.state & QStyle::State_Selected) ? ODS_SELECTED : 0) |
                 ((option.state & QStyle::State_HasFocus) ? ODS_FOCUS : 0) |
                 ((option.state & QStyle::State_Enabled) ? 0 : ODS_DISABLED);
    QRect client = m_clientOf ? ToClient(w, m_clientOf, option.rect) : option.rect;
    DrawOwnerItem(w, painter, m_type, index.row(), ODA_DRAWENTIRE, state, option.rect, client, m_data(index.row()));
  }

 private:
  HWND m_window;
  UINT m_type;
  std::function<QSize(int)> m_size;
  std::function<ULONG_PTR(int)> m_data;
  QWidget* m_clientOf;  // the viewport whose coordinates become the control's, or none
};

// An entry's text through the control's length and text messages (empty for a bad index).
QString EntryText(const CWnd* control, UINT lengthMessage, UINT textMessage, int index);

}  // namespace platform::ui::detail
