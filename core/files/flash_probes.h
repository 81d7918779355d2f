// Probes that size Flash movies (".swf") and Flash videos (".flv") from a few bytes of their
// files, before any player runs. They never fail loudly: they fall back to fixed values.
#pragma once

#include "core/files/path.h"
#include "platform/com/hresult.h"

constexpr size_t kSwfHeaderSize = 32;

// The file's first 8 bytes (signature "FWS" or "CWS", version, length) followed by the first 24
// bytes of the movie body, decompressed for "CWS" movies. False when the file cannot be opened or
// read, or a compressed body does not decompress.
bool ReadSwfHeader(const CFilePath& path, BYTE header[kSwfHeaderSize]);
// Fills the header of a compressed movie from the open file, decompressing only the body bytes it
// needs. A failed read gives the system error as an HRESULT; a failed decompression E_UNEXPECTED.
HRESULT InflateSwfHeader(int fd, BYTE header[kSwfHeaderSize]);
// The frame size in pixels (the maximum fields of the frame rectangle divided by 20); 0 x 0 when
// the header cannot be read.
SIZE GetSwfFrameSize(const CFilePath& path);
// The colour (0x00RRGGBB) of a SetBackgroundColor tag within the header; white when there is none.
DWORD GetSwfBackgroundColor(const CFilePath& path);
// Width and height from the video's metadata; 300 x 225 for what is missing or for a file that is
// not a Flash video, 0 x 0 for a file that cannot be read.
SIZE GetFlvVideoSize(const CFilePath& path);
// The bit at bitPosition (1 the most significant) of bytes[byteIndex]; advances both.
int ReadSwfBit(const BYTE* bytes, int& bitPosition, int& byteIndex);
