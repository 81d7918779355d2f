// CIndexedSignal: a boost.signals2 signal whose connections are handed out as integer indexes, so
// that a listener disconnects by the index it was given instead of holding the connection.
//
// Rules: indexes start at 0 and are never reused within one signal; disconnecting an unknown or
// already disconnected index does nothing. A listener that goes away must disconnect its indexes
// (the Flash objects do it when they shut down); the scoped connections end with the signal.
#pragma once

#include <boost/signals2/signal.hpp>
#include <functional>
#include <map>

template <class Signature>
class CIndexedSignal {
 public:
  int Connect(std::function<Signature> slot) {
    const int index = m_next++;
    m_connections.emplace(index, m_signal.connect(std::move(slot)));
    return index;
  }
  void Disconnect(int index) { m_connections.erase(index); }

  template <class... Args>
  void operator()(Args&&... args) {
    m_signal(std::forward<Args>(args)...);
  }

  size_t ConnectionCount() const { return m_connections.size(); }

 private:
  boost::signals2::signal<Signature> m_signal;
  std::map<int, boost::signals2::scoped_connection> m_connections;
  int m_next = 0;
};
