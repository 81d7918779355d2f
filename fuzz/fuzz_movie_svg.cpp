// Feeds the SVG a Flash movie hands the page (the input as UTF-8 text) to its reader and, when it
// reads, to the package build, with a movie folder of three files (one a link out of it) beside a
// file that no movie may take. Checks that the build writes nothing but its own scratch folder,
// that no resource copied is the outside file (judged by what each copied file is and holds, never
// by its name: a movie's folder may well be called "secret") or lands outside "AnnCreator", that
// a built package exists, and that the scratch folder is gone once removed.
#include <QString>
#include <string>

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "fuzz/fuzz_support.h"
#include "page/layers/movie_content.h"

namespace fs = std::filesystem;

namespace {

fs::path g_movie;
fs::path g_outside;
// The outside file's bytes, which no file of the movie folder holds.
const std::string kOutsideBytes = "outside the movie folder: never copied";

// Whether the copied file is the outside file, a link or a copy of it.
bool IsFromOutside(const fs::path& copied) {
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(copied, error))) return true;
  if (!fs::is_regular_file(fs::symlink_status(copied, error))) return false;
  return fs::equivalent(copied, g_outside, error) || fuzz::ReadText(copied) == kOutsideBytes;
}

void WriteText(const fs::path& file, const std::string& text) {
  fuzz::WriteFile(file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fs::path& scratch = fuzz::ScratchFolder();
  g_movie = fuzz::ScratchSubfolder("movie");
  WriteText(g_movie / "a.png", "a");
  fs::create_directories(g_movie / "sub");
  WriteText(g_movie / "sub" / "b.png", "b");
  g_outside = scratch / "secret.txt";
  WriteText(g_outside, kOutsideBytes);
  fs::create_symlink(g_outside, g_movie / "link.txt");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMovieSvg svg;
  if (FAILED(ParseMovieSvg(QString::fromUtf8(fuzz::AsBytes(data, size)), &svg))) return 0;
  const fs::path temp = GetTempRootFolder().FsPath();
  CFolderPath scratch;
  CFilePath package;
  HRESULT hr = E_FAIL;
  fuzz::CheckConfined({temp}, [&] {
    hr = BuildMovieSvgPackage(svg, CFolderPath(QString::fromStdString(g_movie.string())), &scratch, &package);
  });
  if (FAILED(hr)) return 0;
  fuzz::Check(FileExists(package), "a built package is missing");
  for (const std::string& entry : fuzz::ListTree(scratch.FsPath())) {
    fuzz::Check(entry.rfind("AnnCreator/", 0) == 0 || entry == "dropped.galleryitem",
                "the package build wrote outside its folder");
    fuzz::Check(!IsFromOutside(fs::path(scratch.FsPath()) / entry), "a file from outside the movie folder was copied");
  }
  DeleteFolderTree(scratch);
  fuzz::Check(!fs::exists(scratch.FsPath()), "the scratch folder stays");
  return 0;
}
