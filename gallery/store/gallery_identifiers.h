// The identifiers the gallery makes for its nodes: URIs of the web scheme on one fixed
// placeholder host, which other code recognises as the gallery's own, and the three fixed ones
// of the user's own collection (My Content).
#pragma once

#include <QString>

// The placeholder host of every generated identifier.
inline constexpr char16_t kGalleryIdentifierPrefix[] = u"http://gallery.invalid";

inline constexpr char16_t kMyContentManifestId[] = u"http://gallery.invalid/default?manifest=My%20Content";
inline constexpr char16_t kMyContentOrganizationId[] = u"http://gallery.invalid/default?organization=My%20Content";
inline constexpr char16_t kMyContentFolderId[] = u"http://gallery.invalid/My%20Content";
// The title of the My Content organization and root folder (in "en").
inline constexpr char16_t kMyContentTitle[] = u"My Content";

// <prefix>/uniqueid?type=<kind>&id=<new GUID>; the kind "unknown" when empty. The kinds used are
// "manifest", "organization" and "activity".
QString MakeUniqueGalleryIdentifier(const QString& kind);
// <parent>/<part>: a new "activity" identifier stands in for an empty parent, a new GUID for an
// empty part.
QString MakeChildGalleryIdentifier(const QString& parent, const QString& part);
// Whether the identifier is one the gallery made.
bool IsGeneratedGalleryIdentifier(const QString& identifier);
