// A communication hub of the test's own over a broker of its own (installed for the test's
// length), with recording movies that send commands and record what is set on them, and a
// recording usage collector.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "fakes/flash_recording_movie.h"
#include "fakes/recording_stat_collector.h"
#include "flash/components/flash_communication_hub.h"
#include "flash/script/service_broker.h"

class FlashHubTest : public ::testing::Test {
 protected:
  FlashHubTest() : m_previous(flash::InstalledServiceBroker()) {
    flash::InstallServiceBroker(&broker);
    services = flash::CFlashHubServices{&broker, [this] { return &stats; }};
    hub = std::make_unique<CFlashCommunicationHub>(services);
  }
  ~FlashHubTest() override {
    // The movies disconnect from the hub's signals, so they go first.
    movies.clear();
    hub.reset();
    flash::InstallServiceBroker(m_previous);
  }

  CFlashRecordingMovie& Movie(int movieId) {
    auto& movie = movies[movieId];
    if (!movie) movie = std::make_unique<CFlashRecordingMovie>(movieId);
    return *movie;
  }

  template <class Interface>
  Interface* Component(const QString& guid) {
    CComponentRef<Interface> ref;
    return ref.Bind(guid) ? ref.Get() : nullptr;
  }

  CServiceBroker broker;
  CRecordingStatCollector stats;
  flash::CFlashHubServices services;
  std::unique_ptr<CFlashCommunicationHub> hub;
  std::map<int, std::unique_ptr<CFlashRecordingMovie>> movies;

 private:
  IServiceBroker* m_previous;
};
