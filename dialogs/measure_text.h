// The screen's device context for the lifetime of an object, and the size of a text in a font,
// with which panes and dialogs lay out their controls.
#pragma once

#include <QString>

#include "platform/ui/wnd.h"

class CScreenDC {
 public:
  CScreenDC() : m_dc(::GetDC(nullptr)) {}
  ~CScreenDC() {
    if (m_dc) ::ReleaseDC(nullptr, m_dc);
  }
  CScreenDC(const CScreenDC&) = delete;
  CScreenDC& operator=(const CScreenDC&) = delete;
  operator HDC() const { return m_dc; }  // NOLINT(google-explicit-constructor)

 private:
  HDC m_dc;
};

// Width and height in pixels of the text in the font (the device context's font when null).
CSize MeasureText(const QString& text, CFont* font);
