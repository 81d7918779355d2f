/*
 * Checks three kinds of IStream and the text conversions beside them. The writable file stream
 * collects its bytes apart from the target and replaces the old file only on release, provided
 * that every write succeeded. The readable stream keeps a path, a position and a size fixed at
 * creation, and opens the file again for each call. The buffer stream only collects bytes in
 * memory and hands them over once. Much of the checking concerns the exact result codes and where
 * the position stands after a call that failed or fell short.
 */
#include "core/files/streams.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <utility>

#include "support/environment.h"
#include "support/file_size_limit.h"
#include "tests/core/files/file_helpers.h"

namespace {

using namespace files_test;
using platform::MakeLargeInteger;
using platform::MakeULargeInteger;
using testing_support::CFileSizeLimit;
using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;


// The digit at offset n is n % 10, so the text read back shows where the stream stood.
std::string HundredBytes() {
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += static_cast<char>('0' + i % 10);
  return bytes;
}

TEST(WritableFileStream, WritesReadsBackAndReplacesOnRelease) {
  std::string dir = MakeTempFolder();
  std::string file = WriteFile(dir + "/page.svg", "old page");
  CComPtr<IStream> stream = CreateFileStream(P(file));
  ASSERT_TRUE(stream);
  ULONG written = 0;
  EXPECT_EQ(stream->Write("<svg/>", 6, &written), S_OK);
  EXPECT_EQ(written, 6u);
  EXPECT_EQ(ReadFile(file), "old page");  // the old content stays until the stream is done

  ULARGE_INTEGER position{};
  EXPECT_EQ(stream->Seek(MakeLargeInteger(1), STREAM_SEEK_SET, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 1u);
  char buffer[16] = {};
  ULONG read = 0;
  // Getting 5 bytes when 16 were asked for is still S_OK; S_FALSE comes only when nothing is left.
  EXPECT_EQ(stream->Read(buffer, sizeof buffer, &read), S_OK);
  EXPECT_EQ(std::string(buffer, read), "svg/>");
  EXPECT_EQ(stream->Read(buffer, sizeof buffer, &read), S_FALSE);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(stream->Read(nullptr, 1, &read), E_FAIL);
  // Read insists on a place for the count, while Write below accepts null for it.
  EXPECT_EQ(stream->Read(buffer, 1, nullptr), E_FAIL);
  EXPECT_EQ(stream->Seek(MakeLargeInteger(-2), STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 4u);
  // The failed move leaves the position at 4, so the next write replaces "/>" with "!>".
  EXPECT_EQ(stream->Seek(MakeLargeInteger(-100), STREAM_SEEK_SET, &position), E_FAIL);
  EXPECT_EQ(stream->Write("!>", 2, nullptr), S_OK);
  EXPECT_EQ(stream->Stat(nullptr, 0), E_NOTIMPL);
  // The open file itself, for callers that write through the runtime.
  auto* fileStream = static_cast<CWritableFileStream*>(stream.Get());
  ASSERT_NE(fileStream->GetFile(), nullptr);
  // The C standard promises only a non-negative result from fputs; the exact 1 depends on the C
  // library.
  EXPECT_EQ(std::fputs("<", fileStream->GetFile()), 1);
  // Dropping the last reference finishes the stream and puts the new content in place. From here
  // on fileStream points to a destroyed object.
  stream = nullptr;
  EXPECT_EQ(ReadFile(file), "<svg!><");

  EXPECT_FALSE(CreateFileStream(CFilePath()));
  EXPECT_FALSE(CreateFileStream(P(dir + "/missing/x.svg")));
  ::chmod(file.c_str(), 0444);
  // A read-only target is refused on creation, although on Unix replacing a file needs rights on
  // the folder only.
  EXPECT_FALSE(CreateFileStream(P(file)));
}

// A stream whose writes failed (a full disk) must not put its partial file in the old one's
// place, whether the bytes went through Write or straight through the runtime's file.
TEST(WritableFileStream, FailedWritesKeepTheOldFile) {
  const std::string big(64 * 1024, 'x');
  for (const bool throughRuntime : {false, true}) {
    SCOPED_TRACE(throughRuntime ? "through the runtime" : "through Write");
    std::string dir = MakeTempFolder();
    std::string file = WriteFile(dir + "/page.svg", "old page");
    {
      // The limit is declared before the stream so that it outlives it: the flush and the
      // replacement on release still run under the full disk. 64 KiB cannot fit into 16 KiB.
      CFileSizeLimit full(16 * 1024);
      CComPtr<IStream> stream = CreateFileStream(P(file));
      ASSERT_TRUE(stream);
      if (throughRuntime) {
        // The result is ignored on purpose, because the stream itself has to notice the failure
        // when it is released.
        std::fwrite(big.data(), 1, big.size(), static_cast<CWritableFileStream*>(stream.Get())->GetFile());
      } else {
        EXPECT_EQ(stream->Write(big.data(), static_cast<ULONG>(big.size()), nullptr), E_FAIL);
      }
    }
    // Cutting to 32 characters keeps the failure message short should the big content have got
    // through.
    EXPECT_EQ(ReadFile(file).substr(0, 32), "old page");
    // A single entry means that the partial file was removed as well.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  }
}

TEST(ReadableStreamOnFile, SeeksWithinTheSizeFixedAtCreation) {
  std::string file = WriteFile(MakeTempFolder() + "/hundred", HundredBytes());
  CComPtr<IStream> stream = CreateReadableStreamOnFile(P(file));
  ASSERT_TRUE(stream);
  ULARGE_INTEGER position{};
  // A position equal to the size is allowed and means the end; 101 is refused below.
  EXPECT_EQ(stream->Seek(MakeLargeInteger(100), STREAM_SEEK_SET, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 100u);
  EXPECT_EQ(stream->Seek(MakeLargeInteger(-10), STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 90u);
  char buffer[32];
  ULONG read = 0;
  EXPECT_EQ(stream->Read(buffer, 4, &read), S_OK);
  EXPECT_EQ(std::string(buffer, read), "0123");
  EXPECT_EQ(stream->Seek(MakeLargeInteger(2), STREAM_SEEK_CUR, &position), S_OK);
  // 90 plus the 4 bytes read plus 2 gives 96.
  EXPECT_EQ(position.QuadPart, 96u);

  EXPECT_EQ(stream->Seek(MakeLargeInteger(101), STREAM_SEEK_SET, &position), STG_E_INVALIDFUNCTION);
  // The refused move did not keep position 96, where 4 bytes would remain: after it there is
  // nothing to read.
  EXPECT_EQ(stream->Read(buffer, sizeof buffer, &read), S_FALSE);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(stream->Seek(MakeLargeInteger(-1), STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream->Seek(MakeLargeInteger(0), 7, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream->Read(nullptr, 1, &read), E_FAIL);
  EXPECT_EQ(stream->Write("x", 1, nullptr), E_NOTIMPL);

  // Moves whose sum does not fit in 64 bits lie beyond the end.
  const LONGLONG kMax = std::numeric_limits<LONGLONG>::max(), kMin = std::numeric_limits<LONGLONG>::min();
  for (auto [move, origin] : {std::pair{kMax, STREAM_SEEK_CUR}, {kMax, STREAM_SEEK_END}, {kMin, STREAM_SEEK_END}}) {
    // Each round goes back to 50 first, because a refused move leaves the stream with nothing to
    // read. From 50, adding kMax would overflow.
    EXPECT_EQ(stream->Seek(MakeLargeInteger(50), STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(stream->Seek(MakeLargeInteger(move), origin, &position), STG_E_INVALIDFUNCTION) << move << " " << origin;
    EXPECT_EQ(stream->Read(buffer, sizeof buffer, &read), S_FALSE);
  }

  // Reopened for every call: growing the file does not change the size it was made with.
  WriteFile(file, HundredBytes() + "more");
  EXPECT_EQ(stream->Seek(MakeLargeInteger(0), STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 100u);
  EXPECT_FALSE(CreateReadableStreamOnFile(P(file + ".missing")));
}

TEST(ReadableStreamOnFile, CopyToStatCloneAndInterfaces) {
  std::string file = WriteFile(MakeTempFolder() + "/hundred", HundredBytes());
  CComPtr<IStream> stream = CreateReadableStreamOnFileAt(P(file), 95);
  ASSERT_TRUE(stream);

  CComPtr<IStreamOnBuffer> target = CreateBufferStream();
  ULARGE_INTEGER written{};
  EXPECT_EQ(stream->CopyTo(target, MakeULargeInteger(0), nullptr, &written), S_OK);
  EXPECT_EQ(written.QuadPart, 0u);
  EXPECT_EQ(stream->CopyTo(target, MakeULargeInteger(3), nullptr, &written), S_OK);
  EXPECT_EQ(written.QuadPart, 3u);
  // More than the rest: the rest is copied, then the copy fails.
  EXPECT_EQ(stream->CopyTo(target, MakeULargeInteger(50), nullptr, &written), E_FAIL);
  // CopyTo does not move the position: the first copy gives "567" from offset 95, and the second
  // starts at 95 again and adds "56789".
  EXPECT_EQ(target->GetText(), "56756789");

  STATSTG stat;
  // The marker value shows that STATFLAG_NONAME leaves the name pointer untouched.
  stat.pwcsName = reinterpret_cast<LPOLESTR>(0x1);
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.pwcsName, reinterpret_cast<LPOLESTR>(0x1));
  EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
  EXPECT_EQ(stat.cbSize.QuadPart, 100u);
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  // With the default flag the name is allocated even though it is empty, and the caller has to
  // release it with CoTaskMemFree.
  ASSERT_NE(stat.pwcsName, nullptr);
  EXPECT_EQ(stat.pwcsName[0], 0);
  CoTaskMemFree(stat.pwcsName);

  CComPtr<IStream> clone;
  ASSERT_EQ(stream->Clone(&clone), S_OK);
  char buffer[8];
  ULONG read = 0;
  // The clone takes over the position 95, so 5 of the 8 bytes asked for arrive.
  EXPECT_EQ(clone->Read(buffer, sizeof buffer, &read), S_OK);
  EXPECT_EQ(std::string(buffer, read), "56789");

  CComPtr<IStream> same;
  EXPECT_EQ(stream.QueryInterface(&same), S_OK);
  CComPtr<IStreamOnBuffer> other;
  EXPECT_EQ(stream.QueryInterface(&other), E_NOINTERFACE);
  // A failed query has to leave the pointer null, not pointing at the wrong interface.
  EXPECT_EQ(other.Get(), nullptr);
}

TEST(BufferStream, CollectsAndHandsOverOnce) {
  CComPtr<IStreamOnBuffer> stream = CreateBufferStream();
  ULONG written = 0;
  EXPECT_EQ(stream->Write("ab", 2, &written), S_OK);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(stream->Write("c", 1, nullptr), S_OK);
  EXPECT_EQ(stream->GetSize(), 3u);
  EXPECT_EQ(stream->GetText(), "abc");
  // GetText hands the bytes over and empties the stream, so the size has to be read before it.
  EXPECT_EQ(stream->GetSize(), 0u);
  EXPECT_EQ(stream->GetText(), "");

  std::string large(100000, 'x');
  // Ten thousand small writes make the buffer grow many times, and no byte may get lost on the
  // way.
  for (size_t i = 0; i < large.size(); i += 10) stream->Write(large.data() + i, 10, nullptr);
  EXPECT_EQ(stream->GetSize(), 100000u);
  std::unique_ptr<BYTE[]> buffer = stream->GetBuffer();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.get()), 100000), large);
  // The buffer now belongs to the caller, so a second request gets null.
  EXPECT_FALSE(stream->GetBuffer());
  EXPECT_EQ(stream->Read(buffer.get(), 1, nullptr), E_NOTIMPL);
}

TEST(TextConversion, BetweenUtf8AnsiAndWide) {
  QString astral;
  // This character takes two UTF-16 units and four UTF-8 bytes, so 1000 of them give 4000 bytes.
  // Converting the units one by one would break the pairs.
  for (int i = 0; i < 1000; ++i) astral += QString::fromUcs4(U"\U0001F600", 1);
  std::string utf8 = WideToUtf8(astral);
  EXPECT_EQ(utf8.size(), 4000u);
  EXPECT_EQ(Utf8ToWide(utf8), astral);
  EXPECT_EQ(Utf8ToWide(""), QString());
  EXPECT_EQ(Utf8ToWide("caf\xc3\xa9"), u"caf\u00e9"_qs);
  // An invalid byte becomes the replacement character and is not dropped.
  EXPECT_EQ(Utf8ToWide("a\xff"), u"a\ufffd"_qs);
  // Byte 0x80 is the euro sign in Windows-1252; Latin-1 has a control character there.
  EXPECT_EQ(AnsiToWide("caf\xe9 \x80"), u"caf\u00e9 \u20ac"_qs);
}

}  // namespace
