// The view's host services for its page.
#include "view/view_page_parent.h"

#include "core/lang/resource_manager.h"
#include "document/pagora_document.h"
#include "page/interfaces/whiteboard_page3.h"
#include "platform/ui/winuser.h"
#include "platform/win/display_facts.h"
#include "view/whiteboard_view.h"

int CViewPageParent::ShowLockedObjectMenu(float, float) { return 0; }
int CViewPageParent::ShowClonerMenu(float, float) { return 0; }
int CViewPageParent::ShowPageMenu(float, float) { return 0; }
int CViewPageParent::ShowAnnotationMenu(const AnnotationMenuState&, float, float) { return 0; }
void CViewPageParent::ShowSelectionProperties(const std::vector<IAnnotation4Base*>&) {}
void CViewPageParent::EditLinkOfSelection() {}
void CViewPageParent::AddSound() {}
bool CViewPageParent::StartDragOut(const std::vector<IAnnotation4Base*>&) { return false; }

void CViewPageParent::SetStoredIndex(LONG value) { m_view->m_storedIndex = value; }

bool CViewPageParent::GetStoredIndex(LONG* value) {
  *value = m_view->m_storedIndex;
  return m_view->m_storedIndex != -1;
}

void CViewPageParent::InvalidatePageRect(const RECT& rect) { m_view->InvalidatePageRect(rect); }

void CViewPageParent::SetDisplayFlag(const RECT&, const RECT&, bool horizontalScroll) {
  m_view->SetHorizontalScrolling(horizontalScroll);
}

bool CViewPageParent::HasFocus() { return m_view->m_hWnd && ::GetFocus() == m_view->m_hWnd; }

bool CViewPageParent::ChooseColorAtCursor(BYTE, LONG, LONG*) { return false; }
bool CViewPageParent::ChooseTransparentColor(const CFilePath&, CFilePath*) { return false; }

void CViewPageParent::FollowLink(const QString& target) {
  if (target.isEmpty() || m_view->Host()->FollowLink(target)) return;
  CPagoraDocument* document = m_view->GetDocument();
  if (!document) return;
  bool remove = false;
  document->FollowLink(target, &remove);
}

void CViewPageParent::DeferLinkClick(const QString& target) {
  m_deferredLink = target;
  m_linkPending = true;
  if (m_view->m_hWnd) m_view->SetTimer(kLinkTimer, GetDoubleClickTime() + 100);
}

void CViewPageParent::OnLinkTimer() {
  if (!m_linkPending) return;
  m_linkPending = false;
  FollowLink(m_deferredLink);
}

ISoundPlayer* CViewPageParent::CreateSoundPlayer(const CFilePath&) { return nullptr; }
IRichEditWrapper* CViewPageParent::CreateTextEditor(IAnnotation4Base*) { return nullptr; }

void CViewPageParent::GetPageNavigationText(int code, QString* text) {
  static const char* const kTexts[] = {"Next Page", "Previous Page", "First Page", "Last Page"};
  *text = code >= 0 && code < 4 ? GetResourceManager()->Translate(kTexts[code]) : QString();
}

ZDImage* CViewPageParent::GetCloseBoxImage() { return nullptr; }

float CViewPageParent::GetScrollFraction(int index) { return m_view->GetScrollFraction(index); }

void CViewPageParent::SetScrollInfoFraction(float visibleFraction, float positionFraction, const RECT& bar, int index) {
  m_view->SetScrollInfoFraction(visibleFraction, positionFraction, bar, index);
}

void CViewPageParent::OnPageDisplayed(const QString&) {}
