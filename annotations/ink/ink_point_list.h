// CInkPointList: the stored points of an ink object, each with its connected flag (a segment
// runs to the next point).
//
// Rules:
// - A point is held as its two floats alone (8 bytes): the flags live beside them in a bit list
//   that exists only once some point is unconnected. Strokes read from a page have every point
//   connected and never carry it, so an open document holds its ink at 8 bytes a point.
// - Points are read by value (CInkPoint) and changed through the list's own calls, so that the
//   two halves never disagree; indices beyond the list are the caller's fault, as with a vector.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/win/types.h"

struct CInkPoint {
  float x = 0;
  float y = 0;
  BYTE connected = 1;
};

class CInkPointList {
 public:
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = CInkPoint;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = CInkPoint;

    const_iterator(const CInkPointList* list, size_t index) : m_list(list), m_index(index) {}
    CInkPoint operator*() const { return (*m_list)[m_index]; }
    const_iterator& operator++() {
      ++m_index;
      return *this;
    }
    const_iterator operator++(int) {
      const const_iterator old = *this;
      ++m_index;
      return old;
    }
    difference_type operator-(const const_iterator& other) const {
      return static_cast<difference_type>(m_index) - static_cast<difference_type>(other.m_index);
    }
    bool operator==(const const_iterator& other) const { return m_index == other.m_index; }
    bool operator!=(const const_iterator& other) const { return m_index != other.m_index; }

   private:
    const CInkPointList* m_list;
    size_t m_index;
  };

  size_t size() const { return m_xy.size(); }
  size_t capacity() const { return m_xy.capacity(); }
  bool empty() const { return m_xy.empty(); }
  CInkPoint operator[](size_t i) const { return CInkPoint{m_xy[i].x, m_xy[i].y, Connected(i) ? BYTE(1) : BYTE(0)}; }
  CInkPoint front() const { return (*this)[0]; }
  CInkPoint back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  bool Connected(size_t i) const { return m_broken.empty() || !m_broken[i]; }

  void clear() {
    m_xy.clear();
    m_broken.clear();
  }
  void reserve(size_t count) { m_xy.reserve(count); }
  void swap(CInkPointList& other) noexcept {
    m_xy.swap(other.m_xy);
    m_broken.swap(other.m_broken);
  }

  // The flag goes in first, while the bit list (when made) matches the points held so far.
  void push_back(const CInkPoint& p) {
    if (!m_broken.empty() || !p.connected) Broken().push_back(!p.connected);
    m_xy.push_back(CXY{p.x, p.y});
  }
  void insert(size_t i, const CInkPoint& p) {
    if (!m_broken.empty() || !p.connected) {
      std::vector<bool>& broken = Broken();
      broken.insert(broken.begin() + static_cast<std::ptrdiff_t>(i), !p.connected);
    }
    m_xy.insert(m_xy.begin() + static_cast<std::ptrdiff_t>(i), CXY{p.x, p.y});
  }
  void erase(size_t i) {
    m_xy.erase(m_xy.begin() + static_cast<std::ptrdiff_t>(i));
    if (!m_broken.empty()) m_broken.erase(m_broken.begin() + static_cast<std::ptrdiff_t>(i));
  }
  void Set(size_t i, const CInkPoint& p) {
    m_xy[i] = CXY{p.x, p.y};
    SetConnected(i, p.connected != 0);
  }
  void SetConnected(size_t i, bool connected) {
    if (connected && m_broken.empty()) return;
    Broken()[i] = !connected;
  }

 private:
  struct CXY {
    float x, y;
  };

  // The bit list, made (all connected) for the points held when it is first needed.
  std::vector<bool>& Broken() {
    if (m_broken.empty()) m_broken.assign(size(), false);
    return m_broken;
  }

  std::vector<CXY> m_xy;
  std::vector<bool> m_broken;  // empty while every point is connected
};
