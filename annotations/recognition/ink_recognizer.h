// The handwriting recognizer interface: one recognition is BeginRecognition, AddStroke per pen
// stroke, EndRecognition, then Recognize, which gives the text alternatives, best first.
//
// Rules: a recognizer has exactly one owner and is deleted through its virtual destructor; the
// slot order below is part of the interface. Points are in page units.
#pragma once

#include <QString>
#include <vector>

#include "annotations/annotation.h"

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
