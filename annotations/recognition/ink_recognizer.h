// The handwriting recognizer interface: one recognition is BeginRecognition, AddStroke per pen
// stroke, EndRecognition, then Recognize, which gives the text alternatives, best first.
//
// Rules: a recognizer has exactly one owner and is deleted through its virtual destructor; the
// slot order below is part of the interface. Points are in page units. Ink objects hand their
// points with pen-up marks through the small side interface IInkStrokePoints, so the recognizer
// never depends on the ink kinds themselves.
#pragma once

#include <QString>
#include <vector>

#include "annotations/annotation.h"
#include "platform/com/unknown.h"

class IKAVRAInkRecognizer {
 public:
  virtual ~IKAVRAInkRecognizer() = default;
  // Starts a new recognition with no strokes.
  virtual bool BeginRecognition(bool flagA, bool flagB) = 0;
  // One stroke: its points in order, in page units.
  virtual bool AddStroke(const std::vector<Gdiplus::PointF>& points) = 0;
  // Adds the alternatives, best first (the per-language engine's recognizer empties the list
  // first, the tablet recognizer appends).
  virtual HRESULT Recognize(std::vector<QString>& results) = 0;
  virtual bool EndRecognition() = 0;
  // Capability flags asked before recognition is offered.
  virtual bool SupportsOption5() = 0;
  virtual bool SupportsOption6() = 0;
};

// One ink point with its pen state: `continues` is clear where the pen was lifted after the point
// (and at the last point).
struct CInkStrokePoint {
  float x = 0;
  float y = 0;
  bool continues = false;
};

// Offered by ink objects beside IAnnotation4Base: their points as GetPoints gives them (the same
// selector and option), with the pen-up marks that GetPoints' plain point list cannot carry.
struct IInkStrokePoints : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{5B0E8A61-3C2D-4F7E-9A14-2D6C71B0E3A9}");
  virtual HRESULT GetStrokePoints(LONG selector, std::vector<CInkStrokePoint>* points, LONG option) = 0;
};
