// How much of a file is left to read, so that counts read from a file can be checked against the
// file before they decide how much memory to take.
#pragma once

class CSysFile;

namespace kiv::encryption {

// Bytes between the file's position and its end, or -1 when the stream cannot tell.
long long BytesLeftInFile(CSysFile& file);

} // namespace kiv::encryption
