// RegisterCompanionServices: the one call by which the program installs what the companion
// services lend the earlier libraries — today the usage-consent question that the usage log asks
// before it starts (core/stats/usage_logging.h).
//
// Rules: the shell makes the call once at start-up, before it asks whether usage logging is on;
// the companion services implement it. Without the call nobody is asked and logging stays off
// unless the user agreed at an earlier start. No upload service is installed: a closed log is
// discarded unsent. UI thread only.
#pragma once

void RegisterCompanionServices();
