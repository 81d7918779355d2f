// The recent search texts of the gallery's search box: newest first, at most 40, kept per user in
// the settings store below the gallery's key, subkey "Recent Search Items", one value per entry
// named "Item1", "Item2" and so on. The list lives in the gallery model.
#pragma once

#include "gallery/store/gallery_string_list.h"
#include "platform/com/hresult.h"

inline constexpr int kMaxRecentSearches = 40;

// Reads Item1 to Item40, stopping at the first empty or missing one (U+FEFF alone is empty), into
// the model's list (replacing it); returns it.
CGalleryStringList* LoadRecentSearches();
// Removes the entries equal to text when case and punctuation are ignored ("Dog" goes when "dog"
// comes), keeps 39 of the rest, puts text first, writes the list (and Item41 as empty) and tells
// the observers event 6 with no nodes. Nothing for an empty text.
HRESULT AddRecentSearch(const char16_t* text);
// Empties the list and writes Item1 to Item41 as empty texts.
HRESULT ClearRecentSearches();
void ReleaseRecentSearches();
// Over the model's list (an empty iteration before it is loaded).
CGalleryStringIterator GetRecentSearchIterator();
