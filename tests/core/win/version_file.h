// A file that carries a version block as our binaries do: a minimal 64-bit ELF file whose
// "pagora_version" section holds the fixed file information.
#pragma once

#include <elf.h>

#include <cstring>
#include <string>

#include "platform/win/version.h"
#include "support/environment.h"

inline std::string VersionedFileBytes(DWORD fileMS, DWORD fileLS, DWORD productMS, DWORD productLS) {
  const char names[] = "\0.shstrtab\0pagora_version";
  VS_FIXEDFILEINFO info{VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, fileMS, fileLS, productMS, productLS,
                        VS_FFI_FILEFLAGSMASK, 0, 0, 0, 0, 0, 0};
  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_machine = EM_X86_64;
  header.e_version = EV_CURRENT;
  header.e_ehsize = sizeof header;
  header.e_shentsize = sizeof(Elf64_Shdr);
  header.e_shnum = 3;
  header.e_shstrndx = 1;
  const size_t namesAt = sizeof header, infoAt = namesAt + sizeof names, sectionsAt = infoAt + sizeof info;
  header.e_shoff = sectionsAt;
  Elf64_Shdr sections[3] = {};
  sections[1].sh_name = 1;
  sections[1].sh_type = SHT_STRTAB;
  sections[1].sh_offset = namesAt;
  sections[1].sh_size = sizeof names;
  sections[2].sh_name = 11;
  sections[2].sh_type = SHT_PROGBITS;
  sections[2].sh_offset = infoAt;
  sections[2].sh_size = sizeof info;
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  bytes.append(names, sizeof names);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  bytes.append(reinterpret_cast<const char*>(sections), sizeof sections);
  return bytes;
}

// Writes such a file with the file version a.b.c.d (the product version one higher in each part).
inline std::string WriteVersionedFile(const std::string& path, WORD a, WORD b, WORD c, WORD d) {
  return testing_support::WriteFile(
      path, VersionedFileBytes(MAKELONG(b, a), MAKELONG(d, c), MAKELONG(b + 1, a + 1), MAKELONG(d + 1, c + 1)));
}
