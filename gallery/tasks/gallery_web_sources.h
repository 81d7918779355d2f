// Where the gallery's web content comes from: the maker's web service (the online-resources page)
// and download location (the data-file catalogue and packages), each an https base that the key
// store may replace for testing.
//
// Rules: a base named in the key store (machine scope, the gallery key) is used when it is an
// http or https address with a host; anything else there is ignored and the https default used.
// Downloaded content is only ever asked of these bases or of an address given by the caller.
#pragma once

#include <QString>

inline constexpr char16_t kGalleryWebServiceBase[] = u"https://www.kavratech.example";
inline constexpr char16_t kGalleryDownloadBase[] = u"https://downloads.kavratech.example";
// The host whose "TeamContent" collection record selects the education variant of the page.
inline constexpr char16_t kGalleryEducationContentHost[] = u"content.kavratech.example";
// The key store values that replace the bases.
inline constexpr char16_t kGalleryWebServiceBaseSetting[] = u"WebServiceBase";
inline constexpr char16_t kGalleryDownloadBaseSetting[] = u"DataFilesDownloadBase";

// The base of that setting or the default, without a trailing "/".
QString GetGalleryWebBase(const char16_t* setting, const char16_t* defaultBase);
// http or https with a host.
bool IsGalleryWebAddress(const QString& address);
