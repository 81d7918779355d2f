// CMyTwain: the scanner acquisition of the "Insert Scanned Picture" dialog: the installed sources
// found once at construction, the one to scan from, and every acquired image kept as a scratch
// BMP file.
//
// Rules: the sources are listed with the manager opened and closed again around the listing; an
// out-of-range index gives an empty name and selects nothing. A missing default source sets the
// error flag (the list is still read). Each image is written as "PGRTemp(n).bmp" in the
// temporary root and its block freed; an image that arrives without data sets the error flag.
#pragma once

#include <QString>
#include <vector>

#include "exchange/twain.h"

class CMyTwain : public CTwain {
 public:
  CMyTwain();
  ~CMyTwain() override = default;

  int GetSourceCount() const { return static_cast<int>(m_sources.size()); }
  QString GetSourceName(int index) const;
  void SelectSourceByIndex(int index);
  int GetDefaultSourceIndex() const { return m_defaultIndex; }
  // The acquisition with the program's main window as parent; busy while it runs.
  void Acquire();
  bool HasError() const { return m_error; }
  void ClearError() { m_error = false; }
  bool IsBusy() const { return m_busy; }
  const std::vector<QString>& GetAcquiredFiles() const { return m_files; }

  void OnImage(HGLOBAL dib) override;

 private:
  std::vector<TW_IDENTITY> m_sources;
  int m_defaultIndex = -1;
  std::vector<QString> m_files;
  bool m_error = false;
  bool m_busy = false;
};
