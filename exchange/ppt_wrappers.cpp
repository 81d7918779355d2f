/*
 * Turns the typed calls of the wrappers into automation calls by dispatch id. The helpers of the
 * base class come first: they fix the variant type asked for and hand out plain values or an
 * object with its reference. The longer insertion calls of the shape list and the application
 * calls are built on them. No state is kept here beyond the dispatch pointer each wrapper holds.
 */
#include "exchange/ppt_wrappers.h"

// The reference moves out of the result to the caller, who has to put it into a wrapper or release
// it.
LPDISPATCH CPptObject::GetObject(DISPID id) { return GetProperty(id, VT_DISPATCH).TakeDispatch(); }

LPDISPATCH CPptObject::CallObject(DISPID id, std::initializer_list<COleVariant> arguments) {
  return InvokeHelper(id, DISPATCH_METHOD, VT_DISPATCH, arguments).TakeDispatch();
}

// For methods whose answer is not needed.
void CPptObject::Call(DISPID id, std::initializer_list<COleVariant> arguments) {
  InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, arguments);
}

// The answer is asked for as I4, so lVal is the member that holds it; GetFloat does the same with
// R4 and fltVal.
LONG CPptObject::GetLong(DISPID id) { return GetProperty(id, VT_I4).lVal; }

float CPptObject::GetFloat(DISPID id) { return GetProperty(id, VT_R4).fltVal; }

QString CPptObject::GetText(DISPID id) { return GetProperty(id, VT_BSTR).ToString(); }

// Arguments are matched by position, here and in the calls below, so their order must stay that of
// the program's own method.
PptShape PptShapeList::AddPicture(const QString& path, LONG link, LONG saveWithDocument, float left, float top,
                                  float width, float height) {
  return PptShape(CallObject(ppt_id::kShapesAddPicture,
                             {COleVariant(path), COleVariant(link), COleVariant(saveWithDocument), COleVariant(left),
                              COleVariant(top), COleVariant(width), COleVariant(height)}));
}

PptShape PptShapeList::AddShape(LONG type, float left, float top, float width, float height) {
  return PptShape(CallObject(ppt_id::kShapesAddShape, {COleVariant(type), COleVariant(left), COleVariant(top),
                                                       COleVariant(width), COleVariant(height)}));
}

PptShape PptShapeList::AddTextbox(LONG orientation, float left, float top, float width, float height) {
  return PptShape(CallObject(ppt_id::kShapesAddTextbox, {COleVariant(orientation), COleVariant(left), COleVariant(top),
                                                         COleVariant(width), COleVariant(height)}));
}

PptShape PptShapeList::AddOleControl(float left, float top, float width, float height, const QString& className) {
  // The file, link and icon arguments are those of a control made from its class alone.
  return PptShape(
      CallObject(ppt_id::kShapesAddControl,
                 {COleVariant(left), COleVariant(top), COleVariant(width), COleVariant(height), COleVariant(className),
                  COleVariant(QString()), COleVariant(LONG{0}), COleVariant(QString()), COleVariant(LONG{-1}),
                  COleVariant(QString()), COleVariant(LONG{0})}));
}

// Takes no flags for linking or storing, unlike AddPicture.
PptShape PptShapeList::AddMediaObject(const QString& path, float left, float top, float width, float height) {
  return PptShape(CallObject(ppt_id::kShapesAddMediaObject, {COleVariant(path), COleVariant(left), COleVariant(top),
                                                             COleVariant(width), COleVariant(height)}));
}

PptPresentationList PptGetPresentations(PptApp& app) {
  return PptPresentationList(app.GetObject(ppt_id::kAppPresentations));
}

// Quits without looking at what is open; a caller that must spare other presentations asks
// PptGetCount first.
void PptQuit(PptApp& app) { app.Call(ppt_id::kAppQuit); }

LONG PptGetWindowState(PptApp& app) { return app.GetLong(ppt_id::kAppWindowState); }

// Takes the numbers PptGetWindowState answers, so a state read earlier can be put back.
void PptSetWindowState(PptApp& app, LONG state) { app.PutLong(ppt_id::kAppWindowState, state); }

QString PptGetVersion(PptApp& app) { return app.GetText(ppt_id::kAppVersion); }

LONG PptGetCount(PptPresentationList& presentations) { return presentations.GetLong(ppt_id::kCount); }

void PptSetVisible(PptApp& app, LONG visible) { app.PutLong(ppt_id::kAppVisible, visible); }
