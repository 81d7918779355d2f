// The document's undo and redo stacks (IUndoRedoManager, CUndoRedoManager).
//
// Rules: records are owned by the stacks from Add on; there is no limit on their number. While a
// compound is open, added records go into the innermost open compound. Undo and Redo first close
// every open compound, so an open compound never moves to the redo stack, and clearing the redo
// history never destroys a compound that is still open. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "document/undo_record.h"
#include "platform/com/hresult.h"

struct IUndoRedoManager {
  virtual ~IUndoRedoManager() = default;
  // 0 when the undo stack is empty; the open compound's kind while one is open; else the top's.
  virtual int GetUndoKind() = 0;
  virtual bool CanRedo() = 0;
  virtual bool CanUndo() = 0;
  virtual int GetRedoKind() = 0;
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  // Takes ownership and empties the redo stack; answers the index of the top undo record.
  virtual int Add(CUndoRedoRecord* record) = 0;
  // The top record (the open compound's last while one is open), handed to the caller unrun.
  virtual CUndoRedoRecord* DropTopUndo() = 0;
  // The record at the index (0 the oldest), handed to the caller; null past the end.
  virtual CUndoRedoRecord* RemoveAt(int index) = 0;
  virtual HRESULT Clear() = 0;
  // Opens a compound of the kind; answers the number of open compounds.
  virtual int BeginCompound(int kind) = 0;
  virtual void EndCompound() = 0;
};

class CUndoRedoManager final : public IUndoRedoManager {
 public:
  CUndoRedoManager() = default;
  ~CUndoRedoManager() override;
  CUndoRedoManager(const CUndoRedoManager&) = delete;
  CUndoRedoManager& operator=(const CUndoRedoManager&) = delete;

  int GetUndoKind() override;
  bool CanRedo() override { return !m_redo.empty(); }
  bool CanUndo() override { return !m_undo.empty(); }
  int GetRedoKind() override;
  void Undo() override;
  void Redo() override;
  int Add(CUndoRedoRecord* record) override;
  CUndoRedoRecord* DropTopUndo() override;
  CUndoRedoRecord* RemoveAt(int index) override;
  HRESULT Clear() override;
  int BeginCompound(int kind) override;
  void EndCompound() override;

  // The number of records on the undo stack (the undo depth).
  int GetUndoCount() const { return static_cast<int>(m_undo.size()); }
  int GetRedoCount() const { return static_cast<int>(m_redo.size()); }
  int GetOpenCompoundCount() const { return static_cast<int>(m_open.size()); }
  // Grows with every change of either stack; the document compares it with the value a save left.
  unsigned GetChangeCount() const { return m_changes; }
  // Called after every change of either stack (the document schedules its crash copy with it).
  void SetChangeObserver(std::function<void()> observer) { m_onChange = std::move(observer); }

 private:
  using Stack = std::vector<std::unique_ptr<CUndoRedoRecord>>;
  void MoveTopAndRun(Stack& from, Stack& to, bool undo);
  void CloseOpenCompounds();
  void ForgetOpenCompounds();
  bool IsOpenCompound(const CUndoRedoRecord* record) const;
  void ClearRedo();
  void Changed();

  Stack m_undo;
  Stack m_redo;
  std::vector<CCompoundUndoRedo*> m_open;  // innermost last; the last is the current compound
  unsigned m_changes = 0;
  std::function<void()> m_onChange;
};
