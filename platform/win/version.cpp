/*
 * Embeds a fixed version block in the binary as an ELF section and reads such blocks back out of
 * files. The size and copy calls both go through VersionBlock, which opens the file and has
 * ReadVersionSection find the section by name and check its size and signature. Nothing is cached
 * between them, so each call reads the file afresh. A caller asks for the size, has the block
 * copied into its own buffer, and then queries that buffer, which needs no file access.
 */
#include "platform/win/version.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/build_version.h"
#include "platform/win/errors.h"
#include "platform/win/files.h"

// The version block of this binary. The platform library asks the linker to keep it in every
// binary that links the library, whether or not that binary reads versions itself.
extern "C" __attribute__((used, section("pagora_version"))) const VS_FIXEDFILEINFO pagora_version_block = {
    VS_FFI_SIGNATURE,
    VS_FFI_STRUCVERSION,
    (PAGORA_VERSION_MAJOR << 16) | PAGORA_VERSION_MINOR,
    (PAGORA_VERSION_BUILD << 16) | PAGORA_VERSION_REVISION,
    (PAGORA_VERSION_MAJOR << 16) | PAGORA_VERSION_MINOR,
    (PAGORA_VERSION_BUILD << 16) | PAGORA_VERSION_REVISION,
    VS_FFI_FILEFLAGSMASK,
    0,
    0,
    0,
    0,
    0,
    0,
};

namespace {

// Must stay equal to the name in the section attribute of pagora_version_block above, or the
// reader no longer finds the blocks.
constexpr char kSectionName[] = "pagora_version";
// Larger sections are not version blocks of ours.
constexpr Elf64_Xword kMaxBlockBytes = 4096;
// Sizes come from the file being read, so this limit (1 MiB) is checked before memory is allocated
// for the table.
constexpr Elf64_Xword kMaxNameTableBytes = 1 << 20;

class CFile {
 public:
  // A failed open leaves its reason in errno, which VersionBlock turns into the last error; no
  // other system call may come between the two.
  explicit CFile(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~CFile() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  bool IsOpen() const { return m_fd >= 0; }
  // Reads exactly the bytes asked for or fails. pread may return fewer, so the loop goes on from
  // where it stopped; a return of 0 is the end of the file and counts as failure. The file
  // position is not used.
  bool Read(void* data, size_t bytes, off_t offset) const {
    auto* p = static_cast<char*>(data);
    while (bytes > 0) {
      ssize_t n = ::pread(m_fd, p, bytes, offset);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      bytes -= static_cast<size_t>(n);
      offset += n;
    }
    return true;
  }

 private:
  int m_fd;
};

// The version block of a 64-bit ELF file of this machine's byte order; false when the file is
// not one or has no block.
bool ReadVersionSection(const CFile& file, std::vector<BYTE>& block) {
  Elf64_Ehdr header;
  if (!file.Read(&header, sizeof header, 0)) return false;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return false;
  const unsigned char nativeOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
  // The table is read below as an array of Elf64_Shdr, so its entry size must match exactly, and
  // the index of the name table must fall inside it.
  if (header.e_ident[EI_DATA] != nativeOrder || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 ||
      header.e_shstrndx >= header.e_shnum)
    return false;
  // e_shnum has 16 bits, so the allocation stays below 4 MiB whatever the file says.
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!file.Read(sections.data(), sections.size() * sizeof(Elf64_Shdr), static_cast<off_t>(header.e_shoff)))
    return false;
  const Elf64_Shdr& nameTable = sections[header.e_shstrndx];
  if (nameTable.sh_size == 0 || nameTable.sh_size > kMaxNameTableBytes) return false;
  // The extra zero byte ends a last name that has no terminator in the file, so strcmp cannot run
  // past the buffer.
  std::vector<char> names(nameTable.sh_size + 1, '\0');
  if (!file.Read(names.data(), nameTable.sh_size, static_cast<off_t>(nameTable.sh_offset))) return false;
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_name >= nameTable.sh_size || std::strcmp(&names[section.sh_name], kSectionName) != 0) continue;
    // A SHT_NOBITS section takes no bytes in the file, so there is nothing to read. The first
    // section with the right name decides: if it is unfit, the search does not go on.
    if (section.sh_type == SHT_NOBITS || section.sh_size < sizeof(VS_FIXEDFILEINFO) ||
        section.sh_size > kMaxBlockBytes)
      return false;
    block.resize(section.sh_size);
    if (!file.Read(block.data(), block.size(), static_cast<off_t>(section.sh_offset))) return false;
    DWORD signature;
    std::memcpy(&signature, block.data(), sizeof signature);
    return signature == VS_FFI_SIGNATURE;
  }
  return false;
}

// The file's block; empty (with the last error set) when it has none.
std::vector<BYTE> VersionBlock(LPCWSTR path) {
  std::vector<BYTE> block;
  CFile file(platform::FsPath(path));
  if (!file.IsOpen()) {
    platform::SetLastErrorFromErrno();
    return block;
  }
  if (!ReadVersionSection(file, block)) {
    // The block may already have been resized or filled when a later check failed, and callers
    // take a non-empty block as success.
    block.clear();
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  }
  return block;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR path, LPDWORD handle) {
  if (handle) *handle = 0;
  if (!path || !*path) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return static_cast<DWORD>(VersionBlock(path).size());
}

BOOL GetFileVersionInfoW(LPCWSTR path, DWORD, DWORD size, LPVOID data) {
  if (!path || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<BYTE> block = VersionBlock(path);
  if (block.empty()) return FALSE;
  // A size smaller than the block gives a shortened copy and still TRUE: with size 20, the first
  // 20 bytes of a 52-byte block.
  std::memcpy(data, block.data(), std::min<size_t>(size, block.size()));
  return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length) {
  if (!block || !subBlock || !buffer || std::u16string_view(subBlock) != u"\\") {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  DWORD signature;
  // No length is passed in, so the caller must supply a complete block. memcpy reads the signature
  // whatever the alignment of the caller's buffer.
  std::memcpy(&signature, block, sizeof signature);
  if (signature != VS_FFI_SIGNATURE) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  *buffer = const_cast<LPVOID>(block);
  // The size of the structure, 52, even if the section was longer. The returned pointer is valid
  // only as long as the caller's block.
  if (length) *length = sizeof(VS_FIXEDFILEINFO);
  return TRUE;
}
