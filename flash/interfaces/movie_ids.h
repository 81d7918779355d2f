// The process-wide counter that numbers Flash movies: each Flash object takes the next value when
// it is made and keeps it as the id in every component message.
//
// Rules: starts at 0, counts up by one per call, is never reset; UI thread only. Kept in this
// header (not in the Flash library) because the annotations, an earlier floor, take ids from it.
#pragma once

namespace flash::detail {
inline int& MovieIdCounter() {
  static int counter = 0;
  return counter;
}
}  // namespace flash::detail

// Answers the counter, then adds one to it.
inline int NextFlashMovieId() { return flash::detail::MovieIdCounter()++; }
