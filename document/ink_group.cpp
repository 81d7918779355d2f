// The installed ink group maker; by default groups are the page's group objects.
#include "document/ink_group.h"

#include "annotations/annotation_collection.h"
#include "annotations/annotation_factory.h"

namespace {

// An ink group over a group object's child list, holding one reference on it.
class CCollectionInkGroup final : public IInkGroup {
 public:
  // Takes over the reference the caller already holds: nothing is added here, and the destructor
  // gives that one back. The list must not be null, since the methods use it unchecked.
  explicit CCollectionInkGroup(IAnnotation4List* list) : m_list(list) {}
  ~CCollectionInkGroup() override { m_list->Release(); }
  CCollectionInkGroup(const CCollectionInkGroup&) = delete;
  CCollectionInkGroup& operator=(const CCollectionInkGroup&) = delete;

  // The child list and the annotation are two interfaces of one object, so this is a cast across;
  // the result is borrowed.
  IAnnotation4Base* Annotation() override { return dynamic_cast<IAnnotation4Base*>(m_list); }
  int GetCount() override { return m_list->GetCount(); }
  HRESULT InsertAt(IAnnotation4Base* child, int index) override { return m_list->InsertAt(child, index); }
  // Only a group of this class has a list to share. A null or another maker's group answers
  // E_INVALIDARG and leaves this list as it was.
  HRESULT AppendFrom(IInkGroup* other) override {
    auto* group = dynamic_cast<CCollectionInkGroup*>(other);
    return group ? m_list->AppendFrom(group->m_list) : E_INVALIDARG;
  }

 private:
  IAnnotation4List* m_list;
};

std::unique_ptr<IInkGroup> MakeCollectionInkGroup(ITempFileManager* files) {
  IAnnotation4List* list = CreateEmptyGroup(files);
  if (!list) return nullptr;
  return std::make_unique<CCollectionInkGroup>(list);
}

InkGroupMaker g_maker = &MakeCollectionInkGroup;

}  // namespace

// Null is accepted and turns group making off; keep the answer to put the old maker back.
InkGroupMaker SetInkGroupMaker(InkGroupMaker maker) {
  InkGroupMaker old = g_maker;
  g_maker = maker;
  return old;
}

std::unique_ptr<IInkGroup> CreateInkGroup(ITempFileManager* files) { return g_maker ? g_maker(files) : nullptr; }
