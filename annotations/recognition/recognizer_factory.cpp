// The recognizer factory and the recognition of one ink object (see recognizer_factory.h).
#include "annotations/recognition/recognizer_factory.h"

#include "annotations/ink/annotation_inkbased.h"
#include "annotations/recognition/calligrapher.h"
#include "annotations/recognition/vista_recognizer.h"
#include "core/lang/language_settings.h"

bool IsEastAsianRecognitionLanguage(LANGID language) {
  return language == 1028 || language == 1041 || language == 1042 || language == 2052;
}

// The interface language chooses the kind of recognizer, while the engine is loaded for the
// recognition language, a separate setting. The result can be null, which RecognizeInkAnnotation
// answers with E_INVALIDARG.
std::unique_ptr<IKAVRAInkRecognizer> CreateInkRecognizer(bool fallback) {
  CKAVRALanguageSettingsCache& settings = GetLanguageSettings();
  const LANGID uiLanguage = settings.GetLanguageId();
  if (IsEastAsianRecognitionLanguage(uiLanguage)) {
    auto tablet = std::make_unique<CVistaRecognizer>();
    // When Init fails, the tablet recognizer is destroyed at the end of this block and control
    // falls through to the engine.
    if (tablet->Init(uiLanguage)) return tablet;
  }
  auto engine = std::make_unique<CCalligrapher>();
  if (!engine->LoadEngineForLanguage(settings.GetRecognitionLanguageId(), fallback)) return nullptr;
  return engine;
}

HRESULT GetInkStrokePoints(IAnnotation4Base* ink, std::vector<CInkStrokePoint>& points) {
  points.clear();
  // A null ink would pass this cast as "not an ink kind" and be dereferenced below, so the caller
  // must check it first, as RecognizeInkAnnotation does.
  if (const auto* inkbased = dynamic_cast<const CAnnotationInkbased*>(ink)) {
    // GetPoints' plain list cannot carry the pen-up marks; the stored points can (untransformed
    // and raw, as GetPoints (0, 1) gives them).
    const CInkPointList& stored = inkbased->Points();
    for (size_t i = 0; i < stored.size(); ++i) {
      const Gdiplus::PointF at = inkbased->GetPointPosition(i, false, true);
      // The last point is forced to end its stroke whatever its stored mark. Three points with
      // marks 1, 0, 1 become true, false, false: a stroke of two points and one of a single point.
      points.push_back({at.X, at.Y, stored[i].connected != 0 && i + 1 < stored.size()});
    }
    return S_OK;
  }
  std::vector<Gdiplus::PointF> plain;
  const HRESULT hr = ink->GetPoints(0, &plain, 1);
  if (FAILED(hr)) return hr;
  for (const Gdiplus::PointF& point : plain) points.push_back({point.X, point.Y, true});
  if (!points.empty()) points.back().continues = false;
  return hr;
}

HRESULT RecognizeInkAnnotation(IAnnotation4Base* ink, IKAVRAInkRecognizer* recognizer, std::vector<QString>& results) {
  if (!ink || !recognizer) return E_INVALIDARG;
  if (!recognizer->BeginRecognition(false, false)) return E_FAIL;
  std::vector<CInkStrokePoint> points;
  if (const HRESULT hr = GetInkStrokePoints(ink, points); FAILED(hr)) return hr;
  std::vector<Gdiplus::PointF> stroke;
  for (size_t i = 0; i < points.size(); ++i) {
    stroke.emplace_back(points[i].x, points[i].y);
    // An ink without points adds no stroke, yet EndRecognition and Recognize still run and the
    // recognizer decides the answer.
    if (!points[i].continues || i + 1 == points.size()) {
      recognizer->AddStroke(stroke);
      stroke.clear();
    }
  }
  recognizer->EndRecognition();
  return recognizer->Recognize(results);
}
