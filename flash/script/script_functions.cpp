// The script functions: the engine's natives over the navigator and the mutator.
#include "flash/script/script_functions.h"

#include <js/CallArgs.h>
#include <js/Conversions.h>
#include <js/PropertySpec.h>
#include <jsapi.h>

#include <array>

#include "flash/interfaces/document_mutator.h"
#include "flash/interfaces/page_navigator.h"

namespace {

// Gives lesson scripts their global functions: each native looks up the navigator or mutator when
// it is called, converts the arguments, calls the service and converts the answer back. The table
// at the end is what the engine defines on each new global, with these flags so that a script can
// neither overwrite nor delete an entry. A native that returns false with no exception pending
// stops the script, and the script's own try/catch does not see it.
constexpr unsigned kFunctionFlags = JSPROP_READONLY | JSPROP_PERMANENT;

// Maps a service type to its registration id, so Find needs only the type; a service without a
// specialization here fails at link time.
template <class Service>
const QString& GuidOf();
template <>
const QString& GuidOf<IPageNavigator>() {
  return flash::kPageNavigatorGuid;
}
template <>
const QString& GuidOf<IDocumentMutator>() {
  return flash::kDocumentMutatorGuid;
}

// The service as registered now; null when the broker has none.
template <class Service>
Service* Find() {
  CComponentRef<Service> reference;
  return reference.Bind(GuidOf<Service>()) ? reference.Get() : nullptr;
}

// The first argument as the engine's 16-bit text, when it is a string.
bool StringArgument(JSContext* context, const JS::CallArgs& args, QString* text) {
  // There is no conversion: the number 3 is refused, the string "3" is accepted.
  if (args.length() < 1 || !args[0].isString()) return false;
  JSString* string = args[0].toString();
  const size_t length = JS_GetStringLength(string);
  // Sized first and left unfilled, because the copy below writes all length units; *text is
  // assigned only once that has worked.
  QString copy(static_cast<qsizetype>(length), Qt::Uninitialized);
  if (!JS_CopyStringChars(context, mozilla::Range<char16_t>(reinterpret_cast<char16_t*>(copy.data()), length), string))
    return false;
  *text = copy;
  return true;
}

// The length is passed explicitly, so a null character inside the text does not cut it short.
bool ReturnString(JSContext* context, const JS::CallArgs& args, const QString& text) {
  JSString* string =
      JS_NewUCStringCopyN(context, reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
  if (!string) return false;
  args.rval().setString(string);
  return true;
}

// A move or a change without arguments: nothing happens without the service.
template <class Service, void (Service::*Operation)()>
bool Request(JSContext*, unsigned argc, JS::Value* vp) {
  // The operation is a template argument, so each instantiation is a plain function with the
  // signature the engine expects of a native.
  const JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  if (Service* service = Find<Service>()) (service->*Operation)();
  return true;
}

// Stricter than Request: without a mutator, or with setPageName(5), the script is stopped instead
// of going on.
bool SetPageName(JSContext* context, unsigned argc, JS::Value* vp) {
  const JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  IDocumentMutator* mutator = Find<IDocumentMutator>();
  QString name;
  if (!mutator || !StringArgument(context, args, &name)) return false;
  mutator->SetPageName(name);
  return true;
}

// Without a mutator the call still succeeds and the script gets undefined; an empty name comes
// back as an empty string.
bool GetPageName(JSContext* context, unsigned argc, JS::Value* vp) {
  const JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  IDocumentMutator* mutator = Find<IDocumentMutator>();
  return !mutator || ReturnString(context, args, mutator->GetPageName());
}

// The page is named by its id text, the same form getPageId returns, so a script can store one and
// pass it back later.
bool DisplayPage(JSContext* context, unsigned argc, JS::Value* vp) {
  const JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  IPageNavigator* navigator = Find<IPageNavigator>();
  tagPAGEID page;
  if (!navigator || !StringArgument(context, args, &page.id)) return false;
  navigator->DisplayPage(page);
  return true;
}

// Fails without a navigator, and when the document has no current page to name.
bool GetPageId(JSContext* context, unsigned argc, JS::Value* vp) {
  const JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  IPageNavigator* navigator = Find<IPageNavigator>();
  if (!navigator) return false;
  const tagPAGEID page = navigator->GetPageId();
  // An empty id stops the script, so a script never receives an empty string as a page id.
  return !page.id.isEmpty() && ReturnString(context, args, page.id);
}

// Lessons call it to show a message; the viewer shows nothing, but the argument must be text.
bool Alert(JSContext* context, unsigned argc, JS::Value* vp) {
  const JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  // ToString converts, so alert(5) passes and alert() fails; an object's own toString runs here
  // and may throw, which gives null.
  return args.length() >= 1 && JS::ToString(context, args[0]) != nullptr;
}

using N = IPageNavigator;
using M = IDocumentMutator;

// The engine keeps a pointer to this table and reads it for every new global, so it must outlive
// the engine. JS_FS_END marks the end and has to stay last. The number in an entry is the
// function's reported length, not a check on the arguments. The parentheses around Request keep
// its comma from splitting the macro's arguments.
const std::array<JSFunctionSpec, 13> kFunctions = {{
    JS_FN("insertPage", (Request<M, &M::InsertPage>), 0, kFunctionFlags),
    JS_FN("deletePage", (Request<M, &M::DeletePage>), 0, kFunctionFlags),
    JS_FN("clearPage", (Request<M, &M::ClearPage>), 0, kFunctionFlags),
    JS_FN("setPageName", SetPageName, 1, kFunctionFlags),
    JS_FN("getPageName", GetPageName, 0, kFunctionFlags),
    JS_FN("displayPage", DisplayPage, 1, kFunctionFlags),
    JS_FN("getPageId", GetPageId, 0, kFunctionFlags),
    JS_FN("nextPage", (Request<N, &N::NextPage>), 0, kFunctionFlags),
    JS_FN("previousPage", (Request<N, &N::PreviousPage>), 0, kFunctionFlags),
    JS_FN("firstPage", (Request<N, &N::FirstPage>), 0, kFunctionFlags),
    JS_FN("lastPage", (Request<N, &N::LastPage>), 0, kFunctionFlags),
    JS_FN("alert", Alert, 0, kFunctionFlags),
    JS_FS_END,
}};

}  // namespace

const JSFunctionSpec* ScriptFunctions() { return kFunctions.data(); }

// The end marker is not counted: 13 entries give 12 functions.
int ScriptFunctionCount() { return static_cast<int>(kFunctions.size()) - 1; }
