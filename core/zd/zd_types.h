// The value types, enumerations and constants that the ZD graphics wrapper takes and answers, with
// the numbers the program's code and its stored values use for them.
#pragma once

#include "platform/com/guid.h"
#include "platform/win/types.h"

namespace Gdiplus {

using ARGB = DWORD;
using REAL = float;
using PROPID = ULONG;
using GraphicsState = UINT;

// The result of a drawing-layer call, kept by each wrapper as its last failed status.
enum Status {
  // Zero is the one success value, so a status can be tested against Ok alone. Each failure has
  // its own nonzero number, and a larger number doesn't mean a worse failure.
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
};

// Equality compares both members exactly, with no tolerance. Coordinates that reach the same place
// by different float arithmetic can therefore compare unequal.
struct PointF {
  REAL X = 0;
  REAL Y = 0;
  PointF() = default;
  PointF(REAL x, REAL y) : X(x), Y(y) {}
  friend bool operator==(const PointF&, const PointF&) = default;
};

// No equality operator is declared here, unlike PointF and RectF, so two sizes have to be compared
// member by member.
struct SizeF {
  REAL Width = 0;
  REAL Height = 0;
};

// Holds a corner and an extent, not two corners as the Windows RECT does. RectF(10, 20, 30, 40)
// ends at x = 40 and y = 60, so converting from a RECT means subtracting left from right and top
// from bottom.
struct RectF {
  REAL X = 0;
  REAL Y = 0;
  REAL Width = 0;
  REAL Height = 0;
  RectF() = default;
  RectF(REAL x, REAL y, REAL width, REAL height) : X(x), Y(y), Width(width), Height(height) {}
  friend bool operator==(const RectF&, const RectF&) = default;
};

struct Rect {
  INT X = 0;
  INT Y = 0;
  INT Width = 0;
  INT Height = 0;
};

// Each byte is widened to ARGB before its shift, because a BYTE would promote to a signed int and
// an alpha of 0x80 or more would reach the sign bit. MakeARGB(0xFF, 0x12, 0x34, 0x56) gives
// 0xFF123456. Blue is in the lowest byte, whereas a COLORREF has red there, so the two can't be
// interchanged.
constexpr ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
  return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) | b;
}

// Physical units need a resolution to become pixels. At the 96 dots per inch that ZDFont uses, 12
// points are 12 * 96 / 72 = 16 pixels.
enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4, UnitDocument = 5, UnitMillimeter = 6 };

// The numbers don't rank quality: None is 3, above HighQuality at 2. Test for particular modes,
// not with less-than or greater-than.
enum SmoothingMode {
  SmoothingModeInvalid = -1,
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4,
  SmoothingModeAntiAlias8x8 = 5,
};

// Not a quality scale either, since NearestNeighbor at 5 comes after Bicubic at 4.
enum InterpolationMode {
  InterpolationModeInvalid = -1,
  InterpolationModeDefault = 0,
  InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2,
  InterpolationModeBilinear = 3,
  InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7,
};

enum TextRenderingHint {
  TextRenderingHintSystemDefault = 0,
  TextRenderingHintSingleBitPerPixelGridFit = 1,
  TextRenderingHintSingleBitPerPixel = 2,
  TextRenderingHintAntiAliasGridFit = 3,
  TextRenderingHintAntiAlias = 4,
  TextRenderingHintClearTypeGridFit = 5,
};

// The modes differ where outlines overlap. For two nested squares drawn in the same direction,
// Alternate leaves the inner one as a hole, because a ray from it crosses two edges, while Winding
// fills it, because the crossings add up to two and not zero.
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };

// Exclude keeps the existing area minus the new one, and Complement the new area minus the
// existing one, so swapping operands swaps these two. The numbers differ from GDI's RGN_ modes,
// where 1 is also an intersection but copy is 5, so they need mapping and not a cast.
enum CombineMode {
  CombineModeReplace = 0,
  CombineModeIntersect = 1,
  CombineModeUnion = 2,
  CombineModeXor = 3,
  CombineModeExclude = 4,
  CombineModeComplement = 5,
};

// Decides which transform meets a point first. With a scale by 2 in place, a translation by 10
// sends x = 5 to (5 + 10) * 2 = 30 when prepended and to 5 * 2 + 10 = 20 when appended.
enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

enum FlushIntention { FlushIntentionFlush = 0, FlushIntentionSync = 1 };

enum DashStyle { DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3, DashStyleDashDotDot = 4, DashStyleCustom = 5 };

// The anchor caps have bit 0x10 set, but so does LineCapCustom, so check for Custom before testing
// that bit.
enum LineCap {
  LineCapFlat = 0,
  LineCapSquare = 1,
  LineCapRound = 2,
  LineCapTriangle = 3,
  LineCapNoAnchor = 0x10,
  LineCapSquareAnchor = 0x11,
  LineCapRoundAnchor = 0x12,
  LineCapDiamondAnchor = 0x13,
  LineCapArrowAnchor = 0x14,
  LineCapCustom = 0xFF,
};

enum LineJoin { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };

enum BrushType { BrushTypeSolidColor = 0, BrushTypeHatchFill = 1, BrushTypeTextureFill = 2, BrushTypePathGradient = 3, BrushTypeLinearGradient = 4 };

// The hatch styles: 8 x 8 patterns of foreground on background, laid on the device pixels.
enum HatchStyle {
  // The first six numbers agree with GDI's HS_ hatch constants; the later ones have no counterpart
  // there.
  HatchStyleHorizontal = 0,
  HatchStyleVertical = 1,
  HatchStyleForwardDiagonal = 2,
  HatchStyleBackwardDiagonal = 3,
  HatchStyleCross = 4,
  HatchStyleDiagonalCross = 5,
  // The percentages are nominal, as 5 percent of the 64 pixels in a pattern is 3.2. Their steps
  // are uneven too (20, 25, 30, 40), so a style number can't be computed from a percentage.
  HatchStyle05Percent = 6,
  HatchStyle10Percent = 7,
  HatchStyle20Percent = 8,
  HatchStyle25Percent = 9,
  HatchStyle30Percent = 10,
  HatchStyle40Percent = 11,
  HatchStyle50Percent = 12,
  HatchStyle60Percent = 13,
  HatchStyle70Percent = 14,
  HatchStyle75Percent = 15,
  HatchStyle80Percent = 16,
  HatchStyle90Percent = 17,
  HatchStyleLightDownwardDiagonal = 18,
  HatchStyleLightUpwardDiagonal = 19,
  HatchStyleDarkDownwardDiagonal = 20,
  HatchStyleDarkUpwardDiagonal = 21,
  HatchStyleWideDownwardDiagonal = 22,
  HatchStyleWideUpwardDiagonal = 23,
  HatchStyleLightVertical = 24,
  HatchStyleLightHorizontal = 25,
  HatchStyleNarrowVertical = 26,
  HatchStyleNarrowHorizontal = 27,
  HatchStyleDarkVertical = 28,
  HatchStyleDarkHorizontal = 29,
  HatchStyleDashedDownwardDiagonal = 30,
  HatchStyleDashedUpwardDiagonal = 31,
  HatchStyleDashedHorizontal = 32,
  HatchStyleDashedVertical = 33,
  HatchStyleSmallConfetti = 34,
  HatchStyleLargeConfetti = 35,
  HatchStyleZigZag = 36,
  HatchStyleWave = 37,
  HatchStyleDiagonalBrick = 38,
  HatchStyleHorizontalBrick = 39,
  HatchStyleWeave = 40,
  HatchStylePlaid = 41,
  HatchStyleDivot = 42,
  HatchStyleDottedGrid = 43,
  HatchStyleDottedDiamond = 44,
  HatchStyleShingle = 45,
  HatchStyleTrellis = 46,
  HatchStyleSphere = 47,
  HatchStyleSmallGrid = 48,
  HatchStyleSmallCheckerBoard = 49,
  HatchStyleLargeCheckerBoard = 50,
  HatchStyleOutlinedDiamond = 51,
  HatchStyleSolidDiamond = 52,
  // One past the last style and not a pattern itself. Valid styles run from 0 to 52, and a table
  // indexed by style needs 53 entries.
  HatchStyleTotal = 53,
};

// The flips act as bits: FlipXY is FlipX | FlipY, 1 | 2 = 3. Clamp at 4 is a separate mode and
// isn't combined with them.
enum WrapMode { WrapModeTile = 0, WrapModeTileFlipX = 1, WrapModeTileFlipY = 2, WrapModeTileFlipXY = 3, WrapModeClamp = 4 };

enum LinearGradientMode {
  LinearGradientModeHorizontal = 0,
  LinearGradientModeVertical = 1,
  LinearGradientModeForwardDiagonal = 2,
  LinearGradientModeBackwardDiagonal = 3,
};

// These are bits to be ORed; bold and underlined is 1 | 4 = 5, which has no enumerator. That is
// why ZDFont takes its style as an INT.
enum FontStyle { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleBoldItalic = 3, FontStyleUnderline = 4, FontStyleStrikeout = 8 };

// Near and Far follow the reading direction: in a right-to-left format Near is the right edge.
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };

// Single bits, combined with OR and passed as an INT: NoWrap | NoClip is 0x5000. SetFormatFlags
// takes the whole set, so to add one flag, start from GetFormatFlags.
enum StringFormatFlags {
  StringFormatFlagsDirectionRightToLeft = 0x0001,
  StringFormatFlagsDirectionVertical = 0x0002,
  StringFormatFlagsNoFitBlackBox = 0x0004,
  StringFormatFlagsDisplayFormatControl = 0x0020,
  StringFormatFlagsNoFontFallback = 0x0400,
  StringFormatFlagsMeasureTrailingSpaces = 0x0800,
  StringFormatFlagsNoWrap = 0x1000,
  StringFormatFlagsLineLimit = 0x2000,
  StringFormatFlagsNoClip = 0x4000,
};

enum StringTrimming {
  StringTrimmingNone = 0,
  StringTrimmingCharacter = 1,
  StringTrimmingWord = 2,
  StringTrimmingEllipsisCharacter = 3,
  StringTrimmingEllipsisWord = 4,
  StringTrimmingEllipsisPath = 5,
};

// A start and a count, not a start and an end: First 3 with Length 4 covers characters 3 to 6.
struct CharacterRange {
  INT First = 0;
  INT Length = 0;
};

enum ColorAdjustType { ColorAdjustTypeDefault = 0, ColorAdjustTypeBitmap = 1, ColorAdjustTypeBrush = 2, ColorAdjustTypePen = 3, ColorAdjustTypeText = 4 };
enum ColorMatrixFlags { ColorMatrixFlagsDefault = 0, ColorMatrixFlagsSkipGrays = 1, ColorMatrixFlagsAltGray = 2 };

// The low two bits count clockwise quarter turns and bit 4 adds a horizontal flip after the turn.
// Eight values are enough because a vertical flip equals a half turn plus a horizontal flip, which
// is Rotate180FlipX, 2 | 4 = 6.
enum RotateFlipType {
  RotateNoneFlipNone = 0,
  Rotate90FlipNone = 1,
  Rotate180FlipNone = 2,
  Rotate270FlipNone = 3,
  RotateNoneFlipX = 4,
  Rotate90FlipX = 5,
  Rotate180FlipX = 6,
  Rotate270FlipX = 7,
};

enum EmfType { EmfTypeEmfOnly = 3, EmfTypeEmfPlusOnly = 4, EmfTypeEmfPlusDual = 5 };
// The numbers 2 to 6 match those of Unit, but 7 has no partner there.
enum MetafileFrameUnit {
  MetafileFrameUnitPixel = 2,
  MetafileFrameUnitPoint = 3,
  MetafileFrameUnitInch = 4,
  MetafileFrameUnitDocument = 5,
  MetafileFrameUnitMillimeter = 6,
  MetafileFrameUnitGdi = 7,
};

using PixelFormat = INT;
// The second-lowest byte of a format is its bits per pixel: (0x00021808 >> 8) & 0xFF is 0x18, or
// 24. DontCare gives 0, so no row size can be worked out from it.
constexpr PixelFormat PixelFormatDontCare = 0;
constexpr PixelFormat PixelFormat1bppIndexed = 0x00030101;
constexpr PixelFormat PixelFormat4bppIndexed = 0x00030402;
constexpr PixelFormat PixelFormat8bppIndexed = 0x00030803;
constexpr PixelFormat PixelFormat16bppRGB555 = 0x00021005;
constexpr PixelFormat PixelFormat16bppRGB565 = 0x00021006;
constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
// Colour channels are stored already multiplied by alpha: full red at alpha 128 has a red byte of
// 128, not 255. Reading such pixels as 32bppARGB darkens translucent areas.
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };

// Row y starts at Scan0 + y * Stride. Stride is in bytes, may include padding and is signed, since
// bottom-up rows step backwards, so don't derive it from Width.
struct BitmapData {
  UINT Width = 0;
  UINT Height = 0;
  INT Stride = 0;
  INT PixelFormat = 0;
  void* Scan0 = nullptr;
  UINT_PTR Reserved = 0;
};

// Palette flags and layout: Count entries of ARGB follow the header.
constexpr UINT PaletteFlagsHasAlpha = 0x0001;
constexpr UINT PaletteFlagsGrayScale = 0x0002;
// Entries is the start of a longer run, so the block must be allocated by size. For 256 colours
// that is 8 header bytes plus 256 * 4, or 1032, and copying the struct by value takes just the
// first entry.
struct ColorPalette {
  UINT Flags = 0;
  UINT Count = 0;
  ARGB Entries[1] = {0};
};

// length counts the bytes at value, not its elements. A copy of the struct shares the pointer, and
// nothing here frees it.
struct PropertyItem {
  PROPID id = 0;
  ULONG length = 0;
  WORD type = 0;
  void* value = nullptr;
};
constexpr PROPID PropertyTagFrameDelay = 0x5100;
constexpr PROPID PropertyTagLoopCount = 0x5101;
constexpr WORD PropertyTagTypeShort = 3;
constexpr WORD PropertyTagTypeLong = 4;

// NumberOfValues counts elements, unlike PropertyItem::length. Value is a bare pointer, so what it
// points to must outlive the save that reads it.
struct EncoderParameter {
  GUID Guid{};
  ULONG NumberOfValues = 0;
  ULONG Type = 0;
  void* Value = nullptr;
};
// There is room for one parameter; more need a larger allocation. Count starts at 0, so filling
// the slot isn't enough without setting Count as well.
struct EncoderParameters {
  UINT Count = 0;
  EncoderParameter Parameter[1];
};
constexpr ULONG EncoderParameterValueTypeLong = 4;
inline constexpr GUID EncoderQuality = platform::MakeGuid("{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}");
inline constexpr GUID EncoderSaveFlag = platform::MakeGuid("{292266FC-AC40-47BF-8CFC-A85B89A655DE}");
// The values of EncoderSaveFlag: a save that begins a multi-frame file, the end of one, and the
// frame dimension of a frame added to it (pages for TIFF, time for GIF).
enum EncoderValue {
  // A three-page TIFF uses MultiFrame (18) for the first page, FrameDimensionPage (23) for each of
  // the next two, then Flush (20) to close the file.
  EncoderValueMultiFrame = 18,
  EncoderValueLastFrame = 19,
  EncoderValueFlush = 20,
  EncoderValueFrameDimensionTime = 21,
  EncoderValueFrameDimensionResolution = 22,
  EncoderValueFrameDimensionPage = 23,
};

// Raw formats of images, frame dimensions and the codecs' class ids.
inline constexpr GUID ImageFormatMemoryBMP = platform::MakeGuid("{B96B3CAA-0728-11D3-9D7B-0000F81EF32E}");
inline constexpr GUID ImageFormatBMP = platform::MakeGuid("{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}");
inline constexpr GUID ImageFormatEMF = platform::MakeGuid("{B96B3CAC-0728-11D3-9D7B-0000F81EF32E}");
inline constexpr GUID ImageFormatWMF = platform::MakeGuid("{B96B3CAD-0728-11D3-9D7B-0000F81EF32E}");
inline constexpr GUID ImageFormatJPEG = platform::MakeGuid("{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}");
inline constexpr GUID ImageFormatPNG = platform::MakeGuid("{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}");
inline constexpr GUID ImageFormatGIF = platform::MakeGuid("{B96B3CB0-0728-11D3-9D7B-0000F81EF32E}");
inline constexpr GUID ImageFormatTIFF = platform::MakeGuid("{B96B3CB1-0728-11D3-9D7B-0000F81EF32E}");
inline constexpr GUID ImageFormatIcon = platform::MakeGuid("{B96B3CB5-0728-11D3-9D7B-0000F81EF32E}");

inline constexpr GUID FrameDimensionTime = platform::MakeGuid("{6AEDBD6D-3FB5-418A-83A6-7F45229DC872}");
inline constexpr GUID FrameDimensionPage = platform::MakeGuid("{7462DC86-6180-4C7E-8E3F-EE7333A7A483}");

// Saving needs one of these class ids, not the ImageFormat value. There are five for nine raw
// formats: the icon, EMF, WMF and in-memory formats have none here.
inline constexpr CLSID CLSID_BmpEncoder = platform::MakeGuid("{557CF400-1A04-11D3-9A73-0000F81EF32E}");
inline constexpr CLSID CLSID_JpegEncoder = platform::MakeGuid("{557CF401-1A04-11D3-9A73-0000F81EF32E}");
inline constexpr CLSID CLSID_GifEncoder = platform::MakeGuid("{557CF402-1A04-11D3-9A73-0000F81EF32E}");
inline constexpr CLSID CLSID_TiffEncoder = platform::MakeGuid("{557CF405-1A04-11D3-9A73-0000F81EF32E}");
inline constexpr CLSID CLSID_PngEncoder = platform::MakeGuid("{557CF406-1A04-11D3-9A73-0000F81EF32E}");

}  // namespace Gdiplus
