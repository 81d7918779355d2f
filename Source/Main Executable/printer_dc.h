// CPrinterDC: a printer's device context, owned for the length of one print job and deleted when
// the owner goes, whichever way the job ends.
//
// Rules: one owner at a time (moved, never copied); an empty one (the printer did not open) is
// false and deletes nothing. UI thread only.
#pragma once

#include <utility>

#include "platform/win/gdi.h"

class CPrinterDC {
 public:
  CPrinterDC() = default;
  explicit CPrinterDC(HDC dc) : m_dc(dc) {}
  ~CPrinterDC() {
    if (m_dc) DeleteDC(m_dc);
  }
  CPrinterDC(CPrinterDC&& other) noexcept : m_dc(std::exchange(other.m_dc, nullptr)) {}
  CPrinterDC& operator=(CPrinterDC&& other) noexcept {
    if (this != &other) {
      if (m_dc) DeleteDC(m_dc);
      m_dc = std::exchange(other.m_dc, nullptr);
    }
    return *this;
  }
  CPrinterDC(const CPrinterDC&) = delete;
  CPrinterDC& operator=(const CPrinterDC&) = delete;

  HDC Get() const { return m_dc; }
  explicit operator bool() const { return m_dc != nullptr; }

 private:
  HDC m_dc = nullptr;
};
