/*
 * Checks that texts written through a stream end up zlib-compressed in their target, and that
 * compressed files are expanded again into scratch copies or a named file. The stream collects its
 * text in a scratch file and touches the target only on release, so the tests drop their reference
 * before they read the result. The fixture moves the temporary root to a folder of its own, and an
 * empty root afterwards shows that no scratch file was left. Failures are checked for what they
 * leave behind: the old target stays, and no partial output appears.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <random>

#include "core/files/compressed_files.h"
#include "core/files/temp_files.h"
#include "tests/core/files/file_helpers.h"
#include "support/environment.h"

namespace {

using namespace files_test;
using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;


// Runs a test with its own temporary root, so scratch files can be counted.
class CompressedFiles : public ::testing::Test {
 protected:
  void SetUp() override { SetTempRootFolder(CFolderPath(QString::fromStdString(m_root))); }
  // The root is set through a free function and would outlast the fixture, so it is reset for the
  // tests that follow.
  void TearDown() override { SetTempRootFolder(CFolderPath()); }
  size_t ScratchFiles() const {
    std::vector<CFilePath> files;
    CFolderPath(QString::fromStdString(m_root)).ListFiles(u"*"_qs, files);
    return files.size();
  }
  // The root for scratch files is kept apart from the folder of the test's own files; otherwise
  // those would be counted too.
  const std::string m_root = MakeTempFolder("root");
  const std::string m_dir = MakeTempFolder();
};

// The buffer holds 1 MiB, and a longer text makes uncompress fail as well. The marker text can
// therefore also mean "too long", so keep test texts below that size.
std::string Inflate(const std::string& compressed) {
  std::string out(1 << 20, '\0');
  uLongf size = static_cast<uLongf>(out.size());
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK)
    return "<not compressed>";
  out.resize(size);
  return out;
}

TEST_F(CompressedFiles, StreamCompressesIntoTheTargetWhenReleased) {
  std::string target = WriteFile(m_dir + "/page1.svgz", "previous");
  CComPtr<IStream> stream = CreateCompressedFileStream(P(target));
  ASSERT_TRUE(stream);
  EXPECT_EQ(ReadFile(target), "previous");  // untouched while the text is collected
  const std::string text = "<svg>" + std::string(5000, 'a') + "</svg>";
  ULONG written = 0;
  EXPECT_EQ(stream->Write(text.data(), static_cast<ULONG>(text.size()), &written), S_OK);
  EXPECT_EQ(written, text.size());
  // The stream can only be written, front to back: reading and seeking are refused.
  EXPECT_EQ(stream->Read(nullptr, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(stream->Seek(platform::MakeLargeInteger(0), STREAM_SEEK_SET, nullptr), E_NOTIMPL);
  // Dropping the last reference does the compression, so the target must not be read before this
  // line.
  stream = nullptr;
  EXPECT_EQ(Inflate(ReadFile(target)), text);
  EXPECT_EQ(ScratchFiles(), 0u);
}

TEST_F(CompressedFiles, EmptyAndIncompressibleTexts) {
  std::string empty = m_dir + "/empty.svgz";
  // The returned stream is released at once, without a single write. That still has to replace
  // nothing with a valid compressed stream of an empty text. The length 8 is given below because
  // the expected bytes contain zeros.
  CreateCompressedFileStream(P(empty)) = nullptr;
  EXPECT_EQ(ReadFile(empty), std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));

  // A fixed seed gives the same noise in each run. Random bytes don't shrink under compression, so
  // this text takes the path where the original is kept.
  std::mt19937 random(7);
  std::string noise(300000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  std::string plain = m_dir + "/noise";
  CComPtr<IStream> stream = CreateCompressedFileStream(P(plain));
  ASSERT_TRUE(stream);
  stream->Write(noise.data(), static_cast<ULONG>(noise.size()), nullptr);
  stream = nullptr;
  EXPECT_EQ(ReadFile(plain), noise);  // stored plain
  EXPECT_EQ(ScratchFiles(), 0u);
}

TEST_F(CompressedFiles, CreationFailsWithoutTouchingTheTarget) {
  std::string locked = WriteFile(m_dir + "/locked.svgz", "keep");
  ::chmod(locked.c_str(), 0444);
  EXPECT_FALSE(CreateCompressedFileStream(P(locked)));
  EXPECT_FALSE(CreateCompressedFileStream(CFilePath()));
  EXPECT_FALSE(CreateCompressedFileStream(P(m_dir + "/missing/x.svgz")));

  // Without a place for the scratch file the target keeps its content.
  std::string target = WriteFile(m_dir + "/page.svgz", "keep");
  // Points the root at a folder that doesn't exist, so no scratch file can be made. TearDown
  // resets it.
  SetTempRootFolder(CFolderPath(QString::fromStdString(m_dir + "/no-root")));
  EXPECT_FALSE(CreateCompressedFileStream(P(target)));
  EXPECT_EQ(ReadFile(target), "keep");
  EXPECT_EQ(ScratchFiles(), 0u);
}

TEST_F(CompressedFiles, ExpandingIntoScratchCopies) {
  const std::string text = "<svg><g/></svg>";
  // The file is named like a plain SVG although it is compressed: the content decides, not the
  // extension.
  std::string compressed = WriteFile(m_dir + "/page.svg", Deflate(text));
  {
    // The scratch copy lives as long as this object. The inner block ends its life, so that the
    // count afterwards can show the removal.
    CExpandedFile expanded(P(compressed));
    EXPECT_TRUE(expanded.IsExpanded());
    EXPECT_EQ(expanded.GetPath().GetExtension(), u".expand"_qs);
    EXPECT_EQ(ReadFile(expanded.GetPath().FsPath()), text);
    EXPECT_EQ(ScratchFiles(), 1u);
  }
  EXPECT_EQ(ScratchFiles(), 0u);

  std::string plain = WriteFile(m_dir + "/plain.svg", text);
  // A plain file needs no copy: the path handed out is the original one, so whoever writes to it
  // changes the source itself.
  CExpandedFile notExpanded(P(plain));
  EXPECT_FALSE(notExpanded.IsExpanded());
  EXPECT_EQ(notExpanded.GetPath().ToString(), QString::fromStdString(plain));
  EXPECT_EQ(ScratchFiles(), 0u);

  EXPECT_FALSE(ExpandCompressedFile(P(WriteFile(m_dir + "/empty", "")), P(m_dir + "/out")));
  EXPECT_FALSE(ExpandCompressedFile(P(WriteFile(m_dir + "/cut", Deflate(text).substr(0, 6))), P(m_dir + "/out")));
  EXPECT_FALSE(FileExists(P(m_dir + "/out")));  // made only after a whole expansion

  EXPECT_TRUE(CompressFileTo(P(plain), P(m_dir + "/round")));
  EXPECT_TRUE(ExpandCompressedFile(P(m_dir + "/round"), P(m_dir + "/back")));
  EXPECT_EQ(ReadFile(m_dir + "/back"), text);
}

TEST_F(CompressedFiles, ExpansionIsCappedAgainstCraftedInput) {
  // A few kilobytes that would expand to 16 MB.
  std::string bomb = WriteFile(m_dir + "/bomb", Deflate(std::string(16 << 20, '\0')));
  EXPECT_LT(P(bomb).GetSize(), 100000);
  // The limit is inclusive: 16 MB pass with a limit of exactly 16 MB and fail with 1 MB, without
  // leaving a partly expanded file.
  EXPECT_FALSE(ExpandCompressedFile(P(bomb), P(m_dir + "/out"), 1 << 20));
  EXPECT_FALSE(FileExists(P(m_dir + "/out")));
  EXPECT_TRUE(ExpandCompressedFile(P(bomb), P(m_dir + "/out"), 16 << 20));
  EXPECT_EQ(P(m_dir + "/out").GetSize(), 16 << 20);
}

}  // namespace
