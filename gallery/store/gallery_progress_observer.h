// What a long gallery read reports its progress to (a progress dialog, a background task): the
// fraction done, from 0 to 1. A negative answer cancels the read, which then ends with that
// answer as its result.
#pragma once

#include "platform/com/hresult.h"

class IGalleryProgressObserver {
 public:
  virtual ~IGalleryProgressObserver() = default;
  virtual HRESULT OnProgress(double fraction) = 0;
};
