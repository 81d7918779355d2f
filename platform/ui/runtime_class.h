// Run-time class records and dynamic creation in the manner of MFC: a class declares
// DECLARE_DYNCREATE(CName) in its body and IMPLEMENT_DYNCREATE(CName) in its source file, and
// then CRuntimeClass::FromName("CName")->CreateObject() makes a new object of it.
//
// Rules: names are unique; a record registers itself when its source file is linked in and is
// found by name from then on. The caller owns what CreateObject answers.
#pragma once

#include <cstddef>

class CCmdTarget;

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  CCmdTarget* (*m_pfnCreateObject)();

  CCmdTarget* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  // The record of a class name, or null when no such class is linked in.
  static const CRuntimeClass* FromName(const char* name);
  // Adds a record to the table FromName searches (IMPLEMENT_DYNCREATE does this).
  static bool Register(const CRuntimeClass* record);
};

#define DECLARE_DYNCREATE(name)           \
 public:                                  \
  static const CRuntimeClass class##name; \
  static CCmdTarget* CreateObject();      \
                                          \
 private:                                 \
  static const bool s_registered##name;   \
                                          \
 public:

#define IMPLEMENT_DYNCREATE(name)                                                                         \
  CCmdTarget* name::CreateObject() { return new name; }                                                   \
  const CRuntimeClass name::class##name { #name, static_cast < int>(sizeof(name)), &name::CreateObject }; \
  const bool name::s_registered##name = CRuntimeClass::Register(&name::class##name);

#define RUNTIME_CLASS(name) (&name::class##name)
