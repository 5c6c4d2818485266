// refgen: writes the authors' reference (docs/reference) from the runtime's tables, or checks
// that the committed pages are what the tables give today.
//
//   refgen --out DIR               write every generated page into DIR
//   refgen --check DIR --out TMP   write them into TMP and compare with the pages in DIR
#include "refgen/Reference.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

bool WritePages(const std::vector<kiv::refgen::SPage>& pages, const fs::path& folder)
{
    for (const kiv::refgen::SPage& page : pages) {
        const fs::path path = folder / page.fileName;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << page.text;
        if (!out) {
            std::cerr << "refgen: cannot write " << path.string() << "\n";
            return false;
        }
    }
    return true;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t FirstDifferentLine(const std::string& a, const std::string& b)
{
    std::size_t line = 1;
    for (std::size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) {
        line += a[i] == '\n' ? 1 : 0;
    }
    return line;
}

// Every generated page must be in the folder as written, and no page the generator no longer
// writes may be left there. Hand-written pages live in subfolders and are not compared.
bool Compare(const std::vector<kiv::refgen::SPage>& pages, const fs::path& fresh,
             const fs::path& committed)
{
    bool bSame = true;
    std::set<std::string> names;
    for (const kiv::refgen::SPage& page : pages) {
        names.insert(page.fileName);
        const fs::path path = committed / page.fileName;
        if (!fs::exists(path)) {
            std::cerr << "refgen: " << path.string() << " is missing\n";
            bSame = false;
        } else if (ReadFile(path) != ReadFile(fresh / page.fileName)) {
            std::cerr << "refgen: " << path.string() << " differs from the tables from line "
                      << FirstDifferentLine(ReadFile(path), ReadFile(fresh / page.fileName))
                      << "\n";
            bSame = false;
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(committed)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && entry.path().extension() == ".md" &&
            names.count(name) == 0) {
            std::cerr << "refgen: " << entry.path().string() << " is no longer generated\n";
            bSame = false;
        }
    }
    if (!bSame) {
        std::cerr << "refgen: regenerate with `cmake --build BUILD --target reference-docs` and "
                     "commit the pages\n";
    }
    return bSame;
}

int Usage()
{
    std::cerr << "usage: refgen --out DIR\n       refgen --check DIR --out TMP\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    fs::path out;
    fs::path check;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--out") {
            out = argv[i + 1];
        } else if (option == "--check") {
            check = argv[i + 1];
        } else {
            return Usage();
        }
    }
    if (out.empty() || argc % 2 == 0) {
        return Usage();
    }
    try {
        const std::vector<kiv::refgen::SPage> pages = kiv::refgen::BuildReference();
        if (!WritePages(pages, out)) {
            return 1;
        }
        if (!check.empty() && !Compare(pages, out, check)) {
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "refgen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
