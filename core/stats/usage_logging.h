// Whether usage logging is on, the start of the usage log, and what becomes of the log: settled
// at start-up before anything is logged, the log zipped and handed on at exit or when the user
// turns logging off. The consent dialog and the upload request are the companion services'; they
// install them here. Settings live under "Software\KAVRA Technologies Inc.\PGIViewer":
// "UELogging" (machine-wide; 0 means logging is never offered), "QueryLogUE" (per user; 1 agreed,
// 0 declined, anything else not asked yet) and "UEGUID" (per user; the install identifier).
#pragma once

#include <QString>
#include <string>

#include "core/files/path.h"

// Asks the user whether to take part: 1 yes, 0 no, anything else no answer.
using UsageConsentPrompt = int (*)();
// Sends a zipped log; what it reports is not looked at.
using UsageLogUploader = void (*)(const CFilePath& zip);
// Install the two (null removes them). Without a prompt nobody is asked; without an uploader the
// log is discarded unsent.
void SetUsageConsentPrompt(UsageConsentPrompt prompt);
void SetUsageLogUploader(UsageLogUploader uploader);

// Whether usage logging is on for this start. When logging is offered and the user has not
// answered yet, asks and stores a yes or no; no answer stores nothing, so the question comes again.
bool QueryUsageLoggingConsent();
// Makes sure the install identifier exists, installs a recording collector with the log name
// "<identifier>.<application key>.win.<date>.<time>" ("/" and ":" become ".") and writes the
// start events.
void StartUsageLogging(const QString& applicationKey);
// Zips the recording collector's log beside it, hands the zip to the uploader, deletes the zip
// and deletes the collector with its log. Nothing while logging is off.
void UploadUsageLog();
// UploadUsageLog when logging is on and the user has agreed ("QueryLogUE" is 1).
void UploadUsageLogAtExit();

// The local date "month/day/year" and time "hour:minute", without leading zeros.
std::string FormatLogDate();
std::string FormatLogTime();
