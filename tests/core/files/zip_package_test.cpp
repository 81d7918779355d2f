/*
 * Checks packing, reading and unpacking of ZIP packages with real archives on disk. The archives
 * come from the tested functions themselves, from libzip with chosen names and modes, or from
 * records put together byte by byte. The last kind is built in a fixed order, local headers and
 * data, then central records, then the end record, because the later records hold the positions of
 * the earlier ones. Many tests compare a whole folder tree afterwards, so a stray or missing file
 * shows up as well as wrong bytes.
 */
#include "core/files/zip_package.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>

#include "core/files/file_system.h"
#include "support/environment.h"
#include "support/outside_readers.h"
#include "tests/core/files/file_helpers.h"

namespace {

using namespace files_test;
using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;


// Every file and folder below a folder, with the files' bytes.
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // Cutting off the root leaves the leading slash, so keys look like "/page.svg" and trees under
    // different roots can be compared.
    std::string name = entry.path().string().substr(root.size());
    // Folders get a marker in place of bytes, so an empty folder counts in a comparison too.
    tree[name] = entry.is_directory() ? "<folder>" : ReadFile(entry.path().string());
  }
  return tree;
}

// An archive written entry by entry, names and attributes as given.
struct RawEntry {
  std::string name;
  std::string data;
  // A regular file with rw-r--r--. Tests pass 040755 for a folder and 0120777 for a symbolic link.
  zip_uint32_t unixMode = 0100644;
};

// Returns the path it was given, so a call can stand directly as an argument. ZIP_TRUNCATE lets a
// loop reuse one file name without keeping entries of the round before.
std::string MakeArchive(const std::string& path, const std::vector<RawEntry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const RawEntry& e : entries) {
    // The final 0 tells libzip not to free the buffer: the bytes stay owned by the entries vector
    // and are read when the archive is closed.
    zip_source_t* source = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
    zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_RAW);
    // For entries of Unix origin the mode sits in the upper 16 bits of the external attributes,
    // hence the shift. This is how a test can make an entry a link.
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, e.unixMode << 16);
  }
  zip_close(archive);  // the entries' data lives until here
  return path;
}

// Gives the names as stored and in archive order. An archive that cannot be opened also gives an
// empty list, so an empty result alone does not prove that the archive is valid.
std::vector<std::string> EntryNames(const std::string& path) {
  std::vector<std::string> names;
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive, 0); ++i)
    names.emplace_back(zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW));
  // Closes without writing anything back.
  if (archive) zip_discard(archive);
  return names;
}

// Appends a little-endian number of the given width.
void Put(std::string& bytes, uint64_t value, int width) {
  // The lowest byte goes first: 5000 (0x1388) at width 4 becomes 88 13 00 00. Bytes above the
  // width are dropped, so a value must fit its field.
  for (int i = 0; i < width; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The ZIP records written by hand, for archives that libzip would not make: an entry's local
// header, its central record (method 0 stored, 8 deflated), and the end of the directory.
struct RawRecord {
  std::string name;
  uint16_t method;
  uint32_t crc;
  // "stored" is the length of the data inside the archive and "size" the length once expanded;
  // they are equal for method 0. "offset" is where the entry's local header starts, counted from
  // the beginning of the archive.
  uint64_t stored, size, offset;
};

void PutLocalHeader(std::string& bytes, const RawRecord& r) {
  bytes += "PK\3\4";
  // The format fixes the order and widths: 26 bytes here plus the 4 of the signature make a
  // 30-byte header, followed by the name. The first pair spells out its type so that the list's
  // element type can be deduced; the plain braces then convert to it.
  for (auto [v, w] : {std::pair<uint64_t, int>{20, 2},
                      {0, 2},
                      {r.method, 2},
                      {0, 2},
                      {0x21, 2},
                      {r.crc, 4},
                      {r.stored, 4},
                      {r.size, 4},
                      {r.name.size(), 2},
                      {0, 2}})
    Put(bytes, v, w);
  bytes += r.name;
}

void PutCentralRecord(std::string& bytes, const RawRecord& r) {
  bytes += "PK\1\2";
  // These fields take 42 bytes, 46 with the signature. The method, checksum and lengths repeat the
  // local header, and the last field leads back to it.
  for (auto [v, w] : {std::pair<uint64_t, int>{20, 2},
                      {20, 2},
                      {0, 2},
                      {r.method, 2},
                      {0, 2},
                      {0x21, 2},
                      {r.crc, 4},
                      {r.stored, 4},
                      {r.size, 4},
                      {r.name.size(), 2},
                      {0, 2},
                      {0, 2},
                      {0, 2},
                      {0, 2},
                      {0, 4},
                      {r.offset, 4}})
    Put(bytes, v, w);
  bytes += r.name;
}

void PutDirectoryEnd(std::string& bytes, uint64_t entries, uint64_t directory) {
  // Has to be taken before the signature is appended, so that it covers the central records and
  // nothing of the end record.
  const uint64_t size = bytes.size() - directory;
  bytes += "PK\5\6";
  for (auto [v, w] :
       {std::pair<uint64_t, int>{0, 2}, {0, 2}, {entries, 2}, {entries, 2}, {size, 4}, {directory, 4}, {0, 2}})
    Put(bytes, v, w);
}

// One stored entry's bytes behind many names: every central record points at the same local
// header (the way a few kilobytes of archive can make gigabytes of files), followed by one entry
// of its own.
std::string MakeSharedDataArchive(const std::string& path, int names) {
  std::string bytes;
  std::vector<std::pair<RawRecord, std::string>> locals;
  for (const std::string& data : {std::string(5000, 'z'), std::string("<svg/>")}) {
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    // bytes.size() is read before the header is appended, which makes it the offset of this entry.
    // "f0.bin" lies at 0 and takes 30 + 6 + 5000 bytes, so "page.svg" starts at 5036.
    const RawRecord record{
        locals.empty() ? "f0.bin" : "page.svg", 0, static_cast<uint32_t>(crc), data.size(), data.size(), bytes.size()};
    PutLocalHeader(bytes, record);
    bytes += data;
    locals.emplace_back(record, data);
  }
  const uint64_t directory = bytes.size();
  for (int i = 0; i < names; ++i) {
    // The copy keeps the checksum, the lengths and offset 0; just the name changes. With 200 names
    // the directory promises 1,000,000 bytes from 5000 stored ones.
    RawRecord shared = locals[0].first;
    shared.name = "f" + std::to_string(i) + ".bin";
    PutCentralRecord(bytes, shared);
  }
  PutCentralRecord(bytes, locals[1].first);
  // The count has one more than the shared names, for the entry of its own.
  PutDirectoryEnd(bytes, names + 1, directory);
  return WriteFile(path, bytes);
}

TEST(ZipPackages, FolderTreeRoundTripsByteExactWithNonAsciiNames) {
  std::string source = MakeTempFolder();
  WriteFile(source + "/imsmanifest.xml", "<manifest/>");
  // The length is passed because the text holds a zero byte, at which a plain C string would end:
  // 5 + 1 + 1 + 6 = 13.
  WriteFile(source + "/page1.svg", std::string("<svg>\0\xff</svg>", 13));
  // The literal is split after \x9c because the "b" that follows is a hex digit and would be read
  // as part of the escape.
  WriteFile(source + "/\xc3\x9c" "bersicht/\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab.png", std::string(70000, 'p'));
  WriteFile(source + "/images/deep/\xc3\xa9t\xc3\xa9 1.jpg", "jpeg");
  std::filesystem::create_directories(source + "/empty folder");
  std::string archive = MakeTempFolder("zip") + "/doc.pagora";

  ASSERT_TRUE(ZipFolder(F(source), P(archive)));
  std::vector<std::string> names = EntryNames(archive);
  // Files of a folder come before its subfolders, and names sort by their bytes, which puts the
  // one starting with 0xC3 after the ASCII ones. Folders have entries of their own ending in "/",
  // without which the empty folder would be lost.
  EXPECT_EQ(names, (std::vector<std::string>{"imsmanifest.xml", "page1.svg", "empty folder/", "images/", "images/deep/",
                                             "images/deep/\xc3\xa9t\xc3\xa9 1.jpg", "\xc3\x9c" "bersicht/",
                                             "\xc3\x9c" "bersicht/\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab.png"}));

  std::string target = MakeTempFolder("unzipped");
  ASSERT_TRUE(UnzipAll(P(archive), F(target)));
  EXPECT_EQ(Tree(target), Tree(source));

  // Info-ZIP's unzip checks every entry of what we wrote, the non-ASCII names included.
  const QString tested = testing_support::RunOutsideReader(QStringLiteral("unzip"),
                                                           {QStringLiteral("-tq"), QString::fromStdString(archive)});
  EXPECT_TRUE(tested.startsWith(QStringLiteral("No errors detected"))) << tested.toStdString();
}

TEST(ZipPackages, ArchivesAreReproducible) {
  std::string source = MakeTempFolder();
  WriteFile(source + "/a/b.txt", "same");
  std::string first = MakeTempFolder() + "/1.zip", second = MakeTempFolder() + "/2.zip";
  ASSERT_TRUE(ZipFolder(F(source), P(first)));
  // The time and the permissions of the source change between the two runs, so equal archives show
  // that neither gets into the file.
  SetModifiedMs(source + "/a/b.txt", 1'000'000'000'000);
  ::chmod((source + "/a/b.txt").c_str(), 0600);
  ASSERT_TRUE(ZipFolder(F(source), P(second)));
  EXPECT_EQ(ReadFile(first), ReadFile(second));
}

TEST(ZipPackages, ExtractionStaysInsideTheTargetFolder) {
  std::string dir = MakeTempFolder();
  std::string outside = dir + "/x";
  struct Case {
    const char* name;
    zip_uint32_t mode;
  } unsafe[] = {
      {"../x", 0100644},         {"/etc/x", 0100644}, {"a/../../x", 0100644}, {"..\\x", 0100644},
      {"C:\\Windows\\x", 0100644}, {"c:x", 0100644},  {"link", 0120777},
  };
  for (const Case& c : unsafe) {
    SCOPED_TRACE(c.name);
    // The second entry's data is a path outside the target. That matters for the "link" case,
    // where mode 0120777 marks a symbolic link and the data is what the link points to.
    std::string archive = MakeArchive(dir + "/bad.zip", {{"page1.svg", "<svg/>"}, {c.name, dir + "/x", c.mode}});
    std::string target = MakeTempFolder("target");
    // One refused entry makes the whole call return false, even though the others are written.
    EXPECT_FALSE(UnzipAll(P(archive), F(target)));
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists("/etc/x"));
    EXPECT_EQ(ReadFile(target + "/page1.svg"), "<svg/>");  // the safe entries are still extracted
    EXPECT_FALSE(std::filesystem::is_symlink(target + "/link"));
  }

  // A link planted in the target folder is not written through.
  std::string target = MakeTempFolder("planted");
  std::filesystem::create_directories(dir + "/elsewhere");
  ASSERT_EQ(::symlink((dir + "/elsewhere").c_str(), (target + "/images").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/victim").c_str(), (target + "/page.svg").c_str()), 0);
  std::string archive = MakeArchive(dir + "/planted.zip", {{"images/a.png", "png"}, {"page.svg", "svg"}});
  // False because of "images/a.png", which could be written only by going through the planted
  // folder link.
  EXPECT_FALSE(UnzipAll(P(archive), F(target)));
  EXPECT_FALSE(std::filesystem::exists(dir + "/elsewhere/a.png"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/victim"));
  // The planted link gave way to a real file: the content can be read here although "victim" was
  // never created.
  EXPECT_EQ(ReadFile(target + "/page.svg"), "svg");

  // Stored "\" separators are folders; a damaged archive is no archive.
  std::string windows = MakeArchive(dir + "/windows.zip", {{"Images\\Pic.PNG", "png"}, {"./page.svg", "s"}});
  std::string folder = MakeTempFolder("windows");
  // The spelling of the names is kept and a leading "./" is dropped, as the two reads below show.
  EXPECT_TRUE(UnzipAll(P(windows), F(folder)));
  EXPECT_EQ(ReadFile(folder + "/Images/Pic.PNG"), "png");
  EXPECT_EQ(ReadFile(folder + "/page.svg"), "s");
  EXPECT_FALSE(UnzipAll(P(WriteFile(dir + "/junk.zip", "PK no archive")), F(folder)));

  // Folders named with a leading dot are passed over: deleting the tree keeps them, so what they
  // held would outlive the folder it was extracted into.
  std::string hidden = MakeArchive(dir + "/hidden.zip", {{"a/..x/b.txt", "b"}, {".svn/", ""}, {".page.svg", "p"}});
  folder = MakeTempFolder("hidden");
  EXPECT_TRUE(UnzipAll(P(hidden), F(folder)));
  // Passing over a folder is no failure, and its parent "a" is not created for it either. A file
  // with a leading dot is extracted as usual.
  EXPECT_EQ(Tree(folder), (std::map<std::string, std::string>{{"/.page.svg", "p"}}));
  EXPECT_TRUE(DeleteFolderTree(F(folder)));
  EXPECT_FALSE(UnzipAll(P(dir + "/missing.zip"), F(folder)));
}

TEST(ZipPackages, EntriesAreFoundWithoutCaseOrSeparatorKind) {
  std::string dir = MakeTempFolder();
  std::string archive = MakeArchive(dir + "/doc.pagora", {{"Images\\Pic.PNG", "picture"}, {"preview.png", "preview"}});
  // Nothing has made the "out" folder yet, so the extraction has to create it.
  EXPECT_TRUE(ExtractZipEntryToFile(P(archive), u"images\\pic.png"_qs, P(dir + "/out/p.png")));
  EXPECT_EQ(ReadFile(dir + "/out/p.png"), "picture");
  EXPECT_TRUE(ExtractZipEntryToFile(P(archive), u"IMAGES/pic.png"_qs, P(dir + "/p2.png")));
  EXPECT_FALSE(ExtractZipEntryToFile(P(archive), u"missing.png"_qs, P(dir + "/p3.png")));
  EXPECT_FALSE(FileExists(P(dir + "/p3.png")));

  // Filled beforehand to show that a read replaces the content instead of appending to it, and
  // that a failed read leaves the array empty.
  QByteArray bytes("stale");
  EXPECT_TRUE(ReadZipEntry(P(archive), u"PREVIEW.PNG"_qs, bytes));
  EXPECT_EQ(bytes, QByteArray("preview"));
  EXPECT_FALSE(ReadZipEntry(P(archive), u"nothing"_qs, bytes));
  EXPECT_TRUE(bytes.isEmpty());
  EXPECT_FALSE(ReadZipEntry(P(dir + "/missing.zip"), u"preview.png"_qs, bytes));

  char buffer[4] = {};
  // The entry has 7 bytes and the buffer 4: the start is copied and the call still succeeds. No
  // terminator is added, so the string below is built with an explicit length.
  EXPECT_TRUE(ExtractZipEntryToMemory(P(archive), u"preview.png"_qs, buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer, 4), "prev");
  EXPECT_FALSE(ExtractZipEntryToMemory(P(archive), u"nothing"_qs, buffer, sizeof buffer));
  std::string empty = MakeArchive(dir + "/empty-entry.zip", {{"blank.txt", ""}});
  // An entry that exists but holds no bytes fails just like a missing one.
  EXPECT_FALSE(ExtractZipEntryToMemory(P(empty), u"blank.txt"_qs, buffer, sizeof buffer));
}

TEST(ZipPackages, NamesTooLongOrTooDeepAreRefused) {
  std::string dir = MakeTempFolder();
  auto repeat = [](const std::string& part, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += part;
    return text;
  };
  // 201 bytes with the slash, so the last two cases reach the bound on length with five and six
  // folders, while the first two test the depth with short parts.
  const std::string longFolder = std::string(200, 'n') + "/";
  struct Case {
    std::string name;
    bool extracted;
  } cases[] = {
      {repeat("a/", kMaxZipEntryFolders) + "f", true},
      {repeat("a/", kMaxZipEntryFolders + 1) + "f", false},
      {repeat("a/", 30000) + "f", false},
      {repeat(longFolder, 5) + "f", true},   // 1,006 bytes
      {repeat(longFolder, 6) + "f", false},  // 1,207 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    std::string target = MakeTempFolder("target");
    EXPECT_EQ(UnzipAll(P(MakeArchive(dir + "/deep.zip", {{"page.svg", "s"}, {c.name, "deep"}})), F(target)),
              c.extracted);
    // The overload with an error code is needed because a path of some 60,000 bytes is more than
    // the system accepts: this form returns false where the other would throw.
    std::error_code tooLong;
    EXPECT_EQ(std::filesystem::exists(target + "/" + c.name, tooLong), c.extracted);
    // The ordinary entry comes out in each case, whether or not its neighbour is refused.
    EXPECT_EQ(ReadFile(target + "/page.svg"), "s");
  }
}

TEST(ZipPackages, ExtractionIsBounded) {
  std::string dir = MakeTempFolder();
  // Entries whose data lies inside another's are refused, all of them.
  std::string target = MakeTempFolder("shared");
  // "f0.bin" is refused along with the 199 other names for the same data; "page.svg" has data of
  // its own and comes out.
  EXPECT_FALSE(UnzipAll(P(MakeSharedDataArchive(dir + "/shared.zip", 200)), F(target)));
  EXPECT_EQ(Tree(target), (std::map<std::string, std::string>{{"/page.svg", "<svg/>"}}));

  // The bound counts what comes out in all; the entry that would cross it is not left behind.
  std::string archive =
      MakeArchive(dir + "/two.zip", {{"a.bin", std::string(40000, 'a')}, {"b.bin", std::string(40000, 'b')}});
  target = MakeTempFolder("bounded");
  // The first entry brings the total to 40,000; the second would bring it to 80,000, beyond the
  // limit, although it would fit by itself.
  EXPECT_FALSE(UnzipAll(P(archive), F(target), 50000));
  EXPECT_EQ(Tree(target), (std::map<std::string, std::string>{{"/a.bin", std::string(40000, 'a')}}));
  target = MakeTempFolder("exact");
  // The limit is inclusive: a total of exactly 80,000 bytes passes.
  EXPECT_TRUE(UnzipAll(P(archive), F(target), 80000));
  EXPECT_EQ(Tree(target).size(), 2u);
}

// One deflated entry of that many zero bytes, written without holding them: the way a package of
// a few hundred kilobytes comes out as gigabytes.
std::string MakeZerosArchive(const std::string& path, const std::string& name, uint64_t zeros) {
  // One block of 1 MiB is fed again and again, so memory holds this and the compressed result but
  // never the expanded data.
  const std::string chunk(1 << 20, '\0');
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);  // raw deflate, as ZIP stores it
  std::string data;
  uLong crc = crc32(0, nullptr, 0);
  char out[1 << 16];
  // The exit test is at the bottom so that the pass with nothing left still runs with Z_FINISH,
  // which ends the stream. For 10 MiB that is the tenth pass; a count of zero also makes one pass
  // and gives a valid empty stream.
  for (uint64_t left = zeros;;) {
    const uInt take = static_cast<uInt>(std::min<uint64_t>(left, chunk.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), take);
    left -= take;
    // The cast is there because next_in may be declared without const; deflate does not write to
    // its input.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    stream.avail_in = take;
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled output buffer means that more may be waiting, so deflate is called again
    // until it leaves room.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(out);
      stream.avail_out = sizeof out;
      deflate(&stream, flush);
      data.append(out, sizeof out - stream.avail_out);
    } while (stream.avail_out == 0);
    if (left == 0) break;
  }
  deflateEnd(&stream);
  // The two lengths differ here: "stored" is the compressed one, "size" the number of zeros, which
  // must fit the header's 4-byte field. The offset is 0 because the local header opens the file.
  const RawRecord record{name, 8, static_cast<uint32_t>(crc), data.size(), zeros, 0};
  std::string bytes;
  PutLocalHeader(bytes, record);
  bytes += data;
  const uint64_t directory = bytes.size();
  PutCentralRecord(bytes, record);
  PutDirectoryEnd(bytes, 1, directory);
  return WriteFile(path, bytes);
}

// An entry beyond both the expansion ratio and the floor is refused by every read, whatever the
// caller's limit; one beyond only its ratio (small) comes out whole.
TEST(ZipPackages, CompressionBombsAreRefused) {
  const std::string dir = MakeTempFolder();
  const std::string bomb = MakeZerosArchive(dir + "/bomb.pagora", "page0.svg", kExpansionFloor + (1 << 20));
  // Makes sure the archive really tests the rule: even at the greatest allowed ratio its bytes
  // would stay below the floor, while the entry expands to 1 MiB above it.
  ASSERT_LT(std::filesystem::file_size(bomb) * kMaxExpansionRatio, static_cast<uint64_t>(kExpansionFloor));
  const std::string target = MakeTempFolder("bomb");
  EXPECT_FALSE(UnzipAll(P(bomb), F(target)));
  // Not even a partly written file remains.
  EXPECT_EQ(Tree(target), (std::map<std::string, std::string>{}));
  EXPECT_FALSE(ExtractZipEntryToFile(P(bomb), u"page0.svg"_qs, P(dir + "/page0.svg")));
  EXPECT_FALSE(FileExists(P(dir + "/page0.svg")));
  QByteArray bytes;
  // Passing a limit explicitly does not lift the check on the ratio.
  EXPECT_FALSE(ReadZipEntry(P(bomb), u"page0.svg"_qs, bytes, kDefaultUnzipLimit));
  EXPECT_TRUE(bytes.isEmpty());

  const std::string dense = MakeZerosArchive(dir + "/dense.pagora", "page0.svg", 10 << 20);
  EXPECT_TRUE(UnzipAll(P(dense), F(MakeTempFolder("dense"))));
  EXPECT_TRUE(ReadZipEntry(P(dense), u"page0.svg"_qs, bytes, 10 << 20));
  EXPECT_EQ(bytes.size(), 10 << 20);
  // One byte less than the entry's size is enough to refuse it, and the array is emptied instead
  // of holding a shortened result.
  EXPECT_FALSE(ReadZipEntry(P(dense), u"page0.svg"_qs, bytes, (10 << 20) - 1));  // the caller's own limit
  EXPECT_TRUE(bytes.isEmpty());
}

TEST(ZipPackages, NamesThatAreNotUtf8AreKeptAsTheyAre) {
  std::string source = MakeTempFolder();
  // A lone 0xE9 before "." is no valid UTF-8, and 0xFF never occurs in it, so a conversion through
  // Unicode text could lose these bytes.
  WriteFile(source + "/caf\xe9.txt", "latin");
  WriteFile(source + "/sub\xff/x.txt", "x");
  WriteFile(source + "/ok.txt", "ok");
  std::string archive = MakeTempFolder("zip") + "/doc.pagora";
  ASSERT_TRUE(ZipFolder(F(source), P(archive)));
  std::vector<std::string> names = EntryNames(archive);
  EXPECT_NE(std::find(names.begin(), names.end(), "caf\xe9.txt"), names.end());
  std::string target = MakeTempFolder("unzipped");
  ASSERT_TRUE(UnzipAll(P(archive), F(target)));
  // Equal trees show that the raw bytes survive both directions, in folder names as well as file
  // names.
  EXPECT_EQ(Tree(target), Tree(source));
}

TEST(ZipPackages, ArchivesAreSavedLikeEveryFile) {
  std::string dir = MakeTempFolder();
  std::string source = MakeTempFolder("source");
  WriteFile(source + "/page.svg", "<svg/>");
  // Written through a link to the package, and nothing left beside it.
  std::string real = WriteFile(dir + "/real.pagora", "old");
  ASSERT_EQ(::symlink(real.c_str(), (dir + "/link.pagora").c_str()), 0);
  ASSERT_TRUE(ZipFolder(F(source), P(dir + "/link.pagora")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.pagora"));
  EXPECT_EQ(EntryNames(real), (std::vector<std::string>{"page.svg"}));
  ASSERT_TRUE(AddFileToZip(P(dir + "/link.pagora"), u"notes.txt"_qs, P(WriteFile(dir + "/n.txt", "n"))));
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.pagora"));
  EXPECT_EQ(EntryNames(real), (std::vector<std::string>{"page.svg", "notes.txt"}));
  // The package, the link to it and "n.txt": no scratch file is left from either save.
  EXPECT_EQ(Tree(dir).size(), 3u);

  // A package that cannot be replaced keeps its content.
  std::string locked = WriteFile(dir + "/locked.pagora", "old");
  ::chmod(locked.c_str(), 0444);
  // Renaming a new file over this one would need write permission for the folder alone, so the
  // refusal has to come from the state of the file itself.
  EXPECT_FALSE(ZipFolder(F(source), P(locked)));
  EXPECT_EQ(ReadFile(locked), "old");
  EXPECT_EQ(Tree(dir).size(), 4u);
}

TEST(ZipPackages, AnEntryBeyondTheLimitIsNotExtracted) {
  std::string dir = MakeTempFolder();
  std::string archive = MakeArchive(dir + "/doc.pagora", {{"preview.png", std::string(100000, 'x')}});
  EXPECT_TRUE(ExtractZipEntryToFile(P(archive), u"preview.png"_qs, P(dir + "/exact.png"), 100000));
  EXPECT_EQ(ReadFile(dir + "/exact.png").size(), 100000u);
  // 99,999 is one byte short of the entry, while the exact size above passes. The refused
  // extraction leaves no file behind.
  EXPECT_FALSE(ExtractZipEntryToFile(P(archive), u"preview.png"_qs, P(dir + "/over.png"), 99999));
  EXPECT_FALSE(FileExists(P(dir + "/over.png")));
  WriteFile(dir + "/kept.png", "before");
  EXPECT_FALSE(ExtractZipEntryToFile(P(archive), u"preview.png"_qs, P(dir + "/kept.png"), 10));
  // A failed extraction leaves an existing target as it was, so the target must not be emptied
  // before the entry is known to fit.
  EXPECT_EQ(ReadFile(dir + "/kept.png"), "before");
  // The archive, "exact.png" and "kept.png".
  EXPECT_EQ(Tree(dir).size(), 3u) << "no scratch file beside the target";
}

TEST(ZipPackages, FirstSoundEntry) {
  std::string dir = MakeTempFolder();
  std::string archive =
      MakeArchive(dir + "/item.galleryitem", {{"page1.svg", "svg"}, {"sounds/", "", 040755}, {"sounds/ding.wav", "RIFF"}});
  // The folder's own entry "sounds/" comes first but is passed over; the first file below it is
  // taken.
  EXPECT_TRUE(ExtractFirstSoundEntry(P(archive), P(dir + "/sound.wav")));
  EXPECT_EQ(ReadFile(dir + "/sound.wav"), "RIFF");
  std::string silent = MakeArchive(dir + "/silent.zip", {{"sounds/", "", 040755}, {"Sounds/x.wav", "x"}});
  // The prefix is compared with case, unlike the lookup of an entry by name, so "Sounds/x.wav"
  // does not count and the bare folder is not enough.
  EXPECT_FALSE(ExtractFirstSoundEntry(P(silent), P(dir + "/none.wav")));
}

TEST(ZipPackages, SingleFilesAndReplacedEntries) {
  std::string dir = MakeTempFolder();
  std::string log = WriteFile(dir + "/usage.log", "line\r\n");
  std::string archive = dir + "/usage.zip";
  EXPECT_TRUE(ZipSingleFile(P(log), P(archive)));
  // The entry gets the file's name without its folder.
  EXPECT_EQ(EntryNames(archive), std::vector<std::string>{"usage.log"});
  EXPECT_FALSE(ZipSingleFile(P(dir + "/missing.log"), P(dir + "/other.zip")));
  EXPECT_FALSE(FileExists(P(dir + "/other.zip")));

  std::string update = WriteFile(dir + "/i18n.xml", "<i18n/>");
  EXPECT_TRUE(AddFileToZip(P(archive), u"Usage.LOG"_qs, P(update)));
  EXPECT_TRUE(AddFileToZip(P(archive), u"sub\\i18n.xml"_qs, P(update)));
  // "Usage.LOG" replaced the existing entry, which keeps its place and its stored spelling, while
  // the backslash in the new name was stored as "/".
  EXPECT_EQ(EntryNames(archive), (std::vector<std::string>{"usage.log", "sub/i18n.xml"}));
  QByteArray bytes;
  ASSERT_TRUE(ReadZipEntry(P(archive), u"usage.log"_qs, bytes));
  EXPECT_EQ(bytes, QByteArray("<i18n/>"));
  // Adding needs an existing archive; a missing one is an error and not a reason to create it.
  EXPECT_FALSE(AddFileToZip(P(dir + "/missing.zip"), u"a"_qs, P(update)));
  EXPECT_FALSE(AddFileToZip(P(archive), u"b"_qs, P(dir + "/missing.xml")));

  std::string emptyFolder = MakeTempFolder();
  EXPECT_TRUE(ZipFolder(F(emptyFolder), P(dir + "/empty.zip")));
  EXPECT_TRUE(EntryNames(dir + "/empty.zip").empty());
  // This also proves that the empty archive can be opened, which the empty list of names above
  // does not show.
  EXPECT_TRUE(UnzipAll(P(dir + "/empty.zip"), F(MakeTempFolder())));
  EXPECT_FALSE(ZipFolder(F(dir + "/missing"), P(dir + "/never.zip")));
}

}  // namespace
