// OLE automation dates, in the manner of SystemTimeToVariantTime: days since 1899-12-30 as a
// double, the time of day as the fraction (taken away from negative day counts).
#pragma once

#include "platform/win/types.h"

using DATE = double;

// FALSE for a time outside the years 100 to 9999 or with a field out of its range; milliseconds
// are not taken.
INT SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* variantTime);
