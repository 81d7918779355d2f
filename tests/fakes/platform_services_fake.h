// Platform services that record what annotations ask of them: the icons drawn, the page links
// looked up and the files opened with the desktop. Installed for the lifetime of the object
// (shell::SetPlatformServices).
#pragma once

#include <QString>
#include <map>
#include <string>
#include <vector>

#include "Source/Main Executable/interfaces/platform_services.h"

// The application settings' sound test over a sound-format mask as the sound converter reports
// it: 0x10000 ".aif"/".aiff", 0x20000 ".wav", 0x40000 ".wma".
inline shell::ConvertibleSoundTest SoundTestForMask(DWORD mask) {
  return [mask](const QString& extension) {
    const QString e = extension.toLower();
    if (e == QLatin1String(".aif") || e == QLatin1String(".aiff")) return (mask & 0x10000u) != 0;
    if (e == QLatin1String(".wav")) return (mask & 0x20000u) != 0;
    if (e == QLatin1String(".wma")) return (mask & 0x40000u) != 0;
    return false;
  };
}

class CPlatformServicesFake : public IPlatformServices {
 public:
  CPlatformServicesFake() { shell::SetPlatformServices(this); }
  virtual ~CPlatformServicesFake() { shell::SetPlatformServices(nullptr); }
  CPlatformServicesFake(const CPlatformServicesFake&) = delete;
  CPlatformServicesFake& operator=(const CPlatformServicesFake&) = delete;

  void DrawWebLinkIcon(ZDGraphicsContext*, const Gdiplus::RectF&) override { m_calls.push_back("web icon"); }
  void DrawPageLinkIcon(ZDGraphicsContext*, const Gdiplus::RectF&) override { m_calls.push_back("page icon"); }
  void DrawAttachmentLinkIcon(ZDGraphicsContext*, const Gdiplus::RectF&) override {
    m_calls.push_back("attachment icon");
  }
  void DrawSoundIcon(ZDGraphicsContext*, const Gdiplus::RectF&) override { m_calls.push_back("sound icon"); }
  void DrawLockIcon(ZDGraphicsContext*, const Gdiplus::RectF&) override { m_calls.push_back("lock icon"); }
  void DrawClonerIcon(ZDGraphicsContext*, const Gdiplus::RectF&) override { m_calls.push_back("cloner icon"); }
  ZDImage* GetFlashPlaceholderImage() override { return nullptr; }
  void PromptFlashPlayerUpdate() override { m_calls.push_back("player update"); }
  void SetCursorType(int type) override { m_calls.push_back("cursor " + std::to_string(type)); }
  // Records the file instead of opening it, as opened.
  INT_PTR OpenFileWithShell(const CFilePath& file) override {
    m_calls.push_back("open " + file.ToString().toStdString());
    return 42;
  }
  // Answers the page set for the link, or E_FAIL.
  HRESULT GetLinkTargetPage(const QString& link, int currentPage, int* pageNumber) override {
    m_calls.push_back("page of " + link.toStdString() + " from " + std::to_string(currentPage));
    const auto found = m_pages.find(link);
    if (found == m_pages.end()) return E_FAIL;
    *pageNumber = found->second;
    return S_OK;
  }

  void SetLinkTargetPage(const QString& link, int page) { m_pages[link] = page; }
  const std::vector<std::string>& Calls() const { return m_calls; }

 private:
  std::map<QString, int> m_pages;
  std::vector<std::string> m_calls;
};
