// The dispatch objects of the presentation server: one object class for every role, told apart
// by its role and the part of the model it stands for, and the table that maps (role, id, kind)
// to the handler of the call with the argument types it takes.
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "platform/office/presentation_server.h"
#include "platform/office/rtf_runs.h"

namespace platform::office {

// Serves an automation client's calls on the presentation model through a single IDispatch class.
// An object is a role plus a Target; the App object comes first, and each handler that answers
// another object copies its own Target and narrows it to a slide, shape, fill or text run. Invoke
// finds the row of kMembers for the role, id and kind of call, records the call, checks the
// arguments and only then runs the handler, so handlers read arguments unchecked. Parts of the
// model are held by shared_ptr, so objects standing for the same part see each other's changes.
// Raised errors travel through Call::error into the caller's EXCEPINFO.
QString Shape::PlainText() const {
  QString text;
  for (const TextRun& run : runs) text += run.text;
  return text;
}

namespace {

// The values index the name list in RoleName, so a role added here needs its name at the same
// position there; otherwise the later roles would get wrong names.
enum class Role {
  App,
  PresentationList,
  Presentation,
  OpenedPart,
  Window,
  SlideDimensions,
  SlideList,
  Slide,
  ShapeList,
  ShapeSet,
  Shape,
  EmbeddedObject,
  Control,
  Fill,
  Line,
  Color,
  PictureOptions,
  TextHolder,
  Text,
  Font,
  ClickActions,
  ClickAction,
  Link,
};

// The name identifies the role outside this unit: Invoke puts it in the recorded call and asks the
// server with it whether the call is to fail.
const char* RoleName(Role role) {
  static const char* const kNames[] = {"PptApp",
                                       "PptPresentationList",
                                       "PptPresentation",
                                       "PptOpenedPart",
                                       "PptWindow",
                                       "PptSlideDimensions",
                                       "PptSlideList",
                                       "PptSlide",
                                       "PptShapeList",
                                       "PptShapeSet",
                                       "PptShape",
                                       "PptEmbeddedObject",
                                       "PptControl",
                                       "PptFill",
                                       "PptLine",
                                       "PptColor",
                                       "PptPictureOptions",
                                       "PptTextHolder",
                                       "PptText",
                                       "PptFont",
                                       "PptClickActions",
                                       "PptClickAction",
                                       "PptLink"};
  return kNames[static_cast<int>(role)];
}

// What an object stands for; only the members its role uses are set.
struct Target {
  // Each handed-out object inherits this from the object it was asked of, starting with the App
  // object, so window state and the presentation list can be reached from there.
  std::shared_ptr<Application> app;
  std::shared_ptr<Presentation> presentation;
  std::shared_ptr<Slide> slide;
  std::shared_ptr<Shape> shape;
  // Holds the shapes in the order their names were given, which becomes the order of the children
  // when the set is grouped.
  std::vector<std::shared_ptr<Shape>> set;
  bool background = false;  // a shape set or fill of the slide's background
  bool lineColor = false;   // a colour of the outline (else of the fill)
  // Counts from 0, while the call that picks a run counts from 1; the handler converts.
  int run = -1;             // a text or font of one run (else of the whole text)
};

// Declared early because Call holds a reference to the object while the class itself is built on
// what follows.
class CServerObject;

// One call being served: the object, its arguments first to last, the result to fill and the
// automation error to raise.
struct Call {
  CServerObject& self;
  // Points into the caller's DISPPARAMS, so the pointers hold only while Invoke runs; a handler
  // that keeps a value must copy it.
  std::vector<const VARIANT*> args;
  // May be null when the caller wants no answer; Hand and the Answer functions check for that, so
  // handlers need not.
  VARIANT* result;
  QString error;

  // This and the next two read the VARIANT's union without looking at vt. That holds because
  // Invoke has matched the arguments against the row's types; for an argument of type V the
  // handler must examine or convert the VARIANT itself.
  LONG Long(size_t i) const { return args[i]->lVal; }
  float Float(size_t i) const { return args[i]->fltVal; }
  QString Text(size_t i) const {
    const BSTR text = args[i]->bstrVal;
    // A null BSTR is a valid way to pass an empty string. The length comes from the BSTR and not
    // from a terminating zero, so embedded zeros are kept.
    return text ? QString::fromUtf16(text, static_cast<qsizetype>(SysStringLen(text))) : QString();
  }
  // Returns the error code so that a handler can store the text and leave in one statement; Invoke
  // later copies the text out for the caller.
  HRESULT Raise(const QString& description) {
    error = description;
    return DISP_E_EXCEPTION;
  }
};

using Handler = HRESULT (*)(Call&);

// One row of the call table. In a row that is both get and put, the types describe the value put;
// the get takes no argument, and the handler tells the two apart by whether args is empty.
struct Member {
  Role role;
  DISPID id;
  WORD kinds;
  // The argument types, blank-separated: I4, R4, BSTR, or V (any VARIANT).
  const char* types;
  // A plain function pointer, so the lambdas in the table must capture nothing; all they work on
  // comes in through the Call.
  Handler handler;
};

// One-letter names keep the rows of the table short.
constexpr WORD M = DISPATCH_METHOD;
constexpr WORD G = DISPATCH_PROPERTYGET;
constexpr WORD P = DISPATCH_PROPERTYPUT;

// Keeps the server by reference, so the server must outlive every object handed out. The role and
// target decide everything else about its behaviour, which is why a new kind of object needs a
// role and table rows but no new class.
class CServerObject final : public CUnknownImpl<IDispatch> {
 public:
  CServerObject(CPresentationServer& server, Role role, Target target)
      : m_server(server), m_role(role), m_target(std::move(target)) {}

  HRESULT GetTypeInfoCount(UINT* count) override {
    // Zero says that there is no type information, so a client must know the ids beforehand or ask
    // GetIDsOfNames.
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                 UINT* argumentError) override;

  CPresentationServer& Server() { return m_server; }
  Target& target() { return m_target; }
  Role role() const { return m_role; }

 protected:
  // The control answers the movie player's interface as well (it is a dispatch interface).
  void* QueryInterfaceExtra(REFIID riid) override {
    static constexpr IID kFlashControl = platform::MakeGuid("{D27CDB6C-AE6D-11CF-96B8-444553540000}");
    // The cast matters because the pointer leaves as void*: the caller will use it as a dispatch
    // interface, so it must be the address of exactly that base.
    return m_role == Role::Control && riid == kFlashControl ? static_cast<IDispatch*>(this) : nullptr;
  }

 private:
  CPresentationServer& m_server;
  Role m_role;
  Target m_target;
};

// Answers a new object of the role in the result.
HRESULT Hand(Call& call, Role role, Target target) {
  // Without a result no object is created, but the call still succeeds: a handler such as AddShape
  // has changed the model by then.
  if (!call.result) return S_OK;
  // Clearing reads the old vt and releases what it owned, so the caller must pass an initialised
  // VARIANT.
  VariantClear(call.result);
  call.result->vt = VT_DISPATCH;
  call.result->pdispVal = new CServerObject(call.self.Server(), role, std::move(target));
  return S_OK;
}
HRESULT AnswerLong(Call& call, LONG value) {
  if (call.result) {
    VariantClear(call.result);
    call.result->vt = VT_I4;
    call.result->lVal = value;
  }
  return S_OK;
}
HRESULT AnswerFloat(Call& call, float value) {
  if (call.result) {
    VariantClear(call.result);
    call.result->vt = VT_R4;
    call.result->fltVal = value;
  }
  return S_OK;
}
HRESULT AnswerText(Call& call, const QString& text) {
  if (call.result) {
    VariantClear(call.result);
    call.result->vt = VT_BSTR;
    // Allocated with an explicit length so that zeros inside the text survive; the BSTR then
    // belongs to the result and is freed when the caller clears it.
    call.result->bstrVal =
        SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), static_cast<UINT>(text.size()));
  }
  return S_OK;
}

// A reference to the object's own target, not a copy: writing to its members would change what
// this object stands for in later calls.
Target& T(Call& call) { return call.self.target(); }

// The bytes of a file the program is given; false when it cannot be read.
bool ReadFile(const QString& path, QByteArray* bytes) {
  QFile file(path);
  // The isFile test turns away directories as well as missing paths before the open. On false the
  // output is untouched; an empty file succeeds with no bytes.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
  *bytes = file.readAll();
  return true;
}
// Makes the copy that a handler narrows for the next object. For example, picking run 2 sets run
// to 1 in the copy, while the text object it was asked of keeps -1 and still means the whole text.
Target With(const Target& base) { return base; }

// Returns a reference into the model, so an assignment through it takes effect at once. The flag
// is tested first because a target made for the background names a slide but no shape.
FillFormat& FillOf(Target& target) { return target.background ? target.slide->background : target.shape->fill; }

QString NewShapeName(Slide& slide, const char* kind) {
  return QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(slide.nextShapeNumber++);
}

// The last step of every handler that makes a shape. Handlers do their checks before it, so a
// refused call neither uses up a number nor leaves a half-made shape on the slide.
HRESULT AddShape(Call& call, std::shared_ptr<Shape> shape, const char* kind) {
  Target& target = T(call);
  shape->name = NewShapeName(*target.slide, kind);
  // Copies the pointer for the slide's list and has to come before the move below, which leaves
  // the local one null.
  target.slide->shapes.push_back(shape);
  Target made = With(target);
  made.shape = std::move(shape);
  return Hand(call, Role::Shape, std::move(made));
}

void SetBox(Shape& shape, float left, float top, float width, float height) {
  shape.left = left;
  shape.top = top;
  shape.width = width;
  shape.height = height;
}

// The points of a VT_ARRAY | VT_R4 of n x 2 values; false for anything else.
bool ReadPoints(const VARIANT& value, std::vector<QPointF>* points) {
  // The vt is compared first because parray is only meaningful for an array VARIANT.
  if (value.vt != (VT_ARRAY | VT_R4) || SafeArrayGetDim(value.parray) != 2) return false;
  // The starting bounds describe an empty array, so if a bound cannot be read the range check
  // below refuses the array.
  LONG low0 = 0, high0 = -1, low1 = 0, high1 = -1;
  SafeArrayGetLBound(value.parray, 1, &low0);
  SafeArrayGetUBound(value.parray, 1, &high0);
  SafeArrayGetLBound(value.parray, 2, &low1);
  SafeArrayGetUBound(value.parray, 2, &high1);
  // The second dimension must hold exactly x and y, whatever its lower bound: 0 to 1 and 1 to 2
  // both give a difference of 1. An array without rows is refused as well.
  if (high1 - low1 != 1 || high0 < low0) return false;
  for (LONG i = low0; i <= high0; ++i) {
    float x = 0, y = 0;
    // Indices start from the array's own lower bounds. In an array of 1 to 3 by 1 to 2, the first
    // point's x is at (1, 1) and its y at (1, 2).
    const LONG xAt[2] = {i, low1};
    const LONG yAt[2] = {i, low1 + 1};
    SafeArrayGetElement(value.parray, xAt, &x);
    SafeArrayGetElement(value.parray, yAt, &y);
    points->emplace_back(x, y);
  }
  return true;
}

// Derives the box from the points and leaves the points alone, so a line's direction is kept. From
// (100, 50) to (40, 80) the box is left 40, top 50, width 60, height 30. Without points the box
// stays as it was.
void BoxAroundPoints(Shape& shape) {
  if (shape.points.empty()) return;
  double left = shape.points[0].x(), right = left, top = shape.points[0].y(), bottom = top;
  for (const QPointF& p : shape.points) {
    left = std::min(left, p.x());
    right = std::max(right, p.x());
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
  }
  SetBox(shape, static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
         static_cast<float>(bottom - top));
}

// Looks only at the slide's own list, so a shape that has been moved into a group is no longer
// found by its name. The comparison is case-sensitive; null means no match.
std::shared_ptr<Shape> FindShape(Slide& slide, const QString& name) {
  for (auto& shape : slide.shapes) {
    if (shape->name == name) return shape;
  }
  return nullptr;
}

// An id is not a position: ids start at 256 and stay with their slide, while positions shift when
// a slide is inserted before it.
std::shared_ptr<Slide> SlideById(Presentation& presentation, LONG id) {
  for (auto& slide : presentation.slides) {
    if (slide->id == id) return slide;
  }
  return nullptr;
}

// Counts UTF-16 units, so a character outside the basic plane counts as two. A run number past the
// last run gives 0 and is no error.
int RunLength(const Target& target) {
  const auto& runs = target.shape->runs;
  if (target.run < 0) return static_cast<int>(target.shape->PlainText().size());
  return target.run < static_cast<int>(runs.size()) ? static_cast<int>(runs[target.run].text.size()) : 0;
}

// Opens a presentation file (its path the first argument); the program keeps only its path.
HRESULT OpenPresentation(Call& c) {
  // Only the path is read from the arguments, which lets two table rows with different types for
  // the remaining ones share this handler. The file's content is not loaded, so the new
  // presentation has no slides.
  const QString path = c.Text(0);
  if (!QFileInfo(path).isFile()) return c.Raise(QStringLiteral("The file \"%1\" could not be found.").arg(path));
  Target made = With(T(c));
  made.presentation = std::make_shared<Presentation>();
  made.presentation->path = path;
  T(c).app->presentations.push_back(made.presentation);
  return Hand(c, Role::Presentation, std::move(made));
}

// The handlers, in the order of the table.
const Member kMembers[] = {
    {Role::App, 2001, G, "", [](Call& c) { return Hand(c, Role::PresentationList, With(T(c))); }},
    {Role::App, 2021, M, "",
     [](Call& c) {
       // Sets the flag and nothing more; open presentations and the objects standing for them stay
       // as they are.
       T(c).app->quit = true;
       return S_OK;
     }},
    {Role::App, 2029, G | P, "I4",
     [](Call& c) {
       // Invoke admits no argument for a get and exactly one for a put, so an empty list can only
       // mean a get.
       if (c.args.empty()) return AnswerLong(c, T(c).app->windowState);
       T(c).app->windowState = c.Long(0);
       return S_OK;
     }},
    {Role::App, 2030, P, "I4",
     [](Call& c) {
       T(c).app->visible = c.Long(0);
       return S_OK;
     }},
    {Role::App, 2036, G, "", [](Call& c) { return AnswerText(c, T(c).app->version); }},
    // The oldest automation interface: its application window, presentations and window state.
    {Role::App, 0x60030005, G, "", [](Call& c) { return Hand(c, Role::Window, With(T(c))); }},
    {Role::App, 0x60030000, G, "", [](Call& c) { return Hand(c, Role::PresentationList, With(T(c))); }},
    {Role::Window, 0x6003000D, P, "I4",
     [](Call& c) {
       // The same state that the App object sets through its own id, as both targets share one
       // application.
       T(c).app->visible = c.Long(0);
       return S_OK;
     }},

    {Role::PresentationList, 11, G, "",
     [](Call& c) { return AnswerLong(c, static_cast<LONG>(T(c).app->presentations.size())); }},
    {Role::PresentationList, 2003, M, "I4",
     [](Call& c) {
       Target made = With(T(c));
       made.presentation = std::make_shared<Presentation>();
       // Joins the application's list at once, so the list's count includes it before any slide
       // exists.
       T(c).app->presentations.push_back(made.presentation);
       return Hand(c, Role::Presentation, std::move(made));
     }},
    {Role::PresentationList, 2004, M, "BSTR I4 I4 I4",
     OpenPresentation},
    {Role::PresentationList, 0x60040002, M, "BSTR V V V",
     OpenPresentation},

    {Role::Presentation, 2011, G, "", [](Call& c) { return Hand(c, Role::SlideList, With(T(c))); }},
    {Role::Presentation, 2012, G, "", [](Call& c) { return Hand(c, Role::SlideDimensions, With(T(c))); }},
    {Role::Presentation, 2015, G, "", [](Call& c) { return Hand(c, Role::OpenedPart, With(T(c))); }},
    {Role::Presentation, 0x60030005, G, "", [](Call& c) { return Hand(c, Role::OpenedPart, With(T(c))); }},
    {Role::Presentation, 2036, M, "BSTR I4 I4",
     [](Call& c) {
       const QString path = c.Text(0);
       IPresentationFileWriter* writer = c.self.Server().Writer();
       // The tests run left to right, so the writer is called only with a path and when there is
       // one. All three failures give the caller the same message.
       if (path.isEmpty() || !writer || FAILED(writer->Write(*T(c).presentation, path)))
         return c.Raise(QStringLiteral("The presentation could not be saved as \"%1\".").arg(path));
       // Set only after a successful write, so a failed save leaves the earlier path in place.
       T(c).presentation->path = path;
       return S_OK;
     }},
    {Role::Presentation, 2039, M, "",
     [](Call& c) {
       auto& open = T(c).app->presentations;
       // Takes the presentation off the list by identity. This object's target still holds it, so
       // it lives on while an object refers to it, and closing it again finds nothing and
       // succeeds.
       open.erase(std::remove(open.begin(), open.end(), T(c).presentation), open.end());
       return S_OK;
     }},
    {Role::OpenedPart, 2008, M, "", [](Call& c) { return Hand(c, Role::Window, With(T(c))); }},
    {Role::OpenedPart, 0x6003000A, M, "I4", [](Call&) { return S_OK; }},

    {Role::SlideDimensions, 2006, P, "I4",
     [](Call& c) {
       // Stored beside the width and height without altering them; the three are set
       // independently.
       T(c).presentation->sizeKind = c.Long(0);
       return S_OK;
     }},
    {Role::SlideDimensions, 2005, P, "R4",
     [](Call& c) {
       T(c).presentation->slideWidth = c.Float(0);
       return S_OK;
     }},
    {Role::SlideDimensions, 2004, P, "R4",
     [](Call& c) {
       T(c).presentation->slideHeight = c.Float(0);
       return S_OK;
     }},

    {Role::SlideList, 11, G, "",
     [](Call& c) { return AnswerLong(c, static_cast<LONG>(T(c).presentation->slides.size())); }},
    {Role::SlideList, 0, M, "V",
     [](Call& c) {
       VARIANT index;
       VariantInit(&index);
       const auto& slides = T(c).presentation->slides;
       // The index may come in any type that converts to an integer, and lVal is read only once
       // the conversion has succeeded. Positions count from 1: with three slides 1 to 3 are
       // accepted, and 2 gives slides[1].
       if (FAILED(VariantChangeType(&index, c.args[0], 0, VT_I4)) || index.lVal < 1 ||
           index.lVal > static_cast<LONG>(slides.size()))
         return c.Raise(QStringLiteral("The slide index is out of range."));
       Target made = With(T(c));
       made.slide = slides[static_cast<size_t>(index.lVal - 1)];
       return Hand(c, Role::Slide, std::move(made));
     }},
    {Role::SlideList, 2003, M, "I4",
     [](Call& c) {
       Target made = With(T(c));
       made.slide = SlideById(*T(c).presentation, c.Long(0));
       if (!made.slide) return c.Raise(QStringLiteral("No slide has the identifier %1.").arg(c.Long(0)));
       return Hand(c, Role::Slide, std::move(made));
     }},
    {Role::SlideList, 2004, M, "I4 I4",
     [](Call& c) {
       auto& slides = T(c).presentation->slides;
       const LONG position = c.Long(0);
       // One past the last slide is allowed and appends: with three slides, position 4 inserts at
       // begin() + 3, which is the end.
       if (position < 1 || position > static_cast<LONG>(slides.size()) + 1)
         return c.Raise(QStringLiteral("The slide position is out of range."));
       auto slide = std::make_shared<Slide>();
       // Taken only after the position has been accepted, so a refused call uses up no id. The
       // counter only rises, which keeps ids unique within the presentation.
       slide->id = T(c).presentation->nextSlideId++;
       slide->layout = c.Long(1);
       slides.insert(slides.begin() + (position - 1), slide);
       Target made = With(T(c));
       made.slide = std::move(slide);
       return Hand(c, Role::Slide, std::move(made));
     }},

    {Role::Slide, 2003, G, "", [](Call& c) { return Hand(c, Role::ShapeList, With(T(c))); }},
    {Role::Slide, 2007, G, "",
     [](Call& c) {
       Target made = With(T(c));
       // The flag passes by copy from this set to its fill and on to the fill's colour, where
       // FillOf turns it into the slide's background.
       made.background = true;
       return Hand(c, Role::ShapeSet, std::move(made));
     }},
    {Role::Slide, 2008, G, "", [](Call& c) { return AnswerText(c, QStringLiteral("Slide%1").arg(T(c).slide->id)); }},
    {Role::Slide, 2009, G, "", [](Call& c) { return AnswerLong(c, T(c).slide->id); }},
    {Role::Slide, 2018, G, "",
     [](Call& c) {
       const auto& slides = T(c).presentation->slides;
       // Found by identity each time and not stored, so the answer follows insertions made since
       // this object was handed out. The first slide gives 1.
       const auto at = std::find(slides.begin(), slides.end(), T(c).slide);
       return AnswerLong(c, static_cast<LONG>(at - slides.begin()) + 1);
     }},
    {Role::Slide, 2021, P, "I4",
     [](Call& c) {
       // Any value but 0 counts as true, including -1, the usual automation value for it.
       T(c).slide->followMasterBackground = c.Long(0) != 0;
       return S_OK;
     }},

    {Role::ShapeList, 14, M, "R4 R4 R4 R4",
     [](Call& c) {
       auto shape = std::make_shared<Shape>();
       shape->kind = ShapeKind::Line;
       // The arguments are the two ends as x, y, x, y. They are kept as points because the box
       // alone could not tell which way the line runs.
       shape->points = {QPointF(c.Float(0), c.Float(1)), QPointF(c.Float(2), c.Float(3))};
       BoxAroundPoints(*shape);
       return AddShape(c, std::move(shape), "Line");
     }},
    {Role::ShapeList, 15, M, "BSTR I4 I4 R4 R4 R4 R4",
     [](Call& c) {
       auto shape = std::make_shared<Shape>();
       // Reads the file before the shape is filled in, so a missing picture leaves the slide
       // unchanged.
       if (!ReadFile(c.Text(0), &shape->data))
         return c.Raise(QStringLiteral("The picture \"%1\" could not be found.").arg(c.Text(0)));
       shape->kind = ShapeKind::Picture;
       shape->file = c.Text(0);
       // The box starts at argument 3; the two I4 arguments before it are checked for their type
       // but not used.
       SetBox(*shape, c.Float(3), c.Float(4), c.Float(5), c.Float(6));
       return AddShape(c, std::move(shape), "Picture");
     }},
    {Role::ShapeList, 16, M, "V",
     [](Call& c) {
       auto shape = std::make_shared<Shape>();
       shape->kind = ShapeKind::Polyline;
       // ReadPoints already refuses an empty array or one of the wrong shape; the size test adds
       // the case of a single point, which makes no line.
       if (!ReadPoints(*c.args[0], &shape->points) || shape->points.size() < 2)
         return c.Raise(QStringLiteral("A polyline needs an array of at least two points."));
       BoxAroundPoints(*shape);
       return AddShape(c, std::move(shape), "Freeform");
     }},
    {Role::ShapeList, 17, M, "I4 R4 R4 R4 R4",
     [](Call& c) {
       if (c.Long(0) != 9) return c.Raise(QStringLiteral("This server draws only ovals (9)."));
       auto shape = std::make_shared<Shape>();
       shape->kind = ShapeKind::Oval;
       SetBox(*shape, c.Float(1), c.Float(2), c.Float(3), c.Float(4));
       return AddShape(c, std::move(shape), "Oval");
     }},
    {Role::ShapeList, 19, M, "I4 R4 R4 R4 R4",
     [](Call& c) {
       auto shape = std::make_shared<Shape>();
       shape->kind = ShapeKind::TextBox;
       // A new shape has a visible fill and outline by default; a text box starts with neither.
       shape->fill.visible = false;
       shape->line.visible = false;
       SetBox(*shape, c.Float(1), c.Float(2), c.Float(3), c.Float(4));
       return AddShape(c, std::move(shape), "Text Box");
     }},
    {Role::ShapeList, 2003, M, "V",
     [](Call& c) {
       const VARIANT& names = *c.args[0];
       if (names.vt != (VT_ARRAY | VT_BSTR) || SafeArrayGetDim(names.parray) != 1)
         return c.Raise(QStringLiteral("Shapes are picked by an array of names."));
       // If the bounds cannot be read, the loop does not run and the set stays empty.
       LONG low = 0, high = -1;
       SafeArrayGetLBound(names.parray, 1, &low);
       SafeArrayGetUBound(names.parray, 1, &high);
       Target made = With(T(c));
       for (LONG i = low; i <= high; ++i) {
         BSTR name = nullptr;
         // Gives this code its own copy of the string, so it must be freed. It is freed before the
         // lookup so that the early return for an unknown name leaks nothing.
         SafeArrayGetElement(names.parray, &i, &name);
         const QString text = QString::fromUtf16(name, static_cast<qsizetype>(SysStringLen(name)));
         SysFreeString(name);
         auto shape = FindShape(*T(c).slide, text);
         // One unknown name fails the whole call; the shapes collected so far are dropped with the
         // local target.
         if (!shape) return c.Raise(QStringLiteral("No shape is named \"%1\".").arg(text));
         made.set.push_back(std::move(shape));
       }
       return Hand(c, Role::ShapeSet, std::move(made));
     }},
    {Role::ShapeList, 2008, M, "R4 R4 R4 R4 BSTR BSTR I4 BSTR I4 BSTR I4",
     [](Call& c) {
       auto shape = std::make_shared<Shape>();
       shape->kind = ShapeKind::Control;
       SetBox(*shape, c.Float(0), c.Float(1), c.Float(2), c.Float(3));
       shape->controlClass = c.Text(4);
       return AddShape(c, std::move(shape), "Control");
     }},
    {Role::ShapeList, 2011, M, "BSTR R4 R4 R4 R4",
     [](Call& c) {
       auto shape = std::make_shared<Shape>();
       if (!ReadFile(c.Text(0), &shape->data))
         return c.Raise(QStringLiteral("The media file \"%1\" could not be found.").arg(c.Text(0)));
       shape->kind = ShapeKind::Media;
       shape->file = c.Text(0);
       SetBox(*shape, c.Float(1), c.Float(2), c.Float(3), c.Float(4));
       return AddShape(c, std::move(shape), "Media");
     }},

    {Role::ShapeSet, 107, G, "", [](Call& c) { return Hand(c, Role::Fill, With(T(c))); }},
    {Role::ShapeSet, 2016, M, "",
     [](Call& c) {
       Target& target = T(c);
       // The box below starts from the first child, so at least one member is needed for it; a
       // group asks for two.
       if (target.set.size() < 2) return c.Raise(QStringLiteral("A group needs two shapes or more."));
       auto group = std::make_shared<Shape>();
       group->kind = ShapeKind::Group;
       auto& shapes = target.slide->shapes;
       for (auto& member : target.set) {
         // Ownership moves from the slide's list to the group, so a shape is not listed twice.
         // AddShape then appends the group, which puts it last on the slide whatever places its
         // members had.
         shapes.erase(std::remove(shapes.begin(), shapes.end(), member), shapes.end());
         group->children.push_back(member);
       }
       // Grows the first child's box over the others, comparing far edges and not widths. A 20 x
       // 20 child at (10, 10) and a 10 x 40 child at (50, 5) give edges 10, 5, 60 and 45, so a
       // group of 50 x 40 at (10, 5).
       float left = group->children[0]->left, top = group->children[0]->top;
       float right = left + group->children[0]->width, bottom = top + group->children[0]->height;
       for (auto& child : group->children) {
         left = std::min(left, child->left);
         top = std::min(top, child->top);
         right = std::max(right, child->left + child->width);
         bottom = std::max(bottom, child->top + child->height);
       }
       SetBox(*group, left, top, right - left, bottom - top);
       return AddShape(c, std::move(group), "Group");
     }},

    {Role::Shape, 13, M, "I4",
     [](Call& c) {
       // 0 flips left to right and any other value top to bottom. Each call toggles, so the same
       // flip twice restores the shape.
       if (c.Long(0) == 0)
         T(c).shape->flipH = !T(c).shape->flipH;
       else
         T(c).shape->flipV = !T(c).shape->flipV;
       return S_OK;
     }},
    {Role::Shape, 107, G, "", [](Call& c) { return Hand(c, Role::Fill, With(T(c))); }},
    {Role::Shape, 112, G, "", [](Call& c) { return Hand(c, Role::Line, With(T(c))); }},
    {Role::Shape, 115, G, "", [](Call& c) { return AnswerText(c, T(c).shape->name); }},
    {Role::Shape, 117, P, "R4",
     [](Call& c) {
       T(c).shape->rotation = c.Float(0);
       return S_OK;
     }},
    {Role::Shape, 118, G, "", [](Call& c) { return Hand(c, Role::PictureOptions, With(T(c))); }},
    {Role::Shape, 121, G, "", [](Call& c) { return Hand(c, Role::TextHolder, With(T(c))); }},
    {Role::Shape, 144, P, "BSTR",
     [](Call& c) {
       const QString rtf = c.Text(0);
       // Checked before the runs are touched, so text that is not RTF leaves the shape's old text
       // in place.
       if (!rtf.startsWith(QLatin1String("{\\rtf"))) return c.Raise(QStringLiteral("The text is not RTF."));
       T(c).shape->runs = RtfToRuns(rtf);
       return S_OK;
     }},
    {Role::Shape, 2003, G, "",
     [](Call& c) {
       if (T(c).shape->kind != ShapeKind::Control) return c.Raise(QStringLiteral("The shape holds no object."));
       return Hand(c, Role::EmbeddedObject, With(T(c)));
     }},
    {Role::Shape, 2007, G, "", [](Call& c) { return Hand(c, Role::ClickActions, With(T(c))); }},
    {Role::EmbeddedObject, 2004, G, "", [](Call& c) { return Hand(c, Role::Control, With(T(c))); }},

    {Role::Fill, 17, M, "BSTR",
     [](Call& c) {
       QByteArray bytes;
       // Reads into a local first: if the file cannot be read, the fill keeps its former picture
       // or colour.
       if (!ReadFile(c.Text(0), &bytes))
         return c.Raise(QStringLiteral("The picture \"%1\" could not be found.").arg(c.Text(0)));
       FillOf(T(c)).pictureFile = c.Text(0);
       FillOf(T(c)).pictureData = bytes;
       // A picture also switches on a fill that had been hidden.
       FillOf(T(c)).visible = true;
       return S_OK;
     }},
    {Role::Fill, 101, G, "", [](Call& c) { return Hand(c, Role::Color, With(T(c))); }},
    {Role::Fill, 111, P, "R4",
     [](Call& c) {
       FillOf(T(c)).transparency = c.Float(0);
       return S_OK;
     }},
    {Role::Fill, 112, G, "", [](Call& c) { return AnswerLong(c, FillOf(T(c)).pictureFile.isEmpty() ? 1 : 6); }},
    {Role::Fill, 113, P, "I4",
     [](Call& c) {
       FillOf(T(c)).visible = c.Long(0) != 0;
       return S_OK;
     }},

    {Role::Line, 101, P, "I4", [](Call& c) { return (T(c).shape->line.beginArrowLength = c.Long(0)), S_OK; }},
    {Role::Line, 102, P, "I4", [](Call& c) { return (T(c).shape->line.beginArrowStyle = c.Long(0)), S_OK; }},
    {Role::Line, 103, P, "I4", [](Call& c) { return (T(c).shape->line.beginArrowWidth = c.Long(0)), S_OK; }},
    {Role::Line, 104, P, "I4", [](Call& c) { return (T(c).shape->line.dashStyle = c.Long(0)), S_OK; }},
    {Role::Line, 105, P, "I4", [](Call& c) { return (T(c).shape->line.endArrowLength = c.Long(0)), S_OK; }},
    {Role::Line, 106, P, "I4", [](Call& c) { return (T(c).shape->line.endArrowStyle = c.Long(0)), S_OK; }},
    {Role::Line, 107, P, "I4", [](Call& c) { return (T(c).shape->line.endArrowWidth = c.Long(0)), S_OK; }},
    {Role::Line, 108, G, "",
     [](Call& c) {
       Target made = With(T(c));
       // Makes the colour object write to the outline; without it the same object would stand for
       // the shape's fill.
       made.lineColor = true;
       return Hand(c, Role::Color, std::move(made));
     }},
    {Role::Line, 111, P, "R4", [](Call& c) { return (T(c).shape->line.transparency = c.Float(0)), S_OK; }},
    {Role::Line, 112, P, "I4", [](Call& c) { return (T(c).shape->line.visible = c.Long(0) != 0), S_OK; }},
    {Role::Line, 113, P, "R4", [](Call& c) { return (T(c).shape->line.weight = c.Float(0)), S_OK; }},

    {Role::Color, 0, G | P, "I4",
     [](Call& c) {
       Target& target = T(c);
       // A reference, so the get and the put below share one choice between outline and fill.
       LONG& color = target.lineColor ? target.shape->line.color : FillOf(target).color;
       // Must return before the picture is cleared below, or merely reading the colour would
       // remove a picture fill.
       if (c.args.empty()) return AnswerLong(c, color);
       color = c.Long(0);
       if (!target.lineColor) {  // a colour replaces a picture fill
         FillOf(target).pictureFile.clear();
         FillOf(target).pictureData.clear();
       }
       return S_OK;
     }},
    {Role::PictureOptions, 107, P, "I4", [](Call& c) { return (T(c).shape->transparentColor = c.Long(0)), S_OK; }},
    {Role::PictureOptions, 108, P, "I4",
     [](Call& c) { return (T(c).shape->transparentBackground = c.Long(0) != 0), S_OK; }},

    {Role::TextHolder, 2004, G, "", [](Call& c) { return Hand(c, Role::Text, With(T(c))); }},
    {Role::Text, 0, P, "BSTR",
     [](Call& c) {
       // Read before the runs are replaced, because the new text becomes one run that keeps the
       // first run's size. Runs of 24 and 12 points become a single run of 24; without runs the
       // size is 18.
       const float size = T(c).shape->runs.empty() ? 18 : T(c).shape->runs[0].fontSize;
       T(c).shape->runs = {TextRun{c.Text(0), size}};
       return S_OK;
     }},
    {Role::Text, 2005, G, "", [](Call& c) { return AnswerLong(c, RunLength(T(c))); }},
    {Role::Text, 2015, M, "I4 I4",
     [](Call& c) {
       Target made = With(T(c));
       // Turns a position counted from 1 into an index: 3 becomes 2, and 0 or less is taken as 1
       // and becomes 0. An index past the last run is accepted here and dealt with where it is
       // used.
       made.run = std::max<LONG>(c.Long(0), 1) - 1;
       return Hand(c, Role::Text, std::move(made));
     }},
    {Role::Text, 2022, G, "", [](Call& c) { return Hand(c, Role::Font, With(T(c))); }},
    {Role::Font, 2014, G | P, "R4",
     [](Call& c) {
       auto& runs = T(c).shape->runs;
       const int run = T(c).run;
       if (c.args.empty()) {
         if (run >= 0 && run < static_cast<int>(runs.size())) return AnswerFloat(c, runs[run].fontSize);
         // The whole text answers its first run's size, and so does a run number past the end;
         // without text the answer is 18, the default of a new run.
         return AnswerFloat(c, runs.empty() ? 18.0f : runs[0].fontSize);
       }
       for (int i = 0; i < static_cast<int>(runs.size()); ++i) {
         // A negative run means the whole text and changes every run. A run past the end matches
         // none, so the put succeeds without effect.
         if (run < 0 || run == i) runs[i].fontSize = c.Float(0);
       }
       return S_OK;
     }},

    {Role::ClickActions, 0, M, "I4", [](Call& c) { return Hand(c, Role::ClickAction, With(T(c))); }},
    {Role::ClickAction, 2003, P, "I4", [](Call& c) { return (T(c).shape->click.action = c.Long(0)), S_OK; }},
    {Role::ClickAction, 2008, G, "", [](Call& c) { return Hand(c, Role::Link, With(T(c))); }},
    {Role::Link, 2004, P, "BSTR", [](Call& c) { return (T(c).shape->click.address = c.Text(0)), S_OK; }},
    {Role::Link, 2005, P, "BSTR", [](Call& c) { return (T(c).shape->click.subAddress = c.Text(0)), S_OK; }},
    {Role::Link, 2013, M, "",
     [](Call& c) {
       // The addresses are emptied along with the flag, so no old target stays in the model.
       T(c).shape->click.hasHyperlink = false;
       T(c).shape->click.address.clear();
       T(c).shape->click.subAddress.clear();
       return S_OK;
     }},

    // The movie player control's own properties, reached by name.
    {Role::Control, 1, P, "BSTR", [](Call& c) { return (T(c).shape->movie = c.Text(0)), S_OK; }},
    {Role::Control, 2, P, "V",
     [](Call& c) {
       VARIANT flag;
       VariantInit(&flag);
       // Accepts any VARIANT that converts to an integer, so a VT_BOOL works too: its true becomes
       // -1, which is not 0.
       if (FAILED(VariantChangeType(&flag, c.args[0], 0, VT_I4))) return c.Raise(QStringLiteral("Not a flag."));
       T(c).shape->embedMovie = flag.lVal != 0;
       return S_OK;
     }},
};

// Ids have meaning only within a role; 2003, for instance, appears under several. One shared bit
// in the kinds is enough, so a client that asks for method and property get together finds a row
// marked with either. Null makes Invoke answer that there is no such member.
const Member* FindMember(Role role, DISPID id, WORD flags) {
  for (const Member& member : kMembers) {
    if (member.role == role && member.id == id && (member.kinds & flags)) return &member;
  }
  return nullptr;
}

// Empty parts are skipped so that "" gives no types at all; otherwise a member without arguments
// would seem to want one.
QStringList Types(const char* types) { return QString::fromLatin1(types).split(u' ', Qt::SkipEmptyParts); }

// Compares the exact vt and converts nothing: a 16-bit integer does not pass for I4, nor does a
// value passed by reference. Table types must therefore match what clients really send, or be V.
bool HasType(const VARIANT& value, const QString& type) {
  if (type == u"V") return true;
  if (type == u"I4") return value.vt == VT_I4;
  if (type == u"R4") return value.vt == VT_R4;
  if (type == u"BSTR") return value.vt == VT_BSTR;
  return false;
}

QString Describe(const VARIANT& value) {
  switch (value.vt) {
    case VT_I4: return QStringLiteral("I4 %1").arg(value.lVal);
    // Seven digits suit a 32-bit float: 0.1f is written as 0.1 without the digits that its
    // widening to double would bring in.
    case VT_R4: return QStringLiteral("R4 %1").arg(QString::number(value.fltVal, 'g', 7));
    case VT_BSTR:
      return QStringLiteral("BSTR ") +
             QString::fromUtf16(value.bstrVal, static_cast<qsizetype>(SysStringLen(value.bstrVal)));
    case VT_BOOL: return QStringLiteral("BOOL %1").arg(value.boolVal);
    default: break;
  }
  if (value.vt & VT_ARRAY) {
    QString text = value.vt == (VT_ARRAY | VT_R4) ? QStringLiteral("R4") : QStringLiteral("BSTR");
    // Adds each dimension's size and not its bounds, so an R4 array of 1 to 3 by 1 to 2 is written
    // as "R4[3][2]".
    for (UINT d = 1; d <= SafeArrayGetDim(value.parray); ++d) {
      LONG low = 0, high = -1;
      SafeArrayGetLBound(value.parray, d, &low);
      SafeArrayGetUBound(value.parray, d, &high);
      text += QStringLiteral("[%1]").arg(high - low + 1);
    }
    return text;
  }
  return QStringLiteral("VT %1").arg(value.vt);
}

// Only the first name is looked up, and only a control knows any names; the other roles are
// reached by id.
HRESULT CServerObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  const QString name = QString::fromUtf16(names[0]);
  ids[0] = DISPID_UNKNOWN;
  if (m_role == Role::Control) {
    // The ids given here must be those of the control's rows in kMembers, as the client passes
    // them straight back to Invoke.
    if (name.compare(u"Movie", Qt::CaseInsensitive) == 0) ids[0] = 1;
    if (name.compare(u"EmbedMovie", Qt::CaseInsensitive) == 0) ids[0] = 2;
  }
  return ids[0] == DISPID_UNKNOWN ? DISP_E_MEMBERNOTFOUND : S_OK;
}

HRESULT CServerObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* exception, UINT* argumentError) {
  // Looked up before the parameters are examined, so a call of an unknown member is refused here
  // and does not appear in the server's record.
  const Member* member = FindMember(m_role, id, flags);
  if (!member) return DISP_E_MEMBERNOTFOUND;
  if (!params) return E_INVALIDARG;
  // By the automation convention a property put marks its new value as the one named argument
  // DISPID_PROPERTYPUT; a put without that mark is refused.
  if ((flags & DISPATCH_PROPERTYPUT) &&
      (params->cNamedArgs != 1 || !params->rgdispidNamedArgs || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
    return DISP_E_PARAMNOTFOUND;
  Call call{*this, {}, result, {}};
  // Callers store arguments last to first, so they are turned round here: for f(a, b, c),
  // rgvarg[2] is a and becomes args[0]. Counting i down to 1 and indexing with i - 1 keeps the
  // unsigned counter from wrapping below 0.
  for (UINT i = params->cArgs; i > 0; --i) call.args.push_back(&params->rgvarg[i - 1]);
  const QStringList types = Types(member->types);
  // A get of a get-and-put property takes no argument.
  const bool get = (flags & DISPATCH_PROPERTYGET) && !(flags & DISPATCH_PROPERTYPUT);
  const qsizetype wanted = get && (member->kinds & P) ? 0 : types.size();
  RecordedCall recorded{QString::fromLatin1(RoleName(m_role)), id, flags, {}};
  for (const VARIANT* argument : call.args) recorded.arguments << Describe(*argument);
  // Recorded before the count and types are checked, so calls refused for their arguments are on
  // record too.
  m_server.Record(recorded);
  if (static_cast<qsizetype>(call.args.size()) != wanted) return DISP_E_BADPARAMCOUNT;
  for (qsizetype i = 0; i < wanted; ++i) {
    if (!HasType(*call.args[i], types[i])) {
      // The caller expects the index in its own reversed array: with seven arguments, a mismatch
      // at args[1] is reported as 7 - 1 - 1 = 5.
      if (argumentError) *argumentError = static_cast<UINT>(call.args.size() - 1 - i);
      return DISP_E_TYPEMISMATCH;
    }
  }
  // A call the server marks as failing raises its error without reaching the handler, so the model
  // stays unchanged.
  HRESULT hr = m_server.IsFailing(recorded.role, id) ? call.Raise(QStringLiteral("The call failed.")) : S_OK;
  if (SUCCEEDED(hr)) hr = member->handler(call);
  // Only raised errors carry a text, and it is copied out only if the caller gave a place for it.
  // The two strings then belong to the caller, who frees them.
  if (hr == DISP_E_EXCEPTION && exception) {
    const QString source = QStringLiteral("Presentation server");
    exception->scode = DISP_E_EXCEPTION;
    exception->bstrSource = SysAllocString(reinterpret_cast<const OLECHAR*>(source.utf16()));
    exception->bstrDescription = SysAllocString(reinterpret_cast<const OLECHAR*>(call.error.utf16()));
  }
  return hr;
}

}  // namespace

// The one object made without a parent; its target holds just the application, and the other parts
// are added as handlers hand out further objects. The server is kept by reference and must outlive
// the object and all those reached from it.
IDispatch* CreateApplicationObject(CPresentationServer& server, std::shared_ptr<Application> application) {
  Target target;
  target.app = std::move(application);
  return new CServerObject(server, Role::App, std::move(target));
}

}  // namespace platform::office
