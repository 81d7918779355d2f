// CAboutSheet: the About box, a property sheet of up to four pages: description (when there is
// one), licence (when its file reads), intellectual property and technical support.
//
// Rules: the sheet has only OK (Cancel and Apply are hidden, OK takes Apply's place); each
// non-empty tab caption is set on the tab of that position, also when a page before it was left
// out. The intellectual-property file is read only when no such text is given.
#pragma once

#include "dialogs/about_page.h"

class CAboutSheet : public CPropertySheet {
 public:
  CAboutSheet(const QString& caption, CWnd* parent, UINT selectPage, const CAboutTexts& texts,
              const QString& licenseFile, int languageId, const QString& ipFile);

  BOOL OnInitDialog() override;

  CAboutTechSupportPage& TechSupportPage() { return m_techSupport; }

 private:
  CAboutTexts m_texts;
  CAboutDescriptionPage m_description;
  CAboutLegalPage m_legal;
  CAboutTechSupportPage m_techSupport;
  CAboutLicensePage m_license;
  int m_languageId = 0;
};
