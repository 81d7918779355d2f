// Shared pieces of the document tests: a document with one page and a recording parent, objects
// of the test kind on a page, and a test group kind for ink grouping and splitting.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "annotations/annotation_utils.h"
#include "annotations/test_kind.h"
#include "document/ink_group.h"
#include "document/pagora_document.h"
#include "document/undo_kinds.h"
#include "fakes/document_parent_fake.h"

// A group: its children (one reference each), its frame their union, moved with them.
class CTestGroupAnnotation final : public CAnnotationBase {
 public:
  CTestGroupAnnotation() : CAnnotationBase(nullptr) {}
  // Gives back the reference that InsertAt of the ink group took for each child.
  ~CTestGroupAnnotation() override {
    for (IAnnotation4Base* child : m_children) child->Release();
  }
  LONG GetKind() override { return ANNKIND_GROUP; }
  HRESULT WriteSvg(int, IKAVRAXMLWriter*, int) override { return E_NOTIMPL; }
  HRESULT Draw(ZDGraphicsContext*, float, float, float, float, bool, float) override { return S_OK; }
  // Hands out a pointer to the group's own list, not a copy, so it is valid only while the group
  // lives and shows later changes. A property with this id but of another type falls through to
  // the base class.
  HRESULT GetProperty(CAnnProp& value) override {
    if (value.GetId() == ANNPROP_CHILDREN) {
      if (auto* children = dynamic_cast<CAnnotationArrayPtrProp*>(&value)) {
        children->SetValue(&m_children);
        return S_OK;
      }
    }
    return CAnnotationBase::GetProperty(value);
  }
  HRESULT GetRect(float* left, float* top, float* right, float* bottom) override {
    // The frame is worked out from the children on each call, so there is nothing to update after
    // a child moves or joins. It passes through a RECT of whole numbers, so the floats returned
    // carry no fractions.
    RECT r = GetAnnotationArrayBounds(m_children);
    *left = static_cast<float>(r.left);
    *top = static_cast<float>(r.top);
    *right = static_cast<float>(r.right);
    *bottom = static_cast<float>(r.bottom);
    return S_OK;
  }
  HRESULT GetBounds(RECT* bounds, bool, float) override {
    *bounds = GetAnnotationArrayBounds(m_children);
    return S_OK;
  }
  // Moving the children is enough, as the group stores no position of its own.
  HRESULT Offset(float dx, float dy) override {
    for (IAnnotation4Base* child : m_children) child->Offset(dx, dy);
    return S_OK;
  }
  // Gives write access to the list. Whoever inserts here must add the reference that the
  // destructor will release.
  CAnnotationArray& Children() { return m_children; }

 private:
  CAnnotationArray m_children;
};

// Wraps one group annotation and keeps one reference to it. The annotation can outlive the wrapper
// if someone else has added a reference.
class CTestInkGroup final : public IInkGroup {
 public:
  CTestInkGroup() : m_group(new CTestGroupAnnotation) {}  // holds the reference new gives
  ~CTestInkGroup() override { m_group->Release(); }
  // Returned without adding a reference: a caller that keeps it beyond the wrapper's life must add
  // one.
  IAnnotation4Base* Annotation() override { return m_group; }
  int GetCount() override { return static_cast<int>(m_group->Children().size()); }
  HRESULT InsertAt(IAnnotation4Base* child, int index) override {
    CAnnotationArray& children = m_group->Children();
    // An index outside the list means the end. With two children both -1 and 5 become 2, while 2
    // itself is already the end and valid.
    if (index < 0 || index > GetCount()) index = GetCount();
    // The group takes a reference of its own, so the caller keeps and later releases the one it
    // had.
    child->AddRef();
    children.insert(children.begin() + index, child);
    return S_OK;
  }
  HRESULT AppendFrom(IInkGroup* other) override {
    // The children stay in the other group too, each now with a reference from both. The cast is
    // unchecked, so other must also be a CTestInkGroup.
    for (IAnnotation4Base* child : static_cast<CTestInkGroup*>(other)->m_group->Children()) InsertAt(child, -1);
    return S_OK;
  }
  // Matches the signature of an ink group maker so that CTestGroupKind can install it. The file
  // manager is not needed here.
  static std::unique_ptr<IInkGroup> Make(ITempFileManager*) { return std::make_unique<CTestInkGroup>(); }

 private:
  CTestGroupAnnotation* m_group;
};

// Installs the test group kind while it lives.
class CTestGroupKind {
 public:
  // SetInkGroupMaker returns the maker it replaces, which the destructor puts back. Objects of
  // this class that overlap must therefore end in the reverse order of their creation.
  CTestGroupKind() : m_previous(SetInkGroupMaker(&CTestInkGroup::Make)) {}
  ~CTestGroupKind() { SetInkGroupMaker(m_previous); }

 private:
  InkGroupMaker m_previous;
};

// A new document with its first page shown through the recording parent.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    document.reset(new CPagoraDocument(QStringLiteral("Untitled"), &parent, QString(), QString()));
    // A failure here is fatal, so no test body runs on a document without its first page.
    ASSERT_EQ(document->InitializeNew(), S_OK);
    // The helpers below fall back on the parent's current page, so it has to be filled in before
    // any of them is called.
    document->GetNotePageListModel()->GetPageNameAt(0, &parent.currentPage);
  }
  void TearDown() override { document.reset(); }

  CNotePageModel* Model(const QString& page = QString()) {
    // An empty name means the page the parent shows at the time of the call, so the result changes
    // when a test changes parent.currentPage.
    return document->GetNotePageListModel()->GetNotePageModel(page.isEmpty() ? parent.currentPage : page);
  }
  CNotePageController* Controller(const QString& page = QString()) {
    return document->GetNotePageListModel()->GetPageController(page.isEmpty() ? parent.currentPage : page);
  }
  // A test object with the frame, registered with the page (not placed).
  LONG Register(float left, float top, float right, float bottom, LONG kind = ANNKIND_PEN,
                const QString& page = QString()) {
    TestObject object(new CTestAnnotation(nullptr, kind));
    object->SetRect(left, top, right, bottom);
    // Returns the id the page gave the object. The other helpers and the page's own calls refer to
    // the object by it.
    return Controller(page)->RegisterAnnotation(object.get());
  }
  // Registers first, because AddAnnotation takes an id and not an object. There is no page
  // parameter: the object goes on the current page.
  LONG Place(float left, float top, float right, float bottom, LONG kind = ANNKIND_PEN) {
    const LONG id = Register(left, top, right, bottom, kind);
    Controller()->AddAnnotation(id, -1);
    return id;
  }
  AnyAnnotation Object(LONG id) { return AnyAnnotation(Model()->GetAnnotationById(id)); }
  QString PageAt(int index) {
    QString name;
    document->GetNotePageListModel()->GetPageNameAt(index, &name);
    return name;
  }

  // Declared before the document so that it is destroyed after it; the document holds a pointer to
  // this parent.
  CDocumentParentFake parent;
  std::unique_ptr<CPagoraDocument> document;
};
