// The wrappers through which the program drives the presentation program: one thin class per
// object role, each call a fixed dispatch id (ppt_dispatch_ids.h) with fixed argument types.
//
// Rules: integers travel as I4, coordinates and sizes as R4, texts as BSTR, point and name lists
// as VARIANTs holding SAFEARRAYs. A call that returns an object hands back a new wrapper that owns
// its reference. The wrappers catch nothing: an automation error raises COleDispatchException,
// any other failure COleException (ole_dispatch_driver.h), and the callers decide where to stop
// them. The classes are many and each is a handful of one-line calls, so they share this one file
// pair, as wrappers made from a program's type library do.
#pragma once

#include <QString>

#include "exchange/ppt_dispatch_ids.h"
#include "platform/com/ole_dispatch_driver.h"

// The calls every wrapper makes.
class CPptObject : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;

  // The object a property or a method answers, with its reference.
  LPDISPATCH GetObject(DISPID id);
  // The arguments are given in the method's own order. The pointer answered belongs to the caller,
  // and the wrappers below pass it straight to the constructor of the class they return.
  LPDISPATCH CallObject(DISPID id, std::initializer_list<COleVariant> arguments);
  // The empty default serves methods without arguments, such as Close or Delete.
  void Call(DISPID id, std::initializer_list<COleVariant> arguments = {});
  // Also used for colours and for the program's yes and no values, which travel as -1 and 0.
  LONG GetLong(DISPID id);
  float GetFloat(DISPID id);
  QString GetText(DISPID id);
  // The parameter type decides the variant: a LONG goes out as I4, a float as R4 and a text as
  // BSTR. Values are converted to these types here, so callers need not build variants themselves.
  void PutLong(DISPID id, LONG value) { SetProperty(id, COleVariant(value)); }
  void PutFloat(DISPID id, float value) { SetProperty(id, COleVariant(value)); }
  void PutText(DISPID id, const QString& value) { SetProperty(id, COleVariant(value)); }
};

// A colour that belongs to a fill or an outline. It refers to the live object, so setting it
// through a temporary wrapper changes the shape at once.
class PptColor : public CPptObject {
 public:
  using CPptObject::CPptObject;
  // Red is in the lowest byte: 0x000000FF is red and 0x00FF0000 is blue.
  LONG GetRgb() { return GetLong(ppt_id::kColorRgb); }
  void SetRgb(LONG color) { PutLong(ppt_id::kColorRgb, color); }
};

// The fill of a shape or of a slide's background. The exporter reads type and colour from the
// background and writes to shapes.
class PptFill : public CPptObject {
 public:
  using CPptObject::CPptObject;
  void UserPicture(const QString& path) { Call(ppt_id::kFillUserPicture, {COleVariant(path)}); }
  PptColor GetForeColor() { return PptColor(GetObject(ppt_id::kFillForeColor)); }
  // Runs from 0 for opaque to 1 for fully clear.
  void SetTransparency(float value) { PutFloat(ppt_id::kFillTransparency, value); }
  LONG GetType() { return GetLong(ppt_id::kFillType); }
  // 0 hides the fill and -1 shows it; hiding leaves the shape and its outline in place.
  void SetVisible(LONG visible) { PutLong(ppt_id::kFillVisible, visible); }
};

// The stroke of a line or polyline and the outline of a closed shape are the same kind of object,
// so all writers share this class.
class PptLine : public CPptObject {
 public:
  using CPptObject::CPptObject;
  void SetBeginArrowA(LONG value) { PutLong(ppt_id::kLineBeginArrowA, value); }
  void SetBeginArrowStyle(LONG value) { PutLong(ppt_id::kLineBeginArrowStyle, value); }
  void SetBeginArrowB(LONG value) { PutLong(ppt_id::kLineBeginArrowB, value); }
  void SetDashStyle(LONG value) { PutLong(ppt_id::kLineDashStyle, value); }
  void SetEndArrowA(LONG value) { PutLong(ppt_id::kLineEndArrowA, value); }
  void SetEndArrowStyle(LONG value) { PutLong(ppt_id::kLineEndArrowStyle, value); }
  void SetEndArrowB(LONG value) { PutLong(ppt_id::kLineEndArrowB, value); }
  PptColor GetForeColor() { return PptColor(GetObject(ppt_id::kLineForeColor)); }
  void SetTransparency(float value) { PutFloat(ppt_id::kLineTransparency, value); }
  void SetVisible(LONG visible) { PutLong(ppt_id::kLineVisible, visible); }
  // In points, like the coordinates.
  void SetWeight(float weight) { PutFloat(ppt_id::kLineWeight, weight); }
};

// The two settings belong together: the colour names what drops out of the picture, and the switch
// turns the effect on.
class PptPictureOptions : public CPptObject {
 public:
  using CPptObject::CPptObject;
  void SetTransparentColor(LONG color) { PutLong(ppt_id::kPictureTransparentColor, color); }
  void SetTransparentBackground(LONG on) { PutLong(ppt_id::kPictureTransparentBackground, on); }
};

// The font of a piece of text. Setting the size affects just the piece it was fetched from, which
// is how single runs are scaled.
class PptFont : public CPptObject {
 public:
  using CPptObject::CPptObject;
  float GetSize() { return GetFloat(ppt_id::kFontSize); }
  void SetSize(float size) { PutFloat(ppt_id::kFontSize, size); }
};

// A stretch of text: the whole content of a shape or a part of it. Parts are wrappers of the same
// class, so they have their own length and font.
class PptText : public CPptObject {
 public:
  using CPptObject::CPptObject;
  // Replaces the whole stretch.
  void SetText(const QString& text) { PutText(ppt_id::kTextPlain, text); }
  LONG GetLength() { return GetLong(ppt_id::kTextLength); }
  // Counts runs from 1, a run being a stretch of uniform formatting. GetRuns(2, 1) answers the
  // second run alone.
  PptText GetRuns(LONG start, LONG count) {
    return PptText(CallObject(ppt_id::kTextRuns, {COleVariant(start), COleVariant(count)}));
  }
  PptFont GetFont() { return PptFont(GetObject(ppt_id::kTextFont)); }
};

// The step between a shape and its text; the text is reached with GetTextFrame().GetTextRange().
class PptTextHolder : public CPptObject {
 public:
  using CPptObject::CPptObject;
  PptText GetTextRange() { return PptText(GetObject(ppt_id::kTextFrameText)); }
};

// The target of a click. The address names a file or web page, the sub address a place inside it;
// with an empty address the place is in the presentation itself.
class PptLink : public CPptObject {
 public:
  using CPptObject::CPptObject;
  void SetAddress(const QString& address) { PutText(ppt_id::kLinkAddress, address); }
  void SetSubAddress(const QString& address) { PutText(ppt_id::kLinkSubAddress, address); }
  // Removes the link but not the shape that carried it.
  void Delete() { Call(ppt_id::kLinkDelete); }
};

// What happens on one kind of mouse event. The exporter sets the action first and fetches the
// hyperlink afterwards, and only for the hyperlink action.
class PptClickAction : public CPptObject {
 public:
  using CPptObject::CPptObject;
  void SetAction(LONG action) { PutLong(ppt_id::kActionKind, action); }
  PptLink GetHyperlink() { return PptLink(GetObject(ppt_id::kActionHyperlink)); }
};

class PptClickActions : public CPptObject {
 public:
  using CPptObject::CPptObject;
  // Index 1 is the mouse click.
  PptClickAction Item(LONG index) { return PptClickAction(CallObject(ppt_id::kActionsItem, {COleVariant(index)})); }
};

class PptEmbeddedObject : public CPptObject {
 public:
  using CPptObject::CPptObject;
  // The control itself, with its reference.
  LPDISPATCH GetObjectDispatch() { return GetObject(ppt_id::kEmbeddedObjectControl); }
};

// A single shape or a group; a group answers the same calls, so it can be mirrored, turned and
// grouped again like any shape. Each getter asks the program anew and returns a wrapper of its
// own.
class PptShape : public CPptObject {
 public:
  using CPptObject::CPptObject;
  // 0 flips left to right, 1 top to bottom. Flipping twice the same way restores the shape.
  void Flip(LONG how) { Call(ppt_id::kShapeFlip, {COleVariant(how)}); }
  PptFill GetFill() { return PptFill(GetObject(ppt_id::kShapeFill)); }
  PptLine GetLine() { return PptLine(GetObject(ppt_id::kShapeLine)); }
  // The name is how a shape is found again later: the writers pass names around, and the grouping
  // looks the shapes up by them.
  QString GetName() { return GetText(ppt_id::kShapeName); }
  // Degrees, clockwise. Some shapes may refuse it with an error, which the wrapper passes on.
  void SetRotation(float degrees) { PutFloat(ppt_id::kShapeRotation, degrees); }
  PptPictureOptions GetPictureOptions() { return PptPictureOptions(GetObject(ppt_id::kShapePictureOptions)); }
  PptTextHolder GetTextFrame() { return PptTextHolder(GetObject(ppt_id::kShapeTextFrame)); }
  // Raises an error when the program does not take the text; the text writer then falls back to
  // SetText.
  void SetRtfText(const QString& rtf) { PutText(ppt_id::kShapeRtfText, rtf); }
  PptEmbeddedObject GetEmbeddedObject() { return PptEmbeddedObject(GetObject(ppt_id::kShapeEmbeddedObject)); }
  PptClickActions GetActionSettings() { return PptClickActions(GetObject(ppt_id::kShapeActionSettings)); }
};

// Several shapes picked from one slide, or the background of a slide, which the program hands out
// as the same kind of object.
class PptShapeSet : public CPptObject {
 public:
  using CPptObject::CPptObject;
  PptFill GetFill() { return PptFill(GetObject(ppt_id::kShapeSetFill)); }
  // Needs at least two shapes. The answer is a new shape with a name of its own.
  PptShape Group() { return PptShape(CallObject(ppt_id::kShapeSetGroup, {})); }
};

// The shapes of one slide. Each Add call puts a new shape on top of those already there, so the
// order of the calls is the stacking order. Positions are in points from the slide's upper left
// corner.
class PptShapeList : public CPptObject {
 public:
  using CPptObject::CPptObject;
  // Takes two end points, not a corner and a size as the other Add calls do.
  PptShape AddLine(float x1, float y1, float x2, float y2) {
    return PptShape(
        CallObject(ppt_id::kShapesAddLine, {COleVariant(x1), COleVariant(y1), COleVariant(x2), COleVariant(y2)}));
  }
  PptShape AddPicture(const QString& path, LONG link, LONG saveWithDocument, float left, float top, float width,
                      float height);
  PptShape AddPolyline(const COleVariant& points) { return PptShape(CallObject(ppt_id::kShapesAddPolyline, {points})); }
  PptShape AddShape(LONG type, float left, float top, float width, float height);
  PptShape AddTextbox(LONG orientation, float left, float top, float width, float height);
  // Picks shapes by a list of names, so a name missing from the slide makes the call fail.
  PptShapeSet Range(const COleVariant& names) { return PptShapeSet(CallObject(ppt_id::kShapesRange, {names})); }
  PptShape AddOleControl(float left, float top, float width, float height, const QString& className);
  PptShape AddMediaObject(const QString& path, float left, float top, float width, float height);
};

// One slide, with three ways to tell it from others: the identifier stays for the slide's life,
// the index is its present position, and the name is a text. A link to a slide uses all three.
class PptSlide : public CPptObject {
 public:
  using CPptObject::CPptObject;
  PptShapeList GetShapes() { return PptShapeList(GetObject(ppt_id::kSlideShapes)); }
  PptShapeSet GetBackground() { return PptShapeSet(GetObject(ppt_id::kSlideBackground)); }
  QString GetName() { return GetText(ppt_id::kSlideName); }
  LONG GetSlideId() { return GetLong(ppt_id::kSlideId); }
  // Counts from 1 and changes when slides are added before this one or moved.
  LONG GetSlideIndex() { return GetLong(ppt_id::kSlideIndex); }
  // Must be 0 before a background of the slide's own can show; otherwise the master's is drawn.
  void SetFollowMasterBackground(LONG follow) { PutLong(ppt_id::kSlideFollowMasterBackground, follow); }
};

// Item takes a position from 1 to GetCount, FindBySlideId the identifier. Both are LONG, so the
// compiler does not notice when one is passed for the other.
class PptSlideList : public CPptObject {
 public:
  using CPptObject::CPptObject;
  LONG GetCount() { return GetLong(ppt_id::kCount); }
  PptSlide Item(LONG position) { return PptSlide(CallObject(ppt_id::kSlidesItem, {COleVariant(position)})); }
  PptSlide FindBySlideId(LONG id) { return PptSlide(CallObject(ppt_id::kSlidesFindById, {COleVariant(id)})); }
  // The position may be one past the last slide: with two slides, 3 appends.
  PptSlide Add(LONG position, LONG layout) {
    return PptSlide(CallObject(ppt_id::kSlidesAdd, {COleVariant(position), COleVariant(layout)}));
  }
};

class PptSlideDimensions : public CPptObject {
 public:
  using CPptObject::CPptObject;
  void SetSizeKind(LONG kind) { PutLong(ppt_id::kSlideSizeKind, kind); }
  void SetWidth(float points) { PutFloat(ppt_id::kSlideWidth, points); }
  void SetHeight(float points) { PutFloat(ppt_id::kSlideHeight, points); }
};

class PptOpenedPart : public CPptObject {
 public:
  using CPptObject::CPptObject;
  // Brings the opened presentation forward; the object it answers is released at once.
  void Activate() { COleDispatchDriver(CallObject(ppt_id::kOpenedPartActivate, {})); }
};

// An open presentation. Releasing the wrapper drops the reference only; Close is what closes the
// presentation.
class PptPresentation : public CPptObject {
 public:
  using CPptObject::CPptObject;
  PptSlideList GetSlides() { return PptSlideList(GetObject(ppt_id::kPresentationSlides)); }
  PptSlideDimensions GetPageSetup() { return PptSlideDimensions(GetObject(ppt_id::kPresentationPageSetup)); }
  PptOpenedPart GetOpenedPart() { return PptOpenedPart(GetObject(ppt_id::kPresentationOpenedPart)); }
  void SaveAs(const QString& path, LONG format, LONG embedFonts) {
    Call(ppt_id::kPresentationSaveAs, {COleVariant(path), COleVariant(format), COleVariant(embedFonts)});
  }
  // Closes without asking about unsaved changes, so saving has to come first.
  void Close() { Call(ppt_id::kPresentationClose); }
};

// The open presentations of the program, including those the user opened, so its count also tells
// whether anything else is open.
class PptPresentationList : public CPptObject {
 public:
  using CPptObject::CPptObject;
  PptPresentation Add(LONG withWindow) {
    return PptPresentation(CallObject(ppt_id::kPresentationsAdd, {COleVariant(withWindow)}));
  }
  // The three flags take -1 for yes and 0 for no.
  PptPresentation Open(const QString& path, LONG readOnly, LONG untitled, LONG withWindow) {
    return PptPresentation(CallObject(ppt_id::kPresentationsOpen, {COleVariant(path), COleVariant(readOnly),
                                                                   COleVariant(untitled), COleVariant(withWindow)}));
  }
};

// Adds no calls of its own, but as a separate type it keeps the functions below from being handed
// some other wrapper.
class PptApp : public CPptObject {
 public:
  using CPptObject::CPptObject;
};

// The application's calls that the program's checks of the presentation program make as well.
PptPresentationList PptGetPresentations(PptApp& app);
void PptQuit(PptApp& app);
LONG PptGetWindowState(PptApp& app);
void PptSetWindowState(PptApp& app, LONG state);
QString PptGetVersion(PptApp& app);
// Counts every open presentation, whoever opened it.
LONG PptGetCount(PptPresentationList& presentations);
// Set to 1 before a file is opened.
void PptSetVisible(PptApp& app, LONG visible);
