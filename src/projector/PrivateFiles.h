// The run's temporary folder holds the unscrambled movies: only the user running the application
// may read it. Other users get no access to the folder, nor to a file in it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace kiv::projector {

// Creates the folder, which must not exist yet, with access for its owner only.
bool CreatePrivateFolder(const std::wstring& strPath);
// Writes a new file of that name into the run's folder, readable and writable by its owner only
// from the moment it exists. A name already there, a link included, is not written through.
bool WritePrivateFile(const std::wstring& strFolder, const std::wstring& strName, const void* pv,
                      std::size_t length);

// The same, with the bytes handed over in pieces by `produce`, which gets the function that writes
// one piece; true only when the producer and every write succeeded.
using PieceWriter = std::function<bool(const unsigned char*, std::size_t)>;
bool WritePrivateFileFrom(const std::wstring& strFolder, const std::wstring& strName,
                          const std::function<bool(const PieceWriter&)>& produce);

} // namespace kiv::projector
