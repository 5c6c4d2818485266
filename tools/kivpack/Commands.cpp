#include "kivpack/Commands.h"

#include "kivpack/Extractor.h"
#include "kivpack/Inspector.h"
#include "kivpack/ManifestReader.h"
#include "kivpack/PackageOpener.h"
#include "kivpack/TerminalProgress.h"
#include "package/Package.h"
#include "package/PackageWriter.h"
#include "system/SysStringHelper.h"

#include <filesystem>
#include <map>

namespace kiv::kivpack {
namespace {

const char kUsage[] =
    "usage:\n"
    "  kivpack build MANIFEST.json -o OUT                 bare package\n"
    "  kivpack build MANIFEST.json -o OUT --runtime EXE   OUT = EXE + marker + package\n"
    "  kivpack build MANIFEST.json --bundle APP [-o OUT]  APP/Contents/Resources/kiv.dat\n"
    "  kivpack inspect FILE [--json] [--show-secrets]\n"
    "  kivpack extract FILE -d DIR [--show-secrets]\n"
    "FILE is a bare package, a runtime with a package appended, or a bundle folder.\n";

struct Arguments
{
    std::vector<std::string> positional;
    std::map<std::string, std::string> values; // options that take a value
    std::map<std::string, bool> flags;
    std::string problem;
};

// `valued` options take the next argument; `switches` stand alone; anything else is refused.
Arguments Parse(const std::vector<std::string>& args, std::initializer_list<const char*> valued,
                std::initializer_list<const char*> switches)
{
    Arguments parsed;
    auto isOneOf = [](const std::string& arg, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (arg == name) {
                return true;
            }
        }
        return false;
    };
    for (std::size_t i = 1; i < args.size() && parsed.problem.empty(); ++i) {
        const std::string& arg = args[i];
        if (isOneOf(arg, valued)) {
            if (i + 1 >= args.size()) {
                parsed.problem = "missing value after " + arg;
            } else if (parsed.values.count(arg) != 0) {
                parsed.problem = arg + " given twice";
            } else {
                parsed.values[arg] = args[++i];
            }
        } else if (isOneOf(arg, switches)) {
            parsed.flags[arg] = true;
        } else if (!arg.empty() && arg[0] == '-') {
            parsed.problem = "unknown option " + arg;
        } else {
            parsed.positional.push_back(arg);
        }
    }
    return parsed;
}

std::wstring Wide(const std::string& text)
{
    return CSysStringHelper::GetSingleton().FromUTF8(text);
}

int Usage(std::ostream& err, const std::string& problem)
{
    err << "kivpack: " << problem << "\n" << kUsage;
    return kExitUsage;
}

std::string Summary(const kiv::package::PackageSource& source)
{
    return std::to_string(source.forms.size()) + " form(s), " +
           std::to_string(source.modules.size()) + " module(s), " +
           std::to_string(source.files.size()) + " library file(s), " +
           std::to_string(source.globalVars.size()) + " global and " +
           std::to_string(source.secureVars.size()) + " secure variable(s); package version " +
           std::to_string(source.version) + ", " + (source.wideCharSize == 4 ? "mac" : "windows") +
           " target";
}

int Build(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
          bool showProgress)
{
    const Arguments parsed = Parse(args, {"-o", "--runtime", "--bundle"}, {});
    if (!parsed.problem.empty()) {
        return Usage(err, parsed.problem);
    }
    if (parsed.positional.size() != 1) {
        return Usage(err, "build takes one manifest");
    }
    const bool runtime = parsed.values.count("--runtime") != 0;
    const bool bundle = parsed.values.count("--bundle") != 0;
    const bool output = parsed.values.count("-o") != 0;
    if (runtime && bundle) {
        return Usage(err, "--runtime and --bundle exclude each other");
    }
    if (!output && !bundle) {
        return Usage(err, "no output: give -o OUT or --bundle APP");
    }

    kiv::package::PackageSource source;
    std::string error;
    CManifestReader manifest;
    if (!manifest.Read(parsed.positional[0], bundle ? Flavour::Mac : Flavour::Windows, source,
                       error)) {
        err << "kivpack: " << error << "\n";
        return kExitFailed;
    }
    for (const std::string& warning : manifest.Warnings()) {
        err << "kivpack: warning: " << parsed.positional[0] << ": " << warning << "\n";
    }

    CTerminalProgress progress(err, showProgress);
    auto report = [&progress](std::uint64_t done, std::uint64_t total) {
        progress.Update(done, total);
    };
    using kiv::package::CPackageWriter;
    std::vector<std::string> written;
    bool ok = true;
    if (bundle) {
        const std::string& app = parsed.values.at("--bundle");
        ok = CPackageWriter::WriteToBundle(source, Wide(app), error, report);
        written.push_back(
            (std::filesystem::u8path(app) / "Contents" / "Resources" / "kiv.dat").u8string());
    }
    if (ok && output) {
        const std::string& target = parsed.values.at("-o");
        ok = runtime ? CPackageWriter::AppendToProgram(source, Wide(parsed.values.at("--runtime")),
                                                       Wide(target), error, report)
                     : CPackageWriter::WritePackageFile(source, Wide(target), error, report);
        written.push_back(target);
    }
    progress.Finish();
    if (!ok) {
        err << "kivpack: " << written.back() << ": " << error << "\n";
        return kExitFailed;
    }
    for (const std::string& path : written) {
        out << "kivpack: wrote " << path << " (" << Summary(source) << ")\n";
    }
    return kExitOk;
}

int Inspect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const Arguments parsed = Parse(args, {}, {"--json", "--show-secrets"});
    if (!parsed.problem.empty()) {
        return Usage(err, parsed.problem);
    }
    if (parsed.positional.size() != 1) {
        return Usage(err, "inspect takes one file");
    }
    CPackage package;
    PackageOrigin origin;
    std::string error;
    if (!OpenPackage(parsed.positional[0], package, origin, error)) {
        err << "kivpack: " << error << "\n";
        return kExitFailed;
    }
    const auto description =
        DescribePackage(package, origin, parsed.flags.count("--show-secrets") != 0);
    if (parsed.flags.count("--json") != 0) {
        out << description.dump(2) << "\n";
    } else {
        out << FormatDescription(description);
    }
    return kExitOk;
}

int Extract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const Arguments parsed = Parse(args, {"-d"}, {"--show-secrets"});
    if (!parsed.problem.empty()) {
        return Usage(err, parsed.problem);
    }
    if (parsed.positional.size() != 1 || parsed.values.count("-d") == 0) {
        return Usage(err, "extract takes one file and -d DIR");
    }
    CPackage package;
    PackageOrigin origin;
    std::string error;
    if (!OpenPackage(parsed.positional[0], package, origin, error)) {
        err << "kivpack: " << error << "\n";
        return kExitFailed;
    }
    CExtractor extractor;
    const bool showSecrets = parsed.flags.count("--show-secrets") > 0;
    const bool ok = extractor.Extract(package, parsed.values.at("-d"), error) &&
                    extractor.WriteManifest(package, showSecrets, error);
    const bool secretsLeftOut =
        !showSecrets && (package.m_bPassword || !package.m_mGlobalVars.empty() ||
                         !package.m_mSecureVars.empty() || !package.m_vReservedStrings.empty());
    for (const std::string& path : extractor.Written()) {
        out << path << "\n";
    }
    for (const std::string& renamed : extractor.Renamed()) {
        err << "kivpack: " << renamed << "\n";
    }
    for (const std::string& problem : extractor.Problems()) {
        err << "kivpack: " << problem << "\n";
    }
    if (!ok) {
        err << "kivpack: " << error << "\n";
        return kExitFailed;
    }
    if (secretsLeftOut) {
        err << "kivpack: manifest.json: variable values and the password are left out (null); "
               "extract with --show-secrets for a manifest that builds the same package\n";
    }
    return extractor.Problems().empty() ? kExitOk : kExitFailed;
}

} // namespace

int RunKivpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool showProgress)
{
    if (args.empty()) {
        return Usage(err, "no command");
    }
    const std::string& command = args[0];
    if (command == "build") {
        return Build(args, out, err, showProgress);
    }
    if (command == "inspect") {
        return Inspect(args, out, err);
    }
    if (command == "extract") {
        return Extract(args, out, err);
    }
    if (command == "help" || command == "--help" || command == "-h") {
        out << kUsage;
        return kExitOk;
    }
    return Usage(err, "unknown command " + command);
}

} // namespace kiv::kivpack
