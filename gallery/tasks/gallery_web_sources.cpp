// The gallery's web bases; see the header for the rules.
#include "gallery/tasks/gallery_web_sources.h"

#include <QUrl>

#include "core/settings/settings_store.h"
#include "gallery/store/gallery_model.h"

// Chooses a web base: a stored setting that passes the address test wins, otherwise the built-in
// default, and either way trailing slashes are cut.
bool IsGalleryWebAddress(const QString& address) {
  // Strict parsing rejects malformed text that the tolerant mode would repair.
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString GetGalleryWebBase(const char16_t* setting, const char16_t* defaultBase) {
  QString base = GetSettingString(0, QString::fromUtf16(kGallerySettingsKey), QString::fromUtf16(setting), QString());
  if (!IsGalleryWebAddress(base)) base = QString::fromUtf16(defaultBase);
  while (base.endsWith(u'/')) base.chop(1);
  return base;
}
