// The selection layer's context menus: which of the three menus the selection gets (infinite
// cloner, locked objects, the object menu), the record of what the object menu may offer, and what
// each choice the host answers does to the selection; with the Flash player commands and the
// opening of a movie's help and about files.
//
// Rules: the host owns the menus' wording, order and command ids and answers a choice number; the
// numbers and their actions are this file's tables. A number without an action does nothing.
// After any menu the selection is cleared unless pen contact 0 holds the selection tool. A movie's
// help or about file is opened only when it is a regular file below the movie's own folder (where
// the working folder keeps the movie) and no program or script: the names come from the document.
#include <iterator>

#include "Source/Main Executable/interfaces/platform_services.h"
#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/media/flash_annotation.h"
#include "annotations/recognition/recognizer_factory.h"
#include "core/files/file_system.h"
#include "page/layers/selected_annotation_layer.h"
#include "page/layers/whiteboard_page_utilities.h"
#include "page/tools/tool_manager_interface.h"
#include "view/interfaces/annotation_menu_state.h"

namespace {

constexpr LONG kLockAny = 62;
constexpr LONG kLockedMenuValues[] = {0, 30, 28, 20, 62};  // choices 1 to 5 of the locked-object menu
constexpr const char kManyAlternatives[] = "***";

template <class Interface>
CComPtr<Interface> Query(IAnnotation4Base* annotation) {
  CComPtr<Interface> side;
  if (annotation) annotation->QueryInterface(Interface::kIID, reinterpret_cast<void**>(&side));
  return side;
}

bool ReadBool(IAnnotation4Base* annotation, LONG id) {
  CBoolProp value(id, false);
  return annotation && annotation->GetProperty(value) == S_OK && value.Value();
}

// The path of the movie's help or about file when it may be opened, else an empty path.
CFilePath OpenableMovieFile(IAnnotation4Base* annotation, LONG propertyId) {
  CStringProp text(propertyId);
  CComPtr<IFlashAnnotation> movie = Query<IFlashAnnotation>(annotation);
  if (!movie || annotation->GetProperty(text) != S_OK || text.Value().isEmpty()) return {};
  CFolderPath folder;
  if (FAILED(movie->GetMovieFolder(&folder)) || folder.IsEmpty()) return {};
  return OpenableFileBelow(CFilePath(text.Value()), folder);
}

}  // namespace

// --- which menu ---

HRESULT CSelectedAnnotationLayer::OnContextMenu(UINT flags, LONG x, LONG y) {
  LONG code = HIT_NONE;
  if (!HitTestSelection(x, y, &code) && CPageLayer::OnContextMenu(flags, x, y) == S_OK) return S_OK;
  ShowContextMenu(static_cast<float>(x), static_cast<float>(y));
  return S_OK;
}

void CSelectedAnnotationLayer::ShowContextMenu(float x, float y) {
  if (SelectionIsInfiniteCloner()) {
    ShowClonerMenu(x, y);
  } else if (SelectionHasLockFlags(kLockAny, false)) {
    ShowLockedObjectMenu(x, y);
  } else {
    AnnotationMenuState state;
    FillMenuState(&state);
    PerformMenuChoice(m_page->ShowAnnotationMenu(state, x, y), state);
  }
  if (m_tools && m_tools->GetToolKind(0) != TOOLKIND_SELECTION) Clear();
}

// --- the object menu's record ---

void CSelectedAnnotationLayer::FillMenuState(AnnotationMenuState* state) {
  using M = AnnotationMenuState;
  const int count = GetCount();
  const bool single = count == 1;
  const bool anyFlash = ContainsFlashObject();
  state->Set(M::kValid, true);
  state->Set(M::kCanGroup, CanGroup());
  state->Set(M::kCanUngroup, CanUngroup());
  state->Set(M::kCanCheckSpelling, HasSpellCheckText());
  state->Set(M::kPicture, single && AllKind(ANNKIND_PICTURE) && !IsFormat4Picture(0));
  state->Set(M::kCanMoveForward, CanMoveToFront());
  state->Set(M::kCanMoveBackward, CanMoveToBack());
  state->Set(M::kCanSetLink, single);
  state->Set(M::kCanSetSound, single && !anyFlash);
  state->Set(M::kCanFlip, count > 0 && !anyFlash);
  state->Set(M::kFlash, IsAllFlash());
  state->Set(M::kFlashHelp, HasFlashHelpFile());
  state->Set(M::kFlashAbout, HasFlashAboutFile());
  state->Set(M::kFlashPlaying, IsFlashPlaying());
  state->Set(M::kFlashLooping, IsFlashLooping());
  state->Set(M::kFlashNoCommands, IsAllFlashVideo());
  state->Set(M::kCanShowProperties, !HasNoEditableProperties());
  IKAVRAInkRecognizer* recognizer = m_page->GetInkRecognizer();
  state->Set(M::kHasRecognizer, recognizer != nullptr);
  state->Set(M::kRecognizerOption, recognizer && recognizer->SupportsOption6());
  state->Set(M::kCanRecognize, CanRecognize());
  state->Set(M::kCanSetInfiniteCloner, count > 0 && !anyFlash);
  if (!state->Has(M::kHasRecognizer) || !state->Has(M::kRecognizerOption) || !state->Has(M::kCanRecognize)) return;
  if (count > 1) {
    state->alternatives.push_back(QString::fromLatin1(kManyAlternatives));
  } else if (single) {
    IAnnotation4Base* found = nullptr;
    GetAt(&found, 0);
    RecognizeInkAnnotation(TakeReference(found), recognizer, state->alternatives);
  }
}

// --- what a choice does ---

void CSelectedAnnotationLayer::PerformMenuChoice(int choice, const AnnotationMenuState& state) {
  using Action = void (*)(CSelectedAnnotationLayer&, int choice, const AnnotationMenuState&);
  struct ChoiceRow {
    int first, last;
    Action action;
  };
  static constexpr ChoiceRow kChoices[] = {
      {1, 1, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.ApplyMenuLock(30); }},
      {2, 2, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.ApplyMenuLock(0); }},
      {3, 3, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.ApplyMenuLock(28); }},
      {4, 4, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.ApplyMenuLock(20); }},
      {6, 6, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.MakeBackgroundTransparent(); }},
      {7, 7, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.Group(); }},
      {8, 8, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.Ungroup(); }},
      {9, 9, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.Clone(); }},
      {10, 10, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.Flip(ANNPROP_MIRROR_H); }},
      {11, 11, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.Flip(ANNPROP_MIRROR_V); }},
      {12, 15,
       [](CSelectedAnnotationLayer& l, int c, const AnnotationMenuState& s) {
         // An entry the list does not hold was never offered: nothing to recognise as.
         const size_t entry = static_cast<size_t>(c - 12);
         if (entry < s.alternatives.size()) l.RecognizeAs(0, s.alternatives[entry]);
       }},
      {16, 16, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.MoveToFront(); }},
      {17, 17, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.MoveToBack(); }},
      {18, 18, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.MoveBackward(); }},
      {19, 19, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.MoveForward(); }},
      {20, 20, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.ShowProperties(); }},
      {21, 21, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.CheckSpelling(); }},
      {22, 22, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.DeleteSelection(); }},
      {23, 23, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.Recognize(); }},
      {27, 27, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.SendFlashCommand(2); }},
      {28, 28, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.EditLinkOfSelection(); }},
      {29, 29, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.AddSoundToSelection(); }},
      {30, 30, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.OpenFlashHelpFile(); }},
      {31, 31, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.OpenFlashAboutFile(); }},
      // 32 Play, 33 Rewind, 34 Step Forward, 35 Step Back, 36 Loop: player commands 2 to 6.
      {32, 36, [](CSelectedAnnotationLayer& l, int c, const AnnotationMenuState&) { l.SendFlashCommand(c - 30); }},
      {37, 37, [](CSelectedAnnotationLayer& l, int, const AnnotationMenuState&) { l.TurnInfiniteClonerOn(); }},
  };
  for (const ChoiceRow& row : kChoices) {
    if (choice >= row.first && choice <= row.last) return row.action(*this, choice, state);
  }
}

void CSelectedAnnotationLayer::ApplyMenuLock(LONG value) {
  if (SelectionHasLockFlags(value, true)) return;
  CPageRedrawGuard redraw(m_page->GetPageController());
  CInvalidateBatchGuard batch(m_page);
  SetSelectionProperty(CLongProp(ANNPROP_LOCK_FLAGS, value));
  Clear();
}

void CSelectedAnnotationLayer::TurnInfiniteClonerOn() {
  CPageRedrawGuard redraw(m_page->GetPageController());
  CInvalidateBatchGuard batch(m_page);
  const CBoolProp cloner(ANNPROP_INFINITE_CLONER, true);
  const CLongProp locked(ANNPROP_LOCK_FLAGS, 30);
  SetSelectionProperties({&cloner, &locked});
  Clear();
}

void CSelectedAnnotationLayer::ShowLockedObjectMenu(float x, float y) {
  const int choice = m_page->ShowLockedObjectMenu(x, y);
  if (choice < 1 || choice > static_cast<int>(std::size(kLockedMenuValues))) return;
  const LONG value = kLockedMenuValues[choice - 1];
  if (!SelectionHasLockFlags(value, true)) SetSelectionProperty(CLongProp(ANNPROP_LOCK_FLAGS, value));
}

void CSelectedAnnotationLayer::ShowClonerMenu(float x, float y) {
  if (m_page->ShowClonerMenu(x, y) != 1) return;
  CPageRedrawGuard redraw(m_page->GetPageController());
  CInvalidateBatchGuard batch(m_page);
  const CBoolProp cloner(ANNPROP_INFINITE_CLONER, false);
  const CLongProp unlocked(ANNPROP_LOCK_FLAGS, 0);
  SetSelectionProperties({&cloner, &unlocked});
}

// --- Flash ---

void CSelectedAnnotationLayer::SendFlashCommand(LONG command) {
  for (int index = 0; index < GetCount(); ++index) {
    IAnnotation4Base* found = nullptr;
    GetAt(&found, index);
    CComPtr<IFlashAnnotation> movie = Query<IFlashAnnotation>(TakeReference(found));
    if (!movie) return;
    movie->ExecutePlayerCommand(command);
  }
}

bool CSelectedAnnotationLayer::AllKind(LONG kind) {
  for (LONG id : m_ids.Ids()) {
    CComPtr<IAnnotation4Base> annotation = Lookup(id);
    if (!annotation || annotation->GetKind() != kind) return false;
  }
  return true;
}

CComPtr<IAnnotation4Base> CSelectedAnnotationLayer::SingleFlashObject() {
  if (m_ids.Count() != 1) return nullptr;
  CComPtr<IAnnotation4Base> annotation = Lookup(m_ids.At(0));
  return annotation && annotation->GetKind() == ANNKIND_FLASH ? annotation : nullptr;
}

bool CSelectedAnnotationLayer::IsAllFlash() { return AllKind(ANNKIND_FLASH); }
bool CSelectedAnnotationLayer::IsAllFlashVideo() { return AllKind(ANNKIND_FLASH_VIDEO); }
bool CSelectedAnnotationLayer::IsFlashPlaying() { return ReadBool(SingleFlashObject(), ANNPROP_FLASH_STATE_39); }
bool CSelectedAnnotationLayer::IsFlashLooping() { return ReadBool(SingleFlashObject(), ANNPROP_FLASH_STATE_40); }

bool CSelectedAnnotationLayer::IsFormat4Picture(int index) {
  IAnnotation4Base* found = nullptr;
  GetAt(&found, index);
  return ReadBool(TakeReference(found), ANNPROP_IMAGE_IS_FORMAT_4);
}

// Offered only when the file could be opened, so a refused file shows as a disabled entry.
bool CSelectedAnnotationLayer::HasFlashHelpFile() {
  return !OpenableMovieFile(SingleFlashObject(), ANNPROP_FLASH_HELP_PATH).IsEmpty();
}

bool CSelectedAnnotationLayer::HasFlashAboutFile() {
  return !OpenableMovieFile(SingleFlashObject(), ANNPROP_FLASH_ABOUT_PATH).IsEmpty();
}

void CSelectedAnnotationLayer::OpenFlashHelpFile() { OpenFlashFile(ANNPROP_FLASH_HELP_PATH); }
void CSelectedAnnotationLayer::OpenFlashAboutFile() { OpenFlashFile(ANNPROP_FLASH_ABOUT_PATH); }

// The shell's result is of no interest: a file it cannot open is passed over silently.
void CSelectedAnnotationLayer::OpenFlashFile(LONG propertyId) {
  if (m_ids.Empty()) return;
  const CFilePath path = OpenableMovieFile(Lookup(m_ids.At(0)), propertyId);
  IPlatformServices* services = shell::GetPlatformServices();
  if (!path.IsEmpty() && services) services->OpenFileWithShell(path);
}
