// The gallery's generated identifiers.
#include "gallery/store/gallery_identifiers.h"

#include "gallery/store/gallery_environment.h"

// Builds the gallery's identifiers and recognises them by their prefix; these checks stop the
// build if a fixed My Content identifier loses the prefix that IsGeneratedGalleryIdentifier looks
// for.
static_assert(std::u16string_view(kMyContentManifestId).starts_with(kGalleryIdentifierPrefix));
static_assert(std::u16string_view(kMyContentOrganizationId).starts_with(kGalleryIdentifierPrefix));
static_assert(std::u16string_view(kMyContentFolderId).starts_with(kGalleryIdentifierPrefix));

QString MakeUniqueGalleryIdentifier(const QString& kind) {
  return QStringLiteral("%1/uniqueid?type=%2&id=%3")
      .arg(QString::fromUtf16(kGalleryIdentifierPrefix), kind.isEmpty() ? QStringLiteral("unknown") : kind,
           NewGuidString());
}

QString MakeChildGalleryIdentifier(const QString& parent, const QString& part) {
  return (parent.isEmpty() ? MakeUniqueGalleryIdentifier(QStringLiteral("activity")) : parent) + u'/' +
         (part.isEmpty() ? NewGuidString() : part);
}

bool IsGeneratedGalleryIdentifier(const QString& identifier) {
  const QString prefix = QString::fromUtf16(kGalleryIdentifierPrefix);
  // The prefix must be followed by a slash or by nothing, so a longer host name that merely begins
  // the same way is not accepted.
  return identifier.startsWith(prefix, Qt::CaseInsensitive) &&
         (identifier.size() == prefix.size() || identifier[prefix.size()] == u'/');
}
