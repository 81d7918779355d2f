// The undo records of a page: page state, item properties, mirroring, background colour, page
// title, screen shade and the merged step of a drag between two pages.
//
// Rules: one class per kind of change. Each record captures its "before" state when it is made
// and restores through the page's undo helpers; the "after" state is taken again at every undo,
// so undo, redo, undo always returns to the recorded state. Records that restore page content run
// inside one redraw batch, so each step repaints once. Pictures are held by reference.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "document/page_model.h"
#include "document/undo_record.h"

class CAnnProp;
struct INotePageControllerUndoHelper;

// The page's objects (ids and geometry), background colour and both background pictures.
class CPageStateUndoRedo final : public CUndoRedoRecord {
 public:
  CPageStateUndoRedo(int kind, INotePageModelUndoHelper* model, INotePageControllerUndoHelper* controller,
                     bool keepSeparate);
  ~CPageStateUndoRedo() override;
  void Undo() override;
  void Redo() override;

  bool KeepsSeparate() const { return m_keepSeparate; }
  INotePageControllerUndoHelper* Controller() const { return m_controller; }
  INotePageModelUndoHelper* Model() const { return m_model; }

 private:
  bool Descends() const;

  std::vector<LONG> m_beforeIds, m_afterIds;
  std::vector<CObjectState> m_beforeStates, m_afterStates;
  INotePageModelUndoHelper* m_model;
  INotePageControllerUndoHelper* m_controller;
  bool m_keepSeparate;
  LONG m_colour;  // before when made, after once undone
  IAnnotation4Base* m_beforePattern = nullptr;
  IAnnotation4Base* m_afterPattern = nullptr;
  IAnnotation4Base* m_beforeRepeating = nullptr;
  IAnnotation4Base* m_afterRepeating = nullptr;
};

// The kind of an item-property step, chosen from the changed properties.
int ItemPropertyUndoKind(const std::vector<const CAnnProp*>& values);

// The listed objects' present values of the properties, and the new values.
class CItemPropertyUndoRedo final : public CUndoRedoRecord {
 public:
  CItemPropertyUndoRedo(const std::vector<LONG>& ids, const std::vector<const CAnnProp*>& values,
                        INotePageModelUndoHelper* model, INotePageControllerUndoHelper* controller);
  ~CItemPropertyUndoRedo() override;
  void Undo() override;
  void Redo() override;

  // True when one of the changes re-creates an object, so a page state must be attached.
  bool NeedsPageState() const { return m_needsPageState; }
  void AttachPageState(CPageStateUndoRedo* record) { m_pageState.reset(record); }
  size_t GetRecordedCount() const { return m_ids.size(); }

 private:
  void Examine(IAnnotation4Base* annotation, LONG id, const CAnnProp& value, bool descend);

  std::vector<LONG> m_ids;
  std::vector<std::unique_ptr<CAnnProp>> m_oldValues;
  std::vector<std::unique_ptr<CAnnProp>> m_newValues;
  std::vector<LONG> m_distinctIds;
  INotePageModelUndoHelper* m_model;
  INotePageControllerUndoHelper* m_controller;
  std::unique_ptr<CPageStateUndoRedo> m_pageState;
  bool m_needsPageState = false;
};

// Undo and redo are the same toggle of the mirror flag.
class CMirrorUndoRedo final : public CUndoRedoRecord {
 public:
  CMirrorUndoRedo(const std::vector<LONG>& ids, LONG propertyId, INotePageControllerUndoHelper* controller);
  void Undo() override;
  void Redo() override { Undo(); }

 private:
  std::vector<LONG> m_ids;
  LONG m_propertyId;
  INotePageControllerUndoHelper* m_controller;
};

class CBackgroundColorUndo final : public CUndoRedoRecord {
 public:
  CBackgroundColorUndo(INotePageModelUndoHelper* model, INotePageControllerUndoHelper* controller);
  void Undo() override;
  void Redo() override;

 private:
  LONG m_old, m_later;
  INotePageModelUndoHelper* m_model;
  INotePageControllerUndoHelper* m_controller;
};

class CPageNameUndo final : public CUndoRedoRecord {
 public:
  CPageNameUndo(INotePageModelUndoHelper* model, INotePageControllerUndoHelper* controller);
  void Undo() override;
  void Redo() override;

 private:
  QString m_old, m_later;
  INotePageModelUndoHelper* m_model;
  INotePageControllerUndoHelper* m_controller;
};

class CScreenShadeUndo final : public CUndoRedoRecord {
 public:
  CScreenShadeUndo(int kind, INotePageModelUndoHelper* model, INotePageControllerUndoHelper* controller);
  void Undo() override;
  void Redo() override;

 private:
  static CScreenShade Capture(INotePageModelUndoHelper* model);
  void Apply(const CScreenShade& shade);

  CScreenShade m_old, m_later;
  INotePageModelUndoHelper* m_model;
  INotePageControllerUndoHelper* m_controller;
};

// The two page states of a drag between pages as one step.
class CDragOffPageUndo final : public CUndoRedoRecord {
 public:
  CDragOffPageUndo(CPageStateUndoRedo* first, CPageStateUndoRedo* second);
  void Undo() override;
  void Redo() override;

 private:
  std::unique_ptr<CPageStateUndoRedo> m_first;  // may be null
  std::unique_ptr<CPageStateUndoRedo> m_second;
};
