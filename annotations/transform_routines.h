// Reading rotation and mirroring out of an SVG transform attribute, snapping angles to the axes,
// and turning points about a centre.
//
// Rules: angles are degrees, clockwise on screen (y grows downwards). The transform parser reads
// only the "rotate(" angle and the "scale(" factors; every other part of the text is ignored, and
// numbers are read with "." whatever the locale.
#pragma once

#include "core/zd/zd_types.h"
#include "platform/com/hresult.h"

class TiXmlElement;

// Reads the angle and the mirror flags (factor exactly -1) from the attribute. The outputs start
// as 0, false, false. The attribute reader's error for a missing attribute; E_FAIL for an empty
// one; otherwise S_OK.
HRESULT ParseTransformAttribute(const TiXmlElement* element, const char* name, float* angle, bool* mirrorX,
                                bool* mirrorY);

// Wraps the angle into [0, 360] and snaps it to 0, 90, 180 or 270 when its whole-degree part lies
// within 2.5 degrees of one of them.
float NormalizeSnapAngle(float angle);

void RotatePointAboutCentre(Gdiplus::PointF* point, const Gdiplus::PointF& centre, float degrees);
void RotateCornersAboutCentre(Gdiplus::PointF corners[4], float degrees, const Gdiplus::PointF& centre);
