// The proxy user name and password the gallery's downloads give a proxy that asks for them, and
// the provider that asks the user for them (a dialog in the viewer, a scripted double in tests).
//
// Rules: the texts are kept in memory only, for the life of the object (the gallery keeps one for
// the process); they start empty. Downloads run on the gallery's task threads while the UI thread
// may set or clear them, so every access takes the object's lock; the provider is called without
// it. Asking is allowed at start; with asking switched off, or no provider, a challenge fails.
#pragma once

#include <QString>
#include <mutex>

// Asks for the credentials of the proxy (or server) that answered a challenge: true with both
// texts filled when the user entered them, false when the user declined.
class IGalleryProxyCredentialProvider {
 public:
  virtual ~IGalleryProxyCredentialProvider() = default;
  virtual bool AskForProxyCredentials(const QString& url, int status, QString& user, QString& password) = 0;
};

class CGalleryProxyCredentials {
 public:
  void SetGalleryProxyCredentials(const QString& user, const QString& password);
  // Empty texts when none are set.
  void GetGalleryProxyCredentials(QString& user, QString& password) const;
  void ClearGalleryProxyCredentials();
  void SetGalleryProxyDialogAllowed(bool allowed);
  bool IsGalleryProxyDialogAllowed() const;
  // Not owned; null: nobody is asked.
  void SetProvider(IGalleryProxyCredentialProvider* provider);
  // Asks the provider when asking is allowed and stores what the user entered; false when nobody
  // may be asked or the user declined.
  bool AskAndStore(const QString& url, int status);

 private:
  mutable std::mutex m_mutex;
  QString m_user, m_password;
  bool m_dialogAllowed = true;
  IGalleryProxyCredentialProvider* m_provider = nullptr;
};
