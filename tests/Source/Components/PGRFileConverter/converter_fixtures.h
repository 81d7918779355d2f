// Fixtures of the converter's tests: legacy binary documents made with the structured-file
// library's writer from the byte layouts, legacy XML documents converted in-process, and the
// program run as a child with its output kept.
#pragma once

#include <fcntl.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Source/Components/PGRFileConverter/conversion_pipeline.h"
#include "Source/Components/PGRFileConverter/vqk_package_converter.h"
#include "tests/support/environment.h"

// Declared here for posix_spawn, which takes the child's environment as an argument.
extern char** environ;

namespace converter_test {

// Little-endian byte builders of the legacy layouts.
struct Bytes {
  // Each builder appends here and returns the object, so a record reads as one chain in stream
  // order.
  std::string data;
  Bytes& Byte(int v) {
    data.push_back(char(v));
    return *this;
  }
  // Low byte first: 0x1234 becomes 34 12.
  Bytes& Word(int v) { return Byte(v & 0xFF).Byte(v >> 8 & 0xFF); }
  // 0x3A3F85E0 becomes 3F 3A E0 85. The cast to unsigned keeps the sign from spreading in the
  // shift.
  Bytes& Long(int32_t v) { return Word(int(uint32_t(v) >> 16)).Word(v & 0xFFFF); }  // high word first
  // Low word first, unlike Long: 40 becomes 28 00 00 00. Picture headers and class identifiers
  // need this order.
  Bytes& Dword(uint32_t v) { return Word(int(v & 0xFFFF)).Word(int(v >> 16)); }
  Bytes& Colour(int r, int g, int b) { return Byte(r).Byte(g).Byte(b).Byte(0); }
  // The fraction is the raw stored word, not a decimal part.
  Bytes& Fixed(int integer, int fraction = 0) { return Word(integer).Word(fraction); }
  Bytes& Raw(const std::string& bytes) {
    data += bytes;
    return *this;
  }
  // Narrow text with its zero, then FF FE and the text in UTF-16 (ASCII here).
  Bytes& String(const std::string& text) {
    Bytes body;
    body.Raw(text).Byte(0).Byte(0xFF).Byte(0xFE);
    // Through uint8_t, so that a char above 7F is not sign-extended.
    for (char c : text) body.Word(uint8_t(c));
    // The length counts both copies, the zero and the mark but not itself: "Two" gives 3 + 1 + 2 +
    // 6 = 12.
    return Word(int(body.data.size())).Raw(body.data);
  }
  // A class identifier given as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
  Bytes& Guid(const char* text) {
    // Drops the braces; the offsets below count from the first digit.
    const std::string t(text + 1, 36);
    Dword(uint32_t(std::stoul(t.substr(0, 8), nullptr, 16)));
    Word(int(std::stoul(t.substr(9, 4), nullptr, 16)));
    Word(int(std::stoul(t.substr(14, 4), nullptr, 16)));
    // The last eight bytes keep their written order while the first three groups are
    // little-endian. The identifier in kInk thus becomes 67 92 AC 82, 80 66, D1 11, 8F BE 00 60 97
    // C2 B1 90.
    const std::string rest = t.substr(19, 4) + t.substr(24, 12);
    for (size_t i = 0; i < 16; i += 2) Byte(int(std::stoul(rest.substr(i, 2), nullptr, 16)));
    return *this;
  }
  // The field block with the bounds and an empty attribute block.
  Bytes& Base(int left, int top, int right, int bottom) {
    return Word(1).Word(0).Word(8).Word(left).Word(top).Word(right).Word(bottom).Word(0);
  }
};

constexpr const char* kInk = "{82AC9267-6680-11D1-8FBE-006097C2B190}";
constexpr const char* kText = "{C4112617-6744-11D1-8FC0-006097C2B190}";
constexpr const char* kRaster = "{C4112615-6744-11D1-8FC0-006097C2B190}";
constexpr const char* kLine = "{82AC9263-6680-11D1-8FBE-006097C2B190}";
constexpr const char* kRectangle = "{82AC9265-6680-11D1-8FBE-006097C2B190}";
constexpr const char* kEllipse = "{D2ABB82B-65B2-11D1-8FBD-006097C2B190}";
constexpr const char* kGroup = "{6780BF83-6740-11D1-8FC0-006097C2B190}";

// The stroke has two points, the source's origin and its far corner, so a reader that scales
// correctly must put them on the top left and bottom right corners of the bounds.
inline std::string InkRecord(int left, int top, int right, int bottom, int sourceWidth, int sourceHeight) {
  Bytes b;
  b.Guid(kInk).Base(left, top, right, bottom).Word(3).Word(13).Long(0x0000FF);
  b.Word(0).Word(0).Word(sourceWidth).Word(sourceHeight).Byte(0).Word(2);
  b.Fixed(0).Fixed(0).Byte(1).Fixed(sourceWidth).Fixed(sourceHeight).Byte(0);
  return b.data;
}

// The bounds are fixed at 10,10 to 210,60. s1 and s2 are the two stored sizes from which the
// reader works out one font size.
inline std::string TextRecord(const std::string& text, int s1, int s2) {
  Bytes b;
  b.Guid(kText).Base(10, 10, 210, 60).Long(0x0000FF).Byte(1).Byte(0).String("Liberation Serif").Byte(0).Word(0);
  return b.String(text).Word(s1).Word(s2).data;
}

// A 2 x 2 picture of 24-bit pixels, stored uncompressed.
inline std::string RasterRecord() {
  Bytes dib;
  // Header of 40 bytes, 2 x 2 pixels, one plane, 24 bits, no compression, 16 bytes of pixels.
  dib.Dword(40).Dword(2).Dword(2).Word(1).Word(24).Dword(0).Dword(16).Dword(0).Dword(0).Dword(0).Dword(0);
  // A row is two pixels of three bytes in blue, green, red order, padded from 6 to 8 bytes. The
  // explicit length is needed because the literal contains zeros.
  for (int row = 0; row < 2; ++row) dib.Raw(std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8));
  Bytes b;
  // The picture's length, 40 + 16 = 56, precedes its bytes.
  return b.Guid(kRaster).Base(100, 100, 140, 140).Byte(0).Long(int32_t(dib.data.size())).Raw(dib.data).data;
}

// The end points (1,2) and (3,4) differ from the bounds, so a test can tell which of them the
// element was made from. The tests expect mode 13 to write no opacity and mode 5 to write 0.50.
inline std::string LineRecord(int width, int mode) {
  Bytes b;
  return b.Guid(kLine)
      .Base(0, 0, 10, 10)
      .Colour(0, 0, 255)
      .Word(width)
      .Fixed(1)
      .Fixed(2)
      .Fixed(3)
      .Fixed(4)
      .Word(mode)
      .data;
}

// Rectangle and ellipse share this layout; only the class identifier tells them apart.
inline std::string ShapeRecord(const char* id, bool filled, int width) {
  Bytes b;
  return b.Guid(id).Base(10, 20, 110, 70).Byte(filled).Byte(width).Long(0x00FF00).Word(13).data;
}

// Records follow one another with no length or separator, so a record built one byte too long or
// short shifts the reading of all that follow. A group carries such a list as its content.
inline std::string AnnotationList(const std::vector<std::string>& records) {
  Bytes b;
  b.Word(0).Word(int(records.size()));
  for (const std::string& record : records) b.Raw(record);
  return b.data;
}

// One page of LegacyDocument. The annotation strings are finished records, as the record functions
// above return them; withInfo2 false leaves the PAGEINFO2 stream out.
struct LegacyPage {
  int id;
  std::string title;
  std::vector<std::string> foreground, background;
  bool withInfo2 = true;
};

// The streams of a legacy binary document: name -> bytes, "P1/FGANN" for a page's stream.
using Streams = std::map<std::string, std::string>;

inline Streams LegacyDocument(const std::vector<LegacyPage>& pages, int version = 4) {
  Streams streams;
  streams["KAVRAPAGORA"] = Bytes().Long(version).data;
  Bytes list;
  // The page count and a zero come before the identifiers, which keep the order of the vector.
  list.Long(int32_t(pages.size())).Long(0);
  for (const LegacyPage& page : pages) {
    list.Long(page.id);
    const std::string storage = "P" + std::to_string(page.id) + "/";
    streams[storage + "PAGEINFO"] = Bytes().Colour(255, 255, 255).Word(0).Word(0).String(page.title).data;
    if (page.withInfo2) streams[storage + "PAGEINFO2"] = Bytes().Word(1).Word(5).Word(2).Word(0).data;
    streams[storage + "FGANN"] = AnnotationList(page.foreground);
    streams[storage + "BGANN"] = AnnotationList(page.background);
  }
  streams["PAGELISTINFO"] = list.data;
  return streams;
}

// Writes the streams as a compound file.
inline bool WriteCompoundFile(const std::string& path, const Streams& streams) {
  GsfOutput* output = gsf_output_stdio_new(path.c_str(), nullptr);
  if (!output) return false;
  GsfOutfile* root = gsf_outfile_msole_new(output);
  // The root holds its own reference to the output, so this one can go at once.
  g_object_unref(output);
  std::map<std::string, GsfOutput*> storages;
  for (const auto& [name, bytes] : streams) {
    GsfOutfile* parent = root;
    std::string leaf = name;
    if (const size_t slash = name.find('/'); slash != std::string::npos) {
      const std::string storage = name.substr(0, slash);
      // Made at its first stream and reused for the later ones; a second call would add another
      // storage of the same name.
      if (!storages.count(storage)) storages[storage] = gsf_outfile_new_child(root, storage.c_str(), TRUE);
      parent = GSF_OUTFILE(storages[storage]);
      // One level of storage is supported: "P1/FGANN" becomes storage "P1" and stream "FGANN".
      leaf = name.substr(slash + 1);
    }
    GsfOutput* stream = gsf_outfile_new_child(parent, leaf.c_str(), FALSE);
    gsf_output_write(stream, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
    gsf_output_close(stream);
    g_object_unref(stream);
  }
  // Storages are closed after their streams and before the root, since closing the root completes
  // the compound file.
  for (auto& [name, storage] : storages) {
    gsf_output_close(storage);
    g_object_unref(storage);
  }
  const bool closed = gsf_output_close(GSF_OUTPUT(root));
  g_object_unref(root);
  return closed;
}

// A status of -1 means the program could not be started or waited for.
struct ProgramRun {
  int status = -1;
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs the program with the arguments; standard output kept, the environment as it is.
inline ProgramRun RunProgram(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  // These pointers lead into the strings of the by-value parameter, which must stay unchanged
  // until the spawn. The first argument is the program's path, so the list must not be empty.
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string outputFile = testing_support::MakeTempFolder("run") + "/stdout.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string errorFile = outputFile.substr(0, outputFile.rfind('/')) + "/stderr.txt";
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  ProgramRun run;
  // Returns an error number instead of setting errno; PATH is not searched.
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (started != 0 || ::waitpid(pid, &status, 0) != pid) return run;
  // A child ended by a signal gives 128 plus its number, so signal 11 gives 139 and cannot pass
  // for a normal exit of 0.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Read after the wait, when the child has finished writing.
  run.output = testing_support::ReadFile(outputFile);
  run.errors = testing_support::ReadFile(errorFile);
  return run;
}

inline ProgramRun RunConverter(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), CONVERTER_PROGRAM);
  return RunProgram(std::move(arguments));
}

inline CFilePath Path(const std::string& path) { return CFilePath(QString::fromStdString(path)); }

// A legacy XML document converted into a package folder; the page files' texts in order.
struct Converted {
  HRESULT result;
  std::vector<std::string> pages;
  std::string folder;
};

inline Converted ConvertDocument(const std::string& body, int kind = kDocumentPackage) {
  const std::string root = testing_support::MakeTempFolder("package");
  const std::string source =
      testing_support::WriteFile(root + "/in.vqk", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><vqk>" + body + "</vqk>");
  // The conversion runs inside this initialiser, before the loop below looks for its pages.
  Converted converted{
      BuildPackageFolder(Path(source), CFolderPath(QString::fromStdString(root + "/out")), kind), {}, root + "/out"};
  // Stops at the first missing number: with page0 and page2 present, only page0 is collected. A
  // failed conversion still returns the pages it left.
  for (int i = 0; std::filesystem::exists(root + "/out/page" + std::to_string(i) + ".svg"); ++i)
    converted.pages.push_back(testing_support::ReadFile(root + "/out/page" + std::to_string(i) + ".svg"));
  return converted;
}

}  // namespace converter_test
