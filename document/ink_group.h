// The group object that collects ink strokes written in quick succession, as the page controller
// sees it, and the one place where such groups are made.
//
// Rules: a group holds one reference on its object. By default groups are the page's group
// objects; the maker is replaceable (tests install their own), and with no maker no group is made
// and every stroke stands on its own.
#pragma once

#include <memory>

#include "platform/com/hresult.h"

struct IAnnotation4Base;
struct ITempFileManager;

class IInkGroup {
 public:
  virtual ~IInkGroup() = default;
  // The group object; no new reference.
  virtual IAnnotation4Base* Annotation() = 0;
  virtual int GetCount() = 0;
  // Takes a reference on the child; -1 appends.
  virtual HRESULT InsertAt(IAnnotation4Base* child, int index) = 0;
  // Appends the other group's children (shared, one new reference each).
  virtual HRESULT AppendFrom(IInkGroup* other) = 0;
};

using InkGroupMaker = std::unique_ptr<IInkGroup> (*)(ITempFileManager* files);

// Installs the maker; answers the one it replaces.
InkGroupMaker SetInkGroupMaker(InkGroupMaker maker);
// A new empty group, or null when no group kind is built.
std::unique_ptr<IInkGroup> CreateInkGroup(ITempFileManager* files);
