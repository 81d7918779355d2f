/*
 * Drives PowerPoint through its automation objects. Opening a file checks that it can be read,
 * finds the newest registered version that answers, and then makes the application visible, opens
 * the file and activates it, through one of two sets of ids depending on the version. Failures
 * inside those steps arrive as exceptions and become an HRESULT and an error text in
 * OpenPowerPointFile. The remaining functions prepare arguments for drawing calls: pixel positions
 * become points, and point and name lists become automation arrays. COM must be initialised on the
 * calling thread.
 */
#include "exchange/ppt_automation.h"

#include <QFile>

#include "core/lang/resource_manager.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_ptr.h"
#include "platform/win/gdi.h"

namespace {

constexpr DWORD kServerContexts = 21;  // in-process, local and remote servers

QString Translate(const char* english) { return GetResourceManager()->Translate(english); }

// Versions 2 and later open the file through the ids of the current object model.
void OpenWithCurrentModel(PptApp& app, const QString& path) {
  PptSetVisible(app, 1);
  PptPresentationList presentations = PptGetPresentations(app);
  PptPresentation opened = presentations.Open(path, 0, -1, -1);
  opened.GetOpenedPart().Activate();
}

// The oldest automation interface has ids of its own, in the same order of steps.
void OpenWithOldestModel(PptApp& app, const QString& path) {
  // Here visibility belongs to a window object that has to be fetched first, whereas the current
  // model sets it on the application.
  COleDispatchDriver window(app.GetProperty(ppt_id::kOldAppWindow, VT_DISPATCH).TakeDispatch());
  window.SetProperty(ppt_id::kOldWindowVisible, COleVariant(LONG{1}));
  COleDispatchDriver presentations(app.GetProperty(ppt_id::kOldAppPresentations, VT_DISPATCH).TakeDispatch());
  COleDispatchDriver opened(
      presentations
          .InvokeHelper(ppt_id::kOldPresentationsOpen, DISPATCH_METHOD, VT_DISPATCH,
                        {COleVariant(path), COleVariant(LONG{0}), COleVariant(LONG{-1}), COleVariant(LONG{-1})})
          .TakeDispatch());
  COleDispatchDriver openedWindow(opened.GetProperty(ppt_id::kOldPresentationWindow, VT_DISPATCH).TakeDispatch());
  openedWindow.InvokeHelper(ppt_id::kOldWindowActivate, DISPATCH_METHOD, VT_EMPTY, {COleVariant(LONG{0})});
}

}  // namespace

float GetPointsPerPixel() {
  // Measured once and kept for the life of the process: 96 dpi gives 0.75, and a dpi of 0 is taken
  // as 96.
  static const float factor = [] {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return 72.0f / static_cast<float>(dpi > 0 ? dpi : 96);
  }();
  return factor;
}

HRESULT GetPowerPointApplication(int version, IDispatch** application) {
  if (!application) return E_POINTER;
  *application = nullptr;
  if (version < 1 || version > 5) return E_INVALIDARG;
  // Versions 1 to 5 stand for the program ids ending in 7 to 11, so 5 asks for
  // PowerPoint.Application.11.
  const QString progId = QStringLiteral("PowerPoint.Application.%1").arg(version + 6);
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(progId.utf16()), &clsid);
  if (FAILED(hr)) return hr;
  CComPtr<IUnknown> running;
  // A running instance is preferred; a new one is started only when none is registered as active
  // or it does not give IDispatch.
  if (SUCCEEDED(GetActiveObject(clsid, nullptr, &running)) && running &&
      SUCCEEDED(running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(application))))
    return S_OK;
  return CoCreateInstance(clsid, nullptr, kServerContexts, IID_IDispatch, reinterpret_cast<void**>(application));
}

HRESULT OpenPowerPointFile(const QString& path, QString* errorText) {
  QString ignored;
  QString& error = errorText ? *errorText : ignored;
  error.clear();
  // Opened only to see that it can be read; the file is closed again at the end of this if
  // statement, before PowerPoint opens it.
  if (QFile file(path); path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    error = Translate("Error locating %s").replace(QLatin1String("%s"), path);
    return STG_E_FILENOTFOUND;
  }
  // Tried from the newest down, so the first version that answers is used; 0 after the loop means
  // that none did.
  int version = 5;
  IDispatch* dispatch = nullptr;
  while (version >= 1 && FAILED(GetPowerPointApplication(version, &dispatch))) --version;
  if (version < 1) return E_FAIL;
  PptApp app(dispatch);
  try {
    if (version >= 2)
      OpenWithCurrentModel(app, path);
    else
      OpenWithOldestModel(app, path);
  } catch (const COleDispatchException& e) {
    // Gives "source : description", or the description alone when the exception names no source.
    error = e.m_strSource.isEmpty() ? QString() : e.m_strSource + QStringLiteral(" : ");
    error += e.m_strDescription.isEmpty() ? Translate("Unknown error") : e.m_strDescription;
    return E_FAIL;
  } catch (const COleException& e) {
    // This exception carries only a code, so the error text stays empty.
    return e.m_sc;
  }
  return S_OK;
}

// Builds an array of n rows by 2 columns, both counted from 0, with x in column 0 and y in column
// 1. At 96 dpi the pixel (100, 40) is stored as 75 and 30 points.
COleVariant MakePointArray(const std::vector<QPointF>& pixels) {
  const SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(pixels.size()), 0}, {2, 0}};
  COleVariant array;
  array.vt = VT_ARRAY | VT_R4;
  array.parray = SafeArrayCreate(VT_R4, 2, bounds);
  const float factor = GetPointsPerPixel();
  for (LONG i = 0; i < static_cast<LONG>(pixels.size()); ++i) {
    const float x = static_cast<float>(pixels[static_cast<size_t>(i)].x()) * factor;
    const float y = static_cast<float>(pixels[static_cast<size_t>(i)].y()) * factor;
    const LONG xAt[2] = {i, 0};
    const LONG yAt[2] = {i, 1};
    SafeArrayPutElement(array.parray, xAt, &x);
    SafeArrayPutElement(array.parray, yAt, &y);
  }
  return array;
}

// One dimension counted from 0, in the order of the names.
COleVariant MakeNameArray(const std::vector<QString>& names) {
  const SAFEARRAYBOUND bound{static_cast<ULONG>(names.size()), 0};
  COleVariant array;
  array.vt = VT_ARRAY | VT_BSTR;
  array.parray = SafeArrayCreate(VT_BSTR, 1, &bound);
  for (LONG i = 0; i < static_cast<LONG>(names.size()); ++i)
    SafeArrayPutElement(array.parray, &i, names[static_cast<size_t>(i)].utf16());
  return array;
}

// The names select the shapes within this list, and the range they form is grouped into the one
// shape returned.
PptShape GroupShapesByName(PptShapeList& shapes, const std::vector<QString>& names) {
  return shapes.Range(MakeNameArray(names)).Group();
}
