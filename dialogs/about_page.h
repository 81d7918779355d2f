// CAboutPage and its four pages (description, licence, intellectual property, technical support):
// the pages of the About sheet, each filling its controls from the sheet's texts.
//
// Rules: a text that is empty leaves the template's text in place. Long texts from files go
// through CleanAboutText. The technical-support page's links open through the shell (CStaticLink).
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "dialogs/static_link.h"
#include "platform/ui/property_sheet.h"

// The texts the sheet shows, already translated by the caller.
struct CAboutTexts {
  QString title, description1, description2, ipText, warning, legalNotice;
  QString tabCaptions[4];
  QString emailLabel, emailAddress, webLabel, webAddress, phoneBlock, addressBlock;
  QString version;  // the program's version for "Version %s %s %s"
};

// The text as the pages show it. The conversions of curly quotes and marks concern only old
// systems of another family; here the text stays as it is.
QString CleanAboutText(const QString& text);

class CAboutPage : public CPropertyPage {
 public:
  enum : UINT {
    kTitleId = 1001,
    kWarningId = 1002,
    kVersionId = 1003,
    kDescription1Id = 1004,
    kDescription2Id = 1005,
    kLegalNoticeId = 1006,
    kIpTextId = 1007,
    kLicenseTextId = 1008,
    kIpDefaultId = 1009,
    kWebAddressId = 1020,
    kEmailAddressId = 1021,
    kEmailLabelId = 1024,
    kAddressId = 1025,
    kWebLabelId = 1026,
    kPhoneId = 1027,
  };

  CAboutPage(const platform::ui::CDialogTemplate& t, const CAboutTexts* texts);

  // Reads the whole file: UTF-16 after its byte-order mark, else the 8-bit code page. A path
  // without a folder is taken beside the program. False (and no text) when it cannot be read.
  bool LoadTextFile(const QString& path);
  bool HasFileText() const { return m_hasText; }
  const QString& FileText() const { return m_text; }

  BOOL OnInitDialog() override;
  // The height (LOGFONT lfHeight) of the title's bold font; 0 before the page has a title.
  int TitleFontHeight() const { return m_hasTitleFont ? m_titleHeight : 0; }

 protected:
  void SetTextIfAny(UINT id, const QString& text);
  // The title's bold font: the largest height from 20 down to 11 at which the title fits.
  void FitTitleFont();
  const CAboutTexts* m_texts = nullptr;
  QString m_text;
  bool m_hasText = false;
  CFont m_titleFont;
  bool m_hasTitleFont = false;
  int m_titleHeight = 0;
};

class CAboutDescriptionPage : public CAboutPage {
 public:
  explicit CAboutDescriptionPage(const CAboutTexts* texts);
  BOOL OnInitDialog() override;
};

class CAboutLicensePage : public CAboutPage {
 public:
  explicit CAboutLicensePage(const CAboutTexts* texts);
  BOOL OnInitDialog() override;
};

class CAboutLegalPage : public CAboutPage {
 public:
  explicit CAboutLegalPage(const CAboutTexts* texts);
  BOOL OnInitDialog() override;
};

class CAboutTechSupportPage : public CAboutPage {
 public:
  explicit CAboutTechSupportPage(const CAboutTexts* texts);
  BOOL OnInitDialog() override;
  CStaticLink& EmailLink() { return m_email; }
  CStaticLink& WebLink() { return m_web; }

 private:
  CStaticLink m_web, m_email;
};
