// Windows' headers turn CopyFile, DeleteFile and GetTempPath into macros, which would rename
// CSystem's members in some translation units and not in others. Pull the headers in once here
// and drop those names so every unit sees the same members.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef CopyFile
#undef DeleteFile
#undef GetTempPath
#endif
