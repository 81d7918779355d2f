// Rounding of drawing coordinates and the page lists typed into print dialogs ("1,3-5").
#pragma once

#include <QString>
#include <vector>

// The value plus 0.5, truncated toward zero: 2.5 gives 3, -0.4 gives 0, -1.6 gives -1.
float RoundToInt(float value);

// Selects the pages (1-based in the text) of a list of page numbers and ranges; the selection
// holds one flag per page of the document. Pages beyond the document are ignored. False for an
// empty text (the selection left as it was), for a backward or non-positive range, and when no
// page ends up selected.
bool ParsePageRangeList(const QString& text, std::vector<bool>& selection);
