/*
 * Exercises the thumbnail extractor as a shell client does, through the COM class factory that the
 * server library hands out. Packages are built in temporary folders, loaded through IPersistFile,
 * given a size through GetLocation and drawn by Extract; the order matters, because Extract works
 * from the path and size set before it. The fixture's Thumbnail() runs this sequence and hands
 * back the result code with a copy of the pixels, which the drawing tests compare with computed
 * rectangles or with a reference drawn by Qt. The other tests call the interfaces directly to pin
 * down error codes, buffer limits, object identity, reference counts and the module's unload
 * state.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/com/stream.h"
#include "platform/com/type_library.h"
#include "platform/win/clock.h"
#include "platform/win/gdi.h"
#include "tests/Source/Components/pgrthumbs/server_fixture.h"

namespace {

using namespace pgrthumbs_test;
using testing_support::MakeTempFolder;
using testing_support::TestRoot;
using testing_support::WriteFile;

// GoogleTest builds a new fixture for each test, so the server library and the document folder are
// not shared between tests. Files that one test creates cannot change what another sees in its own
// folder.
class ThumbnailExtractor : public ::testing::Test {
 protected:
  void TearDown() override {
    // This runs while the server member still exists, so a scratch file that would go away only
    // when the library is released counts as left behind too.
    EXPECT_EQ(FilesBelow(SystemTempFolder()), std::set<std::string>{}) << "a scratch file was left behind";
  }

  // The starting value of hr is a failure, so an object that could not be created never passes for
  // a successful extraction.
  struct CThumbnail {
    HRESULT hr = E_UNEXPECTED;
    QImage image;  // null when no bitmap came back
  };
  // Load, GetLocation and Extract, as a shell calls them.
  CThumbnail Thumbnail(const std::string& file, int width, int height) {
    CComPtr<IExtractImage2> extractor = server.Create();
    CComPtr<IPersistFile> persist;
    // Returns the default result, E_UNEXPECTED with a null image, so the caller's check on hr
    // fails instead of a null pointer being used.
    if (!extractor || FAILED(extractor.QueryInterface(&persist))) return {};
    EXPECT_EQ(persist->Load(U16(file).c_str(), STGM_READ), S_OK);
    WCHAR location[MAX_PATH];
    DWORD priority = IEIT_PRIORITY_NORMAL;
    DWORD flags = IEIFLAG_ASPECT;
    // The size handed to GetLocation is the one Extract draws at; Extract itself takes no size.
    const SIZE size{width, height};
    EXPECT_EQ(extractor->GetLocation(location, MAX_PATH, &priority, &size, 32, &flags), S_OK);
    CThumbnail result;
    HBITMAP bitmap = nullptr;
    result.hr = extractor->Extract(&bitmap);
    // The image is copied out before DeleteObject, since the pointer comes from the bitmap and
    // must not be used once that is gone.
    if (const QImage* image = platform::BitmapImage(bitmap)) result.image = *image;
    if (bitmap) {
      // The caller owns the bitmap that Extract returns and has to delete it; a failing
      // DeleteObject would mean the handle was not a valid one.
      EXPECT_TRUE(DeleteObject(bitmap));
    }
    return result;
  }

  CServerLibrary server;
  const std::string folder = MakeTempFolder("thumbnails");
};

// The scale is the smaller of the two side ratios, so the whole preview fits and the spare space
// is split between two opposite margins.
TEST_F(ThumbnailExtractor, ThePreviewIsScaledToFitAndCentredOnWhite) {
  struct Case {
    QSize preview;
    QSize wanted;
    QRect drawn;
  };
  // For 400 x 300 in 96 x 96 the factor is 96 / 400 = 0.24, which gives 96 x 72 and a top margin
  // of (96 - 72) / 2 = 12. For 50 x 50 in 96 x 64 the height decides: 64 x 64 with a left margin
  // of 16. The 3 x 3 case shows that small previews are enlarged as well.
  const Case cases[] = {
      {{400, 300}, {96, 96}, {0, 12, 96, 72}},
      {{300, 400}, {96, 96}, {12, 0, 72, 96}},
      {{50, 50}, {96, 64}, {16, 0, 64, 64}},
      {{3, 3}, {10, 10}, {0, 0, 10, 10}},
      {{201, 100}, {100, 100}, {0, 25, 100, 49}},  // 49.75 is cut, and (100 - 49) / 2 is 25
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.preview.width() << " x " << c.preview.height());
    const std::string package =
        MakeDocument(folder + "/doc.pagora", TwoColourPicture(c.preview.width(), c.preview.height()));
    const CThumbnail thumbnail = Thumbnail(package, c.wanted.width(), c.wanted.height());
    ASSERT_EQ(thumbnail.hr, S_OK);
    EXPECT_EQ(thumbnail.image.size(), c.wanted);
    EXPECT_EQ(DrawnRect(thumbnail.image), c.drawn);
    // QRect::right() is left + width - 1, so both probes lie inside the drawing. For the third
    // case they are columns 16 and 79. Red on the left and blue on the right also rule out a
    // mirrored picture.
    const int middle = c.drawn.center().y();
    EXPECT_EQ(thumbnail.image.pixel(c.drawn.left(), middle), qRgb(255, 0, 0));
    EXPECT_EQ(thumbnail.image.pixel(c.drawn.right(), middle), qRgb(0, 0, 255));
  }
}

// What a picture reader makes of the preview: the whole picture, in 8-bit colour, scaled smoothly
// to the size it is drawn at, then drawn onto white.
QImage ReferenceThumbnail(const std::string& png, QSize wanted, QRect drawn) {
  // With premultiplied colour the smoothing weights each pixel by its alpha, so the hidden colour
  // of transparent pixels does not bleed into their neighbours.
  const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()))
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage thumbnail(wanted, QImage::Format_RGB32);
  thumbnail.fill(Qt::white);
  QPainter painter(&thumbnail);
  // The aspect ratio is ignored because the drawn rectangle already holds the rounded size;
  // keeping the ratio could come out a pixel smaller than the rectangle.
  painter.drawImage(drawn, picture.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return thumbnail;
}

// Gives the largest gap in any one colour channel over all pixels, leaving alpha out. It walks the
// size of the first image, so the second must be at least as large.
int LargestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max(
          {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
  return largest;
}

// Compares whole thumbnails with ReferenceThumbnail for several PNG pixel formats, both shrunk and
// enlarged, where the first test probes two pixels only.
TEST_F(ThumbnailExtractor, EveryKindOfPngLooksAsAPictureReaderWouldDrawIt) {
  struct Case {
    const char* what;
    QSize preview;
    QImage::Format format;
    QSize wanted;
    QRect drawn;
  };
  // The rectangles follow the fitting rule with fractions cut. 7 x 5 in 100 x 100 gives a height
  // of 500 / 7 = 71.4, cut to 71, and a top margin of 29 / 2 = 14. 333 x 250 gives 75.07, cut to
  // 75, and a margin of 12.
  const Case cases[] = {
      {"colour, shrunk", {640, 360}, QImage::Format_RGB32, {96, 96}, {0, 21, 96, 54}},
      {"colour and alpha, shrunk", {640, 360}, QImage::Format_ARGB32, {96, 96}, {0, 21, 96, 54}},
      {"16 bits a channel, shrunk", {333, 250}, QImage::Format_RGBA64, {100, 100}, {0, 12, 100, 75}},
      {"grey, shrunk", {300, 300}, QImage::Format_Grayscale8, {64, 64}, {0, 0, 64, 64}},
      {"palette, shrunk", {300, 200}, QImage::Format_Indexed8, {90, 90}, {0, 15, 90, 60}},
      {"colour and alpha, enlarged", {40, 30}, QImage::Format_ARGB32, {96, 96}, {0, 12, 96, 72}},
      {"colour, enlarged many times", {7, 5}, QImage::Format_RGB32, {100, 100}, {0, 14, 100, 71}},
      {"the same size", {96, 48}, QImage::Format_ARGB32, {96, 96}, {0, 24, 96, 48}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An Indexed8 picture is made in RGB32 first and then converted, which lets Qt build the
    // palette from the colours in use.
    const QImage picture = c.format == QImage::Format_Indexed8
                               ? GradientPicture(c.preview, QImage::Format_RGB32).convertToFormat(c.format)
                               : GradientPicture(c.preview, c.format);
    const std::string png = PngBytes(picture);
    const CThumbnail thumbnail =
        Thumbnail(MakePackage(folder + "/doc.pagora", {{"preview.png", png}}), c.wanted.width(), c.wanted.height());
    ASSERT_EQ(thumbnail.hr, S_OK);
    EXPECT_EQ(DrawnRect(thumbnail.image), c.drawn);
    // A channel may differ by up to 3 of 255, so the extractor's scaler need not round exactly as
    // Qt's does, while a wrong filter or wrong blending would exceed that.
    EXPECT_LE(LargestDifference(thumbnail.image, ReferenceThumbnail(png, c.wanted, c.drawn)), 3);
  }
}

TEST_F(ThumbnailExtractor, InterlacedPreviewsShrinkAsTheOthersDo) {
  // One-pixel stripes, every other row translucent, shrunk by less than half: a filter other than
  // the average of whole cells shows them as bands.
  QImage striped(150, 75, QImage::Format_ARGB32);
  for (int y = 0; y < striped.height(); ++y)
    for (int x = 0; x < striped.width(); ++x)
      striped.setPixel(x, y, x % 2 ? qRgba(0, 0, 0, y % 2 ? 255 : 40) : qRgba(255, 255, 255, 255));
  const std::string interlaced = InterlacedPngBytes(striped);
  ASSERT_FALSE(interlaced.empty());
  // The interlaced file must decode to exactly the striped picture; otherwise a difference between
  // the thumbnails could come from the test's own encoder.
  ASSERT_EQ(QImage::fromData(reinterpret_cast<const uchar*>(interlaced.data()), static_cast<int>(interlaced.size()))
                .convertToFormat(QImage::Format_ARGB32),
            striped);
  const CThumbnail plain =
      Thumbnail(MakePackage(folder + "/plain.pagora", {{"preview.png", PngBytes(striped)}}), 96, 96);
  const CThumbnail passes = Thumbnail(MakePackage(folder + "/passes.pagora", {{"preview.png", interlaced}}), 96, 96);
  ASSERT_EQ(plain.hr, S_OK);
  ASSERT_EQ(passes.hr, S_OK);
  // No tolerance here: both files hold the same pixels, so the order in which the rows arrive must
  // not change a single value.
  EXPECT_EQ(LargestDifference(plain.image, passes.image), 0);
}

// A PNG whose pixel data stops halfway, for a picture shrunk and one enlarged.
std::string CutShortPng(QSize size) {
  const std::string png = PngBytes(GradientPicture(size, QImage::Format_RGB32));
  return png.substr(0, png.size() / 2);
}

// A red picture of more pixels than a preview may have, in a small file (one bit a pixel).
std::string TooLargePicture() {
  // 4097 x 4097 is 16,785,409 pixels, one row and one column more than 4096 x 4096.
  QImage image(4097, 4097, QImage::Format_Mono);
  // Index 0 is red, and the fill below selects it for every pixel. If the picture were drawn after
  // all, DrawnRect would find it on the white ground.
  image.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
  image.fill(0);
  return PngBytes(image);
}

// A preview entry that exists but cannot be drawn still counts as success: Extract returns S_OK
// and a white bitmap of the full size. Only an entry that is absent or cannot be unpacked makes it
// fail.
TEST_F(ThumbnailExtractor, APreviewThatCannotBeDrawnLeavesThePlainWhiteBitmap) {
  // A side of 2 pixels or fewer is refused even when the other is 100, while the 3 x 3 preview of
  // the first test is drawn. The two cut PNGs show that rows decoded before the data ran out must
  // not appear either.
  const std::pair<const char*, std::string> previews[] = {
      {"2 x 2 pixels", PngBytes(TwoColourPicture(2, 2))},
      {"1 x 1 pixel", PngBytes(TwoColourPicture(1, 1))},
      {"2 pixels high", PngBytes(TwoColourPicture(100, 2))},
      {"2 pixels wide", PngBytes(TwoColourPicture(2, 100))},
      {"no picture", "these bytes are no picture"},
      {"a drawing rather than a picture", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">)"
                                          R"(<rect width="40" height="40" fill="red"/></svg>)"},
      {"too many pixels to decode", TooLargePicture()},
      {"a PNG cut short, shrunk", CutShortPng({400, 300})},
      {"a PNG cut short, enlarged", CutShortPng({40, 30})},
  };
  for (const auto& [what, bytes] : previews) {
    SCOPED_TRACE(what);
    const std::string package = MakePackage(folder + "/doc.pagora", {{"preview.png", bytes}});
    const CThumbnail thumbnail = Thumbnail(package, 96, 96);
    ASSERT_EQ(thumbnail.hr, S_OK);
    EXPECT_EQ(thumbnail.image.size(), QSize(96, 96));
    // An empty rectangle means that no pixel differs from the white ground.
    EXPECT_EQ(DrawnRect(thumbnail.image), QRect());
  }
}

TEST_F(ThumbnailExtractor, OnlyAPreviewAtTheRootOfAnArchiveCounts) {
  const std::string png = PngBytes(TwoColourPicture(40, 40));
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    HRESULT expected;
  };
  // Folder entries, names with a path in front of them and a preview that is itself a folder are
  // all passed over, with either kind of slash. The last case shows that letter case is ignored in
  // the name.
  const Case cases[] = {
      {"no preview", {{"page0.svg", "<svg/>"}, {"imsmanifest.xml", "<manifest/>"}}, E_FAIL},
      {"a preview in a folder only", {{"images/preview.png", png}, {"images\\preview.png", png}}, E_FAIL},
      {"a folder of that name", {{"preview.png/", ""}}, E_FAIL},
      {"names that climb out", {{"../preview.png", png}, {"a/../preview.png", png}, {"/preview.png", png}}, E_FAIL},
      {"the name in another case", {{"images/preview.png", ""}, {"Preview.PNG", png}}, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string package = MakePackage(MakeTempFolder("package") + "/doc.pagora", c.entries);
    // Taken after the package is written, so that whatever the extraction adds or removes shows up
    // as a difference.
    const std::set<std::string> before = FilesBelow(TestRoot());
    const CThumbnail thumbnail = Thumbnail(package, 64, 64);
    EXPECT_EQ(thumbnail.hr, c.expected);
    EXPECT_EQ(thumbnail.image.isNull(), FAILED(c.expected)) << "a bitmap comes only with success";
    EXPECT_EQ(FilesBelow(TestRoot()), before) << "nothing is written anywhere";
  }
}

// An archive that cannot be read, or whose preview cannot be unpacked, gives E_FAIL and no bitmap,
// unlike an undrawable preview, which gives a white one.
TEST_F(ThumbnailExtractor, DamagedAndForeignFilesFailCleanly) {
  const std::string good = MakeDocument(folder + "/good.pagora", TwoColourPicture(64, 48));
  const std::string bytes = testing_support::ReadFile(good);
  // The preview's data follows its local header: 30 bytes, the name, and the extra field.
  std::string damaged = bytes;
  // The first match is the name in the local header, because a ZIP archive repeats its names in
  // the central directory after the entries.
  const size_t name = damaged.find("preview.png");
  ASSERT_NE(name, std::string::npos);
  // Goes through unsigned char because a plain char of 0x80 or more may be negative and would set
  // all the high bits when widened.
  const auto byte = [&](size_t at) { return static_cast<size_t>(static_cast<unsigned char>(damaged[at])); };
  // The last two of the 30 header bytes hold the length of the extra field, low byte first: 0x1C
  // 0x00 would be 28, and the data would then start at name + 11 + 28.
  const size_t extra = byte(name - 2) | byte(name - 1) << 8;
  const size_t data = name + 11 + extra;
  // Inverts eight bytes inside the entry's data and leaves the headers and the directory as they
  // were, so the archive still opens and the fault appears only when the preview is unpacked.
  for (size_t i = 4; i < 12; ++i) damaged[data + i] = static_cast<char>(~damaged[data + i]);

  // A ZIP archive ends with a record of at least 22 bytes that leads to its directory, so dropping
  // the last 10 bytes is enough to make it unreadable although every entry is still there.
  const std::pair<const char*, std::string> files[] = {
      {"no archive", "plain text, no archive at all"},
      {"an empty file", ""},
      {"the first half of a package", bytes.substr(0, bytes.size() / 2)},
      {"a package without its last bytes", bytes.substr(0, bytes.size() - 10)},
      {"a package whose preview is damaged", damaged},
  };
  for (const auto& [what, content] : files) {
    SCOPED_TRACE(what);
    const std::string file = WriteFile(MakeTempFolder("crafted") + "/doc.pagora", content);
    const std::set<std::string> before = FilesBelow(TestRoot());
    const CThumbnail thumbnail = Thumbnail(file, 64, 64);
    EXPECT_EQ(thumbnail.hr, E_FAIL);
    EXPECT_TRUE(thumbnail.image.isNull());
    EXPECT_EQ(FilesBelow(TestRoot()), before);
  }
}

TEST_F(ThumbnailExtractor, APreviewEntryBeyondTheLimitIsNotExtracted) {
  // Zeros compress to almost nothing: a small package that would unpack to a large file.
  const std::string huge(static_cast<size_t>(pgrthumbs::kMaxPreviewBytes) + 1, '\0');
  const std::string package = MakePackage(folder + "/huge.pagora", {{"preview.png", huge}});
  // Makes sure that the package itself stays under 1 MiB, so the refusal concerns the unpacked
  // size and not the size of the archive.
  ASSERT_LT(std::filesystem::file_size(package), 1u << 20);
  const std::set<std::string> before = FilesBelow(TestRoot());
  EXPECT_EQ(Thumbnail(package, 64, 64).hr, E_FAIL);
  EXPECT_EQ(FilesBelow(TestRoot()), before);
}

TEST_F(ThumbnailExtractor, ExtractNeedsASizeAndAPlaceForTheBitmap) {
  const std::string package = MakeDocument(folder + "/doc.pagora", TwoColourPicture(20, 20));
  // Covers both sides zero, one side zero and a negative side. GetLocation accepts each of them;
  // only Extract turns them down.
  for (const SIZE size : {SIZE{0, 0}, SIZE{96, 0}, SIZE{-5, 96}}) {
    CComPtr<IExtractImage2> extractor = server.Create();
    CComPtr<IPersistFile> persist;
    ASSERT_EQ(extractor.QueryInterface(&persist), S_OK);
    ASSERT_EQ(persist->Load(U16(package).c_str(), STGM_READ), S_OK);
    WCHAR location[MAX_PATH];
    ASSERT_EQ(extractor->GetLocation(location, MAX_PATH, nullptr, &size, 32, nullptr), S_OK);
    // Starts as a non-null value, so the check for null below proves that Extract clears the
    // handle when it fails.
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
    EXPECT_EQ(extractor->Extract(&bitmap), E_INVALIDARG) << size.cx << " x " << size.cy;
    EXPECT_EQ(bitmap, nullptr);
    // The size is still invalid here, so E_POINTER shows that the missing pointer is checked
    // before the size.
    EXPECT_EQ(extractor->Extract(nullptr), E_POINTER);
  }
}

TEST_F(ThumbnailExtractor, GetLocationCutsThePathToTheBuffer) {
  // Grows the path beyond 300 characters, more than the MAX_PATH of 260, so a fixed buffer of that
  // length inside the extractor would show up as a cut path.
  std::string path = folder;
  while (path.size() < 300) path += "/a-rather-long-folder-name";
  std::filesystem::create_directories(path);
  path = MakeDocument(path + "/doc.pagora", TwoColourPicture(8, 8));
  const std::u16string wide = U16(path);

  CComPtr<IExtractImage2> extractor = server.Create();
  CComPtr<IPersistFile> persist;
  ASSERT_EQ(extractor.QueryInterface(&persist), S_OK);
  ASSERT_EQ(persist->Load(wide.c_str(), STGM_READ), S_OK);
  // The sizes are no room at all, room for the terminator only, a short cut, one unit too few for
  // the terminator, an exact fit and room to spare.
  for (const DWORD size : {DWORD{0}, DWORD{1}, DWORD{16}, static_cast<DWORD>(wide.size()),
                           static_cast<DWORD>(wide.size() + 1), static_cast<DWORD>(wide.size() + 8)}) {
    SCOPED_TRACE(size);
    // The buffer is 16 units longer than the path and the largest size passed is 8 longer, so at
    // least 8 marker units always lie beyond the permitted range.
    std::u16string buffer(wide.size() + 16, u'#');
    DWORD priority = 7;
    DWORD flags = 9;
    const SIZE wanted{32, 32};
    ASSERT_EQ(extractor->GetLocation(buffer.data(), size, &priority, &wanted, 24, &flags), S_OK);
    // One unit is kept for the terminator: a size of 16 copies 15 units and puts the zero at index
    // 15. Size 0 is handled apart because size - 1 would wrap around in an unsigned type.
    const size_t copied = size == 0 ? 0 : std::min<size_t>(wide.size(), size - 1);
    EXPECT_EQ(buffer.substr(0, copied), wide.substr(0, copied));
    if (size > 0) {
      EXPECT_EQ(buffer[copied], u'\0');
    }
    EXPECT_EQ(buffer.find_first_not_of(u'#', size), std::u16string::npos) << "nothing beyond the buffer's size";
    // Priority and flags keep the values the caller put in; GetLocation writes to neither.
    EXPECT_EQ(priority, 7u);
    EXPECT_EQ(flags, 9u);
  }
}

TEST_F(ThumbnailExtractor, TheDateStampIsTheLastWriteTimeWhileTheFileExists) {
  const std::string package = MakeDocument(folder + "/doc.pagora", TwoColourPicture(8, 8));
  const LONGLONG modified = 1234567890123;  // 2009-02-13 23:31:30.123
  // Splits the milliseconds into 1234567890 seconds and 123 * 1000000 = 123000000 nanoseconds.
  const struct timespec time{static_cast<time_t>(modified / 1000), static_cast<long>(modified % 1000 * 1000000)};
  // utimensat takes the access time first and the modification time second; both are set to the
  // same moment.
  const struct timespec times[2] = {time, time};
  ASSERT_EQ(::utimensat(AT_FDCWD, package.c_str(), times, 0), 0);

  CComPtr<IExtractImage2> extractor = server.Create();
  CComPtr<IPersistFile> persist;
  ASSERT_EQ(extractor.QueryInterface(&persist), S_OK);
  ASSERT_EQ(persist->Load(U16(package).c_str(), STGM_READ), S_OK);
  FILETIME stamp{};
  ASSERT_EQ(extractor->GetDateStamp(&stamp), S_OK);
  EXPECT_EQ(stamp, platform::FileTimeFromUnixMilliseconds(modified));

  ASSERT_EQ(::unlink(package.c_str()), 0);
  // A recognisable value that must survive the failing call. The failure after the unlink also
  // shows that the time is read on each call and not remembered from Load.
  const FILETIME untouched{1, 2};
  stamp = untouched;
  EXPECT_EQ(extractor->GetDateStamp(&stamp), E_ACCESSDENIED);
  EXPECT_EQ(stamp, untouched);
}

TEST_F(ThumbnailExtractor, OnlyLoadOfTheFileInterfaceDoesAnything) {
  const std::string package = MakeDocument(folder + "/doc.pagora", TwoColourPicture(8, 8));
  CComPtr<IExtractImage2> extractor = server.Create();
  CComPtr<IPersistFile> persist;
  ASSERT_EQ(extractor.QueryInterface(&persist), S_OK);
  // A missing file is refused at Load already, and the same object can still load another file
  // afterwards.
  EXPECT_EQ(persist->Load(U16(folder + "/missing.pagora").c_str(), STGM_READ), E_INVALIDARG);
  EXPECT_EQ(persist->Load(U16(package).c_str(), STGM_READ), S_OK);

  CLSID clsid{};
  LPOLESTR current = nullptr;
  EXPECT_EQ(persist->GetClassID(&clsid), E_NOTIMPL);
  EXPECT_EQ(persist->IsDirty(), E_NOTIMPL);
  EXPECT_EQ(persist->Save(U16(package).c_str(), TRUE), E_NOTIMPL);
  EXPECT_EQ(persist->SaveCompleted(U16(package).c_str()), E_NOTIMPL);
  EXPECT_EQ(persist->GetCurFile(&current), E_NOTIMPL);
}

// Under the COM identity rule, asking any interface of one object for IUnknown must give the same
// pointer, as clients compare those pointers to tell objects apart.
TEST_F(ThumbnailExtractor, TheObjectOffersItsInterfacesUnderOneIdentity) {
  CComPtr<IExtractImage2> extractor = server.Create();
  ASSERT_TRUE(extractor);
  CComPtr<IUnknown> identity;
  ASSERT_EQ(extractor.QueryInterface(&identity), S_OK);
  for (const IID& iid : {IExtractImage2::kIID, IExtractImage::kIID, IPersistFile::kIID, IPersist::kIID,
                         IProvideClassInfo::kIID}) {
    SCOPED_TRACE(platform::FormatGuid(iid));
    CComPtr<IUnknown> asked;
    // The identifier is known only at run time, so the raw call is used. An IUnknown pointer can
    // hold any of the results because every COM interface begins with those three methods.
    ASSERT_EQ(extractor->QueryInterface(iid, reinterpret_cast<void**>(&asked)), S_OK);
    CComPtr<IUnknown> back;
    ASSERT_EQ(asked.QueryInterface(&back), S_OK);
    EXPECT_EQ(back.Get(), identity.Get());
  }
  CComPtr<IStream> stream;
  EXPECT_EQ(extractor.QueryInterface(&stream), E_NOINTERFACE);
}

TEST_F(ThumbnailExtractor, TheClassInformationComesFromTheModulesTypeLibrary) {
  // Outlives the extractor pointer in the block below, so from there on this one interface alone
  // keeps the object alive.
  CComPtr<IProvideClassInfo> provider;
  {
    CComPtr<IExtractImage2> extractor = server.Create();
    ASSERT_EQ(extractor.QueryInterface(&provider), S_OK);
  }
  EXPECT_EQ(provider->GetClassInfo(nullptr), E_POINTER);
  CComPtr<ITypeInfo> info;
  ASSERT_EQ(provider->GetClassInfo(&info), S_OK);
  CComPtr<ITypeInfo> again;
  ASSERT_EQ(provider->GetClassInfo(&again), S_OK);
  EXPECT_EQ(info.Get(), again.Get()) << "kept once it was loaded";

  TYPEATTR* type = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&type), S_OK);
  EXPECT_EQ(type->guid, CLSID_ThumbnailExtractor);
  EXPECT_EQ(type->typekind, TKIND_COCLASS);
  // The attributes belong to the type information and go back through its own release call, before
  // the pointer to it is dropped.
  info->ReleaseTypeAttr(type);
  BSTR name = nullptr;
  BSTR doc = nullptr;
  ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr), S_OK);
  EXPECT_EQ(std::u16string(name), u"CThumbnailExtractor");
  EXPECT_EQ(std::u16string(doc), u"ThumbnailExtractor Class");
  SysFreeString(name);
  SysFreeString(doc);

  CComPtr<ITypeLib> library;
  ASSERT_EQ(info->GetContainingTypeLib(&library, nullptr), S_OK);
  TLIBATTR* attributes = nullptr;
  ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->guid, LIBID_kavrapagorapgrthumbs);
  EXPECT_EQ(attributes->wMajorVerNum, 1);
  EXPECT_EQ(attributes->wMinorVerNum, 0);
  library->ReleaseTLibAttr(attributes);
  // Index -1 asks for the documentation of the library itself instead of one of its types. The
  // strings from the first query were freed above, so the variables can be used again.
  ASSERT_EQ(library->GetDocumentation(-1, &name, &doc, nullptr, nullptr), S_OK);
  EXPECT_EQ(std::u16string(name), u"kavrapagorapgrthumbs");
  EXPECT_EQ(std::u16string(doc), u"kavrapagorapgrthumbs 1.0 Type Library");
  SysFreeString(name);
  SysFreeString(doc);

  // info, again and library are still held at this point, so S_OK below shows that they do not
  // count as live objects of the module.
  provider = nullptr;
  EXPECT_EQ(server.CanUnloadNow(), S_OK) << "the module's type information keeps no object alive";
}

TEST_F(ThumbnailExtractor, TheClassObjectIsMadeOnceAndCountsServerLocks) {
  void* out = nullptr;
  EXPECT_EQ(server.GetClassObject(CLSID_ThumbnailExtractor, IClassFactory::kIID, nullptr), E_POINTER);
  // The library's identifier serves as a valid GUID that names no class of this server.
  EXPECT_EQ(server.GetClassObject(LIBID_kavrapagorapgrthumbs, IClassFactory::kIID, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(server.GetClassObject(CLSID_ThumbnailExtractor, IStream::kIID, &out), E_NOINTERFACE);

  CComPtr<IClassFactory> first = server.Factory();
  CComPtr<IClassFactory> second = server.Factory();
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_EQ(server.CanUnloadNow(), S_OK) << "holding the class object keeps nothing locked";
  // A lock and a living object each hold the module on their own; the lines below test one after
  // the other, with the count back at zero in between.
  ASSERT_EQ(first->LockServer(TRUE), S_OK);
  EXPECT_EQ(server.CanUnloadNow(), S_FALSE);
  ASSERT_EQ(first->LockServer(FALSE), S_OK);

  CComPtr<IExtractImage2> object = server.Create();
  EXPECT_EQ(server.CanUnloadNow(), S_FALSE);
  object = nullptr;
  EXPECT_EQ(server.CanUnloadNow(), S_OK);
}

// An object that aggregates the extractor, as a caller that extends it would.
class COuter final : public IUnknown {
 public:
  // Answers for IUnknown itself and passes every other request to the inner object, whose
  // interfaces then count their references on this outer object.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid != IUnknown::kIID) return inner->QueryInterface(riid, ppv);
    *ppv = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references; }
  // Only counts and never deletes, so the test can read the exact number at any point.
  ULONG Release() override { return --references; }  // lives on the stack

  // The inner object's own IUnknown, which does not forward to the outer object. Releasing it is
  // what ends the inner object.
  CComPtr<IUnknown> inner;
  // Starts at 1 for the test's own hold on the object, so any value above that is a reference
  // taken through an interface.
  ULONG references = 1;
};

TEST_F(ThumbnailExtractor, AnAggregatedObjectPassesItsReferencesToTheOuterObject) {
  CComPtr<IClassFactory> factory = server.Factory();
  COuter outer;
  void* out = nullptr;
  // An aggregated object may be created only through IUnknown, as the outer object needs that
  // pointer to control the inner one's lifetime.
  EXPECT_EQ(factory->CreateInstance(&outer, IExtractImage::kIID, &out), CLASS_E_NOAGGREGATION);
  ASSERT_EQ(factory->CreateInstance(&outer, IUnknown::kIID, reinterpret_cast<void**>(&outer.inner)), S_OK);

  CComPtr<IPersistFile> persist;
  ASSERT_EQ(outer.QueryInterface(IID_PPV_ARGS(&persist)), S_OK);
  // The new IPersistFile pointer is counted on the outer object: 1 + 1 = 2.
  EXPECT_EQ(outer.references, 2u);
  CComPtr<IUnknown> identity;
  ASSERT_EQ(persist.QueryInterface(&identity), S_OK);
  EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
  identity = nullptr;
  persist = nullptr;
  EXPECT_EQ(outer.references, 1u);

  EXPECT_EQ(server.CanUnloadNow(), S_FALSE);
  // Comes after persist and identity are cleared, because persist points into the inner object,
  // which this line destroys.
  outer.inner = nullptr;
  EXPECT_EQ(server.CanUnloadNow(), S_OK);
}

}  // namespace
