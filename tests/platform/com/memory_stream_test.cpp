/*
 * Exercises the IStream kept over a global memory block, then the block functions themselves.
 * Reads, writes and seeks share one position, so the tests rewind before they read back what they
 * wrote. ReadAll moves that position to the end, while Position leaves it where it is. A clone
 * shares the bytes but has its own position, and the flag given at creation decides whether the
 * block outlives the stream.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/com/com_ptr.h"
#include "platform/com/stream.h"
#include "platform/win/errors.h"

namespace {

using platform::MakeLargeInteger;
using platform::MakeULargeInteger;

// Reads from the current position, not from the start. A failed read ends the loop just as the end
// of the stream does, so the caller sees only the bytes gathered so far.
std::string ReadAll(IStream* s) {
  std::string out;
  char buf[7];  // small on purpose: reads cross the chunk boundaries
  ULONG n = 0;
  while (SUCCEEDED(s->Read(buf, sizeof buf, &n)) && n > 0) out.append(buf, n);
  return out;
}

ULONGLONG Position(IStream* s) {
  ULARGE_INTEGER pos;
  // A seek by 0 from the current position reports it without moving it.
  s->Seek(MakeLargeInteger(0), STREAM_SEEK_CUR, &pos);
  return pos.QuadPart;
}

TEST(MemoryStream, ReadsWritesAndSeeksLikeAFile) {
  CComPtr<IStream> s;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
  ULONG written = 0;
  ASSERT_EQ(s->Write("hello world", 11, &written), S_OK);
  EXPECT_EQ(written, 11u);
  EXPECT_EQ(Position(s), 11u);

  ULARGE_INTEGER pos;
  // Five back from the end of 11 bytes is 6, where "world" starts.
  ASSERT_EQ(s->Seek(MakeLargeInteger(-5), STREAM_SEEK_END, &pos), S_OK);
  EXPECT_EQ(pos.QuadPart, 6u);
  EXPECT_EQ(ReadAll(s), "world");

  // Reading at the end succeeds with nothing read.
  char c;
  // The 99 must be overwritten, so the 0 below proves that the call stored a count.
  ULONG got = 99;
  EXPECT_EQ(s->Read(&c, 1, &got), S_OK);
  EXPECT_EQ(got, 0u);

  // A seek before the start fails and leaves the position.
  EXPECT_EQ(s->Seek(MakeLargeInteger(-100), STREAM_SEEK_CUR, &pos), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(Position(s), 11u);
  // So does one whose sum does not fit in 64 bits.
  EXPECT_EQ(s->Seek(MakeLargeInteger(LLONG_MAX), STREAM_SEEK_CUR, &pos), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(Position(s), 11u);
  // Only 0, 1 and 2 are seek origins, so 7 is refused.
  EXPECT_EQ(s->Seek(MakeLargeInteger(0), 7, nullptr), STG_E_INVALIDFUNCTION);

  // Writing past the end fills the gap with what the block holds and grows the stream.
  ASSERT_EQ(s->Seek(MakeLargeInteger(20), STREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(s->Write("!", 1, nullptr), S_OK);
  STATSTG st;
  ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.type, static_cast<DWORD>(STGTY_STREAM));
  EXPECT_EQ(st.cbSize.QuadPart, 21u);
  EXPECT_EQ(st.pwcsName, nullptr);
}

TEST(MemoryStream, SetSizeTruncatesAndCloneSharesTheBytes) {
  CComPtr<IStream> s;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
  s->Write("abcdefgh", 8, nullptr);
  ASSERT_EQ(s->SetSize(MakeULargeInteger(4)), S_OK);
  // The write ended at position 8, beyond the new size of 4, so reading back needs a rewind.
  s->Seek(MakeLargeInteger(0), STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(ReadAll(s), "abcd");

  CComPtr<IStream> clone;
  ASSERT_EQ(s->Clone(&clone), S_OK);
  EXPECT_EQ(Position(clone), 4u) << "a clone starts where its source is";
  // The clone writes at its own position 4, and the source then reads "abcd" followed by these two
  // bytes.
  clone->Write("XY", 2, nullptr);
  s->Seek(MakeLargeInteger(0), STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(ReadAll(s), "abcdXY");
}

TEST(MemoryStream, CopyToMovesTheRequestedBytes) {
  CComPtr<IStream> a, b;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &a), S_OK);
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &b), S_OK);
  std::string big(200000, 'x');
  // The odd byte lies within the first 150000, so the comparison below also checks that it arrives
  // in its place.
  big[123456] = 'y';
  a->Write(big.data(), static_cast<ULONG>(big.size()), nullptr);
  a->Seek(MakeLargeInteger(0), STREAM_SEEK_SET, nullptr);
  ULARGE_INTEGER read, written;
  ASSERT_EQ(a->CopyTo(b, MakeULargeInteger(150000), &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, 150000u);
  EXPECT_EQ(written.QuadPart, 150000u);
  b->Seek(MakeLargeInteger(0), STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(ReadAll(b), big.substr(0, 150000));
  // Asking for more than is left copies what is left.
  ASSERT_EQ(a->CopyTo(b, MakeULargeInteger(1'000'000), &read, &written), S_OK);
  // The first copy left the source at 150000 of its 200000 bytes.
  EXPECT_EQ(read.QuadPart, 50000u);
}

TEST(MemoryStream, GivesItsBlockAndFreesItOnlyWhenAsked) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 3);
  {
    CGlobalLock lock(mem);
    std::memcpy(lock.Get(), "abc", 3);
  }
  {
    CComPtr<IStream> s;
    // FALSE leaves the block with the caller, who must free it after the stream is gone.
    ASSERT_EQ(CreateStreamOnHGlobal(mem, FALSE, &s), S_OK);
    EXPECT_EQ(ReadAll(s), "abc") << "the stream starts with the block's bytes";
    // ReadAll left the position at 3, so this appends and the block grows from 3 to 4 bytes under
    // the same handle.
    s->Write("d", 1, nullptr);
    HGLOBAL back = nullptr;
    ASSERT_EQ(GetHGlobalFromStream(s, &back), S_OK);
    EXPECT_EQ(back, mem);
    EXPECT_EQ(GlobalSize(mem), 4u);
  }
  // Still ours after the stream is gone.
  EXPECT_EQ(GlobalSize(mem), 4u);
  EXPECT_EQ(GlobalFree(mem), nullptr);
  EXPECT_EQ(GlobalSize(mem), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(GlobalMemory, CountsLocksAsTheSystemDoes) {
  HGLOBAL mem = GlobalAlloc(GHND, 8);
  ASSERT_NE(mem, nullptr);
  auto* p = static_cast<BYTE*>(GlobalLock(mem));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[7], 0) << "GMEM_ZEROINIT";
  EXPECT_EQ(GlobalLock(mem), p);
  EXPECT_EQ(GlobalFlags(mem) & 0xFF, 2u);
  // Two locks need two unlocks. The result is true while a lock remains and false at the last one,
  // so only the last error tells a final unlock from one too many.
  EXPECT_TRUE(GlobalUnlock(mem)) << "still locked once";
  EXPECT_FALSE(GlobalUnlock(mem));
  EXPECT_EQ(GetLastError(), NO_ERROR) << "the last unlock is not an error";
  EXPECT_FALSE(GlobalUnlock(mem));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
  EXPECT_EQ(GlobalFree(mem), nullptr);

  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  EXPECT_EQ(GlobalLock(empty), nullptr) << "a block of no bytes has no address";
  GlobalFree(empty);
}

}  // namespace
