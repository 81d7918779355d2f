// A recording stand-in for the view's in-place rich-text editor: it logs the calls the page makes,
// keeps the typed text, claims clicks inside its object's frame and, when it ends, gives back the
// object's frame and, unless its text was emptied, a copy of the object's rich text. Counted like
// the real editor: it deletes itself at the last Release.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "view/interfaces/rich_edit_wrapper.h"

class CRecordingRichEdit final : public IRichEditWrapper {
 public:
  CRecordingRichEdit(IAnnotation4Base* object, std::vector<std::string>* log) : m_object(object), m_log(log) {}

  HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    if (--m_refs > 0) return m_refs;
    delete this;
    return 0;
  }
  bool HandleMouseDown(int x, int y, bool track, RECT* rect) override {
    const RECT frame = Frame();
    const bool inside = x >= frame.left && x < frame.right && y >= frame.top && y < frame.bottom;
    if (inside && track && rect) *rect = frame;
    if (track) m_log->push_back(inside ? "click inside" : "click outside");
    return inside;
  }
  HRESULT GetSelectionProperty(CAnnProp&) override { return E_NOTIMPL; }
  HRESULT SetSelectionProperty(const CAnnProp& value) override {
    m_log->push_back("apply " + std::to_string(value.GetId()));
    return S_OK;
  }
  void SelectAll() override { m_log->push_back("select all"); }
  bool CanUndo() override { return undoSteps > 0; }
  bool CanRedo() override { return false; }
  bool Undo() override {
    --undoSteps;
    m_log->push_back("undo");
    return true;
  }
  bool Redo() override { return false; }
  void DeleteSelection() override { m_log->push_back("delete"); }
  void ReplaceTextWithChar(char16_t character) override {
    text = character ? std::u16string(1, character) : std::u16string();
    undoSteps = 0;
    m_log->push_back("type " + std::to_string(int(character)));
    if (passedBack) passedBack(character);
  }
  CTextProperties* EndEdit(RECT* rect, float* scale) override {
    m_log->push_back("end");
    *rect = Frame();
    *scale = 1.0f;
    CTextPropertiesPtr current;
    if (!text.empty() && m_object->GetProperty(current) == S_OK) return current.Value();
    return nullptr;
  }
  BOOL UpdateCursor() override { return FALSE; }
  void MoveTo(int, int) override {}
  void FlashToolbar() override {}
  void SetFocus() override {}
  void Show() override { m_log->push_back("show"); }

  std::u16string text = u"x";
  int undoSteps = 0;
  // What a control that ignores a character does with it: hands it back to its parent.
  std::function<void(char16_t)> passedBack;

 private:
  RECT Frame() {
    float l = 0, t = 0, r = 0, b = 0;
    m_object->GetRect(&l, &t, &r, &b);
    return RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
  }
  ~CRecordingRichEdit() override = default;
  IAnnotation4Base* m_object;
  ULONG m_refs = 1;
  std::vector<std::string>* m_log;
};
