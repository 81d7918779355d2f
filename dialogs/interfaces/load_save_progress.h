// ILoadSaveProgressNotify: the progress sink that the shell hands to opening and saving.
//
// Rules: a null sink is allowed everywhere; the document calls the page and attachment
// operations only. UI thread only.
#pragma once

struct ILoadSaveProgressNotify {
  virtual ~ILoadSaveProgressNotify() = default;
  virtual void OnPageProgress(int pageIndex) = 0;
  virtual void SetPosition(int value) = 0;
  virtual void OnAttachmentProgress(int attachmentIndex) = 0;
};
