// Version comparison of gallery requirements.
#include "gallery/store/gallery_version.h"

#include <string>
#include <vector>

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_name_value_list.h"
#include "gallery/store/gallery_string_list.h"
#include "gallery/store/gallery_text.h"

namespace {

constexpr char16_t kComponentSeparators[] = u".-/_,";
constexpr char16_t kListSeparators[] = u":;";
constexpr char16_t kPlatformName[] = u"ms-windows";

// Runs of separators count as one, so "5..1" has two components. The parts are copied because the
// list that holds them is released before the return.
std::vector<std::u16string> Components(const char16_t* text) {
  std::vector<std::u16string> parts;
  CGalleryStringList* list = nullptr;
  if (FAILED(CreateGalleryStringList(&list))) return parts;
  SplitGalleryString(text, list, kComponentSeparators, 0);
  for (uint32_t i = 0; i < list->GetCount(); ++i) parts.emplace_back(GalleryTextView(list->GetAt(i)));
  ReleaseGalleryStringList(&list);
  return parts;
}

// The leading digits as a number (none gives 0); huge values saturate.
long long LeadingNumber(const std::u16string& text) {
  // The cap is tested before each multiplication, so the product stays far below the limit of long
  // long however many digits follow.
  constexpr long long kCap = 1LL << 40;
  long long value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    value = value < kCap ? value * 10 + (c - u'0') : kCap;
  }
  return value;
}

// The required version sets the length: installed "5.1.3" satisfies "5.1" with 0, whereas
// installed "5" against "5.1" gives -1. Numbers decide, not text, so "10" is above "9".
int CompareComponents(const char16_t* installed, const char16_t* required) {
  const std::vector<std::u16string> have = Components(installed), want = Components(required);
  for (size_t i = 0; i < want.size(); ++i) {
    // Tested before the length check, so "*" also matches a component that the installed version
    // lacks.
    if (want[i] == u"*") continue;
    if (i >= have.size()) return -1;
    const long long a = LeadingNumber(have[i]), b = LeadingNumber(want[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

}  // namespace

int CompareGalleryVersion(const char16_t* installed, const char16_t* required) {
  if (IsEmptyGalleryText(installed) || IsEmptyGalleryText(required)) return 0;
  const std::u16string_view text = GalleryTextView(required);
  // Without ":" or ";" the requirement is a plain version and no list is needed.
  if (text.find_first_of(kListSeparators) == std::u16string_view::npos) return CompareComponents(installed, required);
  CGalleryNameValueList* list = nullptr;
  if (FAILED(CreateGalleryNameValueList(&list))) return 0;
  int result = 0;
  if (list->AddFromText(required, kListSeparators) == S_OK) {
    // "ms-windows:5.1;other:2" compares against 5.1; a list without this platform sets no
    // requirement and leaves the result 0.
    if (list->ContainsName(kPlatformName)) result = CompareComponents(installed, list->GetValue(kPlatformName));
  } else {
    // A text that does not read as a list is compared whole, as a plain version.
    result = CompareComponents(installed, required);
  }
  ReleaseGalleryNameValueList(&list);
  return result;
}
