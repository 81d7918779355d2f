// The creation-time texts of gallery metadata: local time written "YYYY-MM-DD" or
// "YYYY-MM-DDTHH:MM:SS", read back as local time. Times are 32-bit time_t values (seconds since
// 1970), 0 meaning unknown.
#pragma once

#include <cstdint>
#include <string>

// The current time as a 32-bit time_t (through the platform clock).
int32_t GetGalleryTime();
// Local time as "%d-%02d-%02dT%02d:%02d:%02d", or "%d-%02d-%02d" without the time of day.
std::u16string FormatGalleryTime(int32_t time, bool withTimeOfDay);
std::u16string FormatCurrentGalleryTime(bool withTimeOfDay);
// 0 for anything unreadable or out of range (years 1971 to 2037); read as local time with the
// summer-time decision left to the C library, so that FormatGalleryTime's texts round-trip.
int32_t ParseGalleryTime(const char16_t* text);
