/*
 * Lists the scanner sources once in the constructor, then lets one be chosen and collects the
 * images of a scan. The stored list backs both the names and the selection by index; OnImage turns
 * each block into a file path, and one error flag gathers the failures of listing and scanning.
 */
#include "exchange/my_twain.h"

#include <cstring>

#include "core/files/temp_files.h"
#include "core/win/bitmap_blits.h"
#include "platform/win/global_memory.h"

CMyTwain::CMyTwain() {
  if (!OpenManager(nullptr)) return;
  TW_IDENTITY standard;
  if (CallManager(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &standard) != TWRC_SUCCESS) m_error = true;
  TW_IDENTITY source;
  TW_UINT16 message = MSG_GETFIRST;
  while (CallManager(DG_CONTROL, DAT_IDENTITY, message, &source) == TWRC_SUCCESS) {
    // The source is not in the list yet, so the current size is its index; without a known default
    // the index stays -1.
    if (!m_error && std::strncmp(source.ProductName, standard.ProductName, sizeof source.ProductName) == 0)
      m_defaultIndex = static_cast<int>(m_sources.size());
    m_sources.push_back(source);
    message = MSG_GETNEXT;
  }
  CloseManager();
}

QString CMyTwain::GetSourceName(int index) const {
  if (index < 0 || index >= GetSourceCount()) return QString();
  const TW_IDENTITY& source = m_sources[static_cast<size_t>(index)];
  // The length is capped in case the name field has no terminator.
  return QString::fromLocal8Bit(source.ProductName, static_cast<qsizetype>(strnlen(source.ProductName, 33)));
}

void CMyTwain::SelectSourceByIndex(int index) {
  if (index >= 0 && index < GetSourceCount()) CurrentSource() = m_sources[static_cast<size_t>(index)];
}

void CMyTwain::Acquire() {
  m_busy = true;
  CTwain::Acquire(nullptr);
  m_busy = false;
}

void CMyTwain::OnImage(HGLOBAL dib) {
  if (!dib) {
    m_error = true;
    return;
  }
  const CFilePath path = MakeUniqueTempPath(QStringLiteral(".bmp"), QStringLiteral("PGRTemp"));
  if (WriteGlobalDIBToBmpFile(path.ToString(), dib))
    m_files.push_back(path.ToString());
  else
    m_error = true;
  GlobalFree(dib);
}
