// Calling automation servers by dispatch id: COleVariant (a VARIANT that frees itself),
// COleDispatchDriver (one IDispatch and its typed calls) and the two exceptions its calls raise.
//
// Rules: InvokeHelper raises COleDispatchException when the server reports an automation error
// (DISP_E_EXCEPTION, with the server's source and description) and COleException for any other
// failed call or a result that does not convert to the asked type; it never answers a failure
// otherwise. Arguments are given first to last; the driver reverses them for Invoke and names a
// property put's value. A driver releases its dispatch pointer when it is destroyed unless it was
// attached without auto-release.
#pragma once

#include <QString>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/com/dispatch.h"

class COleVariant : public VARIANT {
 public:
  COleVariant() { VariantInit(this); }
  COleVariant(const VARIANT& value);
  COleVariant(const COleVariant& value) : COleVariant(static_cast<const VARIANT&>(value)) {}
  COleVariant(COleVariant&& value) noexcept;
  explicit COleVariant(LONG value, VARTYPE type = VT_I4);
  explicit COleVariant(float value);
  explicit COleVariant(const QString& text);
  ~COleVariant() { VariantClear(this); }
  COleVariant& operator=(const COleVariant& value);
  COleVariant& operator=(COleVariant&& value) noexcept;

  // Takes over the value (which is left empty) without copying.
  static COleVariant Take(VARIANT& value);
  // The reference of a VT_DISPATCH, handed to the caller (the value is left empty); null for
  // anything else.
  LPDISPATCH TakeDispatch();
  // The text of a VT_BSTR, empty for anything else.
  QString ToString() const;
};

// A failed automation call: the HRESULT that the call or the conversion answered.
class COleException : public std::runtime_error {
 public:
  explicit COleException(SCODE status)
      : COleException(status,
                      "automation call failed: 0x" + QString::number(static_cast<quint32>(status), 16).toStdString()) {}
  SCODE m_sc;

 protected:
  COleException(SCODE status, const std::string& what) : std::runtime_error(what), m_sc(status) {}
};

// An automation error that the server raised.
class COleDispatchException : public COleException {
 public:
  COleDispatchException(SCODE status, QString source, QString description)
      : COleException(status, (source + QStringLiteral(": ") + description).toStdString()),
        m_strSource(std::move(source)),
        m_strDescription(std::move(description)) {}
  QString m_strSource;
  QString m_strDescription;
};

class COleDispatchDriver {
 public:
  COleDispatchDriver() = default;
  // Takes over the caller's reference.
  explicit COleDispatchDriver(LPDISPATCH dispatch, bool autoRelease = true)
      : m_lpDispatch(dispatch), m_bAutoRelease(autoRelease) {}
  virtual ~COleDispatchDriver() { ReleaseDispatch(); }
  COleDispatchDriver(const COleDispatchDriver&) = delete;
  COleDispatchDriver& operator=(const COleDispatchDriver&) = delete;
  COleDispatchDriver(COleDispatchDriver&& other) noexcept
      : m_lpDispatch(std::exchange(other.m_lpDispatch, nullptr)), m_bAutoRelease(other.m_bAutoRelease) {}
  COleDispatchDriver& operator=(COleDispatchDriver&& other) noexcept {
    if (this != &other) {
      ReleaseDispatch();
      m_lpDispatch = std::exchange(other.m_lpDispatch, nullptr);
      m_bAutoRelease = other.m_bAutoRelease;
    }
    return *this;
  }

  // Makes an object of the class the ProgID names (CLSIDFromProgID, CoCreateInstance); false,
  // and no object, when either fails.
  bool CreateDispatch(const QString& progId, HRESULT* error = nullptr);
  void AttachDispatch(LPDISPATCH dispatch, bool autoRelease = true);
  LPDISPATCH DetachDispatch();
  void ReleaseDispatch();

  // One call: flags DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT; the result is
  // converted to resultType (VT_EMPTY: none, VT_DISPATCH: a new reference, VT_VARIANT: as it
  // came). Raises as the file's header says.
  COleVariant InvokeHelper(DISPID member, WORD flags, VARTYPE resultType, std::initializer_list<COleVariant> arguments);
  COleVariant GetProperty(DISPID member, VARTYPE type) { return InvokeHelper(member, DISPATCH_PROPERTYGET, type, {}); }
  void SetProperty(DISPID member, const COleVariant& value) {
    InvokeHelper(member, DISPATCH_PROPERTYPUT, VT_EMPTY, {value});
  }

  LPDISPATCH m_lpDispatch = nullptr;
  bool m_bAutoRelease = true;
};
