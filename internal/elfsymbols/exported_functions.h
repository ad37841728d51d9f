// The functions a shared library exports, read from its file on disk without loading it:
// the names of the defined, globally visible function symbols of its dynamic symbol table.
// The host uses it to find a plugin library's registration function before deciding
// whether to load the library at all.
//
// Only ELF files of the host's own class (64- or 32-bit) and byte order are read; anything
// else is an error, as is a file whose tables point outside it.
//
// Thread safety: a pure function of the file; callable from any thread.
#pragma once

#include <string>
#include <vector>

#include "internal/errors/failure.h"

namespace ferrowind::internal {

// The exported function names of the library at `path`, in symbol table order. Errors:
// "open PATH: REASON", "PATH is not a shared library of this machine", "PATH has a
// damaged symbol table".
Expected<std::vector<std::string>> ExportedFunctions(const std::string& path);

}  // namespace ferrowind::internal
