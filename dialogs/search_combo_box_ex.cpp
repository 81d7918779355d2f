// The gallery's search field.
#include "dialogs/search_combo_box_ex.h"

#include "dialogs/translated_text.h"

BOOL CSearchComboBoxEx::Create(const RECT& rect, CWnd* parent, UINT id) {
  if (!CComboBoxEx::Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, rect, parent, id)) return FALSE;
  SendMessage(CCM_SETUNICODEFORMAT, TRUE);
  // The new field gets the prompt at once, whatever it holds.
  ShowPromptIfEmpty(true);
  return TRUE;
}

// Translates on first use and keeps the result, because the prompt is also the value that tells an
// untouched field from search text.
QString CSearchComboBoxEx::GetPromptText() {
  if (m_prompt.isEmpty()) m_prompt = TranslatedText("Type search terms here");
  return m_prompt;
}

// Compares with the stored prompt instead of calling GetPromptText, which is not const; before the
// prompt has been translated the answer is false.
bool CSearchComboBoxEx::ShowsPrompt() const { return m_hWnd && GetWindowText() == m_prompt && !m_prompt.isEmpty(); }

void CSearchComboBoxEx::ShowPromptIfEmpty(bool always) {
  if (!HasEditField()) return;
  const QString text = GetWindowText();
  const QString prompt = GetPromptText();
  if (always || text.isEmpty() || text == prompt) SetWindowText(prompt);
}

void CSearchComboBoxEx::ClearSearchText() {
  // Has to come before the next line: the empty member makes GetPromptText translate again, so a
  // changed language shows up.
  m_prompt.clear();
  ShowPromptIfEmpty(true);
}

void CSearchComboBoxEx::SelectAllText() { SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(0, -1)); }

// The message packs the start in the low word and the end in the high word; equal values mean a
// bare caret.
bool CSearchComboBoxEx::HasSelection() const {
  const auto selection = static_cast<DWORD>(SendMessage(CB_GETEDITSEL));
  return LOWORD(selection) != HIWORD(selection);
}

void CSearchComboBoxEx::SelectPromptText() {
  // This call also fills m_prompt, so the length taken below is that of the text in the field.
  if (GetWindowText() != GetPromptText()) return;
  // The caret at the end and the prompt selected back to its start, as Shift+Home leaves it, so
  // the first typed character replaces the prompt.
  const int length = static_cast<int>(m_prompt.size());
  SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(length, 0));
}

QString CSearchComboBoxEx::EntryText(int index) const {
  // One character longer than the size given to the control and zeroed, so the text stays
  // terminated even at 256 characters.
  WCHAR text[kMaxEntryLength + 1] = {};
  COMBOBOXEXITEMW item;
  item.mask = CBEIF_TEXT;
  item.iItem = index;
  item.pszText = text;
  item.cchTextMax = kMaxEntryLength;
  if (!GetItem(&item)) return QString();
  return QString::fromUtf16(text);
}

BOOL CSearchComboBoxEx::OnReflectedNotify(NMHDR* header, LRESULT* result) {
  if (header->code != CBEN_ENDEDIT) return CComboBoxEx::OnReflectedNotify(header, result);
  // With false, text the user typed stays, and only an empty field gets the prompt.
  ShowPromptIfEmpty(false);
  *result = 0;
  return TRUE;
}

int CSearchComboBoxEx::FindStringExact(int start, const QString& text) const {
  const int count = GetCount();
  if (count <= 0 || start < -1) return -1;
  // With 5 entries, start 3 visits 3, 4, 0, 1, 2, so each entry is compared once; a start of 5 or
  // more begins at 0.
  if (start == -1 || start >= count) start = 0;
  for (int i = 0; i < count; ++i) {
    const int index = (start + i) % count;
    if (EntryText(index) == text) return index;
  }
  return -1;
}

void CSearchComboBoxEx::Complete() {
  const QString typed = GetWindowText();
  // The prompt is ordinary text in the field, so it must be ruled out here or the parent would
  // take it for a search.
  const bool hasSearchText = !typed.isEmpty() && typed != GetPromptText();
  // On the parent's own thread a notify message is a plain send.
  if (CWnd* parent = GetParent())
    ::SendMessageW(*parent, kSearchTextMessage, hasSearchText, reinterpret_cast<LPARAM>(m_hWnd));
  const int count = GetCount();
  // The parent has been told by now, so these limits hold back only the completion. m_completing
  // stops a nested call if SetWindowText below leads back here.
  if (count < 1 || count > kMaxCompletionEntries || !m_complete || m_completing) return;
  m_completing = true;
  // Read before SetWindowText, which replaces the text and with it the selection.
  const auto selection = static_cast<DWORD>(SendMessage(CB_GETEDITSEL));
  const int selStart = LOWORD(selection), selEnd = HIWORD(selection);
  const bool hadSelection = selStart != selEnd;
  QString best;
  for (int i = 0; i < count; ++i) {
    const QString entry = EntryText(i);
    if (entry.size() < typed.size() || !entry.startsWith(typed, Qt::CaseInsensitive)) continue;
    // The shortest match wins, and the earlier one on a tie: "ca" with "Cathedral" and "Cat" in
    // the list becomes "cat", with the "t" selected.
    if (best.isNull() || entry.size() < best.size()) best = entry;
  }
  if (!best.isNull()) {
    const QString completed = typed + best.mid(typed.size());
    SetWindowText(completed);
    const int typedEnd = static_cast<int>(typed.size());
    // A caret, or a selection reaching the end of the typed text, gives way to selecting the added
    // rest. A selection that ends earlier is put back as it was.
    if (!hadSelection || selEnd >= typedEnd)
      SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(typedEnd, completed.size()));
    else
      SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(selStart, selEnd));
  }
  m_completing = false;
}

LRESULT CSearchComboBoxEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Remembered for the Complete that follows the key; without it, erasing a character would bring
  // the completed rest straight back.
  if (message == WM_KEYDOWN) m_complete = wParam != VK_DELETE && wParam != VK_BACK;
  if (message == WM_CTLCOLOREDIT) {
    // The base class runs first so that its colours cannot replace the grey set afterwards; its
    // brush is still the one to return.
    const LRESULT brush = CComboBoxEx::WindowProc(message, wParam, lParam);
    if (ShowsPrompt()) ::SetTextColor(reinterpret_cast<HDC>(wParam), kPromptColor);
    return brush;
  }
  return CComboBoxEx::WindowProc(message, wParam, lParam);
}
