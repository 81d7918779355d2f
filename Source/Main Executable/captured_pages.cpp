// The pages of a print-capture job.
#include "Source/Main Executable/captured_pages.h"

#include <QFileInfo>
#include <QImage>
#include <QSet>

#include "platform/capture/capture_files.h"

namespace {

constexpr int kMaximumWidth = 900;

// The PNG beside the page image; empty when the image cannot be read or written.
QString ConvertToPng(const QString& image) {
  QImage picture(image);
  if (picture.isNull()) return QString();
  if (picture.width() > kMaximumWidth) picture = picture.scaledToWidth(kMaximumWidth, Qt::SmoothTransformation);
  const QString png = image + QStringLiteral(".png");
  return picture.save(png, "PNG") ? png : QString();
}

}  // namespace

CCapturedPagesResult InsertCapturedPageFiles(const QString& captureFolder, const QString& groupFile, int count,
                                             const std::function<void(const QString&)>& progress,
                                             const std::function<bool(const QString& png)>& insert) {
  CCapturedPagesResult result;
  if (captureFolder.isEmpty() || groupFile.isEmpty()) return result;
  const auto group = platform::capture::ConfinedFile(captureFolder, groupFile);
  if (!group) return result;
  const std::vector<QString> pages = platform::capture::CapturedPages(captureFolder, *group);
  // A job that names one file twice inserts it once: its second page would delete the picture of
  // a first one that was kept.
  QSet<QString> handled;
  int n = 0;
  for (const QString& page : pages) {
    ++n;
    if (handled.contains(page)) continue;
    handled.insert(page);
    if (progress) {
      progress(count >= 1 ? QStringLiteral("Inserting page %1 of %2...").arg(n).arg(count)
                          : QStringLiteral("Inserting page %1...").arg(n));
    }
    const QString png = ConvertToPng(page);
    const bool inserted = !png.isEmpty() && insert && insert(png);
    if (!png.isEmpty()) platform::capture::DeleteCaptureFile(captureFolder, png);
    if (inserted) {
      platform::capture::DeleteCaptureFile(captureFolder, page);
      ++result.inserted;
    } else {
      result.kept.push_back(page);
    }
  }
  if (result.kept.empty()) platform::capture::DeleteCaptureFile(captureFolder, *group);
  return result;
}
