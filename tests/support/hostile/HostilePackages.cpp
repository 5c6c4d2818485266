#include "hostile/HostilePackages.h"

#include <algorithm>
#include <zlib.h>

namespace kiv::hostile {
namespace {

using kiv::package::FormSource;
using kiv::package::PackageSource;
using kiv::package::StoredImage;
using Bytes = std::vector<unsigned char>;

Bytes Movie(unsigned char version)
{
    Bytes movie(64, 0x11);
    const unsigned char header[] = {'F', 'W', 'S', version};
    std::copy(std::begin(header), std::end(header), movie.begin());
    return movie;
}

PackageSource Base(const std::string& title)
{
    PackageSource source;
    source.title = title;
    FormSource form;
    form.name = "main";
    form.swf = Movie(10);
    source.forms = {form};
    source.files = {{"readme.txt", {1, {'o', 'k'}}}};
    return source;
}

StoredImage Image(const Bytes& raw, int statedLength)
{
    return StoredImage{DeflatedZeros(raw, 0), statedLength};
}

} // namespace

Bytes DeflatedZeros(const Bytes& head, std::size_t zeros)
{
    z_stream stream{};
    Bytes out;
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) {
        return out;
    }
    const Bytes zeroPiece(std::size_t{1} << 20, 0);
    Bytes buffer(std::size_t{1} << 16);
    const auto feed = [&](const unsigned char* data, std::size_t length, int flush) {
        stream.next_in = const_cast<unsigned char*>(data);
        stream.avail_in = static_cast<uInt>(length);
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            out.insert(out.end(), buffer.begin(),
                       buffer.begin() + static_cast<long>(buffer.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    feed(head.data(), head.size(), Z_NO_FLUSH);
    for (std::size_t left = zeros; left > 0;) {
        const std::size_t n = std::min(left, zeroPiece.size());
        feed(zeroPiece.data(), n, Z_NO_FLUSH);
        left -= n;
    }
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

StoredImage BombImage(std::size_t inflatedBytes)
{
    const Bytes head = {'B', 'M'};
    const std::size_t zeros = inflatedBytes > head.size() ? inflatedBytes - head.size() : 0;
    return StoredImage{DeflatedZeros(head, zeros), static_cast<int>(head.size() + zeros)};
}

std::vector<SHostilePackage> HostilePackages(std::size_t bombBytes)
{
    std::vector<SHostilePackage> set;
    const Bytes bitmap = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8};

    {
        SHostilePackage p{"splash-bomb", "a splash image that inflates far beyond its size",
                          Base("bomb")};
        p.source.storedSplash = BombImage(bombBytes);
        set.push_back(std::move(p));
    }
    {
        SHostilePackage p{"mask-bomb", "a window mask that inflates far beyond its size",
                          Base("mask bomb")};
        p.source.forms[0].storedMask = BombImage(bombBytes);
        set.push_back(std::move(p));
    }
    {
        SHostilePackage p{"splash-stated-long", "a splash image shorter than its stated length",
                          Base("stated long")};
        p.source.storedSplash = Image(bitmap, static_cast<int>(bitmap.size()) + 100);
        set.push_back(std::move(p));
    }
    {
        SHostilePackage p{"tray-stated-short", "a tray icon longer than its stated length",
                          Base("stated short")};
        p.source.storedTrayIcon = Image(bitmap, 4);
        set.push_back(std::move(p));
    }
    {
        SHostilePackage p{"splash-cut", "a splash stream that stops in the middle", Base("cut")};
        Bytes noise(std::size_t{1} << 16);
        std::uint32_t x = 0x9E3779B9u;
        for (unsigned char& b : noise) {
            x = x * 1664525u + 1013904223u;
            b = static_cast<unsigned char>(x >> 24);
        }
        StoredImage image = Image(noise, static_cast<int>(noise.size()));
        image.deflated.resize(image.deflated.size() / 2);
        p.source.storedSplash = image;
        set.push_back(std::move(p));
    }
    {
        SHostilePackage p{"names-climbing", "library names that climb out of the folder",
                          Base("climbing")};
        p.source.files = {{"../../escaped.txt", {1, {'x'}}},
                          {"/etc/absolute.txt", {1, {'x'}}},
                          {"sub/../../up.txt", {1, {'x'}}},
                          {"C:\\drive.txt", {1, {'x'}}}};
        set.push_back(std::move(p));
    }
    {
        SHostilePackage p{"names-too-long", "names longer than a file system allows",
                          Base("long names")};
        p.source.forms[0].name = std::string(300, 'f');
        p.source.files = {{std::string(300, 'a') + ".txt", {1, {'1'}}},
                          {std::string(300, 'a') + ".txt2", {1, {'2'}}}};
        std::string accented;
        for (int i = 0; i < 200; ++i) {
            accented += "\xC3\xA9";
        }
        p.source.files.push_back({accented, {1, {'4'}}});
        set.push_back(std::move(p));
    }
    {
        SHostilePackage p{"names-alike", "names that become the same once made safe",
                          Base("alike")};
        p.source.files = {
            {"a/b", {1, {'1'}}}, {"a\\b", {1, {'2'}}}, {"a:b", {1, {'3'}}}, {"a_b", {1, {'4'}}}};
        set.push_back(std::move(p));
    }
    return set;
}

} // namespace kiv::hostile
