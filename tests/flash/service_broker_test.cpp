// The service broker, component tables, component references and the movie-id counter.
#include "flash/script/service_broker.h"

#include <gtest/gtest.h>

#include "flash/interfaces/host_components.h"
#include "flash/interfaces/movie_ids.h"

namespace {

// Checks how components are found by GUID, from the component's own table through the broker to a
// CComponentRef held by a caller. A component fills its table with AddInterface in its
// constructor, RegisterComponent enters those GUIDs in the broker, and a bound reference looks its
// component up again at each Get. The movie-id counter is tested separately at the end.
class IAlpha : public virtual IGenericBase {};
// The virtual base gives a class that derives from both interfaces a single IGenericBase, so one
// table and one reference count serve both.
class IBeta : public virtual IGenericBase {};

// A component offering the interfaces of its table; the GUIDs are the test's own.
class CTwoInterfaces : public IAlpha, public IBeta {
 public:
  explicit CTwoInterfaces(const QString& alpha, const QString& beta = QString()) {
    AddInterface(QStringLiteral("IGeneric"), flash::kNullComponentGuid);
    AddInterface(QStringLiteral("ialpha"), alpha);
    // With beta left out the table has two entries instead of three.
    if (!beta.isEmpty()) AddInterface(QStringLiteral("ibeta"), beta);
  }
};

class COnlyNull : public IAlpha {
 public:
  COnlyNull() { AddInterface(QStringLiteral("IGeneric"), flash::kNullComponentGuid); }
};

const QString kA = QStringLiteral("{AAAAAAAA-1111-4111-8111-111111111111}");
const QString kB = QStringLiteral("{BBBBBBBB-2222-4222-8222-222222222222}");
const QString kUnused = QStringLiteral("{CCCCCCCC-3333-4333-8333-333333333333}");

TEST(ServiceBroker, MapsEveryGuidButTheNullOneAndTheLaterRegistrationWins) {
  CServiceBroker broker;
  COnlyNull nullOnly;
  broker.RegisterComponent(&nullOnly);
  // The component's table holds nothing but the null GUID, so registering it makes nothing
  // findable.
  EXPECT_EQ(broker.FindComponent(flash::kNullComponentGuid), nullptr);

  CTwoInterfaces first(kA, kB);
  // Takes over kB only. The first component keeps kA, since a later registration replaces single
  // GUIDs and not the whole component.
  CTwoInterfaces second(kB);
  EXPECT_EQ(broker.RegisterComponent(&first), 0);
  broker.RegisterComponent(&second);
  EXPECT_EQ(broker.FindComponent(kA), static_cast<IGeneric*>(static_cast<IAlpha*>(&first)));
  EXPECT_EQ(broker.FindComponent(kB), static_cast<IGeneric*>(static_cast<IAlpha*>(&second)));
  // The broker's lookup keeps case, although the component's own table does not.
  EXPECT_EQ(broker.FindComponent(kA.toLower()), nullptr);
}

TEST(ServiceBroker, ComponentTableAnswersWithoutCaseAndCountsOnlyMatches) {
  CTwoInterfaces component(kA, kB);
  int count = -1;
  // ListInterfaces writes into the caller's array, which must have room for the whole table: the
  // null GUID, kA and kB, in the order they were added, each with the GUID before the name.
  std::pair<QString, QString> pairs[3];
  component.ListInterfaces(&count, pairs);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(pairs[0], std::make_pair(flash::kNullComponentGuid, QStringLiteral("IGeneric")));
  EXPECT_EQ(pairs[2], std::make_pair(kB, QStringLiteral("ibeta")));

  EXPECT_NE(component.QueryInterface(kA.toLower()), nullptr);
  // A successful query takes one reference, which the caller gives back with Release; the failed
  // query below leaves the count at 1.
  EXPECT_EQ(component.ReferenceCount(), 1);
  EXPECT_EQ(component.QueryInterface(kUnused), nullptr);
  EXPECT_EQ(component.ReferenceCount(), 1);
  component.Release(kA);
  EXPECT_EQ(component.ReferenceCount(), 0);
}

TEST(ComponentRef, BindKeepsOnlyKnownGuidsAndGetResolvesAtEveryUse) {
  CServiceManager* broker = GetServiceBroker();
  ASSERT_EQ(flash::InstalledServiceBroker(), broker);

  CComponentRef<IAlpha> fresh;
  // A reference that was never bound answers null.
  EXPECT_EQ(fresh.Get(), nullptr);

  CTwoInterfaces first(kA);
  broker->RegisterComponent(&first);
  CComponentRef<IAlpha> ref;
  ASSERT_TRUE(ref.Bind(kA));
  // A failed Bind leaves the earlier binding in place, as BoundGuid shows next.
  EXPECT_FALSE(ref.Bind(kUnused));
  EXPECT_EQ(ref.BoundGuid(), kA);
  EXPECT_EQ(ref.Get(), static_cast<IAlpha*>(&first));

  // A component registered later under the same GUID is found at the next use.
  CTwoInterfaces replacement(kA);
  broker->RegisterComponent(&replacement);
  EXPECT_EQ(ref.Get(), static_cast<IAlpha*>(&replacement));

  // A component that does not implement the asked interface answers null.
  CComponentRef<IInjectionHostComponent> wrongType;
  // Bind checks only that the GUID is known. Whether the component has the wanted type is found
  // out in Get, so callers must test its result even after a successful Bind.
  ASSERT_TRUE(wrongType.Bind(kA));
  EXPECT_EQ(wrongType.Get(), nullptr);
}

TEST(MovieIds, CountUpAndAreNeverReused) {
  // Other code in the process may have drawn ids already, so only the steps from the first value
  // are compared.
  const int first = NextFlashMovieId();
  EXPECT_GE(first, 0);
  EXPECT_EQ(NextFlashMovieId(), first + 1);
  EXPECT_EQ(NextFlashMovieId(), first + 2);
}

}  // namespace
