// The recognizer over the tablet ink recognizers (platform/win/ink_recognizers.h), used for the
// East Asian user-interface languages.
//
// Rules: every interface reference is counted and released when replaced or destroyed. The
// language table lists the LANGIDs of each recognizer that reports languages, in collection
// order, each recognizer's list closed by -1; -1 itself is never a language. Recognize appends
// at most two alternates and does not empty the list.
#pragma once

#include <cstdint>
#include <vector>

#include "annotations/recognition/ink_recognizer.h"
#include "platform/com/com_ptr.h"
#include "platform/win/ink_recognizers.h"

class CVistaRecognizer final : public IKAVRAInkRecognizer {
 public:
  // True when both ink objects are made, some recognizer counts and one for the language gives a
  // context.
  bool Init(LANGID language);
  bool HasLanguage(LANGID language) const;

  bool BeginRecognition(bool flagA, bool flagB) override;
  bool AddStroke(const std::vector<Gdiplus::PointF>& points) override;
  HRESULT Recognize(std::vector<QString>& results) override;
  bool EndRecognition() override { return true; }
  bool SupportsOption5() override { return true; }
  bool SupportsOption6() override { return true; }

  const std::vector<int32_t>& GetLanguageTable() const { return m_languages; }

 private:
  static constexpr int32_t kEndOfList = -1;

  // Fills the language table; true when at least one recognizer's name could be read.
  bool BuildLanguageTable();
  bool ChooseRecognizer(LANGID language);

  CComPtr<IInkRecognizers> m_recognizers;
  CComPtr<IInkRecognizerContext> m_context;
  CComPtr<IInkStrokes> m_strokes;
  CComPtr<IInkDisp> m_ink;
  std::vector<int32_t> m_languages;
  // The collection index of each list of the table, in table order.
  std::vector<LONG> m_listOwners;
};
