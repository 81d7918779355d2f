// The cache records of the pointer lists, written and relocated once for every list kind: a
// record (entries, count, and for growing lists the capacity written as the count), then the
// array of count 32-bit node offsets, then each node in order, written or relocated by the
// kind's own function.
#pragma once

#include <cstdint>

#include "gallery/store/gallery_cache_reader.h"
#include "gallery/store/gallery_cache_stream.h"

namespace gallery_list_cache {

constexpr uint32_t kEntriesField = 0, kCountField = 4, kCapacityField = 8;
constexpr uint32_t kEntrySize = 4;

// writeNode(node) appends one node at the stream's end.
template <class List, class WriteNode>
HRESULT Write(CGalleryCacheStream& stream, const List& list, uint32_t recordSize, WriteNode writeNode) {
  uint32_t record = 0;
  HRESULT hr = stream.AppendRecord(recordSize, &record);
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kCountField, list.count);
  if (SUCCEEDED(hr) && recordSize > kCapacityField) hr = stream.PatchPointer(record, kCapacityField, list.count);
  if (FAILED(hr) || list.count == 0) return hr;
  uint32_t array = 0;
  hr = stream.PatchPointer(record, kEntriesField, stream.Tell());
  if (SUCCEEDED(hr)) hr = stream.AppendRecord(kEntrySize * list.count, &array);
  for (uint32_t i = 0; SUCCEEDED(hr) && i < list.count; ++i) {
    hr = stream.PatchPointer(array, i * kEntrySize, stream.Tell());
    if (SUCCEEDED(hr)) hr = list.entries[i] ? writeNode(*list.entries[i]) : E_POINTER;
  }
  return hr;
}

// relocateNode(offset, &node) builds one node; the list's capacity becomes its count, so the
// first Add copies the mapped array out.
template <class List, class Node, class RelocateNode>
HRESULT Relocate(CGalleryCacheReader& reader, uint32_t offset, uint32_t recordSize, List** out,
                 RelocateNode relocateNode) {
  *out = nullptr;
  if (reader.ClaimRecord(offset, recordSize) != S_OK) return E_POINTER;
  auto* list = reader.New<List>();
  if (!list) return E_OUTOFMEMORY;
  const uint32_t array = reader.Read32(offset + kEntriesField), n = reader.Read32(offset + kCountField);
  if (n) {
    if (n > reader.GetSize() / kEntrySize || reader.ClaimRecord(array, n * kEntrySize) != S_OK) return E_POINTER;
    list->entries = reader.template New<Node*>(n);
    if (!list->entries) return E_OUTOFMEMORY;
    for (uint32_t i = 0; i < n; ++i) {
      const HRESULT hr = relocateNode(reader.Read32(array + i * kEntrySize), &list->entries[i]);
      if (hr != S_OK) return hr == S_FALSE ? E_POINTER : hr;
    }
  }
  list->count = list->capacity = n;
  *out = list;
  return S_OK;
}

}  // namespace gallery_list_cache
