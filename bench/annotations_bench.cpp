// A page of 10,000 page objects: parsed from SVG text into objects, and written back to SVG text.
// Reports objects per second and the heap bytes each object holds (the object and its texts, not
// the parsed XML).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "annotations/annotation_factory.h"
#include "annotations/test_kind.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "platform/win/numbers.h"

namespace {

constexpr int kObjects = 10000;

// Every object turned and translucent; every tenth also has a comment and a link, every
// hundredth is mirrored.
std::string PageText() {
  std::string text = R"(<svg width="800.00" height="600.00">)";
  for (int i = 0; i < kObjects; ++i) {
    const float x = static_cast<float>(i % 100) * 8;
    const float y = static_cast<float>(i / 100) * 6;
    text += platform::CFormat(R"(<rect x="%.2f" y="%.2f" width="7.00" height="5.00" )", x, y);
    if (i % 10 == 0) text += R"(comment="object" shortcut="page://Page 2" shortcutArea="0" )";
    text += platform::CFormat(R"(transform="rotate(%.2f,%.2f,%.2f)%s" opacity="0.50"/>)", static_cast<double>(i % 360),
                              x + 3.5, y + 2.5, i % 100 == 0 ? "scale(-1,1)translate(-8,0)" : "");
  }
  return text + "</svg>";
}

size_t HeapInUse() { return mallinfo2().uordblks; }

void ReleaseAll(CAnnotationArray& objects) {
  for (IAnnotation4Base* object : objects) object->Release();
  objects.clear();
}

void ParsePage(benchmark::State& state) {
  CTestKindRegistration shapes(ANNKIND_SHAPE);
  const std::string text = PageText();
  double bytesPerObject = 0;
  for (auto _ : state) {
    TiXmlDocument document;
    ParseXmlString(document, text);
    CAnnotationArray objects;
    objects.reserve(kObjects);
    const size_t before = HeapInUse();
    ReadAnnotationElement(objects, GetXmlRootElement(&document), nullptr);
    bytesPerObject = static_cast<double>(HeapInUse() - before) / kObjects;
    benchmark::DoNotOptimize(objects.data());
    state.PauseTiming();
    ReleaseAll(objects);
    state.ResumeTiming();
  }
  state.counters["objects/s"] = benchmark::Counter(double{kObjects} * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["bytes/object"] = bytesPerObject;
}
BENCHMARK(ParsePage)->Unit(benchmark::kMillisecond);

void WritePage(benchmark::State& state) {
  CTestKindRegistration shapes(ANNKIND_SHAPE);
  TiXmlDocument document;
  ParseXmlString(document, PageText());
  CAnnotationArray objects;
  ReadAnnotationElement(objects, GetXmlRootElement(&document), nullptr);
  size_t bytes = 0;
  for (auto _ : state) {
    CComPtr<IKAVRAXMLWriter> writer;
    CreateXmlStringWriter(&writer);
    for (IAnnotation4Base* object : objects) object->WriteSvg(SVGMODE_DOCUMENT, writer, 0);
    bytes = writer->GetString().size();
  }
  state.counters["objects/s"] = benchmark::Counter(double{kObjects} * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["text bytes"] = static_cast<double>(bytes);
  ReleaseAll(objects);
}
BENCHMARK(WritePage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
