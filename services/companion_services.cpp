// The companion services' start-up registration: the usage-consent question.
#include "services/interfaces/companion_services.h"

#include "core/stats/usage_logging.h"
#include "dialogs/tracking_dialog.h"

namespace {

// 1 yes, 0 no; a dialog cancelled or closed is no answer, so the question comes again next time.
int AskUsageConsent() {
  CTrackingDialog dialog;
  const INT_PTR answer = dialog.DoModal();
  return answer == 1 || answer == 0 ? static_cast<int>(answer) : -1;
}

}  // namespace

void RegisterCompanionServices() { SetUsageConsentPrompt(&AskUsageConsent); }
