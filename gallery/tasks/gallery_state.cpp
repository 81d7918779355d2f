// The gallery interface's process-wide record.
#include "gallery/tasks/gallery_state.h"

#include "gallery/tasks/gallery_browse_thread.h"
#include "gallery/tasks/gallery_initialize_thread.h"
#include "gallery/tasks/gallery_multiproc.h"

CGalleryState::CGalleryState() = default;
CGalleryState::~CGalleryState() = default;

CGalleryState& GalleryState() {
  // Never destroyed: a task may still end while the process does.
  static CGalleryState* state = new CGalleryState;
  return *state;
}
