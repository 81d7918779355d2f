// The program's PNG resources drawn for a screen's device pixel ratio.
#include "core/zd/resource_pictures.h"

#include <cmath>
#include <memory>
#include <new>

#include "core/zd/zd_native.h"
#include "platform/win/double_size_resources.h"
#include "platform/win/resources.h"

namespace {

constexpr double kDoubleSize = 2.0;

}  // namespace

ZDBitmap* LoadPngResourceForRatio(UINT id, double ratio) {
  const HMODULE program = GetModuleHandleW(nullptr);
  const LPCWSTR name = MAKEINTRESOURCEW(static_cast<WORD>(id));
  if (ratio <= 1.0 || !FindResourceW(program, name, kDoubleSizePngType)) return LoadPngResource(id);
  IStream* stream = nullptr;
  if (FAILED(CreateResourceStream(program, name, kDoubleSizePngType, &stream))) {
    if (stream) stream->Release();
    return LoadPngResource(id);
  }
  auto* bitmap = new (std::nothrow) ZDBitmap(stream);
  // Released here whether or not the bitmap could be allocated; its constructor has already run.
  stream->Release();
  if (!bitmap) return nullptr;
  const std::shared_ptr<ZDNativeImage> native = bitmap->GetNativeImage();
  // The mark changes the size in units, not the pixels: a side of 64 pixels counts as 32 in
  // ImageUnits. A bitmap without pixels is returned unmarked.
  if (native && !native->IsNull()) native->image.setDevicePixelRatio(kDoubleSize);
  return bitmap;
}

SIZE ImageUnits(ZDImage* image) {
  const std::shared_ptr<ZDNativeImage> native = image ? image->GetNativeImage() : nullptr;
  if (!native || native->IsNull()) return SIZE{0, 0};
  const QSizeF units = native->image.deviceIndependentSize();
  // Rounds to the nearest unit, halves upwards: 33 pixels at ratio 2 are 16.5 units and become 17.
  return SIZE{static_cast<LONG>(std::lround(units.width())), static_cast<LONG>(std::lround(units.height()))};
}
