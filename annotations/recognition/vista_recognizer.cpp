// The recognizer over the tablet ink recognizers (see vista_recognizer.h).
#include "annotations/recognition/vista_recognizer.h"

#include <algorithm>

// The order matters: the table is built from the collection, and ChooseRecognizer searches nothing
// but that table. A repeated call starts with a new collection and a new ink.
bool CVistaRecognizer::Init(LANGID language) {
  m_recognizers.Release();
  m_ink.Release();
  if (FAILED(CreateInkObject(CLSID_InkRecognizers, IID_PPV_ARGS(&m_recognizers)))) return false;
  if (FAILED(CreateInkObject(CLSID_InkDisp, IID_PPV_ARGS(&m_ink)))) return false;
  return BuildLanguageTable() && ChooseRecognizer(language);
}

// If recognizer 0 reports 1041, recognizer 1 reports nothing and recognizer 2 reports 1033 and
// 2052, the table is 1041, -1, 1033, 2052, -1 and the owners are 0, 2.
bool CVistaRecognizer::BuildLanguageTable() {
  m_languages.clear();
  m_listOwners.clear();
  LONG count = 0;
  if (FAILED(m_recognizers->get_Count(&count))) return false;
  bool counted = false;
  for (LONG i = 0; i < count; ++i) {
    CComPtr<IInkRecognizer> recognizer;
    if (FAILED(m_recognizers->Item(i, &recognizer)) || !recognizer) continue;
    std::vector<LANGID> languages;
    // A recognizer without languages gets neither an end mark nor an owner, which keeps the nth
    // list of the table in step with m_listOwners[n].
    if (SUCCEEDED(recognizer->get_Languages(&languages)) && !languages.empty()) {
      for (LANGID entry : languages) m_languages.push_back(entry);
      m_languages.push_back(kEndOfList);
      m_listOwners.push_back(i);
    }
    QString name;
    if (SUCCEEDED(recognizer->get_Name(&name))) counted = true;
  }
  return counted;
}

// Counts the end marks passed to learn which list a match lies in. With the table 1041, -1, 1033,
// 2052, -1 and owners 0, 2, language 2052 is found after one mark, so collection index 2 is used.
bool CVistaRecognizer::ChooseRecognizer(LANGID language) {
  size_t list = 0;
  for (int32_t entry : m_languages) {
    if (entry == kEndOfList) {
      ++list;
      continue;
    }
    if (entry != language) continue;
    CComPtr<IInkRecognizer> recognizer;
    CComPtr<IInkRecognizerContext> context;
    // The first match decides: if it gives no context, later recognizers with the same language
    // are not tried, and m_context is left as it was.
    if (FAILED(m_recognizers->Item(m_listOwners[list], &recognizer)) || !recognizer ||
        FAILED(recognizer->CreateRecognizerContext(&context)) || !context)
      return false;
    context->put_Factoid(QStringLiteral("(!IS_DEFAULT)"));
    m_context = context;
    return true;
  }
  return false;
}

bool CVistaRecognizer::HasLanguage(LANGID language) const {
  for (int32_t entry : m_languages)
    if (entry != kEndOfList && entry == language) return true;
  return false;
}

bool CVistaRecognizer::BeginRecognition(bool, bool) {
  if (!m_ink) return false;
  // A null argument deletes all strokes of the ink, so nothing from the previous recognition is
  // left.
  m_ink->DeleteStrokes(nullptr);
  m_strokes.Release();
  if (FAILED(m_ink->CreateStrokes(&m_strokes)) || !m_strokes) return false;
  // Without a context the strokes are still collected, but Recognize then answers E_FAIL.
  if (m_context) {
    if (FAILED(m_context->putref_Strokes(nullptr))) return false;
    if (FAILED(m_context->putref_Strokes(m_strokes))) return false;
  }
  return true;
}

bool CVistaRecognizer::AddStroke(const std::vector<Gdiplus::PointF>& points) {
  if (!m_ink || !m_strokes) return false;
  // Coordinates go in as X, Y pairs and lose their fraction toward zero: (12.7, -3.9) becomes 12,
  // -3.
  std::vector<LONG> packets;
  packets.reserve(points.size() * 2);
  for (const Gdiplus::PointF& point : points) {
    packets.push_back(static_cast<LONG>(point.X));
    packets.push_back(static_cast<LONG>(point.Y));
  }
  CComPtr<IInkStrokeDisp> stroke;
  if (FAILED(m_ink->CreateStroke(packets, {}, &stroke)) || !stroke) return false;
  // Creating the stroke in the ink is not enough: the context reads the collection it was given in
  // BeginRecognition, so the stroke must join that one.
  return SUCCEEDED(m_strokes->Add(stroke));
}

HRESULT CVistaRecognizer::Recognize(std::vector<QString>& results) {
  if (!m_context) return E_FAIL;
  CComPtr<IInkRecognitionResult> result;
  LONG status = 0;
  HRESULT hr = m_context->Recognize(&status, &result);
  if (FAILED(hr) || !result) return FAILED(hr) ? hr : E_FAIL;
  CComPtr<IInkRecognitionAlternates> alternates;
  // Start 0 and length -1 select the whole result.
  hr = result->AlternatesFromSelection(0, -1, 2, &alternates);
  if (FAILED(hr) || !alternates) return FAILED(hr) ? hr : E_FAIL;
  LONG count = 0;
  hr = alternates->get_Count(&count);
  if (FAILED(hr)) return hr;
  // The collection was asked for two; a longer answer is cut to them.
  for (LONG i = 0; i < std::min<LONG>(count, 2); ++i) {
    CComPtr<IInkRecognitionAlternate> alternate;
    hr = alternates->Item(i, &alternate);
    // An error here leaves the texts already appended in the caller's list.
    if (FAILED(hr) || !alternate) return FAILED(hr) ? hr : E_FAIL;
    QString text;
    hr = alternate->get_String(&text);
    if (FAILED(hr)) return hr;
    results.push_back(text);
  }
  return hr;
}
