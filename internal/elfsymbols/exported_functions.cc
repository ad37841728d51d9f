#include "internal/elfsymbols/exported_functions.h"

#include <elf.h>
#include <link.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace ferrowind::internal {
namespace {

// The host's own ELF types (ElfW from <link.h>): a library of another class cannot be
// loaded into this process anyway.
using Ehdr = ElfW(Ehdr);
using Shdr = ElfW(Shdr);
using Sym = ElfW(Sym);

// True when [offset, offset + size) lies inside a file of `fileSize` bytes, without the
// sum overflowing.
bool inside(uint64_t offset, uint64_t size, uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

}  // namespace

Expected<std::vector<std::string>> ExportedFunctions(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("open " + path + ": " + std::strerror(errno));
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail("read " + path + ": " + std::strerror(errno));

  Ehdr header;
  const bool ours = file.size() >= sizeof header &&
                    (std::memcpy(&header, file.data(), sizeof header), true) &&
                    std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
                    header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
                    header.e_ident[EI_DATA] == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
                                                    ? ELFDATA2LSB
                                                    : ELFDATA2MSB) &&
                    header.e_type == ET_DYN;
  if (!ours) return Fail(path + " is not a shared library of this machine");

  const Failure damaged(path + " has a damaged symbol table");
  if (header.e_shentsize != sizeof(Shdr) ||
      !inside(header.e_shoff, uint64_t{header.e_shnum} * sizeof(Shdr), file.size())) {
    return Fail(damaged);
  }
  auto section = [&](size_t index) {
    Shdr s;
    std::memcpy(&s, file.data() + header.e_shoff + index * sizeof(Shdr), sizeof s);
    return s;
  };

  std::vector<std::string> names;
  for (size_t i = 0; i < header.e_shnum; ++i) {
    const Shdr symbols = section(i);
    if (symbols.sh_type != SHT_DYNSYM) continue;
    if (symbols.sh_entsize != sizeof(Sym) || symbols.sh_link >= header.e_shnum ||
        !inside(symbols.sh_offset, symbols.sh_size, file.size())) {
      return Fail(damaged);
    }
    const Shdr strings = section(symbols.sh_link);
    if (!inside(strings.sh_offset, strings.sh_size, file.size())) return Fail(damaged);
    const char* table = file.data() + strings.sh_offset;
    for (uint64_t at = 0; at + sizeof(Sym) <= symbols.sh_size; at += sizeof(Sym)) {
      Sym sym;
      std::memcpy(&sym, file.data() + symbols.sh_offset + at, sizeof sym);
      const unsigned bind = ELF64_ST_BIND(sym.st_info), type = ELF64_ST_TYPE(sym.st_info);
      const unsigned visibility = ELF64_ST_VISIBILITY(sym.st_other);
      if (sym.st_shndx == SHN_UNDEF || type != STT_FUNC ||
          (bind != STB_GLOBAL && bind != STB_WEAK) ||
          (visibility != STV_DEFAULT && visibility != STV_PROTECTED)) {
        continue;
      }
      if (sym.st_name >= strings.sh_size) return Fail(damaged);
      // A name runs to its NUL, which must lie inside the string table.
      const void* end = std::memchr(table + sym.st_name, '\0', strings.sh_size - sym.st_name);
      if (end == nullptr) return Fail(damaged);
      // A nameless symbol cannot be looked up: it is no function of the library's interface.
      if (table[sym.st_name] == '\0') continue;
      names.emplace_back(table + sym.st_name);
    }
  }
  return names;
}

}  // namespace ferrowind::internal
