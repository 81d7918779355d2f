/*
 * Starts the built host program as a child process and checks what a desktop's thumbnail service
 * can see of it: exit code, standard error, the PNG it writes and what it leaves behind. A test
 * makes a package in its own folder, calls RunHost, which puts the host's path before the
 * arguments and hands them to RunProgram, and then examines the CRun and the output file. Expected
 * pixels come from the server library, loaded into the test's own process by ServerThumbnail.
 * After each test the fixture looks for files left in the system's temporary folder.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QTransform>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>

#include "platform/com/stream.h"
#include "platform/win/gdi.h"
#include "tests/Source/Components/pgrthumbs/server_fixture.h"

extern char** environ;

namespace {

using namespace pgrthumbs_test;
using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;

struct CRun {
  // Stays -1 when the program could not be started or waited for, which matches none of the codes
  // 0, 1 and 2 that the tests expect.
  int exitCode = -1;
  std::string errors;  // what the program wrote to its standard error
};

// Variables to set (or, without a value, to remove) for a child.
using Environment = std::map<std::string, std::optional<std::string>>;

// Runs a program as a desktop's thumbnail service runs it: arguments as bytes, the environment
// changed as given, standard error kept.
CRun RunProgram(const std::vector<std::string>& arguments, const Environment& changes = {}) {
  // Inherited variables named in the changes are dropped first, whether they get a new value or
  // not, so that no name appears twice. With TMPDIR set and XDG_RUNTIME_DIR given no value, both
  // inherited entries go and only TMPDIR is added again.
  std::vector<std::string> variables;
  for (char** v = environ; *v; ++v) {
    const std::string variable = *v;
    if (!changes.contains(variable.substr(0, variable.find('=')))) variables.push_back(variable);
  }
  for (const auto& [name, value] : changes)
    if (value) variables.push_back(name + "=" + *value);
  // These arrays only point into the strings of arguments and variables, so neither vector may
  // change until posix_spawn has returned. Both need a null pointer as their end mark.
  std::vector<char*> argv, envp;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  const std::string errorFile = MakeTempFolder("run") + "/stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // A file, unlike a pipe, needs no reader while the child runs: the parent can simply wait, and a
  // child that prints a lot cannot block on a full pipe.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  CRun run;
  // The program is not searched for in PATH, so callers pass a path as the first argument. A
  // failure comes back as the return value, not in errno.
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(started, 0) << argv[0];
  int status = 0;
  if (started != 0 || ::waitpid(pid, &status, 0) != pid) return run;
  // Death by a signal is reported as a shell does it: signal 11 becomes 139, so a crash is not
  // taken for the host's own 1 or 2.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.errors = ReadFile(errorFile);
  return run;
}

// The arguments are taken by value, so that putting the host's path in front leaves the caller's
// list as it was.
CRun RunHost(std::vector<std::string> arguments, const Environment& changes = {}) {
  arguments.insert(arguments.begin(), PGRTHUMBS_HOST);
  return RunProgram(arguments, changes);
}

// Each entry below the folder, by its path relative to it.
std::set<std::string> EntriesBelow(const std::string& folder) {
  // Folders are listed too, unlike in FilesBelow, so an empty folder left behind also shows up.
  std::set<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    entries.insert(std::filesystem::relative(entry.path(), folder).string());
  return entries;
}

// Sets both the access and the modification time. Call it after the last change inside a folder,
// because making an entry there sets the folder's modification time to now again.
void Backdate(const std::string& path, int seconds) {
  const struct timespec then { ::time(nullptr) - seconds, 0 };
  const struct timespec times[2] = {then, then};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class ThumbnailHost : public ::testing::Test {
 protected:
  // FilesBelow leaves out folders, so only files count here. The test's own documents must
  // therefore lie outside the system's temporary folder.
  void TearDown() override { EXPECT_EQ(FilesBelow(SystemTempFolder()), std::set<std::string>{}); }
  const std::string folder = MakeTempFolder("documents");
};

TEST_F(ThumbnailHost, TurnsADocumentIntoAPngOfTheSizeAskedFor) {
  const std::string package = MakeDocument(folder + "/doc.pagora", TwoColourPicture(400, 300));
  const std::string output = folder + "/thumbnail.png";
  const CRun run = RunHost({"-s", "128", package, output});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  QImage thumbnail;
  ASSERT_TRUE(thumbnail.load(QString::fromStdString(output), "PNG"));
  EXPECT_EQ(thumbnail.size(), QSize(128, 128));
  // 400 x 300 shrinks by 128 / 400 = 0.32 to 128 x 96. The 32 rows left over are shared out above
  // and below, so the picture starts at row 32 / 2 = 16, and DrawnRect sees the margins as white.
  EXPECT_EQ(DrawnRect(thumbnail), QRect(0, 16, 128, 96));
}

// What the server itself gives for the package at size x size; a null image for a failure.
QImage ServerThumbnail(const std::string& package, int size) {
  // Declared before the COM pointers so that it is destroyed after them: its destructor expects
  // that no object is alive any more, which holds only once they have released theirs.
  const CServerLibrary server;
  CComPtr<IExtractImage2> extractor = server.Create();
  CComPtr<IPersistFile> persist;
  if (!extractor || FAILED(extractor.QueryInterface(&persist))) return {};
  WCHAR location[MAX_PATH];
  DWORD priority = IEIT_PRIORITY_NORMAL;
  DWORD flags = IEIFLAG_ASPECT;
  const SIZE wanted{size, size};
  HBITMAP bitmap = nullptr;
  // The order matters: Load names the package, GetLocation hands over the size and the flags, and
  // Extract makes the bitmap from both. The first failure ends the chain, so no later step runs
  // without the earlier ones.
  if (FAILED(persist->Load(U16(package).c_str(), STGM_READ)) ||
      FAILED(extractor->GetLocation(location, MAX_PATH, &priority, &wanted, 32, &flags)) ||
      FAILED(extractor->Extract(&bitmap)))
    return {};
  QImage image;
  // The picture is taken before DeleteObject ends the use of the handle. RGB32 is also what the
  // host's PNG is converted to, since images of different formats do not compare as equal.
  if (const QImage* bitmapImage = platform::BitmapImage(bitmap))
    image = bitmapImage->convertToFormat(QImage::Format_RGB32);
  DeleteObject(bitmap);
  return image;
}

// Whichever way the host makes a thumbnail (most without Qt, the rest through the server), it
// writes the pixels of the server's bitmap.
TEST_F(ThumbnailHost, TheThumbnailHasThePixelsOfTheServersBitmap) {
  const auto png = [](const QImage& image) { return PngBytes(image); };
  // The sides do not scale to whole numbers: at 96 the height becomes 250 x 96 / 333 = 72.07, so
  // the host and the server have to round alike to give the same pixels.
  const QImage gradient = GradientPicture({333, 250}, QImage::Format_ARGB32);
  // These bytes go into an entry called "preview.png", so the format has to be told from the
  // content and not from the name. The gradient is converted first because JPEG holds no
  // transparency.
  QByteArray jpeg;
  QBuffer jpegBuffer(&jpeg);
  jpegBuffer.open(QIODevice::WriteOnly);
  gradient.convertToFormat(QImage::Format_RGB32).save(&jpegBuffer, "JPEG");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    int size;
  };
  // No case states its own expected pixels; it only has to give the same through both routes. In
  // the case with "Images/preview.png" that entry is empty, so taking it for the preview would
  // yield no picture at all.
  const Case cases[] = {
      {"see-through, shrunk", {{"preview.png", png(gradient)}}, 96},
      {"tall, shrunk to an odd size", {{"preview.png", png(gradient.transformed(QTransform().rotate(90)))}}, 77},
      {"at its own size", {{"preview.png", png(GradientPicture({64, 64}, QImage::Format_ARGB32))}}, 64},
      {"grey", {{"preview.png", png(gradient.convertToFormat(QImage::Format_Grayscale8))}}, 50},
      {"16 bits a channel", {{"preview.png", png(gradient.convertToFormat(QImage::Format_RGBA64))}}, 50},
      {"a palette", {{"preview.png", png(gradient.convertToFormat(QImage::Format_Indexed8))}}, 50},
      {"the name in another case", {{"Images/preview.png", ""}, {"PREVIEW.png", png(gradient)}}, 40},
      {"a name that is not ASCII before it", {{"Pr\xc3\xa9sentation.svg", ""}, {"preview.png", png(gradient)}}, 40},
      {"too small to draw", {{"preview.png", png(TwoColourPicture(2, 50))}}, 40},
      {"cut short", {{"preview.png", png(gradient).substr(0, 3000)}}, 40},
      {"enlarged", {{"preview.png", png(GradientPicture({30, 20}, QImage::Format_ARGB32))}}, 64},
      {"interlaced, shrunk", {{"preview.png", InterlacedPngBytes(gradient)}}, 96},
      {"interlaced, enlarged",
       {{"preview.png", InterlacedPngBytes(GradientPicture({30, 20}, QImage::Format_ARGB32))}},
       64},
      {"a JPEG", {{"preview.png", jpeg.toStdString()}}, 64},
  };
  // Each round overwrites the package and the thumbnail of the round before. A failed ASSERT ends
  // the whole test, not just its case, and the trace names the case it happened in.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string package = MakePackage(folder + "/doc.pagora", c.entries);
    const QImage expected = ServerThumbnail(package, c.size);
    // A null image means that the server failed, and comparing the host with that would prove
    // nothing.
    ASSERT_FALSE(expected.isNull());
    const std::string output = folder + "/thumbnail.png";
    const CRun run = RunHost({"-s", std::to_string(c.size), package, output});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    QImage thumbnail;
    ASSERT_TRUE(thumbnail.load(QString::fromStdString(output), "PNG"));
    EXPECT_EQ(thumbnail.convertToFormat(QImage::Format_RGB32), expected);
  }
}

// A service that makes the output file itself and reads the picture back through its own handle.
TEST_F(ThumbnailHost, TheOutputIsWrittenIntoTheFileTheCallerHoldsOpen) {
  const std::string package = MakeDocument(folder + "/doc.pagora", TwoColourPicture(40, 30));
  const std::string output = WriteFile(folder + "/tumbler-1234.png", "");
  // Opened before the run on purpose. If the host put a new file in place of this one, the
  // descriptor would still refer to the old, empty file and the read below would return 0 bytes.
  const int held = ::open(output.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const CRun run = RunHost({"-s", "64", package, output});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // 64 KiB is ample: the pixels of 64 x 64 at 4 bytes each take 16384 bytes even before
  // compression.
  std::string bytes(1 << 16, '\0');
  const ssize_t n = ::pread(held, bytes.data(), bytes.size(), 0);
  ::close(held);
  ASSERT_GT(n, 0);
  QImage thumbnail;
  ASSERT_TRUE(thumbnail.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(n), "PNG"));
  EXPECT_EQ(thumbnail.size(), QSize(64, 64));
}

TEST_F(ThumbnailHost, AUsageErrorPrintsTheUsage) {
  const std::string package = MakeDocument(folder + "/doc.pagora", TwoColourPicture(40, 30));
  const std::string output = folder + "/thumbnail.png";
  // Wrong counts of arguments, sizes that are refused (0, 4097 and a number with a letter after
  // it, which a lenient parser would read as 12) and an unknown option. All of them must give 2,
  // which sets them apart from the 1 of a failed thumbnail.
  const std::vector<std::string> wrong[] = {
      {},
      {package, output},
      {"-s", "128", package},
      {"-s", "0", package, output},
      {"-s", "4097", package, output},
      {"-s", "12x", package, output},
      {"--size", "128", package, output},
      {"-s", "128", package, output, "more"},
  };
  for (const auto& arguments : wrong) {
    const CRun run = RunHost(arguments);
    EXPECT_EQ(run.exitCode, 2);
    // Searching backwards from position 0 can only match at the very start, so this tests a prefix
    // and lets more text follow.
    EXPECT_EQ(run.errors.rfind("Usage: pgrthumbs-host -s SIZE INPUT OUTPUT.png\n", 0), 0u) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(output));
  }
}

// A package whose only entry, "preview.png", is stored as it is (not compressed).
std::string StoredPreviewPackage(const std::string& path, const std::string& preview) {
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  // libzip does not copy the buffer and reads it only in zip_close, so the preview must live until
  // then. The last argument, 0, leaves freeing the memory to its owner.
  zip_source_t* source = zip_source_buffer(archive, preview.data(), preview.size(), 0);
  const zip_int64_t index = zip_file_add(archive, "preview.png", source, ZIP_FL_ENC_RAW);
  // Stored bytes appear in the archive unchanged, which lets a test find a known text in the file
  // and alter it.
  zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  zip_close(archive);
  return path;
}

TEST_F(ThumbnailHost, AFailurePrintsItsResultAndWritesNothing) {
  // The output exists beforehand, so that a failing run can be seen to leave an older thumbnail
  // untouched, not merely to create none.
  const std::string output = WriteFile(folder + "/thumbnail.png", "the thumbnail of before");
  const std::string noPreview = MakePackage(folder + "/plain.pagora", {{"page0.svg", "<svg/>"}});
  const std::string whole = ReadFile(MakeDocument(folder + "/whole.pagora", TwoColourPicture(40, 30)));
  // A ZIP archive has its directory at the end, so the first 100 bytes alone cannot be opened as
  // one.
  const std::string truncated = WriteFile(folder + "/cut.pagora", whole.substr(0, 100));
  // A picture that decodes whole, in an entry that fails after it: past the bound, or damaged
  // where the decoder stops reading (its checksum no longer matches).
  const std::string png = PngBytes(TwoColourPicture(40, 30));
  // The zeros alone fill the bound, so the entry exceeds it by the length of the PNG. They
  // compress well, which keeps the archive small.
  const std::string oversized =
      MakePackage(folder + "/oversized.pagora",
                  {{"preview.png", png + std::string(static_cast<size_t>(pgrthumbs::kMaxPreviewBytes), '\0')}});
  std::string damagedTail = ReadFile(StoredPreviewPackage(folder + "/tail.pagora", png + "trailing bytes"));
  // One changed letter behind the complete PNG is enough: the picture still decodes, but the entry
  // no longer matches the CRC-32 recorded for it.
  damagedTail[damagedTail.find("trailing bytes")] = 'T';
  WriteFile(folder + "/tail.pagora", damagedTail);
  // Packages that exist but give no thumbnail end in 0x80004005, paths that lead to no file in
  // 0x80070057. For the latter only the code is compared, not the message before it. The dangling
  // link may be made after this list, which holds just its path.
  const std::pair<std::string, std::string> failures[] = {
      {noPreview, "Unspecified error (0x80004005)"}, {truncated, "Unspecified error (0x80004005)"},
      {oversized, "Unspecified error (0x80004005)"}, {folder + "/tail.pagora", "Unspecified error (0x80004005)"},
      {folder + "/missing.pagora", "(0x80070057)"},  {folder + "/dangling.pagora", "(0x80070057)"},
  };
  std::filesystem::create_symlink(folder + "/gone.pagora", folder + "/dangling.pagora");
  for (const auto& [input, result] : failures) {
    SCOPED_TRACE(input);
    const CRun run = RunHost({"-s", "96", input, output});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors.rfind("pgrthumbs-host: " + input + ": ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find(result), std::string::npos) << run.errors;
    EXPECT_EQ(ReadFile(output), "the thumbnail of before");
  }
}

// A sandbox gives the host a fresh temporary folder and no runtime folder, and looks for what is
// left in it afterwards.
TEST_F(ThumbnailHost, ARunInASandboxLeavesItsTemporaryFolderAsItFoundIt) {
  const std::string document = MakeDocument(folder + "/doc.pagora", TwoColourPicture(40, 30));
  const std::string noPreview = MakePackage(folder + "/plain.pagora", {{"page0.svg", "<svg/>"}});
  const std::pair<std::string, int> runs[] = {{document, 0}, {noPreview, 1}, {folder + "/missing.pagora", 1}};
  for (const auto& [input, exitCode] : runs) {
    SCOPED_TRACE(input);
    const std::string sandboxTemp = MakeTempFolder("sandbox-tmp");
    const CRun run = RunHost({"-s", "96", input, folder + "/thumbnail.png"},
                             {{"TMPDIR", sandboxTemp}, {"XDG_RUNTIME_DIR", std::nullopt}});
    EXPECT_EQ(run.exitCode, exitCode) << run.errors;
    if (exitCode == 0) {
      EXPECT_EQ(run.errors, "");
    }
    // Qt prints a warning to standard error when this variable is not set. It must not show up in
    // failing runs either, whose own message makes the check for empty output above unusable.
    EXPECT_EQ(run.errors.find("XDG_RUNTIME_DIR"), std::string::npos) << run.errors;
    EXPECT_EQ(EntriesBelow(sandboxTemp), std::set<std::string>{});
  }
}

TEST_F(ThumbnailHost, TheFolderOfAKilledRunIsRemovedByALaterRun) {
  const std::string temp = MakeTempFolder("shared-tmp");
  platform::CProcess ended;  // a process that has ended: its number names no running process
  ASSERT_TRUE(ended.Start({u"/bin/true"}));
  ASSERT_EQ(ended.Wait(INFINITE), WAIT_OBJECT_0);
  const std::string gone = std::to_string(ended.Id());
  // The test's own process is certain to be running for as long as the host looks at the folders.
  const std::string alive = std::to_string(::getpid());
  struct Leftover {
    std::string name;
    std::string file;  // what it holds
    int age;           // seconds since it was last changed
    bool removed;
  };
  const std::string scratch = "pagora-0/ShellThumbnail.png";
  // A folder goes only if its name is "pgrthumbs-", the number of an ended process, "-" and six
  // characters, if it is old enough, and if it holds something a run makes. Each entry that stays
  // breaks one of these rules: "Ab12C" has five characters, "runtime.txt" only begins like
  // "runtime", and an age of 0 seconds is too young where 120 is enough.
  const Leftover leftovers[] = {
      {"pgrthumbs-" + gone + "-Ab12Cd", scratch, 120, true},                           // killed
      {"pgrthumbs-" + gone + "-Qr90St", "pagora-1000-x1Y2z3/scratch.png", 120, true},  // killed, fallback scratch
      {"pgrthumbs-" + gone + "-Uv12Wx", "runtime/.keep", 120, true},                   // killed in Qt's start-up
      {"pgrthumbs-" + gone + "-Ef34Gh", scratch, 0, false},                            // too fresh to judge
      {"pgrthumbs-" + alive + "-Ij56Kl", scratch, 120, false},                         // still running
      {"other-" + gone + "-Mn78Op", scratch, 120, false},                              // not ours
      // A user's folders that share the prefix: not of the run form, or holding what no run makes.
      {"pgrthumbs-notes", "notes.txt", 120, false},
      {"pgrthumbs-" + gone, scratch, 120, false},
      {"pgrthumbs-" + gone + "-Ab12C", scratch, 120, false},
      {"pgrthumbs-" + gone + "-Ab12Cd-old", scratch, 120, false},
      {"pgrthumbs-x" + gone + "-Ab12Ce", scratch, 120, false},
      {"pgrthumbs-" + gone + "-Yz34Ab", "notes.txt", 120, false},
      {"pgrthumbs-" + gone + "-Cd56Ef", "runtime.txt", 120, false},
      {"pgrthumbs-" + gone + "-Gh78Ij", "pagora-notes/a.txt", 120, false},
      {"pgrthumbs-" + gone + "-Kl90Mn", "document.pagora", 120, false},  // a run links it, never writes it
  };
  for (const Leftover& l : leftovers) {
    WriteFile(temp + "/" + l.name + "/" + l.file, std::string(1 << 20, 'x'));
    // Comes after the write, which would otherwise make the folder look fresh again. Only the top
    // folder is set back; what lies inside keeps its new time, so the age has to be judged by the
    // top folder.
    Backdate(temp + "/" + l.name, l.age);
  }
  const std::string package = MakeDocument(folder + "/doc.pagora", TwoColourPicture(40, 30));
  const CRun run = RunHost({"-s", "32", package, folder + "/thumbnail.png"}, {{"TMPDIR", temp}});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  for (const Leftover& l : leftovers) {
    // Looks for the file and not just its folder, so a folder that should stay but was emptied is
    // noticed too.
    EXPECT_EQ(std::filesystem::exists(temp + "/" + l.name + "/" + l.file), !l.removed) << l.name << "/" << l.file;
  }
}

TEST_F(ThumbnailHost, FileNamesAreTakenAsBytes) {
  // The byte E9 would open a sequence of three bytes in UTF-8, and the "s" after it cannot
  // continue one. A name converted to UTF-16 and back on the way would no longer name this file.
  const std::string latin1 = "Pr\xe9sentation";  // not valid UTF-8
  const std::string package = MakeDocument(folder + "/" + latin1 + ".pagora", TwoColourPicture(40, 30));
  const std::string output = folder + "/" + latin1 + ".png";
  const CRun run = RunHost({"-s", "48", package, output});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  QImage thumbnail;
  // Read as bytes, not loaded by name: a QString cannot carry the invalid byte, so Qt would look
  // for a different file.
  ASSERT_TRUE(thumbnail.loadFromData(QByteArray::fromStdString(ReadFile(output)), "PNG"));
  EXPECT_EQ(thumbnail.size(), QSize(48, 48));
}

// The value of a key of the thumbnailer entry, with the key file's escapes undone.
std::string EntryValue(const std::string& entry, const std::string& key) {
  std::smatch match;
  // The key must stand at the start of a line, so asking for "Exec" does not find the end of
  // "TryExec=". A key that is absent gives an empty string.
  if (!std::regex_search(entry, match, std::regex("(^|\n)" + key + "=([^\n]*)"))) return {};
  // The pattern matches two backslashes and puts one in their place.
  return std::regex_replace(match[2].str(), std::regex(R"(\\\\)"), "\\");
}

// Installed as a desktop finds it: the entry's command line runs the installed host (split into
// arguments by shell rules, as the services split it), and the document type names its icon.
TEST_F(ThumbnailHost, AnInstallationUnderAPrefixWithBlanksWorks) {
  // The blanks, quotes and dollar sign are part of the folder's name. RunProgram uses no shell, so
  // they reach the installation unchanged; only the installed Exec line has to quote them.
  const std::string prefix = MakeTempFolder("install") + "/my \"programs\" $HOME";
  const CRun install = RunProgram({CMAKE_COMMAND, "--install", PROJECT_BUILD_DIR, "--prefix", prefix});
  ASSERT_EQ(install.exitCode, 0) << install.errors;

  const std::string entry = ReadFile(prefix + "/share/thumbnailers/pagora.thumbnailer");
  // This value is a plain path and not a command line, so it is used as a file name without any
  // shell splitting.
  EXPECT_TRUE(std::filesystem::exists(EntryValue(entry, "TryExec"))) << entry;
  std::string command = EntryValue(entry, "Exec");
  const std::string package = MakeDocument(folder + "/doc.pagora", TwoColourPicture(40, 30));
  const std::string output = folder + "/thumbnail.png";
  // Each code has to be present: if one is missing, find returns npos and replace throws, which
  // fails the test. The single quotes keep a value together as one argument, so "%s" turns into
  // '64'.
  for (const auto& [code, value] : {std::pair{"%s", std::string("64")}, {"%i", package}, {"%o", output}})
    command.replace(command.find(code), 2, "'" + value + "'");
  // With exec the host takes the place of the shell, so the exit code or signal seen here is the
  // host's own.
  const CRun run = RunProgram({"/bin/sh", "-c", "exec " + command});
  ASSERT_EQ(run.exitCode, 0) << command << "\n" << run.errors;
  QImage thumbnail;
  EXPECT_TRUE(thumbnail.load(QString::fromStdString(output), "PNG"));

  std::smatch icon;
  const std::string mime = ReadFile(prefix + "/share/mime/packages/pagora.xml");
  // The backslash keeps the bracket and quote from ending the raw string early; the expression
  // reads it as a plain quote.
  ASSERT_TRUE(std::regex_search(mime, icon, std::regex(R"(<icon name="([^"]+)\"/>)"))) << mime;
  const std::string theme = prefix + "/share/icons/hicolor/";
  EXPECT_TRUE(std::filesystem::exists(theme + "scalable/mimetypes/" + icon[1].str() + ".svg"));
  // A file that is missing or cannot be decoded gives a null image, whose width is 0, so this
  // checks more than that the file exists.
  for (const char* size : {"16x16", "48x48", "256x256"})
    EXPECT_TRUE(QImage(QString::fromStdString(theme + size + "/mimetypes/" + icon[1].str() + ".png")).width() > 0)
        << size;
}

}  // namespace
