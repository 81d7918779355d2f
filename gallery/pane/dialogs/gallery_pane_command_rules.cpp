// The rules of the pane's commands that need no window.
#include "gallery/pane/dialogs/gallery_pane_command_rules.h"

#include <cstring>

#include "core/files/path.h"
#include "gallery/store/gallery_object.h"
#include "platform/ui/ole.h"

// Decides from its arguments and a constant table alone, with no window and no state kept between
// calls; a drag that offers only a move, for example, gets DROPEFFECT_NONE.
DWORD GalleryDropEffect(const CGalleryObject* node, const CGalleryObject* dragSource, DWORD offered) {
  const bool copies = node && node != dragSource && CGalleryObject::HasAllowedOperations(node, kGalleryOpAcceptsDrop) &&
                      (offered & DROPEFFECT_COPY);
  return copies ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

QString GalleryPageItemTitle(const QString& pageName) {
  return RemoveCharsOfSet(pageName.isEmpty() ? QStringLiteral("page") : pageName);
}

const char* GalleryCommandUsageLetters(const char* name) {
  // The match is exact and case-sensitive: "Copy" gives "sis", "copy" gives null. A null name
  // matches no row.
  for (const CGalleryCommandUsage& u : kGalleryCommandUsage)
    if (name && std::strcmp(u.name, name) == 0) return u.letters;
  return nullptr;
}
