// Where the movie's file requests lead: the pseudo-host prefix and "file://" name files beneath
// the current folder, and nothing beyond it.
#include "winrunner/ResourceHandler.h"

#include <gtest/gtest.h>

namespace kiv::winrunner::test {
namespace {

struct PathCase
{
    const wchar_t* url;
    const wchar_t* folder;
    const wchar_t* path; // empty: refused
};

class ResourcePathCases : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(ResourcePathCases, NameTheFileOrRefuse)
{
    EXPECT_EQ(ResourcePath(GetParam().url, GetParam().folder), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, ResourcePathCases,
    ::testing::Values(
        // The prefix gives way to the folder, with one separator between them.
        PathCase{L"http://kiv/movie.swf", L"C:\\app", L"C:\\app\\movie.swf"},
        PathCase{L"http://kiv/movie.swf", L"C:\\app\\", L"C:\\app\\movie.swf"},
        PathCase{L"http://kiv/sub/a.txt", L"C:\\app", L"C:\\app\\sub/a.txt"},
        // "file://" puts the folder right in front and turns the slashes round.
        PathCase{L"file:///sub/a.txt", L"C:\\app", L"C:\\app\\sub\\a.txt"},
        // Another host or scheme, or a plain path, is tried as it is.
        PathCase{L"http://example.com/a.txt", L"C:\\app", L"http://example.com/a.txt"},
        PathCase{L"C:\\elsewhere\\a.txt", L"C:\\app", L"C:\\elsewhere\\a.txt"},
        // Out of the folder: refused.
        PathCase{L"http://kiv/../secret.txt", L"C:\\app", L""},
        PathCase{L"http://kiv/sub\\..\\..\\secret.txt", L"C:\\app", L""},
        PathCase{L"http://kiv/C:/windows/win.ini", L"C:\\app", L""},
        PathCase{L"file:///../secret.txt", L"C:\\app", L""},
        // A name that merely starts with two dots is a name.
        PathCase{L"http://kiv/..notes.txt", L"C:\\app", L"C:\\app\\..notes.txt"}));

} // namespace
} // namespace kiv::winrunner::test
