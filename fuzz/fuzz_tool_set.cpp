// Feeds texts to the page engine's readers of tool descriptions: the tool set file
// ("ToolsMenu.xml", another user's or a damaged one) and the board's pen-tray description of one
// pointer's tool.
//
// Checks that a tool set always ends with at least its thresholds of tools; that a set which read
// its file writes one that reads back to the same tools with the same values, and that this set
// writes the same bytes again (the process-wide marker numbers aside); and that a board
// description leaves its contact or contact 0 current and a tool that makes objects (or none)
// without failing.
#include <array>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/zd/zd_image.h"
#include "fuzz/fuzz_support.h"
#include "page/tools/board_to_tool.h"
#include "page/tools/tool_manager.h"
#include "page/tools/tool_set.h"

namespace {

constexpr std::array<LONG, kToolKindLimit> kMinimum = {0, 1, 6, 2, 4, 5, 8, 15, 3};

std::vector<std::unique_ptr<ZDImage>> EraserImages() {
  std::vector<std::unique_ptr<ZDImage>> images;
  for (int i = 0; i < 3; ++i) images.push_back(std::make_unique<ZDBitmap>(48, 48));
  return images;
}

// Line-end marker ids are numbered by process-wide counters, so two writes differ in them alone.
std::string WithoutMarkerNumbers(const std::string& text) {
  static const std::regex kMarker("#(ArrowStart|ArrowEnd|Circle|Square|Diamond)[0-9]+");
  return std::regex_replace(text, kMarker, "#$1N");
}

std::array<LONG, kToolKindLimit> Counts(const CToolSet& set) {
  std::array<LONG, kToolKindLimit> counts{};
  for (LONG kind = 0; kind < kToolKindLimit; ++kind) counts[static_cast<size_t>(kind)] = set.GetToolCount(kind);
  return counts;
}

void ReadToolSet(const std::filesystem::path& folder, const uint8_t* data, size_t size) {
  static ZDBitmap pen(24, 24), highlighter(24, 24);
  const std::filesystem::path file = folder / "ToolsMenu.xml";
  fuzz::WriteFile(file, data, size);
  const CFilePath path(QString::fromStdString(file.string()));
  std::array<LONG, kToolKindLimit> first{};
  std::string values;
  bool loaded = false;
  {
    CToolSet set(path, &pen, &highlighter, EraserImages());
    first = Counts(set);
    for (LONG kind = 0; kind < kToolKindLimit; ++kind) {
      fuzz::Check(first[static_cast<size_t>(kind)] >= kMinimum[static_cast<size_t>(kind)],
                  "a kind below its threshold");
      for (LONG i = 0; i < first[static_cast<size_t>(kind)]; ++i) {
        CDrawingTool* tool = set.CreateTool(kind, i);
        fuzz::Check(tool != nullptr, "an entry makes no tool");
        if (IAnnotation4Base* object = tool->CreateAnnotation(nullptr)) object->Release();
        tool->Release();
      }
    }
    loaded = set.IsLoaded();
    values = set.DescribeToolValues();
    if (loaded) fuzz::Check(set.WriteFile() == S_OK, "a set that read its file does not write it");
  }
  if (!loaded) return;
  const std::string written = WithoutMarkerNumbers(fuzz::ReadText(file));
  CToolSet again(path, &pen, &highlighter, EraserImages());
  fuzz::Check(again.IsLoaded(), "a written tool set does not read back");
  fuzz::Check(Counts(again) == first, "a written tool set reads back to other counts");
  const std::string valuesAgain = again.DescribeToolValues();
  // What differs, told when the check fails.
  if (valuesAgain != values) std::fprintf(stderr, "read:\n%s\nread back:\n%s\n", values.c_str(), valuesAgain.c_str());
  fuzz::Check(valuesAgain == values, "a written tool set reads back to other values");
  fuzz::Check(again.WriteFile() == S_OK, "a tool set read back does not write");
  fuzz::Check(WithoutMarkerNumbers(fuzz::ReadText(file)) == written, "a tool set read back writes other bytes");
}

void ApplyBoardTool(const uint8_t* data, size_t size) {
  static CToolManager* manager = [] {
    const std::filesystem::path folder = fuzz::ScratchSubfolder("tool_manager");
    auto* made = new CToolManager(CFilePath(QString::fromStdString((folder / "ToolsMenu.xml").string())), {}, QString(),
                                  nullptr, nullptr, EraserImages());
    return made;
  }();
  CBoardToTool mapper(manager);
  if (FAILED(mapper.ApplyBoardToolXml(3, fuzz::AsBytes(data, size)))) return;
  const LONG current = manager->GetCurrentContact();
  fuzz::Check(current == 0 || current == 3, "another contact became current");
  fuzz::Check(manager->GetToolKind(3) != TOOLKIND_NONE, "the contact has no tool");
  IAnnotation4Base* object = nullptr;
  manager->CreateAnnotation(&object, 3, nullptr);
  if (object) object->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartGui();  // text tools lay out their objects with Qt's fonts
  const std::filesystem::path scratch = fuzz::ScratchSubfolder("tool_set");
  fuzz::ClearFolder(scratch);
  ReadToolSet(scratch, data, size);
  ApplyBoardTool(data, size);
  fuzz::ClearFolder(scratch);
  return 0;
}
