// CValueSignal: an indexed signal whose handlers answer a value, and whose result is the value of
// the last handler called (a default value when none is connected).
//
// Rules: as CIndexedSignal (indexes from 0, never reused; an unknown index disconnects nothing).
// Each handler writes its answer over the one before, so the last connected handler still
// connected decides. UI thread only.
#pragma once

#include <functional>
#include <utility>

#include "flash/interfaces/indexed_signal.h"

template <class Value>
class CValueSignal {
 public:
  int Connect(std::function<Value()> handler) {
    return m_signal.Connect([handler = std::move(handler)](Value* answer) { *answer = handler(); });
  }
  void Disconnect(int index) { m_signal.Disconnect(index); }
  Value operator()() {
    Value answer{};
    m_signal(&answer);
    return answer;
  }

 private:
  CIndexedSignal<void(Value*)> m_signal;
};
