// Feeds Flash movie and Flash video elements ("flash", "video") to the element factory, with the
// placeholder container the program itself uses, so the reader creates and sizes the container
// as it does on a page. Each object read also answers its persistence, resources and typed
// parameters, and is drawn into a small bitmap.
//
// Checks the round trip of fuzz_round_trip.h: persistence text of any content, parameters,
// links and resources written back as read.
#include <QString>
#include <memory>
#include <string>

#include "annotations/annotation_factory.h"
#include "annotations/media/flash_annotation.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "flash/player/fake_flash_container.h"
#include "fuzz/fuzz_round_trip.h"
#include "fuzz/fuzz_support.h"

namespace {

void Exercise(CoAnnotationFlash* flash) {
  QString text;
  flash->GetPersistenceData(&text);
  flash->GetResourcesXml(&text);
  flash->HasPersistence();
  std::string value;
  flash->GetLoopParam();
  flash->GetQualityParam(&value);
  flash->GetWmodeParam(&value);
  flash->CheckWindowTypeParam();
  ZDBitmap target(32, 32);
  ZDGraphicsContext context(&target);
  flash->Draw(&context, 0, 0, 32, 32, false, 1);
  flash->DrawSelection(&context, 1, 0xFFFF, true);
  flash->HitTestBody(10, 10, 1, 0xFFFF);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
  fuzz::StartGui();
  RegisterFlashIntegration();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  IAnnotation4Base* annotation = nullptr;
  if (ParseAnnotationFromSvgText(text, nullptr, &annotation) != S_OK || !annotation) return 0;
  if (auto* flash = dynamic_cast<CoAnnotationFlash*>(annotation)) Exercise(flash);
  fuzz::CheckAnnotationRoundTrip(annotation);
  annotation->Release();
  return 0;
}
