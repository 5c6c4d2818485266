// The application's identity: stable for one package, apart for two, usable as a folder name.
#include "linuxrunner/AppIdentity.h"

#include <gtest/gtest.h>

namespace kiv::linuxhost {
namespace {

// Each case gives a title and the data file's path, then checks the name and slug. An empty title
// takes the folder above Resources, or the file's own folder, and "Application" when there is no
// folder at all. The slug keeps lowercase ASCII letters and digits, joins other runs with one
// hyphen and trims hyphens at the ends. A title with none left gives "kiv-application".
TEST(AppIdentityTest, NamesComeFromTheTitleOrTheApplicationsFolder)
{
    struct SCase
    {
        const char* pTitle;
        const char* pPath;
        const char* pName;
        const char* pSlug;
    };
    const SCase cases[] = {
        {"My Notes 2", "/opt/notes/Resources/kiv.dat", "My Notes 2", "my-notes-2"},
        {"", "/opt/Paint Box/Resources/kiv.dat", "Paint Box", "paint-box"},
        {"", "/home/u/apps/kiv.dat", "apps", "apps"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "/a/b/kiv.dat", "\xE6\x97\xA5\xE6\x9C\xAC", "kiv-application"},
        {"--Odd//Name--", "/x/kiv.dat", "--Odd//Name--", "odd-name"},
        {"", "kiv.dat", "Application", "application"},
    };
    for (const SCase& c : cases) {
        const SAppIdentity identity = AppIdentityFor(c.pTitle, c.pPath);
        EXPECT_EQ(identity.strName, c.pName) << c.pPath;
        EXPECT_EQ(identity.strSlug, c.pSlug) << c.pPath;
        // The key is the slug, a hyphen and 16 more characters: "my-notes-2" has 10 characters, so
        // its key has 27.
        EXPECT_EQ(identity.strKey.rfind(identity.strSlug + "-", 0), 0U) << identity.strKey;
        EXPECT_EQ(identity.strKey.size(), identity.strSlug.size() + 17) << identity.strKey;
        EXPECT_EQ(identity.strKey.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"),
                  std::string::npos);
    }
}

TEST(AppIdentityTest, OnePackageKeepsItsKeyAndTwoNeverShareOne)
{
    const SAppIdentity first = AppIdentityFor("Same", "/opt/one/Resources/kiv.dat");
    EXPECT_EQ(first.strKey, AppIdentityFor("Same", "/opt/one/Resources/kiv.dat").strKey);
    // Same title, other path: the key depends on the package's location as well as its title.
    EXPECT_NE(first.strKey, AppIdentityFor("Same", "/opt/two/Resources/kiv.dat").strKey);
    // A long title still gives a folder name of a sensible length.
    EXPECT_LE(AppIdentityFor(std::string(500, 'a'), "/x/kiv.dat").strKey.size(), 48U + 17U);
}

} // namespace
} // namespace kiv::linuxhost
