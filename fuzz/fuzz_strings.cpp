// Feeds ".strings" translation files (the input as a table of the scratch folder) to the
// translator's table reader and then translates texts taken from its tables; the same bytes go
// as UTF-16 straight to the tokenizer and the line reader with buffer capacities from the input.
//
// Checks that tokens and lines stay inside their buffers (a guard after the capacity survives),
// always end in a null within it, and that the index answered lies past the start and within the
// text, or is -1.
#include <QStringList>
#include <vector>

#include "core/lang/resource_manager.h"
#include "core/lang/strings_file.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kGuard = u'\xBEEF';

void TokenizeAll(const std::u16string& text, int capacity) {
  std::vector<char16_t> token(static_cast<size_t>(capacity) + 1, kGuard);
  const int end = static_cast<int>(text.size());
  for (int index = 0; index >= 0 && index < end;) {
    const int next = TokenizeStringsFile(text.data(), index, end, token.data(), capacity, kStringsFileDelimiters,
                                         kStringsFileDelimiterCount);
    fuzz::Check(token[static_cast<size_t>(capacity)] == kGuard, "a token was written past its buffer");
    fuzz::Check(
        std::u16string_view(token.data(), static_cast<size_t>(capacity)).find(u'\0') != std::u16string_view::npos,
        "a token is not null-terminated within its buffer");
    fuzz::Check(next == -1 || (next > index && next <= end), "the tokenizer answered an index outside the text");
    index = next;
  }
}

void ReadAllLines(const std::u16string& text, int capacity) {
  std::vector<char16_t> line(static_cast<size_t>(capacity) + 1, kGuard);
  const int count = static_cast<int>(text.size());
  for (int index = 0; index >= 0 && index < count;) {
    const int next = ReadStringsLine(text.data(), index, count, line.data(), capacity);
    fuzz::Check(line[static_cast<size_t>(capacity)] == kGuard, "a line was written past its buffer");
    fuzz::Check(next == -1 || (next > index && next <= count), "the line reader answered an index outside the text");
    index = next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path folder = fuzz::ScratchSubfolder("strings");
  fuzz::WriteFile(folder / "Pagora.strings", data, size);
  CResourceManagerWin32 translator;
  if (translator.LoadStringsFile(QString::fromStdString(folder.string()), QStringLiteral("Pagora"), false) == S_OK) {
    for (const char* english : {"OK", "Cancel", "&File", "Ctrl+Shift+Del"}) translator.Translate(english);
    translator.TranslateMenuText(QStringList{QStringLiteral("&Open"), QStringLiteral("Ctrl+O")});
    translator.TranslateKeyNames(QStringLiteral("Ctrl+Alt+Shift+F4"));
    translator.ReverseTranslate(QStringLiteral("OK"));
    QString hotkey = QStringLiteral("&Edit\tCtrl+E");
    translator.ApplyHotkeyText(hotkey);
  }
  fuzz::ClearFolder(folder);

  const std::u16string text = fuzz::AsUtf16(data, size);
  const int capacity = size > 0 ? 1 + data[size - 1] % 64 : 1;
  TokenizeAll(text, capacity);
  TokenizeAll(text, kStringsTokenCapacity);
  ReadAllLines(text, capacity);
  return 0;
}
