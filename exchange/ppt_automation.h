// Reaching the presentation program: the choice of a versioned application object, opening a
// presentation file in it, the arrays its point and name lists travel in, grouping by name, and
// the points-per-pixel factor that every position sent to it is scaled by.
//
// Rules: versions 1 to 5 are the ProgIDs "PowerPoint.Application.7" to ".11"; a running
// application of that version is used before a new one is started. OpenPowerPointFile catches
// every automation failure and answers it as an HRESULT with an error text; the other calls raise
// as the wrappers do (ppt_wrappers.h).
#pragma once

#include <QPointF>
#include <QString>
#include <vector>

#include "exchange/ppt_wrappers.h"

// 72 divided by the screen's logical pixels per inch, computed once.
float GetPointsPerPixel();

// E_INVALIDARG for a version outside 1..5; otherwise the failure of finding or starting the class.
HRESULT GetPowerPointApplication(int version, IDispatch** application);

// Opens the presentation file in the newest installed version. STG_E_FILENOTFOUND (with the text
// "Error locating %s") when the file cannot be read, E_FAIL when no version starts or the program
// raised an error (its source and description in the text), or the status of another failure.
HRESULT OpenPowerPointFile(const QString& path, QString* errorText);

// A VARIANT with an n x 2 SAFEARRAY of R4: (i, 0) x and (i, 1) y of point i, in points.
COleVariant MakePointArray(const std::vector<QPointF>& pixels);
// A VARIANT with a one-dimensional SAFEARRAY of BSTR, one element per text, in order.
COleVariant MakeNameArray(const std::vector<QString>& names);
// The shapes of the list with those names grouped into one.
PptShape GroupShapesByName(PptShapeList& shapes, const std::vector<QString>& names);
