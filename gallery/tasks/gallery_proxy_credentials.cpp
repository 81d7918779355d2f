// The gallery's proxy credentials and the asking for them; see the header for the rules.
#include "gallery/tasks/gallery_proxy_credentials.h"

// Holds one user name and password pair for the downloads and lets a provider ask the user for a
// new one. Both texts are set and read under a single lock, so a reader cannot get the name of one
// pair with the password of another.
void CGalleryProxyCredentials::SetGalleryProxyCredentials(const QString& user, const QString& password) {
  std::lock_guard lock(m_mutex);
  m_user = user;
  m_password = password;
}

void CGalleryProxyCredentials::GetGalleryProxyCredentials(QString& user, QString& password) const {
  std::lock_guard lock(m_mutex);
  user = m_user;
  password = m_password;
}

void CGalleryProxyCredentials::ClearGalleryProxyCredentials() { SetGalleryProxyCredentials({}, {}); }

void CGalleryProxyCredentials::SetGalleryProxyDialogAllowed(bool allowed) {
  std::lock_guard lock(m_mutex);
  m_dialogAllowed = allowed;
}

bool CGalleryProxyCredentials::IsGalleryProxyDialogAllowed() const {
  std::lock_guard lock(m_mutex);
  return m_dialogAllowed;
}

void CGalleryProxyCredentials::SetProvider(IGalleryProxyCredentialProvider* provider) {
  std::lock_guard lock(m_mutex);
  m_provider = provider;
}

bool CGalleryProxyCredentials::AskAndStore(const QString& url, int status) {
  IGalleryProxyCredentialProvider* provider = nullptr;
  {
    std::lock_guard lock(m_mutex);
    if (!m_dialogAllowed) return false;
    provider = m_provider;
  }
  // The lock is free by now: asking may take long, and storing the answer takes the same
  // non-recursive mutex. A declined request leaves the stored texts unchanged.
  QString user, password;
  if (!provider || !provider->AskForProxyCredentials(url, status, user, password)) return false;
  SetGalleryProxyCredentials(user, password);
  return true;
}
