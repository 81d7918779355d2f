// The live objects behind one kind of handle, so that a handle is checked before it is used: a
// handle of an object that is gone, or any other value, is refused as the system refuses it.
#pragma once

#include <mutex>
#include <unordered_set>

namespace platform {

template <class T>
class CLiveSet {
 public:
  T* Insert(T* object) {
    std::lock_guard lock(m_mutex);
    m_live.insert(object);
    return object;
  }
  // The object a handle stands for, or null.
  T* Find(const void* handle) const {
    std::lock_guard lock(m_mutex);
    auto* object = static_cast<T*>(const_cast<void*>(handle));
    return handle && m_live.count(object) ? object : nullptr;
  }
  bool Erase(const T* object) {
    std::lock_guard lock(m_mutex);
    return m_live.erase(const_cast<T*>(object)) != 0;
  }

 private:
  mutable std::mutex m_mutex;
  std::unordered_set<T*> m_live;
};

}  // namespace platform
