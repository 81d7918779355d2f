// ISelectedAnnotations: the selection of one page, held as object ids, front-most first, through
// which the page, the view and the layers read and change it. The selection layer implements it.
//
// Rules: objects are looked up again by id whenever they are needed; index 0 is the top-most
// selected object. Nobody owns the selection through this interface. UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct IAnnotation4Base;

struct ISelectedAnnotations {
  virtual int GetCount() = 0;
  virtual bool HasLockFlags(LONG mask, bool exact) = 0;
  virtual bool IsInfiniteCloner() = 0;
  // A new reference, or null past the end.
  virtual HRESULT GetAt(IAnnotation4Base** annotation, int index) = 0;
  virtual void Clear() = 0;
  virtual void SelectByIdList(const std::vector<LONG>& ids) = 0;
  virtual void Add(IAnnotation4Base* annotation) = 0;
  virtual HRESULT SelectAndPressFlash(IAnnotation4Base* annotation, UINT flags, LONG x, LONG y) = 0;
  virtual void Remove(IAnnotation4Base* annotation) = 0;
  virtual bool Contains(IAnnotation4Base* annotation) = 0;
  virtual bool CanUngroup() = 0;
  virtual bool CanGroup() = 0;
  virtual bool HasSpellCheckText() = 0;
  virtual bool CanRecognize() = 0;
  virtual HRESULT RecognizeAs(int index, const QString& text) = 0;
  virtual HRESULT Recognize() = 0;
  // 46 mirrors horizontally, 47 vertically.
  virtual HRESULT Flip(LONG propertyId) = 0;
  virtual HRESULT MoveForward() = 0;
  virtual HRESULT MoveBackward() = 0;
  virtual HRESULT MoveToFront() = 0;
  virtual HRESULT MoveToBack() = 0;
  virtual HRESULT Group() = 0;
  virtual HRESULT Ungroup() = 0;
  virtual HRESULT Clone() = 0;
  virtual HRESULT MakeBackgroundTransparent() = 0;
  virtual bool CanMoveToBack() = 0;
  virtual bool CanMoveForward() = 0;
  virtual bool CanMoveBackward() = 0;
  virtual bool CanMoveToFront() = 0;
  virtual void InvalidateSelection() = 0;
  virtual void GetSpellCheckObjects(std::vector<LONG>* ids) = 0;
  // Appends the selected objects, bottom-most first (a new reference each).
  virtual void GetAnnotations(std::vector<IAnnotation4Base*>* annotations) = 0;
  virtual HRESULT ShowProperties() = 0;
  virtual void GetKinds(std::vector<LONG>* kinds) = 0;
  virtual bool HasNoEditableProperties() = 0;
  virtual bool HasSoundOnObjectClick() = 0;
  virtual bool HasLinkOnObjectClick() = 0;
  virtual bool ContainsFlash() = 0;
  virtual bool ContainsFlashVideo() = 0;
  virtual bool ContainsFlashObject() = 0;

 protected:
  ~ISelectedAnnotations() = default;
};
