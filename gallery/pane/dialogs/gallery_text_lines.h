// The lines of a multi-line edit as the properties windows take them: split at line breaks
// ("\r\n", "\n" or "\r"), each cut to the limit, empty lines dropped.
#pragma once

#include <QString>
#include <string>
#include <vector>

std::vector<std::u16string> GalleryTextLines(const QString& text, int limit);
