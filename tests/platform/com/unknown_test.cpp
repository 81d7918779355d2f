/*
 * Tests the interface lookup and reference counting of CUnknownImpl, then the class factory and
 * the HRESULT values. CSparrow is the object behind the first two: it has a two-level interface
 * chain and an unrelated interface, and g_alive counts its living instances. The factory test
 * registers the class, creates an object through it and then revokes it, after which creation must
 * fail.
 */
#include <gtest/gtest.h>

#include "platform/com/class_factory.h"
#include "platform/com/com_ptr.h"
#include "platform/com/stream.h"

namespace {

struct IAnimal : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{5B1C0B7E-0000-4000-8000-000000000001}");
  virtual int Legs() = 0;
};
struct IBird : IAnimal {
  using Base = IAnimal;
  static constexpr IID kIID = platform::MakeGuid("{5B1C0B7E-0000-4000-8000-000000000002}");
  virtual bool Flies() = 0;
};
struct INamed : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{5B1C0B7E-0000-4000-8000-000000000003}");
  virtual const char* Name() = 0;
};

// Raised by the constructor and lowered by the destructor. The lifetime test expects 0 at its
// start, so an object leaked by an earlier test in the same run fails it.
int g_alive = 0;

// IAnimal is not listed here, yet a query for it must succeed, because IBird derives from it.
class CSparrow final : public CUnknownImpl<IBird, INamed> {
 public:
  CSparrow() { ++g_alive; }
  ~CSparrow() override { --g_alive; }
  int Legs() override { return 2; }
  bool Flies() override { return true; }
  const char* Name() override { return "sparrow"; }
};

TEST(Unknown, QueryInterfaceFindsEveryInterfaceAndItsBases) {
  CComPtr<IBird> bird;
  // Attach takes over the reference the new object starts with. Constructing the pointer from it
  // would add a second one, and the object would never be freed.
  bird.Attach(new CSparrow());
  CComPtr<IAnimal> animal;
  ASSERT_EQ(bird.QueryInterface(&animal), S_OK);
  EXPECT_EQ(animal->Legs(), 2);
  CComPtr<INamed> named;
  ASSERT_EQ(animal.QueryInterface(&named), S_OK);
  EXPECT_STREQ(named->Name(), "sparrow");

  // IUnknown answers with one identity whichever interface is asked.
  CComPtr<IUnknown> u1, u2;
  ASSERT_EQ(bird.QueryInterface(&u1), S_OK);
  ASSERT_EQ(named.QueryInterface(&u2), S_OK);
  // COM tells whether two interfaces belong to one object by comparing their IUnknown pointers.
  // IBird and INamed each bring their own IUnknown base, so the lookup has to settle on one.
  EXPECT_EQ(u1.Get(), u2.Get());

  CComPtr<IStream> none;
  EXPECT_EQ(bird.QueryInterface(&none), E_NOINTERFACE);
  EXPECT_FALSE(none);
  EXPECT_EQ(bird->QueryInterface(IAnimal::kIID, nullptr), E_POINTER);
}

TEST(Unknown, ReferencesKeepTheObjectAliveUntilTheLastRelease) {
  ASSERT_EQ(g_alive, 0);
  auto* raw = new CSparrow();
  EXPECT_EQ(raw->RefCount(), 1u) << "the creator owns the first reference";
  {
    CComPtr<IBird> a(raw);  // adds one
    CComPtr<IBird> b = a;   // adds one
    // A move hands over the reference of b without adding one: the creator, a and c make 3.
    CComPtr<IBird> c = std::move(b);
    EXPECT_EQ(raw->RefCount(), 3u);
    EXPECT_FALSE(b);
  }
  EXPECT_EQ(raw->RefCount(), 1u);
  // Release returns the count that is left. At 0 the object is destroyed, and raw must not be used
  // again.
  EXPECT_EQ(raw->Release(), 0u);
  EXPECT_EQ(g_alive, 0);
}

TEST(ClassFactory, CreatesRegisteredClassesAndRefusesOthers) {
  const CLSID clsid = platform::MakeGuid("{5B1C0B7E-0000-4000-8000-0000000000AA}");
  // Declared before the factory, which gets its address, so that it is destroyed after the factory
  // pointer.
  platform::CModuleLockCount module;
  CComPtr<IClassFactory> factory;
  factory.Attach(new platform::CClassFactory<CSparrow>(&module));
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);

  CComPtr<INamed> named;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&named)), S_OK);
  EXPECT_STREQ(named->Name(), "sparrow");

  CComPtr<IUnknown> outer;
  // The cast picks one of the two IUnknown bases; without it the conversion would be ambiguous.
  outer.Attach(static_cast<IBird*>(new CSparrow()));
  CComPtr<IBird> aggregated;
  EXPECT_EQ(factory->CreateInstance(outer, IBird::kIID, reinterpret_cast<void**>(&aggregated)), CLASS_E_NOAGGREGATION);

  factory->LockServer(TRUE);
  EXPECT_EQ(module.Count(), 1);
  factory->LockServer(FALSE);
  EXPECT_EQ(module.Count(), 0);

  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  CComPtr<IBird> after;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&after)), REGDB_E_CLASSNOTREG);
}

TEST(HResult, KeepsTheWindowsValues) {
  EXPECT_EQ(static_cast<DWORD>(E_FAIL), 0x80004005u);
  EXPECT_EQ(static_cast<DWORD>(E_INVALIDARG), 0x80070057u);
  EXPECT_EQ(static_cast<DWORD>(STG_E_INCOMPLETE), 0x80030201u);
  // Zero stays S_OK, and other codes go into the low 16 bits of 0x80070000: 87 is 0x57, giving
  // 0x80070057.
  EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
  EXPECT_EQ(HRESULT_FROM_WIN32(5), E_ACCESSDENIED);
  EXPECT_EQ(HRESULT_FROM_WIN32(87), E_INVALIDARG);
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_UNEXPECTED));
}

}  // namespace
