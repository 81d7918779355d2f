// The companion services' start-up registration: the usage-consent question and the usage-log
// upload.
#include "services/interfaces/companion_services.h"

#include "core/settings/settings_store.h"
#include "core/stats/usage_logging.h"
#include "dialogs/tracking_dialog.h"
#include "services/file_post.h"

namespace {

const QString kViewerKey = QStringLiteral("Software\\KAVRA Technologies Inc.\\PGIViewer");
const QString kUploadServer = QStringLiteral("UEUploadServer");
const QString kUploadPassword = QStringLiteral("UEUploadPassword");
// What the service has always expected when the installation sets no other.
const QString kDefaultUploadPassword = QStringLiteral("K7V3Q8X2P");

// 1 yes, 0 no; a dialog cancelled or closed is no answer, so the question comes again next time.
int AskUsageConsent() {
  CTrackingDialog dialog;
  const INT_PTR answer = dialog.DoModal();
  return answer == 1 || answer == 0 ? static_cast<int>(answer) : -1;
}

// The log is discarded after the attempt whatever it answers, so it is never sent twice.
void UploadUsageLogFile(const CFilePath& zip) {
  CFilePostTarget target;
  target.server = GetSettingString(0, kViewerKey, kUploadServer, QString());
  if (target.server.isEmpty()) return;
  target.password = GetSettingString(0, kViewerKey, kUploadPassword, kDefaultUploadPassword);
  CFilePost(target).PostFile(zip);
}

}  // namespace

void RegisterCompanionServices() {
  SetUsageConsentPrompt(&AskUsageConsent);
  SetUsageLogUploader(&UploadUsageLogFile);
}
