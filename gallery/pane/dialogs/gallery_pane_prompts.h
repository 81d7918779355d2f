// The gallery pane's two prompts around adding content: the question before a large copy (21
// nodes or more) and the report of the files that could not be added.
#pragma once

#include <QString>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/ui/winuser.h"

// From this many nodes on, a copy asks first.
constexpr int kGalleryCopyQuestionFrom = 21;

// The question for n nodes, with the minutes it may take ((n + 5) / 10).
QString GalleryCopyQuestion(int count);
// True below the threshold; otherwise only for Yes (No and Cancel both stop the copy).
bool ConfirmGalleryCopy(int count, HWND owner);

// The report's text: the heading, then a tabbed line per file.
QString GalleryUnaddedObjectsText(const std::vector<QString>& files);
// S_OK for no files; otherwise the error box, and E_FAIL.
HRESULT ReportUnaddedObjects(const std::vector<QString>& files, HWND owner);
