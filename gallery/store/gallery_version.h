// Version texts of gallery requirements: dotted components compared as numbers.
#pragma once

// -1, 0 or 1: the installed version against the required one (components split at . - / _ ,;
// "*" matches anything; a required "name:value;..." list is read for "ms-windows").
int CompareGalleryVersion(const char16_t* installed, const char16_t* required);
