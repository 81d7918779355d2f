// The view's handwriting recognizer, as the page engine reaches it.
//
// Rules: the view makes one recognizer when it is created and deletes it with itself; the page
// engine only reads it and treats its absence (null) as no recognition.
#pragma once

struct IKAVRAInkRecognizer;

// The view's recognizer, or null.
struct IInkRecognizerAccess {
  virtual ~IInkRecognizerAccess() = default;
  virtual IKAVRAInkRecognizer* GetInkRecognizer() = 0;
};

// Made by the view at its creation; null when no engine is installed.
IKAVRAInkRecognizer* CreateInkRecognizer();
