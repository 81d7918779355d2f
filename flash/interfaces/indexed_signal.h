// CIndexedSignal: a boost.signals2 signal whose connections are handed out as integer indexes, so
// that a listener disconnects, blocks and unblocks by the index it was given instead of holding
// the connection.
//
// Rules: indexes start at 0, grow by one with every connect and are never reused within one
// signal. Disconnect, Block and Unblock with an index never handed out or whose connection is gone
// do nothing; a disconnected entry is dropped, so a signal whose listeners come and go (one per
// movie opened) does not grow. Emit calls every connected,
// unblocked slot synchronously in connection order. The signal disconnects all its connections
// when it goes. A listener that goes away before the signal must disconnect its indexes.
#pragma once

#include <boost/signals2/shared_connection_block.hpp>
#include <boost/signals2/signal.hpp>
#include <cstddef>
#include <functional>
#include <map>
#include <utility>

template <class Signature>
class CIndexedSignal {
 public:
  CIndexedSignal() = default;
  CIndexedSignal(const CIndexedSignal&) = delete;
  CIndexedSignal& operator=(const CIndexedSignal&) = delete;
  ~CIndexedSignal() {
    for (auto& [index, entry] : m_connections) entry.connection.disconnect();
  }

  int Connect(std::function<Signature> slot) {
    boost::signals2::connection connection = m_signal.connect(std::move(slot));
    const int index = m_next++;
    m_connections.emplace(index, Entry{connection, boost::signals2::shared_connection_block(connection, false)});
    return index;
  }
  void Disconnect(int index) {
    const auto found = m_connections.find(index);
    if (found == m_connections.end()) return;
    found->second.connection.disconnect();
    m_connections.erase(found);
  }
  void Block(int index) {
    if (Entry* entry = Live(index)) entry->blocker.block();
  }
  void Unblock(int index) {
    if (Entry* entry = Live(index)) entry->blocker.unblock();
  }

  template <class... Args>
  void Emit(Args&&... args) {
    m_signal(std::forward<Args>(args)...);
  }
  template <class... Args>
  void operator()(Args&&... args) {
    m_signal(std::forward<Args>(args)...);
  }

  // The connections still connected.
  size_t ConnectionCount() const {
    size_t count = 0;
    for (const auto& [index, entry] : m_connections) count += entry.connection.connected() ? 1 : 0;
    return count;
  }

 private:
  struct Entry {
    boost::signals2::connection connection;
    boost::signals2::shared_connection_block blocker;
  };

  Entry* Live(int index) {
    const auto found = m_connections.find(index);
    return found != m_connections.end() && found->second.connection.connected() ? &found->second : nullptr;
  }

  boost::signals2::signal<Signature> m_signal;
  std::map<int, Entry> m_connections;
  int m_next = 0;
};
