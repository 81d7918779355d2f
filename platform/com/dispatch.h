// Automation: VARIANT values, SAFEARRAYs, IDispatch, ProgIDs and the table of running objects.
//
// Rules, as automation has them: a VARIANT owns what it holds (a BSTR, a reference on an interface,
// an array) and VariantClear frees it; the arguments of an Invoke come in reverse order (the last
// argument first), and a property put names its value with DISPID_PROPERTYPUT. Arrays keep their
// elements with the first index varying fastest; the indices given to SafeArrayPutElement and
// SafeArrayGetElement are in the order of the bounds given to SafeArrayCreate. ProgIDs are found in
// the key store (HKEY_CLASSES_ROOT\<ProgID>\CLSID, its default value), so a program that is not
// registered there cannot be started. The running-object table is this process's own.
#pragma once

#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

using VARTYPE = WORD;
enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_ARRAY = 0x2000,
};

using VARIANT_BOOL = SHORT;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

using DISPID = LONG;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;

constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHResult(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005);
constexpr HRESULT DISP_E_EXCEPTION = MakeHResult(0x80020009);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHResult(0x8002000E);
constexpr HRESULT DISP_E_BADINDEX = MakeHResult(0x8002000B);
constexpr HRESULT MK_E_UNAVAILABLE = MakeHResult(0x800401E3);

struct SAFEARRAYBOUND {
  ULONG cElements = 0;
  LONG lLbound = 0;
};

// An array of one element type (VT_I4, VT_R4, VT_R8, VT_BSTR, VT_VARIANT) and up to eight
// dimensions, made only by SafeArrayCreate.
struct SAFEARRAY {
  VARTYPE vt = VT_EMPTY;
  std::vector<SAFEARRAYBOUND> bounds;
  std::vector<BYTE> data;
  ULONG elementSize = 0;
};

struct IDispatch;

struct VARIANT {
  VARTYPE vt = VT_EMPTY;
  union {
    LONG lVal = 0;
    SHORT iVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IDispatch* pdispVal;
    IUnknown* punkVal;
    SAFEARRAY* parray;
  };
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANT* value);
// Frees what the value holds and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANT* value);
// A deep copy: a BSTR and an array copied, an interface with one more reference.
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);
// The value as another of the plain types (VT_I2, VT_I4, VT_R4, VT_R8, VT_BOOL, VT_BSTR of a
// number); DISP_E_TYPEMISMATCH otherwise.
HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, USHORT flags, VARTYPE type);

SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dimensions, const SAFEARRAYBOUND* bounds);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
HRESULT SafeArrayCopy(const SAFEARRAY* source, SAFEARRAY** copy);
UINT SafeArrayGetDim(const SAFEARRAY* array);
// dimension counts from 1.
HRESULT SafeArrayGetLBound(const SAFEARRAY* array, UINT dimension, LONG* lower);
HRESULT SafeArrayGetUBound(const SAFEARRAY* array, UINT dimension, LONG* upper);
HRESULT SafeArrayGetVartype(const SAFEARRAY* array, VARTYPE* type);
// The element is copied in (a BSTR as a new BSTR, a VARIANT with VariantCopy) and copied out the
// same way, so the caller keeps and frees its own. DISP_E_BADINDEX outside the bounds.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value);
HRESULT SafeArrayGetElement(const SAFEARRAY* array, const LONG* indices, void* value);

struct DISPPARAMS {
  VARIANTARG* rgvarg = nullptr;
  DISPID* rgdispidNamedArgs = nullptr;
  UINT cArgs = 0;
  UINT cNamedArgs = 0;
};

// The error an automation server raises (DISP_E_EXCEPTION); the caller frees the texts.
struct EXCEPINFO {
  WORD wCode = 0;
  BSTR bstrSource = nullptr;
  BSTR bstrDescription = nullptr;
  SCODE scode = 0;
};

struct IDispatch : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{00020400-0000-0000-C000-000000000046}");
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* exception, UINT* argumentError) = 0;
};
using LPDISPATCH = IDispatch*;
inline constexpr IID IID_IDispatch = IDispatch::kIID;

// The class a ProgID names in the key store; CO_E_CLASSSTRING when it names none.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// The running object of that class; MK_E_UNAVAILABLE when none is registered.
HRESULT GetActiveObject(REFCLSID clsid, void* reserved, IUnknown** object);
// Holds one reference on the object until it is revoked.
HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* cookie);
HRESULT RevokeActiveObject(DWORD cookie, void* reserved);
