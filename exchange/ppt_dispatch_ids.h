// The dispatch ids of the presentation program's object model that the program calls, one table
// per object role. The ids are fixed by that program: they are sent as they stand, never looked
// up by name (only the movie player control's two properties are, see ppt_wrappers.h).
#pragma once

#include "platform/com/dispatch.h"

namespace ppt_id {

// PptApp
constexpr DISPID kAppPresentations = 2001;
constexpr DISPID kAppQuit = 2021;
constexpr DISPID kAppWindowState = 2029;
constexpr DISPID kAppVisible = 2030;
constexpr DISPID kAppVersion = 2036;
// PptPresentationList, PptSlideList
constexpr DISPID kCount = 11;
// PptPresentationList
constexpr DISPID kPresentationsAdd = 2003;
constexpr DISPID kPresentationsOpen = 2004;
// PptPresentation
constexpr DISPID kPresentationSlides = 2011;
constexpr DISPID kPresentationPageSetup = 2012;
constexpr DISPID kPresentationOpenedPart = 2015;
constexpr DISPID kPresentationSaveAs = 2036;
constexpr DISPID kPresentationClose = 2039;
// PptOpenedPart
constexpr DISPID kOpenedPartActivate = 2008;
// PptSlideDimensions
constexpr DISPID kSlideSizeKind = 2006;
constexpr DISPID kSlideWidth = 2005;
constexpr DISPID kSlideHeight = 2004;
// PptSlideList
constexpr DISPID kSlidesItem = 0;
constexpr DISPID kSlidesFindById = 2003;
constexpr DISPID kSlidesAdd = 2004;
// PptSlide
constexpr DISPID kSlideShapes = 2003;
constexpr DISPID kSlideBackground = 2007;
constexpr DISPID kSlideName = 2008;
constexpr DISPID kSlideId = 2009;
constexpr DISPID kSlideIndex = 2018;
constexpr DISPID kSlideFollowMasterBackground = 2021;
// PptShapeList
constexpr DISPID kShapesAddLine = 14;
constexpr DISPID kShapesAddPicture = 15;
constexpr DISPID kShapesAddPolyline = 16;
constexpr DISPID kShapesAddShape = 17;
constexpr DISPID kShapesAddTextbox = 19;
constexpr DISPID kShapesRange = 2003;
constexpr DISPID kShapesAddControl = 2008;
constexpr DISPID kShapesAddMediaObject = 2011;
// PptShapeSet
constexpr DISPID kShapeSetFill = 107;
constexpr DISPID kShapeSetGroup = 2016;
// PptShape
constexpr DISPID kShapeFlip = 13;
constexpr DISPID kShapeFill = 107;
constexpr DISPID kShapeLine = 112;
constexpr DISPID kShapeName = 115;
constexpr DISPID kShapeRotation = 117;
constexpr DISPID kShapePictureOptions = 118;
constexpr DISPID kShapeTextFrame = 121;
constexpr DISPID kShapeRtfText = 144;
constexpr DISPID kShapeEmbeddedObject = 2003;
constexpr DISPID kShapeActionSettings = 2007;
// PptEmbeddedObject
constexpr DISPID kEmbeddedObjectControl = 2004;
// PptFill
constexpr DISPID kFillUserPicture = 17;
constexpr DISPID kFillForeColor = 101;
constexpr DISPID kFillTransparency = 111;
constexpr DISPID kFillType = 112;
constexpr DISPID kFillVisible = 113;
// PptLine
constexpr DISPID kLineBeginArrowA = 101;
constexpr DISPID kLineBeginArrowStyle = 102;
constexpr DISPID kLineBeginArrowB = 103;
constexpr DISPID kLineDashStyle = 104;
constexpr DISPID kLineEndArrowA = 105;
constexpr DISPID kLineEndArrowStyle = 106;
constexpr DISPID kLineEndArrowB = 107;
constexpr DISPID kLineForeColor = 108;
constexpr DISPID kLineTransparency = 111;
constexpr DISPID kLineVisible = 112;
constexpr DISPID kLineWeight = 113;
// PptColor
constexpr DISPID kColorRgb = 0;
// PptPictureOptions
constexpr DISPID kPictureTransparentColor = 107;
constexpr DISPID kPictureTransparentBackground = 108;
// PptTextHolder
constexpr DISPID kTextFrameText = 2004;
// PptText
constexpr DISPID kTextPlain = 0;
constexpr DISPID kTextLength = 2005;
constexpr DISPID kTextRuns = 2015;
constexpr DISPID kTextFont = 2022;
// PptFont
constexpr DISPID kFontSize = 2014;
// PptClickActions, PptClickAction, PptLink
constexpr DISPID kActionsItem = 0;
constexpr DISPID kActionKind = 2003;
constexpr DISPID kActionHyperlink = 2008;
constexpr DISPID kLinkAddress = 2004;
constexpr DISPID kLinkSubAddress = 2005;
constexpr DISPID kLinkDelete = 2013;

// The oldest automation interface (version 1) has ids of its own for opening a file.
constexpr DISPID kOldAppWindow = 0x60030005;
constexpr DISPID kOldWindowVisible = 0x6003000D;
constexpr DISPID kOldAppPresentations = 0x60030000;
constexpr DISPID kOldPresentationsOpen = 0x60040002;
constexpr DISPID kOldPresentationWindow = 0x60030005;
constexpr DISPID kOldWindowActivate = 0x6003000A;

}  // namespace ppt_id
