// Writing a file whose name came from elsewhere (a package, a movie) into a folder the caller
// chose. Someone who can write into that folder may have planted links in it; the write must not
// follow them out. The folder itself is opened as given: it is the caller's choice, link or not.
// Below it, every part of the name is walked one at a time and must be a real folder (or the
// final file), never a link.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// strRelative is split at '/' (and at '\\' too on Windows). A name that is absolute or has an
// empty, "." or ".." part is refused. Missing folders on the way are created when bCreateFolders,
// otherwise the call fails. The file is created or emptied; an existing one must be a regular
// file with no other name, so neither a device, a pipe nor a hard-linked file is written to.
// Returns a stream for writing that the caller closes with fclose, or null with a one-line reason
// in strError (UTF-8), naming the part that stopped it.
FILE* OpenForWritingBeneath(const std::wstring& strFolder, const std::wstring& strRelative,
                            bool bCreateFolders, std::string& strError);

// The same walk for a file that must be new: an existing name, a link included, fails. The file
// and any folder created on the way are accessible to their owner only.
FILE* CreateFreshBeneath(const std::wstring& strFolder, const std::wstring& strRelative,
                         bool bCreateFolders, std::string& strError);

// A path chosen outright, links in it followed as whoever made them meant; only a regular file
// is written to (created or emptied), so a device is never truncated nor a pipe waited on.
FILE* OpenRegularForWriting(const std::wstring& strPath, std::string& strError);

// Writes the bytes and closes the stream (also when fp is the null a failed open returned); true
// only when everything reached the file.
bool WriteAllAndClose(FILE* fp, const void* pv, std::size_t length);

// The parts of strRelative between any of strSeparators; false, with the reason, for an absolute
// name or one with an empty, "." or ".." part. Shared by the platform walks.
bool SplitBeneathName(const std::wstring& strRelative, const std::wstring& strSeparators,
                      std::vector<std::wstring>& vParts, std::string& strError);
