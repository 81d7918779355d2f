/*
 * Calls automation objects through IDispatch and settles who owns what passes through a call. A
 * variant owns the string or reference inside it, so bitwise moves empty their source and leave
 * one destructor to free the content. The driver holds one dispatch pointer, and CreateDispatch
 * and AttachDispatch release the old one before they store another. InvokeHelper lends the
 * arguments to the server, takes over the result and turns failures into exceptions.
 */
#include "platform/com/ole_dispatch_driver.h"

#include <utility>

#include "platform/com/class_factory.h"

COleVariant::COleVariant(const VARIANT& value) {
  // VariantCopy clears its destination first, so the raw memory has to be a valid empty variant by
  // then.
  VariantInit(this);
  VariantCopy(this, &value);
}

COleVariant::COleVariant(COleVariant&& value) noexcept {
  static_cast<VARIANT&>(*this) = value;
  VariantInit(&value);
}

// VT_I2 keeps the low 16 bits (70000 becomes 4464) and a non-zero VT_BOOL becomes VARIANT_TRUE,
// which is -1. Other types are stored through lVal, so they must be ones that fit it.
COleVariant::COleVariant(LONG value, VARTYPE type) {
  VariantInit(this);
  vt = type;
  if (type == VT_I2)
    iVal = static_cast<SHORT>(value);
  else if (type == VT_BOOL)
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  else
    lVal = value;
}

COleVariant::COleVariant(float value) {
  VariantInit(this);
  vt = VT_R4;
  fltVal = value;
}

COleVariant::COleVariant(const QString& text) {
  VariantInit(this);
  vt = VT_BSTR;
  // The length is passed explicitly, so null characters inside the text survive.
  bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), static_cast<UINT>(text.size()));
}

COleVariant& COleVariant::operator=(const COleVariant& value) {
  if (this != &value) VariantCopy(this, &value);
  return *this;
}

COleVariant& COleVariant::operator=(COleVariant&& value) noexcept {
  if (this != &value) {
    VariantClear(this);
    static_cast<VARIANT&>(*this) = value;
    VariantInit(&value);
  }
  return *this;
}

COleVariant COleVariant::Take(VARIANT& value) {
  COleVariant taken;
  static_cast<VARIANT&>(taken) = value;
  VariantInit(&value);
  return taken;
}

LPDISPATCH COleVariant::TakeDispatch() {
  if (vt != VT_DISPATCH) return nullptr;
  LPDISPATCH dispatch = pdispVal;
  // Emptied without a Release, since the reference now belongs to the caller and the destructor
  // must not drop it.
  VariantInit(this);
  return dispatch;
}

QString COleVariant::ToString() const {
  if (vt != VT_BSTR || !bstrVal) return QString();
  return QString::fromUtf16(bstrVal, static_cast<qsizetype>(SysStringLen(bstrVal)));
}

bool COleDispatchDriver::CreateDispatch(const QString& progId, HRESULT* error) {
  ReleaseDispatch();
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(progId.utf16()), &clsid);
  if (SUCCEEDED(hr)) {
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&m_lpDispatch));
  }
  if (error) *error = hr;
  if (FAILED(hr)) m_lpDispatch = nullptr;
  m_bAutoRelease = true;
  return SUCCEEDED(hr);
}

void COleDispatchDriver::AttachDispatch(LPDISPATCH dispatch, bool autoRelease) {
  // Comes before the new flag is stored: the old pointer is released or kept by its own setting.
  ReleaseDispatch();
  m_lpDispatch = dispatch;
  m_bAutoRelease = autoRelease;
}

LPDISPATCH COleDispatchDriver::DetachDispatch() { return std::exchange(m_lpDispatch, nullptr); }

void COleDispatchDriver::ReleaseDispatch() {
  if (LPDISPATCH dispatch = std::exchange(m_lpDispatch, nullptr); dispatch && m_bAutoRelease) dispatch->Release();
}

COleVariant COleDispatchDriver::InvokeHelper(DISPID member, WORD flags, VARTYPE resultType,
                                             std::initializer_list<COleVariant> arguments) {
  if (!m_lpDispatch) throw COleException(E_UNEXPECTED);
  // Invoke takes the arguments last first.
  std::vector<VARIANT> reversed(arguments.size());
  // For {a, b, c} the slots fill as 2, 1, 0, giving c, b, a.
  size_t at = arguments.size();
  for (const COleVariant& argument : arguments) reversed[--at] = argument;  // shallow: the list keeps them
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params;
  params.rgvarg = reversed.data();
  params.cArgs = static_cast<UINT>(reversed.size());
  // The name belongs to slot 0, the last argument given: with {index, value} that is value.
  if (flags & DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO exception;
  UINT argumentError = 0;
  const HRESULT hr = m_lpDispatch->Invoke(member, GUID_NULL, 0, flags, &params,
                                          resultType == VT_EMPTY ? nullptr : &result, &exception, &argumentError);
  if (hr == DISP_E_EXCEPTION) {
    auto text = [](BSTR value) {
      return value ? QString::fromUtf16(value, static_cast<qsizetype>(SysStringLen(value))) : QString();
    };
    // Copies the texts before their BSTRs are freed below; a zero scode leaves DISP_E_EXCEPTION as
    // the status.
    COleDispatchException raised(exception.scode ? exception.scode : hr, text(exception.bstrSource),
                                 text(exception.bstrDescription));
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    VariantClear(&result);
    throw raised;
  }
  if (FAILED(hr)) {
    VariantClear(&result);
    throw COleException(hr);
  }
  // From here answer frees the result, even when the conversion throws.
  COleVariant answer = COleVariant::Take(result);
  if (resultType == VT_EMPTY || resultType == VT_VARIANT || answer.vt == resultType) return answer;
  COleVariant converted;
  if (FAILED(VariantChangeType(&converted, &answer, 0, resultType))) throw COleException(DISP_E_TYPEMISMATCH);
  return converted;
}
