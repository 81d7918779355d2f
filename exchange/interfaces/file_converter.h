// IFileConverter: the external converter programs as the content importer uses them.
//
// Rules: ConvertFile writes the output file and reports its own failures to the person; the
// importer only learns success or failure. ShowUnsupportedMediaMessage tells once per operation
// that a sound or video format has no converter on this machine.
#pragma once

#include "core/files/path.h"
#include "platform/com/hresult.h"

struct IFileConverter {
  virtual ~IFileConverter() = default;
  virtual HRESULT ConvertFile(const CFilePath& input, const CFilePath& output) = 0;
  virtual void ShowUnsupportedMediaMessage() = 0;
};
