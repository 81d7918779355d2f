// RegisterCompanionServices: the one call by which the program installs what the companion
// services lend the earlier libraries — the usage-consent question that the usage log asks
// before it starts, and the upload of a finished usage log (core/stats/usage_logging.h).
//
// Rules: the shell makes the call once at start-up, before it asks whether usage logging is on;
// the companion services implement it. Without the call nobody is asked and logging stays off
// unless the user agreed at an earlier start, and a closed log is discarded unsent. The upload
// goes to the service named by the machine-wide setting "UEUploadServer" under the viewer's key
// (none: the log is discarded unsent), with the password of "UEUploadPassword" there. UI thread
// only.
#pragma once

void RegisterCompanionServices();
