// The undo manager's stacks and open compounds.
#include "document/undo_manager.h"

#include <algorithm>

CUndoRedoManager::~CUndoRedoManager() { Clear(); }

int CUndoRedoManager::GetUndoKind() {
  if (m_undo.empty()) return 0;
  if (!m_open.empty()) return m_open.back()->GetKind();
  return m_undo.back()->GetKind();
}

int CUndoRedoManager::GetRedoKind() {
  if (m_redo.empty()) return 0;
  if (!m_open.empty()) return m_open.back()->GetKind();
  return m_redo.back()->GetKind();
}

// An open compound is about to be run and moved: close it (and those inside it) first, as if its
// recorder had finished, so that it never sits on the redo stack while records are added to it.
void CUndoRedoManager::CloseOpenCompounds() {
  while (!m_open.empty()) EndCompound();
}

void CUndoRedoManager::ForgetOpenCompounds() { m_open.clear(); }

bool CUndoRedoManager::IsOpenCompound(const CUndoRedoRecord* record) const {
  return std::find(m_open.begin(), m_open.end(), record) != m_open.end();
}

void CUndoRedoManager::ClearRedo() {
  // Open compounds live on the undo stack, so none can be here; should one ever be, forget the
  // open set rather than keep a pointer to a destroyed compound.
  if (!m_open.empty()) {
    for (const auto& record : m_redo) {
      if (IsOpenCompound(record.get())) {
        ForgetOpenCompounds();
        break;
      }
    }
  }
  m_redo.clear();
}

// Moves the top record of one stack onto the other, then runs it.
void CUndoRedoManager::MoveTopAndRun(Stack& from, Stack& to, bool undo) {
  CloseOpenCompounds();
  if (from.empty()) return;
  to.push_back(std::move(from.back()));
  from.pop_back();
  Changed();
  if (undo) {
    to.back()->Undo();
  } else {
    to.back()->Redo();
  }
}

void CUndoRedoManager::Undo() { MoveTopAndRun(m_undo, m_redo, true); }

void CUndoRedoManager::Redo() { MoveTopAndRun(m_redo, m_undo, false); }

int CUndoRedoManager::Add(CUndoRedoRecord* record) {
  if (!record) return GetUndoCount() - 1;
  if (!m_open.empty()) {
    m_open.back()->Append(record);
  } else {
    m_undo.emplace_back(record);
  }
  ClearRedo();
  Changed();
  return GetUndoCount() - 1;
}

CUndoRedoRecord* CUndoRedoManager::DropTopUndo() {
  if (m_undo.empty()) return nullptr;
  Changed();
  if (!m_open.empty()) {
    // The current compound's last record is never an open compound: open compounds inside it
    // would be the current one.
    return m_open.back()->RemoveLast();
  }
  CUndoRedoRecord* top = m_undo.back().release();
  m_undo.pop_back();
  return top;
}

CUndoRedoRecord* CUndoRedoManager::RemoveAt(int index) {
  if (index < 0 || index >= GetUndoCount()) return nullptr;
  CUndoRedoRecord* record = m_undo[static_cast<size_t>(index)].release();
  m_undo.erase(m_undo.begin() + index);
  // A caller taking the outermost open compound takes everything open inside it as well.
  if (!m_open.empty() && m_open.front() == record) ForgetOpenCompounds();
  Changed();
  return record;
}

HRESULT CUndoRedoManager::Clear() {
  ForgetOpenCompounds();
  m_redo.clear();
  m_undo.clear();
  Changed();
  return S_OK;
}

int CUndoRedoManager::BeginCompound(int kind) {
  auto* compound = new CCompoundUndoRedo(kind);
  Add(compound);
  m_open.push_back(compound);
  return static_cast<int>(m_open.size());
}

void CUndoRedoManager::EndCompound() {
  if (m_undo.empty() || m_open.empty()) return;
  CCompoundUndoRedo* closing = m_open.back();
  m_open.pop_back();
  if (closing->GetCount() != 0) return;
  // An empty compound leaves no step: take it out of where it was added.
  if (!m_open.empty()) {
    if (m_open.back()->GetLast() == closing) delete m_open.back()->RemoveLast();
  } else if (m_undo.back().get() == closing) {
    m_undo.pop_back();
  }
}

void CUndoRedoManager::Changed() {
  ++m_changes;
  if (m_onChange) m_onChange();
}
