// CPptxWriter: saves a presentation of the presentation server as an Office Open XML
// presentation (".pptx"), a ZIP package of XML parts that presentation programs open.
//
// Rules: one slide master, one blank layout and one theme serve every slide; each slide holds its
// shapes in drawing order, its own background when it does not follow the master, and the
// relationships its pictures, sounds, hyperlinks and slide jumps need. Pictures and sounds are
// copied into the package (ppt/media), so the file stands alone. Sizes are points turned into
// EMU (12700 a point); colours 0x00BBGGRR become "RRGGBB"; a transparency t becomes an alpha of
// (1 - t). An embedded control (the movie player) has no part of its own in the package: it is
// written as a rectangle that names its movie. The package is written the way every file is, so
// a failed save leaves an old file whole.
#pragma once

#include "platform/office/presentation_model.h"

class CPptxWriter final : public platform::office::IPresentationFileWriter {
 public:
  // E_FAIL when a picture or sound cannot be read or the package cannot be written.
  HRESULT Write(const platform::office::Presentation& presentation, const QString& path) override;
};
