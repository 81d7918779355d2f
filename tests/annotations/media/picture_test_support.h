// What the picture tests share: a working folder whose files live under "images/", a frame-timer
// source on the manual clock, and a redraw observer that counts.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <memory>

#include "annotations/media/frame_timer.h"
#include "core/zd/zd_image.h"
#include "document/interfaces/temp_file_manager.h"
#include "page/interfaces/redraw_advise.h"
#include "platform/win/clock.h"

namespace picture_test {

// Tokens are "images/" and a file name; files are copied in under the preferred name.
class CWorkingFolderFake : public ITempFileManager {
 public:
  explicit CWorkingFolderFake(const QString& folder) : m_folder(folder) {
    QDir(folder).mkpath(QStringLiteral("images"));
  }
  virtual ~CWorkingFolderFake() = default;

  CFilePath ResolveFileLink(const QString& reference) override {
    if (!reference.startsWith(QLatin1String("images/"), Qt::CaseInsensitive) || reference.contains(QLatin1String("..")))
      return CFilePath();
    const QString path = m_folder + QLatin1Char('/') + reference;
    return QFileInfo::exists(path) ? CFilePath(path) : CFilePath();
  }
  HRESULT AddFile(const CFilePath& source, const QString& preferred, QString* token, bool) override {
    ++added;
    if (!QFileInfo::exists(source.ToString())) return E_INVALIDARG;
    const QString name =
        (preferred.isEmpty() ? QStringLiteral("temp") : preferred) + QString::number(added) + source.GetExtension();
    if (!QFile::copy(source.ToString(), m_folder + QStringLiteral("/images/") + name)) return E_UNEXPECTED;
    *token = QStringLiteral("images/") + name;
    return S_OK;
  }
  ZDImage* GetImage(const QString& token) override {
    auto& slot = m_images[token];
    if (!slot) {
      const CFilePath path = ResolveFileLink(token);
      if (path.ToString().isEmpty()) return nullptr;
      slot.reset(CreateImageFromFile(path));
    }
    return slot.get();
  }
  ZDImage* GetPreviewImage(const QString& token) override { return previews ? GetImage(token) : nullptr; }
  HRESULT ImportVideo(const QString&, CFilePath*, QString*, const QString&) override { return E_NOTIMPL; }

  QString Path(const QString& token) const { return m_folder + QLatin1Char('/') + token; }
  int added = 0;
  bool previews = true;

 private:
  QString m_folder;
  std::map<QString, std::unique_ptr<ZDImage>> m_images;
};

// Timers that fire when the manual clock reaches them; installed for the object's lifetime.
class CManualFrameTimers : public IFrameTimerSource {
 public:
  CManualFrameTimers() : m_clockScope(m_clock) { SetFrameTimerSource(this); }
  ~CManualFrameTimers() { SetFrameTimerSource(nullptr); }

  UINT_PTR SetFrameTimer(UINT milliseconds, FrameTimerProc proc) override {
    const UINT_PTR id = ++m_lastId;
    m_timers[id] = Timer{m_clock.TickCount64() + milliseconds, proc};
    return id;
  }
  void KillFrameTimer(UINT_PTR id) override { m_timers.erase(id); }

  // Moves the clock on, firing every timer that falls due on the way, in order.
  void Advance(ULONGLONG milliseconds) {
    const ULONGLONG end = m_clock.TickCount64() + milliseconds;
    for (;;) {
      auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                   [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
      if (next == m_timers.end() || next->second.due > end) break;
      m_clock.SetTicks(next->second.due);
      const UINT_PTR id = next->first;
      const FrameTimerProc proc = next->second.proc;
      proc(id);
      m_timers.erase(id);  // one shot, whether or not the user killed it
    }
    m_clock.SetTicks(end);
  }
  // Calls a timer's procedure as a late message for an id would.
  void FireStale(UINT_PTR id, FrameTimerProc proc) { proc(id); }
  size_t Running() const { return m_timers.size(); }
  UINT_PTR LastId() const { return m_lastId; }
  FrameTimerProc LastProc() const { return m_timers.empty() ? nullptr : m_timers.rbegin()->second.proc; }

 private:
  struct Timer {
    ULONGLONG due;
    FrameTimerProc proc;
  };
  platform::CManualClock m_clock;
  platform::CClockScope m_clockScope;
  std::map<UINT_PTR, Timer> m_timers;
  UINT_PTR m_lastId = 0;
};

class CRedrawCounter : public IRedrawAdvise {
 public:
  void RedrawObject(LONG) override { ++redraws; }
  int redraws = 0;
};

}  // namespace picture_test
