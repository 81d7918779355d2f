// Shared set-up of the Flash object tests: the recording container installed as the container
// factory, one process-lifetime set of fake host components registered with the broker (the
// broker keeps plain pointers), and objects read from element text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "annotations/annotation_factory.h"
#include "annotations/media/flash_annotation.h"
#include "fakes/flash_container_fake.h"
#include "fakes/flash_host_components_fake.h"
#include "flash/script/service_broker.h"

namespace flash_test {

inline CFlashHostComponentsFake& Hosts() {
  static CFlashHostComponentsFake* hosts = [] {
    auto* made = new CFlashHostComponentsFake;
    GetServiceBroker()->RegisterComponent(static_cast<IInjectionHostComponent*>(made));
    return made;
  }();
  return *hosts;
}

struct Released {
  void operator()(IAnnotation4Base* a) const {
    if (a) a->Release();
  }
};
using Object = std::unique_ptr<IAnnotation4Base, Released>;

inline CoAnnotationFlash* Flash(const Object& o) { return dynamic_cast<CoAnnotationFlash*>(o.get()); }

class FlashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Hosts().sent.clear();
    m_previous = flash::InstallFlashContainerFactory(&MakeFlashContainerFake);
  }
  void TearDown() override { flash::InstallFlashContainerFactory(m_previous); }

  // Reads the element text; the container the object got is Container().
  static Object Read(const std::string& svg, ITempFileManager* files = nullptr) {
    IAnnotation4Base* made = nullptr;
    EXPECT_EQ(ParseAnnotationFromSvgText(svg, files, &made), S_OK) << svg;
    return Object(made);
  }
  static Object Movie(float x = 100, float y = 100, float width = 200, float height = 150) {
    return Read("<flash x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" xlink:href=\"movie.swf\"/>");
  }
  static CFlashContainerFake& Container(const Object& o) {
    return *static_cast<CFlashContainerFake*>(Flash(o)->Container());
  }
  static std::string Write(const Object& o, int mode = SVGMODE_DOCUMENT) {
    std::string text;
    EXPECT_EQ(WriteAnnotationToSvgString(o.get(), &text, mode), S_OK);
    return text;
  }

 private:
  flash::FlashContainerFactory m_previous = nullptr;
};

}  // namespace flash_test
