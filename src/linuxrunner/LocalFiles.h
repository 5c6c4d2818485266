// Files a movie reads from the machine: beside it in the application's folder, or anywhere by
// an absolute path. Only regular files are opened, so a request never waits on a pipe, reads a
// device or lists a folder.
#pragma once

#include <cstdint>
#include <string>

namespace kiv::linuxhost {

struct SOpenedFile
{
    int fd = -1; // the caller closes it
    std::uint64_t size = 0;
};

enum class EOpenOutcome {
    Opened,
    Missing, // nothing by that name: the movie's ordinary failed load
    Refused, // something is there that is not served; strError says why
};

// strName is relative, its parts joined with '/' (see FileNameFromUrlPath). Links are followed,
// but the file reached must lie inside the folder: one that leads out is refused.
EOpenOutcome OpenFileBeneath(const std::string& strFolder, const std::string& strName,
                             SOpenedFile& file, std::string& strError);

// strPath is absolute; links are followed wherever they lead.
EOpenOutcome OpenRegularFile(const std::string& strPath, SOpenedFile& file, std::string& strError);

// The folder a movie's relative URLs are answered from: the one holding the resource folder
// (APP for APP/Resources), where the application's program and its own files sit.
std::string ApplicationFolderOf(const std::string& strResources);

} // namespace kiv::linuxhost
