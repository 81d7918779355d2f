/*
 * Implements VARIANT and SAFEARRAY values, finds a ProgID's CLSID in the registry, and keeps a
 * table of running objects. Variants and arrays depend on each other: clearing or copying a
 * variant may walk an array, whose variant elements are cleared or copied in turn. Copies are deep
 * for strings and arrays, while interface pointers gain a reference. Array elements lie in one
 * byte buffer that ElementOffset indexes. One mutex guards the running objects and their cookies;
 * variants and arrays have no lock.
 */
#include "platform/com/dispatch.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/com/com_ptr.h"
#include "platform/win/errors.h"
#include "platform/win/registry.h"

namespace {

// A 0 marks a type that arrays cannot hold; SafeArrayCreate refuses it.
ULONG ElementSize(VARTYPE type) {
  switch (type) {
    case VT_I2:
    case VT_BOOL: return sizeof(SHORT);
    case VT_I4:
    case VT_ERROR: return sizeof(LONG);
    case VT_R4: return sizeof(float);
    case VT_R8: return sizeof(double);
    case VT_BSTR: return sizeof(BSTR);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
  }
}

size_t ElementCount(const SAFEARRAY& array) {
  size_t count = 1;
  for (const SAFEARRAYBOUND& bound : array.bounds) count *= bound.cElements;
  return count;
}

// The element's position, the first index varying fastest; false outside the bounds.
bool ElementOffset(const SAFEARRAY& array, const LONG* indices, size_t* offset) {
  // With bounds of 2 elements from 1 and 3 from 0, indices {2, 1} are 1 and 1 relative to the
  // lower bounds, giving position 1 + 1 * 2 = 3.
  size_t position = 0;
  size_t stride = 1;
  for (size_t d = 0; d < array.bounds.size(); ++d) {
    const LONG relative = indices[d] - array.bounds[d].lLbound;
    if (relative < 0 || static_cast<ULONG>(relative) >= array.bounds[d].cElements) return false;
    position += static_cast<size_t>(relative) * stride;
    stride *= array.bounds[d].cElements;
  }
  *offset = position * array.elementSize;
  return true;
}

// Releases what the slots own but leaves freed BSTR pointers in the buffer, so the elements must
// not be used afterwards.
void FreeElements(SAFEARRAY& array) {
  const size_t count = ElementCount(array);
  for (size_t i = 0; i < count; ++i) {
    BYTE* at = array.data.data() + i * array.elementSize;
    if (array.vt == VT_BSTR) {
      BSTR text = nullptr;
      std::memcpy(&text, at, sizeof text);
      SysFreeString(text);
    } else if (array.vt == VT_VARIANT) {
      VariantClear(reinterpret_cast<VARIANT*>(at));
    }
  }
}

bool ToDouble(const VARIANT& value, double* number) {
  switch (value.vt) {
    case VT_I2: *number = value.iVal; return true;
    case VT_I4: *number = value.lVal; return true;
    case VT_R4: *number = value.fltVal; return true;
    case VT_R8: *number = value.dblVal; return true;
    // True counts as -1, the numeric value of VARIANT_TRUE, so true changed to VT_I4 gives -1.
    case VT_BOOL: *number = value.boolVal ? -1 : 0; return true;
    default: return false;
  }
}

struct RunningObject {
  CLSID clsid;
  CComPtr<IUnknown> object;
};

std::mutex& RunningMutex() {
  static std::mutex m;
  return m;
}
std::map<DWORD, RunningObject>& RunningObjects() {
  static std::map<DWORD, RunningObject> objects;
  return objects;
}

}  // namespace

// Overwrites without freeing, so it is for raw storage or a value whose content has been released
// or belongs elsewhere.
void VariantInit(VARIANT* value) {
  value->vt = VT_EMPTY;
  value->lVal = 0;
}

HRESULT VariantClear(VARIANT* value) {
  if (!value) return E_INVALIDARG;
  // The array bit is combined with the element type, so it is tested first: VT_ARRAY | VT_BSTR
  // holds an array, not a string.
  if (value->vt & VT_ARRAY) {
    SafeArrayDestroy(value->parray);
  } else if (value->vt == VT_BSTR) {
    SysFreeString(value->bstrVal);
  } else if ((value->vt == VT_DISPATCH || value->vt == VT_UNKNOWN) && value->punkVal) {
    if (value->vt == VT_DISPATCH)
      value->pdispVal->Release();
    else
      value->punkVal->Release();
  }
  VariantInit(value);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
  if (!target || !source) return E_INVALIDARG;
  // Clearing the target would otherwise destroy the source before it is copied.
  if (target == source) return S_OK;
  VariantClear(target);
  // The bitwise copy still shares the source's pointers; the branches below give it its own array
  // or string, or add a reference. If the array copy fails, the target stays VT_EMPTY.
  VARIANT copy = *source;
  if (source->vt & VT_ARRAY) {
    if (FAILED(SafeArrayCopy(source->parray, &copy.parray))) return E_OUTOFMEMORY;
  } else if (source->vt == VT_BSTR) {
    copy.bstrVal = source->bstrVal ? SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal)) : nullptr;
  } else if (source->vt == VT_DISPATCH && source->pdispVal) {
    source->pdispVal->AddRef();
  } else if (source->vt == VT_UNKNOWN && source->punkVal) {
    source->punkVal->AddRef();
  }
  *target = copy;
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, USHORT, VARTYPE type) {
  if (!target || !source) return E_INVALIDARG;
  if (source->vt == type) return VariantCopy(target, source);
  double number = 0;
  if (!ToDouble(*source, &number)) return DISP_E_TYPEMISMATCH;
  VARIANT result;
  result.vt = type;
  switch (type) {
    case VT_I2: result.iVal = static_cast<SHORT>(number); break;
    case VT_I4: result.lVal = static_cast<LONG>(number); break;
    case VT_R4: result.fltVal = static_cast<float>(number); break;
    case VT_R8: result.dblVal = number; break;
    case VT_BOOL: result.boolVal = number != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    default: return DISP_E_TYPEMISMATCH;
  }
  // The result is complete before this, so target and source may be the same variant, and a
  // refused conversion leaves the target untouched.
  VariantClear(target);
  *target = result;
  return S_OK;
}

SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dimensions, const SAFEARRAYBOUND* bounds) {
  const ULONG size = ElementSize(type);
  if (size == 0 || dimensions == 0 || dimensions > 8 || !bounds) return nullptr;
  auto* array = new SAFEARRAY;
  array->vt = type;
  array->elementSize = size;
  array->bounds.assign(bounds, bounds + dimensions);
  // Zero bytes make null BSTRs and VT_EMPTY variants, so SafeArrayPutElement and FreeElements can
  // treat a new slot as a valid old value.
  array->data.assign(ElementCount(*array) * size, 0);
  return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (!array) return S_OK;
  FreeElements(*array);
  delete array;
  return S_OK;
}

HRESULT SafeArrayCopy(const SAFEARRAY* source, SAFEARRAY** copy) {
  if (!source || !copy) return E_INVALIDARG;
  // This copies the raw bytes, so BSTRs and variants still belong to the source until the loop
  // replaces each with a copy of its own.
  auto* result = new SAFEARRAY(*source);
  const size_t count = ElementCount(*source);
  for (size_t i = 0; i < count; ++i) {
    BYTE* at = result->data.data() + i * result->elementSize;
    if (source->vt == VT_BSTR) {
      BSTR text = nullptr;
      std::memcpy(&text, at, sizeof text);
      text = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
      std::memcpy(at, &text, sizeof text);
    } else if (source->vt == VT_VARIANT) {
      auto* value = reinterpret_cast<VARIANT*>(at);
      const VARIANT original = *value;
      // VariantCopy clears its target first; without this reset it would release the content that
      // source still owns.
      VariantInit(value);
      VariantCopy(value, &original);
    }
  }
  *copy = result;
  return S_OK;
}

UINT SafeArrayGetDim(const SAFEARRAY* array) { return array ? static_cast<UINT>(array->bounds.size()) : 0; }

HRESULT SafeArrayGetLBound(const SAFEARRAY* array, UINT dimension, LONG* lower) {
  if (!array || !lower) return E_INVALIDARG;
  if (dimension < 1 || dimension > array->bounds.size()) return DISP_E_BADINDEX;
  *lower = array->bounds[dimension - 1].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(const SAFEARRAY* array, UINT dimension, LONG* upper) {
  if (!array || !upper) return E_INVALIDARG;
  if (dimension < 1 || dimension > array->bounds.size()) return DISP_E_BADINDEX;
  // Three elements from 1 end at 3; an empty dimension from 0 ends at -1, one below its lower
  // bound.
  const SAFEARRAYBOUND& bound = array->bounds[dimension - 1];
  *upper = bound.lLbound + static_cast<LONG>(bound.cElements) - 1;
  return S_OK;
}

HRESULT SafeArrayGetVartype(const SAFEARRAY* array, VARTYPE* type) {
  if (!array || !type) return E_INVALIDARG;
  *type = array->vt;
  return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value) {
  if (!array || !indices || !value) return E_INVALIDARG;
  size_t offset = 0;
  if (!ElementOffset(*array, indices, &offset)) return DISP_E_BADINDEX;
  BYTE* at = array->data.data() + offset;
  // For VT_BSTR, value is the text itself, not the address of a BSTR; for the other types it
  // points to the element.
  if (array->vt == VT_BSTR) {
    BSTR old = nullptr;
    std::memcpy(&old, at, sizeof old);
    SysFreeString(old);
    auto text = static_cast<const OLECHAR*>(value);
    BSTR copy = SysAllocString(text);
    std::memcpy(at, &copy, sizeof copy);
  } else if (array->vt == VT_VARIANT) {
    return VariantCopy(reinterpret_cast<VARIANT*>(at), static_cast<const VARIANT*>(value));
  } else {
    std::memcpy(at, value, array->elementSize);
  }
  return S_OK;
}

HRESULT SafeArrayGetElement(const SAFEARRAY* array, const LONG* indices, void* value) {
  if (!array || !indices || !value) return E_INVALIDARG;
  size_t offset = 0;
  if (!ElementOffset(*array, indices, &offset)) return DISP_E_BADINDEX;
  const BYTE* at = array->data.data() + offset;
  if (array->vt == VT_BSTR) {
    BSTR text = nullptr;
    std::memcpy(&text, at, sizeof text);
    // The caller owns this copy and frees it with SysFreeString; copying by length keeps embedded
    // nulls.
    BSTR copy = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
    std::memcpy(value, &copy, sizeof copy);
  } else if (array->vt == VT_VARIANT) {
    auto* target = static_cast<VARIANT*>(value);
    // The target is taken as uninitialised, so it is reset before VariantCopy clears it.
    VariantInit(target);
    return VariantCopy(target, reinterpret_cast<const VARIANT*>(at));
  } else {
    std::memcpy(value, at, array->elementSize);
  }
  return S_OK;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  *clsid = GUID_NULL;
  std::u16string key(progId);
  if (key.empty()) return CO_E_CLASSSTRING;
  key += u"\\CLSID";
  platform::CRegKey handle;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, reinterpret_cast<LPCWSTR>(key.c_str()), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return CO_E_CLASSSTRING;
  WCHAR text[64] = {};
  // One unit is held back, so the zeroed array still ends in a null when the stored value has
  // none.
  DWORD bytes = sizeof text - sizeof(WCHAR);
  DWORD type = 0;
  if (RegQueryValueExW(handle, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(text), &bytes) != ERROR_SUCCESS ||
      type != REG_SZ)
    return CO_E_CLASSSTRING;
  return FAILED(CLSIDFromString(reinterpret_cast<LPCOLESTR>(text), clsid)) ? CO_E_CLASSSTRING : S_OK;
}

HRESULT GetActiveObject(REFCLSID clsid, void*, IUnknown** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  std::lock_guard lock(RunningMutex());
  for (auto& [cookie, running] : RunningObjects()) {
    // The reference is added under the lock, so a concurrent revoke cannot destroy the object
    // first. The lowest matching cookie wins.
    if (running.clsid == clsid) return running.object.CopyTo(object);
  }
  return MK_E_UNAVAILABLE;
}

HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD, DWORD* cookie) {
  if (!object || !cookie) return E_INVALIDARG;
  static DWORD nextCookie = 1;
  std::lock_guard lock(RunningMutex());
  *cookie = nextCookie++;
  RunningObjects()[*cookie] = RunningObject{clsid, CComPtr<IUnknown>(object)};
  return S_OK;
}

HRESULT RevokeActiveObject(DWORD cookie, void*) {
  CComPtr<IUnknown> released;  // released after the lock is given up
  std::lock_guard lock(RunningMutex());
  auto found = RunningObjects().find(cookie);
  if (found == RunningObjects().end()) return E_INVALIDARG;
  // Moving leaves a null pointer in the table, so erase releases nothing while the mutex is held.
  released = std::move(found->second.object);
  RunningObjects().erase(found);
  return S_OK;
}
