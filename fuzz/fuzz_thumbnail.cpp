// Feeds document packages (the input, as a ".pagora" file of the scratch folder) to the thumbnail
// extractor as a file manager's host drives it: Load, GetLocation with a size taken from the
// input, Extract and GetDateStamp. Checks that Extract gives a bitmap of the size asked for or
// none, and that it leaves no scratch copy of the preview behind. The host's quick thumbnail of
// the same package, where it makes one, must have the pixels of that bitmap.
#include <QImage>
#include <QString>

#include "Source/Components/pgrthumbs/quick_thumbnail.h"
#include "Source/Components/pgrthumbs/thumbnail_extractor.h"
#include "core/files/temp_files.h"
#include "fuzz/fuzz_support.h"
#include "platform/win/gdi.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartGui();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path folder = fuzz::ScratchSubfolder("thumbnail");
  const fs::path package = folder / "document.pagora";
  fuzz::WriteFile(package, data, size);
  const fs::path temp = GetTempRootFolder().FsPath();

  // The size asked for: 1 to 256 pixels a side, from the input's first two bytes.
  const SIZE asked{size > 0 ? 1 + data[0] : 96, size > 1 ? 1 + data[1] : 96};
  const auto quick = pgrthumbs::MakeQuickThumbnail(package.c_str(), {asked.cx, asked.cy});
  QImage drawn;
  auto* extractor = new CThumbnailExtractor();  // holds one reference
  const QString path = QString::fromStdString(package.string());
  if (extractor->Load(reinterpret_cast<LPCOLESTR>(path.utf16()), 0) == S_OK) {
    char16_t location[512];
    DWORD priority = 0, flags = 0;
    extractor->GetLocation(location, 512, &priority, &asked, 32, &flags);
    HBITMAP bitmap = nullptr;
    if (extractor->Extract(&bitmap) == S_OK) {
      BITMAP facts{};
      fuzz::Check(bitmap && GetObjectW(bitmap, sizeof facts, &facts) == sizeof facts,
                  "Extract answered S_OK without a bitmap");
      fuzz::Check(facts.bmWidth == asked.cx && facts.bmHeight == asked.cy,
                  "the thumbnail is not of the size asked for");
      if (const QImage* image = platform::BitmapImage(bitmap)) drawn = image->convertToFormat(QImage::Format_RGB32);
    }
    if (bitmap) DeleteObject(bitmap);
    FILETIME stamp{};
    extractor->GetDateStamp(&stamp);
  }
  extractor->Release();
  if (quick) {
    QImage image;
    fuzz::Check(image.loadFromData(quick->data(), static_cast<int>(quick->size()), "PNG"),
                "the quick thumbnail is no PNG");
    fuzz::Check(!drawn.isNull() && image.convertToFormat(QImage::Format_RGB32) == drawn,
                "the quick thumbnail differs from the extractor's bitmap");
  }
  fuzz::Check(fs::is_empty(temp), "the thumbnail extraction left a scratch file behind");
  fuzz::ClearFolder(folder);
  return 0;
}
