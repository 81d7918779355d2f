// A real page with Flash movies on it: the recording container as the container factory, the
// recording host components registered with the broker before the page subscribes, movies placed
// from element text with their files in a folder of the test's own, and a clock the test sets.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "annotations/annotation_utils.h"
#include "annotations/media/flash_annotation.h"
#include "page/layers/enhanced_flash_layer.h"
#include "page/layers/selected_annotation_layer.h"
#include "page_fixture.h"
#include "tests/annotations/media/flash_test_support.h"

class MoviePageTest : public PageTest {
 protected:
  void SetUp() override {
    hosts = &flash_test::Hosts();
    hosts->sent.clear();
    m_previous = flash::InstallFlashContainerFactory(&MakeFlashContainerFake);
    movieFolder = testing_support::MakeTempFolder("movie");
    PageTest::SetUp();
    Layout(100, 800, 600);
    FlashLayer()->SetClock([this] { return now; });
  }
  void TearDown() override {
    PageTest::TearDown();
    flash::InstallFlashContainerFactory(m_previous);
  }

  CEnhancedFlashLayer* FlashLayer() { return page->Chain().flash; }
  CSelectedAnnotationLayer* SelectionLayer() { return page->Chain().selectionLayer; }

  // A movie of the test's folder on top of the page; answers its object id.
  LONG PlaceMovie(float left = 100, float top = 100, float right = 300, float bottom = 250) {
    IAnnotation4Base* made = nullptr;
    const std::string svg = "<flash x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top) + "\" width=\"" +
                            std::to_string(right - left) + "\" height=\"" + std::to_string(bottom - top) +
                            "\" xlink:href=\"" + movieFolder + "/movie.swf\"/>";
    EXPECT_EQ(ParseAnnotationFromSvgText(svg, nullptr, &made), S_OK);
    CComPtr<IAnnotation4Base> held = TakeReference(made);
    const LONG id = controller->RegisterAnnotation(held);
    controller->AddAnnotation(id, -1);
    return id;
  }
  CComPtr<IAnnotation4Base> Object(LONG id) { return TakeReference(model->GetAnnotationById(id)); }
  CoAnnotationFlash* Movie(LONG id) { return dynamic_cast<CoAnnotationFlash*>(Object(id).Get()); }
  int MovieId(LONG id) { return Movie(id)->GetMovieId(); }
  CFlashContainerFake& Container(LONG id) { return *static_cast<CFlashContainerFake*>(Movie(id)->Container()); }
  RECT Rect(LONG id) {
    float l = 0, t = 0, r = 0, b = 0;
    Object(id)->GetRect(&l, &t, &r, &b);
    return RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
  }
  int Count() { return model->GetAnnotationCount(); }
  CComPtr<IAnnotation4Base> Top() { return TakeReference(model->GetAnnotationAt(Count() - 1)); }

  CFlashHostComponentsFake* hosts = nullptr;
  std::string movieFolder;
  double now = 0;

 private:
  flash::FlashContainerFactory m_previous = nullptr;
};
