// The tablet ink recognizers: the ink automation interfaces the recognition code speaks, over
// the handwriting recognizers that this system has.
//
// The interfaces keep the names, calls and order of the published tablet ink objects, with plain
// C++ types in place of automation types: texts are QString, the languages of a recognizer a
// list of LANGIDs (empty when it reports none), packet data a list of 32-bit integers.
// CreateInkObject makes the recognizer collection (CLSID_InkRecognizers) and the ink object
// (CLSID_InkDisp). The collection offers one zinnia recognizer per model that is installed:
// Japanese (1041) and simplified Chinese (2052). Tests replace the collection with their own.
// Objects are reference counted; every out-interface is returned with one reference.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/win/types.h"

struct IInkStrokeDisp : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{43242FEA-91D1-4A72-963E-FBB91829CFA2}");
  // x0, y0, x1, y1, ... in ink units.
  virtual HRESULT GetPacketData(std::vector<LONG>* packets) = 0;
};

struct IInkStrokes : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{F1F4C9D8-590A-4963-B3AE-1935671BB6F3}");
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT Item(LONG index, IInkStrokeDisp** stroke) = 0;
  virtual HRESULT Add(IInkStrokeDisp* stroke) = 0;
};

struct IInkDisp : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{9D398FA0-C4E2-4FCD-9973-975CAAF47EA6}");
  // Deletes the given strokes, or every stroke of the ink for null.
  virtual HRESULT DeleteStrokes(IInkStrokes* strokes) = 0;
  // A new, empty stroke collection of this ink.
  virtual HRESULT CreateStrokes(IInkStrokes** strokes) = 0;
  // A new stroke of the ink from packet data; the description lists the packet properties
  // beyond x and y (none: an empty list).
  virtual HRESULT CreateStroke(const std::vector<LONG>& packetData, const std::vector<GUID>& packetDescription,
                               IInkStrokeDisp** stroke) = 0;
};

struct IInkRecognitionAlternate : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{B7E660AD-77E4-429B-ADDA-873780D1FC4A}");
  virtual HRESULT get_String(QString* text) = 0;
};

struct IInkRecognitionAlternates : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{286A167F-9F19-4C61-9D53-4F07BE622B84}");
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT Item(LONG index, IInkRecognitionAlternate** alternate) = 0;
};

struct IInkRecognitionResult : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{3BC129A8-86CD-45AD-BDE8-E0D32D61C16D}");
  // The alternates for the characters from start (length -1: to the end), at most maxAlternates.
  virtual HRESULT AlternatesFromSelection(LONG start, LONG length, LONG maxAlternates,
                                          IInkRecognitionAlternates** alternates) = 0;
};

struct IInkRecognizerContext : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{C68F52F9-32A3-4625-906C-44FC23B40958}");
  // The strokes to recognise (null clears them).
  virtual HRESULT putref_Strokes(IInkStrokes* strokes) = 0;
  virtual HRESULT put_Factoid(const QString& factoid) = 0;
  virtual HRESULT Recognize(LONG* status, IInkRecognitionResult** result) = 0;
};

struct IInkRecognizer : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{782BF7CF-034B-4396-8A32-3A1833CF6B56}");
  virtual HRESULT get_Name(QString* name) = 0;
  virtual HRESULT get_Languages(std::vector<LANGID>* languages) = 0;
  virtual HRESULT CreateRecognizerContext(IInkRecognizerContext** context) = 0;
};

struct IInkRecognizers : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{9CCC4F12-B0B7-4A8B-BF58-4AECA4E8CEFD}");
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT Item(LONG index, IInkRecognizer** recognizer) = 0;
};

inline constexpr CLSID CLSID_InkRecognizers = platform::MakeGuid("{9FD4E808-F6E6-4E65-98D3-AA39054C1255}");
inline constexpr CLSID CLSID_InkDisp = platform::MakeGuid("{937C1A34-151D-4610-9CA6-A8CC9BDB5D83}");

// Makes one of the two ink classes, as CoCreateInstance would: REGDB_E_CLASSNOTREG for any
// other class, E_NOINTERFACE when the object does not offer the interface.
HRESULT CreateInkObject(REFCLSID classId, REFIID interfaceId, void** object);

namespace platform {

// Replaces the recognizer collection that CreateInkObject makes (an empty function restores the
// installed one); the function answers a new collection with one reference, or null when the
// recognizers are to be missing.
void SetInkRecognizersFactory(std::function<IInkRecognizers*()> factory);

// The ink object every collection uses: strokes that keep their packet data.
IInkDisp* NewInkDisp();

}  // namespace platform
