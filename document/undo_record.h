// CUndoRedoRecord, the base of every undoable step, and CCompoundUndoRedo, the step made of
// several records.
//
// Rules: a record captures what it needs when it is made (callers record right before they change
// the model) and restores it through the undo-helper side of the model or controller it was made
// for, never through the recording operations. Whoever holds a record owns it: the undo manager,
// a compound or a drag-off record. Records refer to page objects by object id only.
#pragma once

#include <memory>
#include <vector>

class CUndoRedoRecord {
 public:
  explicit CUndoRedoRecord(int kind) : m_kind(kind) {}
  virtual ~CUndoRedoRecord() = default;
  CUndoRedoRecord(const CUndoRedoRecord&) = delete;
  CUndoRedoRecord& operator=(const CUndoRedoRecord&) = delete;

  virtual void Undo() = 0;
  virtual void Redo() = 0;
  virtual int GetKind() const { return m_kind; }

 private:
  int m_kind;
};

// Undoes its records newest first and redoes them oldest first. A compound of kind 0 shows the
// kind of its last record.
class CCompoundUndoRedo final : public CUndoRedoRecord {
 public:
  explicit CCompoundUndoRedo(int kind) : CUndoRedoRecord(kind) {}

  void Undo() override {
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) (*it)->Undo();
  }
  void Redo() override {
    for (auto& record : m_records) record->Redo();
  }
  int GetKind() const override {
    const int own = CUndoRedoRecord::GetKind();
    if (own != 0) return own;
    return m_records.empty() ? 0 : m_records.back()->GetKind();
  }
  // The last record, handed to the caller; null when empty.
  CUndoRedoRecord* RemoveLast() {
    if (m_records.empty()) return nullptr;
    CUndoRedoRecord* last = m_records.back().release();
    m_records.pop_back();
    return last;
  }
  // Takes ownership; answers the new count.
  int Append(CUndoRedoRecord* record) {
    m_records.emplace_back(record);
    return GetCount();
  }
  int GetCount() const { return static_cast<int>(m_records.size()); }
  const CUndoRedoRecord* GetLast() const { return m_records.empty() ? nullptr : m_records.back().get(); }

 private:
  std::vector<std::unique_ptr<CUndoRedoRecord>> m_records;
};
