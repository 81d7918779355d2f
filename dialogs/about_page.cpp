// The About sheet's pages: their templates and how they take their texts.
#include "dialogs/about_page.h"

#include <QCoreApplication>
#include <QFile>

#include "dialogs/measure_text.h"
#include "platform/ui/controls/edit.h"
#include "platform/win/text.h"

namespace {

using Item = platform::ui::CDialogItem;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// ES_READONLY still lets the reader select, copy and scroll the text, which a STATIC control would
// not.
constexpr DWORD kReadOnlyText = kChild | WS_VSCROLL | WS_BORDER | ES_MULTILINE | ES_READONLY;

// Sizes and positions are in dialog units, so they scale with the font. The widest items start at
// 8 and are 244 wide, ending at 252 and leaving the same margin of 8 in the width of 260.
platform::ui::CDialogTemplate PageTemplate(const char16_t* caption, std::vector<Item> items) {
  platform::ui::CDialogTemplate t;
  t.style = WS_CHILD | DS_SETFONT;
  t.cx = 260;
  t.cy = 160;
  t.caption = caption;
  t.fontFace = u"MS Shell Dlg";
  t.items = std::move(items);
  return t;
}

// The caption starts empty, so the control stays blank if SetTextIfAny later has nothing to put in
// it.
Item Text(WORD id, short x, short y, short cx, short cy) { return Item{id, u"STATIC", u"", kChild, 0, x, y, cx, cy}; }

}  // namespace

QString CleanAboutText(const QString& text) { return text; }

CAboutPage::CAboutPage(const platform::ui::CDialogTemplate& t, const CAboutTexts* texts)
    : CPropertyPage(t), m_texts(texts) {}

// Has to run before the page is initialised, since OnInitDialog of the licence and legal pages
// reads m_hasText once. The old text is dropped first, so a failed load doesn't leave it behind.
// An empty file still counts as loaded.
bool CAboutPage::LoadTextFile(const QString& path) {
  m_text.clear();
  m_hasText = false;
  QString full = path;
  // A bare file name is looked up beside the program, not in the current directory; a path with
  // either kind of slash is used as given.
  if (!path.contains(u'/') && !path.contains(u'\\')) full = QCoreApplication::applicationDirPath() + u"/"_qs + path;
  QFile file(full);
  if (full.isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  // FF FE marks UTF-16 text, and the size test keeps the indexing within short files. The mark is
  // skipped and bytes are halved into code units: a 10-byte file gives (10 - 2) / 2 = 4.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
    m_text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  else
    m_text = QString::fromStdU16String(platform::AnsiToUtf16(std::string_view(bytes.constData(), bytes.size())));
  m_hasText = true;
  return true;
}

// An empty text leaves the template's caption alone. The control is looked up because pages differ
// in their items; the licence page, for one, has no title.
void CAboutPage::SetTextIfAny(UINT id, const QString& text) {
  if (!text.isEmpty() && GetDlgItem(static_cast<int>(id))) SetDlgItemText(static_cast<int>(id), text);
}

// The title is set before the fitting, because FitTitleFont measures the text it finds in the
// control.
BOOL CAboutPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (m_texts) SetTextIfAny(kTitleId, m_texts->title);
  FitTitleFont();
  return TRUE;
}

// Takes the largest bold font from 20 down to 11 in which the title is narrower than its control.
// With 200 pixels of room and widths of 215, 207 and 199 at 20, 19 and 18, it stops at 18. If none
// fits, the font of 11 is used anyway.
void CAboutPage::FitTitleFont() {
  CWnd* title = GetDlgItem(static_cast<int>(kTitleId));
  if (!title) return;
  LOGFONTW lf{};
  const HFONT own = title->GetFont();
  // Falls back to the stock GUI font when the control has no font of its own or its description
  // can't be read in full.
  if (!own || ::GetObjectW(own, sizeof lf, &lf) != sizeof lf)
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  lf.lfWeight = 700;
  CRect client;
  title->GetClientRect(&client);
  const QString text = title->GetWindowText();
  constexpr int kLargest = 20, kSmallest = 11;
  for (int height = kLargest; height >= kSmallest; --height) {
    // A positive height asks for the whole character cell, not the em size, so the letters come
    // out smaller than the number.
    lf.lfHeight = height;
    if (!m_titleFont.CreateFontIndirect(&lf)) return;
    m_titleHeight = height;
    if (MeasureText(text, &m_titleFont).cx < client.Width()) break;
  }
  m_hasTitleFont = true;
  // The control doesn't own the font it is given, which is why the font is a member and not a
  // local.
  title->SetFont(m_titleFont);
}

CAboutDescriptionPage::CAboutDescriptionPage(const CAboutTexts* texts)
    : CAboutPage(
          PageTemplate(u"Description", {Text(kTitleId, 40, 8, 210, 16), Text(kDescription1Id, 8, 34, 244, 40),
                                        Text(kDescription2Id, 8, 78, 244, 40), Text(kWarningId, 8, 124, 244, 30)}),
          texts) {}

BOOL CAboutDescriptionPage::OnInitDialog() {
  CAboutPage::OnInitDialog();
  SetTextIfAny(kDescription1Id, m_texts->description1);
  SetTextIfAny(kDescription2Id, m_texts->description2);
  SetTextIfAny(kWarningId, m_texts->warning);
  return TRUE;
}

CAboutLicensePage::CAboutLicensePage(const CAboutTexts* texts)
    : CAboutPage(PageTemplate(u"License", {Item{kLicenseTextId, u"EDIT", u"", kReadOnlyText, 0, 8, 8, 244, 144}}),
                 texts) {}

BOOL CAboutLicensePage::OnInitDialog() {
  CAboutPage::OnInitDialog();
  if (m_hasText) SetDlgItemText(kLicenseTextId, CleanAboutText(m_text));
  return TRUE;
}

// kIpDefaultId lacks WS_VISIBLE: it holds fallback text for OnInitDialog and is never meant to
// show over the edit box at the same position.
CAboutLegalPage::CAboutLegalPage(const CAboutTexts* texts)
    : CAboutPage(
          PageTemplate(u"Intellectual Property", {Text(kTitleId, 40, 8, 210, 16), Text(kLegalNoticeId, 8, 28, 244, 10),
                                                  Item{kIpDefaultId, u"STATIC", u"", WS_CHILD, 0, 8, 40, 10, 10},
                                                  Item{kIpTextId, u"EDIT", u"", kReadOnlyText, 0, 8, 40, 244, 80},
                                                  Text(kWarningId, 8, 124, 244, 30)}),
          texts) {}

BOOL CAboutLegalPage::OnInitDialog() {
  CAboutPage::OnInitDialog();
  SetTextIfAny(kWarningId, m_texts->warning);
  // The order is the loaded file, then ipText, then the hidden control. An empty loaded file still
  // wins, as m_hasText is tested and not the text.
  const QString text = m_hasText ? m_text : !m_texts->ipText.isEmpty() ? m_texts->ipText : GetDlgItemText(kIpDefaultId);
  SetDlgItemText(kIpTextId, CleanAboutText(text));
  SetTextIfAny(kLegalNoticeId, m_texts->legalNotice);
  return TRUE;
}

CAboutTechSupportPage::CAboutTechSupportPage(const CAboutTexts* texts)
    : CAboutPage(PageTemplate(u"Technical Support",
                              {Text(kTitleId, 40, 8, 210, 16),
                               Item{kVersionId, u"STATIC", u"Version %s %s %s", kChild, 0, 8, 28, 244, 10},
                               Text(kAddressId, 8, 42, 120, 40), Text(kPhoneId, 132, 42, 120, 40),
                               Text(kEmailLabelId, 8, 88, 60, 10), Text(kEmailAddressId, 70, 88, 180, 10),
                               Text(kWebLabelId, 8, 102, 60, 10), Text(kWebAddressId, 70, 102, 180, 10),
                               Text(kWarningId, 8, 124, 244, 30)}),
                 texts) {}

BOOL CAboutTechSupportPage::OnInitDialog() {
  CAboutPage::OnInitDialog();
  SetTextIfAny(kWarningId, m_texts->warning);
  QString version = GetDlgItemText(kVersionId);
  // Each pass fills the first %s left, so the order of the list is the order on screen: "Version
  // %s %s %s" becomes "Version 2.1 %s %s", then gains the time and the date. The template needs
  // one %s per part. Time and date are those of compiling this source.
  for (const QString& part : {m_texts->version, QString::fromLatin1(__TIME__), QString::fromLatin1(__DATE__)})
    version.replace(version.indexOf(u"%s"_qs), 2, part);
  SetDlgItemText(kVersionId, version);
  SetTextIfAny(kEmailLabelId, m_texts->emailLabel);
  SetTextIfAny(kEmailAddressId, m_texts->emailAddress);
  SetTextIfAny(kWebLabelId, m_texts->webLabel);
  SetTextIfAny(kWebAddressId, m_texts->webAddress);
  SetTextIfAny(kAddressId, m_texts->addressBlock);
  SetTextIfAny(kPhoneId, m_texts->phoneBlock);
  // The controls exist only once the dialog has been created, so the members are attached here and
  // not in the constructor.
  m_web.SubclassDlgItem(kWebAddressId, this);
  m_email.SubclassDlgItem(kEmailAddressId, this);
  return TRUE;
}
