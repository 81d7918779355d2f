// The selection layer's handwriting recognition: selected ink becomes text objects of the view's
// recognizer's answers, each taking the ink's place, look and behaviour.
//
// Rules: one recognition is one undo step, recorded before anything changes, so one undo brings
// back every replaced ink object. The replacement itself records nothing and leaves the selection
// to its caller. Property reads that fail keep the prepared defaults: a missing colour becomes
// black, a missing link or sound is not copied.
#include "annotations/annotation.h"
#include "annotations/annotation_collection.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/font_info.h"
#include "annotations/font_info_prop.h"
#include "annotations/recognition/recognizer_factory.h"
#include "annotations/text/text_annotation.h"
#include "document/page_model.h"
#include "page/layers/selected_annotation_layer.h"
#include "page/layers/whiteboard_page_utilities.h"
#include "page/tools/tool_manager_interface.h"

namespace {

constexpr int kUndoRecognize = 27;
constexpr float kMinimumTextWidth = 15.0f;
// The layout the recognised text is made with: width and height of its control, wrapping.
constexpr int kTextLayoutWidth = 800, kTextLayoutHeight = 400;
constexpr bool kTextLayoutWraps = true;

// The object whose look stands for the ink: the ink itself, or a group's first child (null for
// an empty group).
CComPtr<IAnnotation4Base> LookSource(IAnnotation4Base* ink) {
  CComPtr<IAnnotation4List> group;
  ink->QueryInterface(IAnnotation4List::kIID, reinterpret_cast<void**>(&group));
  if (!group) return CComPtr<IAnnotation4Base>(ink);
  IAnnotation4Base* first = nullptr;
  if (group->GetCount() == 0 || FAILED(group->GetAt(0, &first))) return nullptr;
  return TakeReference(first);
}

// Copies a non-empty text property and, when it came, its companion mode property.
void CopyTextWithMode(IAnnotation4Base* from, IAnnotation4Base* to, LONG textId, LONG modeId) {
  CStringProp text(textId);
  if (from->GetProperty(text) != S_OK || text.Value().isEmpty()) return;
  to->SetProperty(text);
  CLongProp mode(modeId, 0);
  if (from->GetProperty(mode) == S_OK) to->SetProperty(mode);
}

}  // namespace

HRESULT CSelectedAnnotationLayer::ReplaceInkByText(int position, const QString& text, IAnnotation4Base** made) {
  if (!made) return E_POINTER;
  *made = nullptr;
  IAnnotation4Base* found = nullptr;
  if (FAILED(GetAt(&found, position)) || !found) return E_INVALIDARG;
  CComPtr<IAnnotation4Base> ink = TakeReference(found);
  INotePageController* controller = m_page->GetPageController();
  INotePageModel* model = m_page->GetPageModel();
  if (!controller || !model) return E_UNEXPECTED;

  ITempFileManager* files = m_page->GetTempFileManager();
  CFontInfoProp font;
  if (m_tools) {
    IAnnotation4Base* sample = nullptr;
    m_tools->CreateDefaultTextAnnotation(&sample, files);
    if (CComPtr<IAnnotation4Base> held = TakeReference(sample)) held->GetProperty(font);
  }

  CColorProp colour(ANNPROP_COLOR, kColorUnset);
  CLongProp opacity(ANNPROP_OPACITY, 0);
  if (CComPtr<IAnnotation4Base> look = LookSource(ink)) {
    look->GetProperty(colour);
    look->GetProperty(opacity);
  }
  CFontInfo face = font.Value();
  face.color = static_cast<COLORREF>(colour.Value() == kColorUnset ? 0 : colour.Value());

  CComPtr<IAnnotation4Base> textObject =
      TakeReference(CreateTextAnnotation(text, face, files, kTextLayoutWidth, kTextLayoutHeight, kTextLayoutWraps));
  if (!textObject) return E_FAIL;
  textObject->SetRotation(ink->GetRotation());
  textObject->SetProperty(opacity);
  CopyTextWithMode(ink, textObject, ANNPROP_LINK, ANNPROP_LINK_AREA);
  CopyTextWithMode(ink, textObject, ANNPROP_SOUND, ANNPROP_SOUND_LAUNCH);

  float left = 0, top = 0, right = 0, bottom = 0;
  ink->GetRect(&left, &top, &right, &bottom);
  if (right - left < kMinimumTextWidth) right = left + kMinimumTextWidth;
  textObject->SetRect(left, top, right, bottom);

  // Added at the ink's index and the ink removed after it: the text takes the ink's stacking place.
  const int index = model->IndexOfAnnotationById(ink);
  const LONG textId = controller->RegisterAnnotation(textObject);
  controller->AddAnnotation(textId, index);
  controller->RemoveAnnotation(GetAnnotationId(ink));
  *made = textObject.Detach();
  return S_OK;
}

HRESULT CSelectedAnnotationLayer::Recognize() {
  INotePageController* controller = m_page->GetPageController();
  if (controller) controller->RecordPageState(kUndoRecognize, false);
  IKAVRAInkRecognizer* recognizer = m_page->GetInkRecognizer();
  for (int position = 0; position < GetCount(); ++position) {
    IAnnotation4Base* found = nullptr;
    GetAt(&found, position);
    CComPtr<IAnnotation4Base> ink = TakeReference(found);
    if (!ink || !IsPenInkOnly(ink)) continue;
    std::vector<QString> alternatives;
    if (FAILED(RecognizeInkAnnotation(ink, recognizer, alternatives)) || alternatives.empty()) continue;
    IAnnotation4Base* made = nullptr;
    if (SUCCEEDED(ReplaceInkByText(position, alternatives.front(), &made))) TakeReference(made);
  }
  Clear();
  return S_OK;
}

HRESULT CSelectedAnnotationLayer::RecognizeAs(int index, const QString& text) {
  INotePageController* controller = m_page->GetPageController();
  if (controller) controller->RecordPageState(kUndoRecognize, false);
  IAnnotation4Base* made = nullptr;
  const HRESULT replaced = ReplaceInkByText(index, text, &made);
  CComPtr<IAnnotation4Base> textObject = TakeReference(made);
  Clear();
  if (SUCCEEDED(replaced) && textObject) Add(textObject);
  return S_OK;
}
