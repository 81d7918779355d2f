// The entries of combo boxes and list boxes.
#include "platform/ui/controls/entry_list.h"

#include "platform/ui/wnd.h"
#include "platform/win/text.h"

namespace platform::ui::detail {

// Keeps the entries in m_entries and the widget's rows in step, so that one index means the same
// item in both. EntryMessage compares the message with the numbers in m_messages, which lets one
// body serve combo boxes and list boxes, and returns false for a message the derived control must
// handle. Additions go through Insert, and the subclass changes the actual rows. EntryText is the
// reverse direction, used by wrappers to read a text by messages.
bool CEntryListControl::EntryMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const CEntryMessages& m = m_messages;
  // Narrowed to a signed 32-bit value so that -1 passed in wParam is negative again: insert then
  // appends, and find starts at the first entry.
  const int index = static_cast<int>(static_cast<LONG>(wParam));
  const bool valid = index >= 0 && index < Count();
  if (message == m.add) {
    *result =
        Insert((Style() & m.sorted) && HasStrings() ? SortedPosition(m_entries, TextOf(lParam)) : Count(), lParam);
  } else if (message == m.insert) {
    *result = index > Count() ? -1 : Insert(index < 0 ? Count() : index, lParam);
  } else if (message == m.remove) {
    if (!valid) {
      *result = -1;
    } else {
      CQuiet quiet(m_quiet);
      m_entries.erase(m_entries.begin() + index);
      RemoveRow(index);
      *result = Count();
    }
  } else if (message == m.reset) {
    CQuiet quiet(m_quiet);
    m_entries.clear();
    ClearRows();
    *result = m.resetAnswer;
  } else if (message == m.count) {
    *result = Count();
  } else if (message == m.getText) {
    if (!valid) {
      *result = -1;
    } else {
      // The message carries no buffer size, so the caller must provide room for the text and its
      // terminator.
      const QString& t = m_entries[static_cast<size_t>(index)].text;
      *result = CopyText(t, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(t.size()) + 1);
    }
  } else if (message == m.getTextLength) {
    *result = valid ? m_entries[static_cast<size_t>(index)].text.size() : -1;
  } else if (message == m.find || message == m.findExact) {
    *result = FindEntry(m_entries, index, TextOf(lParam), message == m.findExact);
  } else if (message == m.getData) {
    *result = valid ? static_cast<LRESULT>(m_entries[static_cast<size_t>(index)].data) : -1;
  } else if (message == m.setData) {
    if (valid) m_entries[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
    *result = valid ? TRUE : -1;
  } else {
    return false;
  }
  return true;
}

LRESULT CEntryListControl::Insert(int index, LPARAM lParam) {
  CEntry e;
  // An owner-drawn box without strings keeps the value as the item's data.
  if (HasStrings())
    e.text = TextOf(lParam);
  else
    e.data = static_cast<ULONG_PTR>(lParam);
  CQuiet quiet(m_quiet);
  // The entry goes in before the row, because InsertRow may lay out the list and ask for heights
  // that come from m_entries.
  m_entries.insert(m_entries.begin() + index, e);
  InsertRow(index, OwnerDrawn() ? QString() : e.text);
  return index;
}

QString EntryText(const CWnd* w, UINT lengthMessage, UINT textMessage, int index) {
  LRESULT n = w->SendMessage(lengthMessage, static_cast<WPARAM>(index));
  if (n < 0) return {};
  // One more than the reported length, for the terminator that the text message also writes.
  std::u16string buffer(static_cast<size_t>(n) + 1, u'\0');
  w->SendMessage(textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  return QString::fromUtf16(buffer.data(), static_cast<qsizetype>(platform::WideLength(buffer.data())));
}

}  // namespace platform::ui::detail
