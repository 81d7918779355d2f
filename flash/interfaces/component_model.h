// The component model of the service broker: components (`IGeneric`) named by interface GUID
// strings, the broker that maps those strings to components, and `CComponentRef`, the typed
// reference through which every user reaches a component at the moment it needs it.
//
// Rules: the broker never owns, counts or deletes a component; a GUID string keeps the component
// last registered under it, looked up with exact case. A component's own table answers
// `QueryInterface` without regard to case. Earlier floors (the annotations) include this header
// only: the broker itself lives in flash/script and installs itself here when it is built
// (`GetServiceBroker`), so that a program without the Flash integration simply has no components.
// UI thread only; nothing locks.
#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace flash {
// The GUID that every component carries first in its table and that the broker never maps.
inline const QString kNullComponentGuid = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
}  // namespace flash

class IGeneric {
 public:
  virtual ~IGeneric() = default;
  // The component itself (one reference counted) when the GUID is in its table, else null.
  virtual IGeneric* QueryInterface(QString guid) = 0;
  // Counts one reference down; never deletes.
  virtual void Release(QString guid) = 0;
  // Stores the number of pairs, then copies the pairs (GUID, name) in table order into the
  // caller's array, which has room for Count() pairs.
  virtual void ListInterfaces(int* count, std::pair<QString, QString>* pairs) = 0;
  virtual void Init() = 0;
  virtual int Count() = 0;
};

// The shared implementation of IGeneric; component interfaces derive from it virtually, so a
// component has one table and one count however many interfaces it implements.
class IGenericBase : public IGeneric {
 public:
  IGenericBase() = default;
  ~IGenericBase() override = default;

  // Appends (GUID, name); a component's constructor adds ("IGeneric", the null GUID) first.
  void AddInterface(QString name, QString guid) { m_table.emplace_back(std::move(guid), std::move(name)); }

  IGeneric* QueryInterface(QString guid) override {
    for (const auto& entry : m_table) {
      if (entry.first.compare(guid, Qt::CaseInsensitive) == 0) {
        ++m_refs;
        return this;
      }
    }
    return nullptr;
  }
  void Release(QString) override { --m_refs; }
  void ListInterfaces(int* count, std::pair<QString, QString>* pairs) override {
    if (count) *count = static_cast<int>(m_table.size());
    if (!pairs) return;
    for (size_t i = 0; i < m_table.size(); ++i) pairs[i] = m_table[i];
  }
  void Init() override {
    m_table.emplace_back(flash::kNullComponentGuid, QStringLiteral("igeneric"));
    m_refs = 0;
  }
  int Count() override { return static_cast<int>(m_table.size()); }

  // Bookkeeping only; nothing acts on it.
  int ReferenceCount() const { return m_refs; }

 private:
  std::vector<std::pair<QString, QString>> m_table;
  int m_refs = 0;
};

class IServiceBroker {
 public:
  // The component registered for exactly this GUID string, or null.
  virtual IGeneric* FindComponent(const QString& guid) = 0;
  // Maps every GUID of the component's table but the null GUID to it; answers 0.
  virtual int RegisterComponent(IGeneric* component) = 0;

 protected:
  ~IServiceBroker() = default;
};

namespace flash {
namespace detail {
inline IServiceBroker*& InstalledBrokerSlot() {
  static IServiceBroker* broker = nullptr;
  return broker;
}
}  // namespace detail
// The process-wide broker once the Flash integration has built it (GetServiceBroker), else null.
inline IServiceBroker* InstalledServiceBroker() { return detail::InstalledBrokerSlot(); }
inline void InstallServiceBroker(IServiceBroker* broker) { detail::InstalledBrokerSlot() = broker; }
}  // namespace flash

// A reference to a component by its interface GUID string, resolved on every Get, so that a
// component registered or replaced after the Bind is found at the next use.
template <class Interface>
class CComponentRef {
 public:
  CComponentRef() = default;

  // Keeps the GUID only when the broker has a component for it.
  bool Bind(QString guid) {
    IServiceBroker* broker = flash::InstalledServiceBroker();
    if (!broker || !broker->FindComponent(guid)) return false;
    m_guid = std::move(guid);
    return true;
  }

  // The bound component's interface, or null while unbound, absent or not offering it. The
  // reference that QueryInterface counts is not released (the count is bookkeeping only).
  Interface* Get() const {
    if (m_guid.isEmpty()) return nullptr;
    IServiceBroker* broker = flash::InstalledServiceBroker();
    IGeneric* component = broker ? broker->FindComponent(m_guid) : nullptr;
    if (!component) return nullptr;
    IGeneric* offered = component->QueryInterface(QString(m_guid));
    return offered ? dynamic_cast<Interface*>(offered) : nullptr;
  }

  const QString& BoundGuid() const { return m_guid; }

 private:
  QString m_guid;
};
