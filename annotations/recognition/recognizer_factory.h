// The recognizer factory and the recognition of one ink object.
//
// Rules: the East Asian user-interface languages get the tablet recognizer when one for the
// language can be made; every other case, and a failed tablet recognizer, gets the per-language
// engine's recognizer for the recognition language, or none when no engine loads. The caller owns
// what CreateInkRecognizer returns.
#pragma once

#include <memory>
#include <vector>

#include "annotations/recognition/ink_recognizer.h"

std::unique_ptr<IKAVRAInkRecognizer> CreateInkRecognizer(bool fallback);
bool IsEastAsianRecognitionLanguage(LANGID language);

// Feeds the ink's strokes to the recognizer (a stroke ends at each pen-up and at the last point)
// and leaves its alternatives in the list. E_INVALIDARG for a null ink or recognizer, E_FAIL when
// recognition cannot begin, the ink's own error when its points cannot be read, else the answer
// of Recognize.
HRESULT RecognizeInkAnnotation(IAnnotation4Base* ink, IKAVRAInkRecognizer* recognizer, std::vector<QString>& results);

// One ink point with its pen state: `continues` is clear where the pen was lifted after the point
// (and at the last point).
struct CInkStrokePoint {
  float x = 0;
  float y = 0;
  bool continues = false;
};

// The ink's points as GetPoints (0, 1) gives them, with the pen-up marks of the ink kinds; any
// other object's points are one stroke.
HRESULT GetInkStrokePoints(IAnnotation4Base* ink, std::vector<CInkStrokePoint>& points);
