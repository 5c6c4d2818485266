#include "encryption/FileSpace.h"

#include "system/SysFile.h"

namespace kiv::encryption {

long long BytesLeftInFile(CSysFile& file)
{
    const int position = file.Seek(0, CSysFile::KIV_SEEK_CURRENT);
    if (position < 0) {
        return -1;
    }
    const int end = file.Seek(0, CSysFile::KIV_SEEK_END);
    if (file.Seek(position, CSysFile::KIV_SEEK_START) != position || end < position) {
        return -1;
    }
    return static_cast<long long>(end) - position;
}

} // namespace kiv::encryption
