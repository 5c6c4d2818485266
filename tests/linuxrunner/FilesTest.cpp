// What a movie's URLs for files reach: relative ones the package's library files, then the
// application's folder (never above it, nor through a link that leads out); file: URLs and
// absolute paths the machine's regular files. Pictures show as a page with the player alone
// shows them.
#include "LinuxRunnerFixture.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace kiv::linuxhost::test {
namespace {

class FilesTest : public LinuxRunnerTest
{
protected:
    static Bytes FilesMovie() { return ReadAll(KIV_FILES_TEST_MOVIE); }

    // A 40x40 picture of one colour, as ImageMagick writes it.
    Bytes Picture(const std::string& strColour) const
    {
        const fs::path path = m_root / "picture.png";
        Capture("convert -size 40x40 xc:" + strColour + " png24:" + path.string());
        return ReadAll(path);
    }

    static void WriteText(const fs::path& path, const std::string& strText)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << strText;
    }

    static package::BinarySource Binary(const Bytes& bytes)
    {
        package::BinarySource file;
        file.data = bytes;
        return file;
    }

    // Bounds a hang only: the picture shows once the player has drawn it.
    std::string PixelOnceItIs(int x, int y, const std::string& strExpected)
    {
        std::string strPixel;
        for (int attempt = 0; attempt < 600 && strPixel != strExpected; ++attempt) {
            strPixel = Pixel(x, y);
            if (strPixel != strExpected) {
                std::this_thread::sleep_for(100ms);
            }
        }
        return strPixel;
    }

    void End()
    {
        Signal(SIGTERM);
        EXPECT_EQ(Finish(), 0);
    }
};

TEST_F(FilesTest, RelativeUrlsReadTheLibraryThenTheApplicationsFolderAndNoFurther)
{
    const fs::path app = m_root / m_strApp;
    WriteText(app / "data" / "sibling.xml", "sibling one");
    WriteText(app / "same.txt", "from the folder");
    WriteText(m_root / "outside.txt", "outside");
    fs::create_symlink("data/sibling.xml", app / "inlink.txt");
    fs::create_symlink(m_root / "outside.txt", app / "link.txt");
    fs::copy_file(KIV_FILES_CHILD_MOVIE, app / "child.swf");
    package::PackageSource source = Package({Form("main", FilesMovie())});
    const std::string strSame = "from the library";
    source.files.emplace_back("same.txt", Binary(Bytes(strSame.begin(), strSame.end())));

    const struct
    {
        const char* url;
        const char* result;
    } cases[] = {
        {"data/sibling.xml?nocache=1#top", "TEXT sibling one"},
        {"data\\sibling.xml", "TEXT sibling one"},
        {"http://kiv/data/sibling.xml", "TEXT sibling one"},
        // The title travels with the wire's escapes.
        {"hello.txt", "TEXT Hello@co@ library"},
        {"same.txt", "TEXT from the library"},
        {"inlink.txt", "TEXT sibling one"},
        {"link.txt", "IOERROR"},
        {"../outside.txt", "IOERROR"},
        {"..\\outside.txt", "IOERROR"},
        {"data", "IOERROR"},
        {"missing.txt", "IOERROR"},
        {"child.swf", "SHOWN 40x40"},
    };
    std::string strList;
    std::string strExpected;
    for (const auto& c : cases) {
        strList += (strList.empty() ? "" : "|") + std::string(c.url);
        strExpected += (strExpected.empty() ? "" : ";") + std::string(c.result);
    }
    Run(source, {strList});
    EXPECT_EQ(NextTitle(), strExpected);
    // The child movie is drawn where the movie put it.
    EXPECT_EQ(PixelOnceItIs(60, 70, "#00FF00"), "#00FF00");
    End();
    EXPECT_NE(ErrorText().find("not served to the movie: link.txt: leads out of the "
                               "application's folder"),
              std::string::npos)
        << ErrorText();
}

// XML.load("data/sibling.xml") with onData setting the title: a Flash 8 movie, behind the loader.
Bytes Flash8XmlMovie()
{
    avm1::CActionAssembler a;
    a.Push({"_root"});
    a.GetVariable();
    a.Push({"x", 0, "XML"});
    a.NewObject();
    a.SetMember();
    a.Push({"_root"});
    a.GetVariable();
    a.Push({"x"});
    a.GetMember();
    a.Push({"onData"});
    a.DefineFunction("", {"src"}, [&](avm1::CActionAssembler& f) {
        f.Push({"F8 ", "src"});
        f.GetVariable();
        f.Add2();
        CallApplication(f, "settitle", 1);
        f.Pop();
    });
    a.SetMember();
    a.Push({"data/sibling.xml", 1, "_root"});
    a.GetVariable();
    a.Push({"x"});
    a.GetMember();
    a.Push({"load"});
    a.CallMethod();
    a.Pop();
    a.Stop();
    return Flash8MovieOf(a);
}

TEST_F(FilesTest, AFlash8MovieReadsAFileBesideIt)
{
    WriteText(m_root / m_strApp / "data" / "sibling.xml", "sibling one");
    Run(Package({Form("main", Flash8XmlMovie())}), {});
    EXPECT_EQ(NextTitle(), "F8 sibling one");
    End();
}

TEST_F(FilesTest, ALibraryPictureShowsAsItDoesInAPageWithThePlayerAlone)
{
    package::PackageSource source = Package({Form("main", FilesMovie())});
    source.files.emplace_back("pics/red.png", Binary(Picture("#FF0000")));
    // The same name in the folder loses to the library's copy.
    const fs::path folderCopy = m_root / m_strApp / "pics" / "red.png";
    fs::create_directories(folderCopy.parent_path());
    {
        const Bytes blue = Picture("#0000FF");
        std::ofstream(folderCopy, std::ios::binary)
            .write(reinterpret_cast<const char*>(blue.data()),
                   static_cast<std::streamsize>(blue.size()));
    }
    Run(source, {"pics/red.png"});
    EXPECT_EQ(NextTitle(), "SHOWN 40x40");
    // The form's client area starts at (40, 50) without a window manager.
    EXPECT_EQ(PixelOnceItIs(60, 70, "#FF0000"), "#FF0000");
    EXPECT_EQ(Pixel(100, 70), "#3366CC");
    End();

    // Without the bridge the movie shows the same picture by itself.
    Run(source, {}, {"--bare-pages"});
    EXPECT_EQ(PixelOnceItIs(60, 70, "#FF0000"), "#FF0000");
    End();
}

TEST_F(FilesTest, AnExtractedPictureLoadsByItsFileUrlAndByItsPath)
{
    package::PackageSource source = Package({Form("main", FilesMovie())});
    source.files.emplace_back("pics/red.png", Binary(Picture("#FF0000")));
    const fs::path target = m_root / "extracted dir" / "red.png";
    fs::create_directories(target.parent_path());
    const std::string strFileUrl = "file://" + m_root.string() + "/extracted%20dir/red.png";
    Run(source, {strFileUrl + "|" + target.string() + "|file:///dev/zero.png",
                 "pics/red.png>" + target.string()});
    EXPECT_EQ(NextTitle(), "EXTRACTED;SHOWN 40x40;SHOWN 40x40;IOERROR");
    EXPECT_EQ(PixelOnceItIs(60, 70, "#FF0000"), "#FF0000");
    EXPECT_EQ(PixelOnceItIs(110, 70, "#FF0000"), "#FF0000");
    End();
}

} // namespace
} // namespace kiv::linuxhost::test
