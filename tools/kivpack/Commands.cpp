#include "kivpack/Commands.h"

#include "kivpack/Extractor.h"
#include "kivpack/Inspector.h"
#include "kivpack/ManifestReader.h"
#include "kivpack/PackageOpener.h"
#include "kivpack/TerminalProgress.h"
#include "package/Package.h"
#include "package/PackageWriter.h"
#include "swfwriter/SwfHeader.h"
#include "system/SysStringHelper.h"

#include "BuildVersion.h"
#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace kiv::kivpack {
namespace {

constexpr const char* kCommands[] = {"build", "inspect", "extract"};
// A manifest gone wrong everywhere still fits on a screen.
constexpr std::size_t kMostErrorsShown = 50;
constexpr char kFileKinds[] =
    "FILE is a bare package, a runtime with a package appended, or a bundle folder.";

struct BuildOptions
{
    std::string manifest;
    std::string output;
    std::string runtime;
    std::string bundle;
    std::string appRuntime;
    std::string plugin;
    std::string extensions;
    bool allowDamagedMovies = false;
};

struct InspectOptions
{
    std::string file;
    bool json = false;
    bool showSecrets = false;
};

struct ExtractOptions
{
    std::string file;
    std::string directory;
    bool showSecrets = false;
};

// The whole command line; the subcommand that was named is the one whose options are filled.
class CCommandLine
{
public:
    CCommandLine()
        : m_pFormatter(std::make_shared<CLI::Formatter>()),
          m_app("kivpack builds packages from a JSON manifest, and inspects and extracts them.",
                "kivpack")
    {
        m_pFormatter->label("Usage", "usage");
        m_pFormatter->label("SUBCOMMAND", "COMMAND");
        m_pFormatter->column_width(34);
        m_app.formatter(m_pFormatter);
        m_app.set_version_flag("--version", std::string("kivpack ") + kiv::settings::kVersion,
                               "Print the version and exit");
        m_app.require_subcommand(1);
        m_app.footer(std::string(kFileKinds) +
                     "\nExit codes: 0 done, 1 failed, 2 usage error.\n"
                     "'kivpack COMMAND --help' shows a command's options.");
        AddBuild();
        AddInspect();
        AddExtract();
    }

    CLI::App& App() { return m_app; }
    CLI::App* Build() const { return m_pBuild; }
    CLI::App* Inspect() const { return m_pInspect; }
    CLI::App* Extract() const { return m_pExtract; }
    const BuildOptions& BuildArgs() const { return m_build; }
    const InspectOptions& InspectArgs() const { return m_inspect; }
    const ExtractOptions& ExtractArgs() const { return m_extract; }

    // The one subcommand named on the command line, or null.
    CLI::App* Chosen() const
    {
        const auto chosen = m_app.get_subcommands();
        return chosen.empty() ? nullptr : chosen.front();
    }
    CLI::App* Named(const std::string& name) const
    {
        for (CLI::App* command : {m_pBuild, m_pInspect, m_pExtract}) {
            if (command->get_name() == name) {
                return command;
            }
        }
        return nullptr;
    }
    std::string Help(const CLI::App* command) const
    {
        return command == nullptr ? m_app.help() : command->help("kivpack");
    }
    std::string UsageLine(const CLI::App* command) const
    {
        if (command == nullptr) {
            return m_pFormatter->make_usage(&m_app, "kivpack");
        }
        return m_pFormatter->make_usage(command, "kivpack " + command->get_name());
    }

private:
    void AddBuild()
    {
        m_pBuild = m_app.add_subcommand("build", "Build a package from a manifest");
        m_pBuild->group("Commands");
        m_pBuild->add_option("MANIFEST", m_build.manifest, "the JSON manifest")
            ->required()
            ->type_name("");
        m_pBuild->add_option("-o,--output", m_build.output, "the file to write")->type_name("OUT");
        m_pBuild
            ->add_option("--runtime", m_build.runtime,
                         "OUT is a copy of EXE, with its mode, and the package")
            ->type_name("EXE");
        m_pBuild->add_option("--bundle", m_build.bundle, "write APP/Contents/Resources/kiv.dat")
            ->type_name("APP");
        m_pBuild
            ->add_option("--app-runtime", m_build.appRuntime,
                         "with --bundle: copy the built macrunner application RUNAPP into APP, "
                         "which then keeps the package where RUNAPP keeps its resources")
            ->type_name("RUNAPP");
        m_pBuild
            ->add_option("--plugin", m_build.plugin,
                         "with --bundle: copy the player bundle into the resources as "
                         "\"flash player.plugin\"")
            ->type_name("PLUGIN");
        m_pBuild
            ->add_option("--extensions", m_build.extensions,
                         "with --bundle: copy the extension bundles of DIR into the resources' "
                         "extensions folder")
            ->type_name("DIR");
        m_pBuild->add_flag("--allow-damaged-movies", m_build.allowDamagedMovies,
                           "build even when a movie is cut short or its compressed body does not "
                           "inflate to its declared length");
        m_pBuild->footer("Layouts:\n"
                         "  kivpack build MANIFEST.json -o OUT                 bare package\n"
                         "  kivpack build MANIFEST.json -o OUT --runtime EXE   EXE + marker + "
                         "package\n"
                         "  kivpack build MANIFEST.json --bundle APP [-o OUT]  "
                         "APP/Contents/Resources/kiv.dat\n"
                         "  kivpack build MANIFEST.json --bundle APP --app-runtime RUNAPP "
                         "[--plugin PLUGIN] [--extensions DIR]\n"
                         "      a runnable application: RUNAPP's program and resources, the "
                         "package, the player and the extensions\n"
                         "Without \"target\" in the manifest, --bundle builds for the mac "
                         "flavour and the others for windows.");
    }

    void AddInspect()
    {
        m_pInspect = m_app.add_subcommand("inspect", "Show every field of a package");
        m_pInspect->group("Commands");
        m_pInspect->add_option("FILE", m_inspect.file, "package, runtime with a package, or bundle")
            ->required()
            ->type_name("");
        m_pInspect->add_flag("--json", m_inspect.json, "print one JSON object");
        m_pInspect->add_flag("--show-secrets", m_inspect.showSecrets,
                             "show variable values and the password");
        m_pInspect->footer(kFileKinds);
    }

    void AddExtract()
    {
        m_pExtract = m_app.add_subcommand("extract", "Write a package's contents out as files");
        m_pExtract->group("Commands");
        m_pExtract->add_option("FILE", m_extract.file, "package, runtime with a package, or bundle")
            ->required()
            ->type_name("");
        m_pExtract->add_option("-d,--directory", m_extract.directory, "the folder to write into")
            ->required()
            ->type_name("DIR");
        m_pExtract->add_flag("--show-secrets", m_extract.showSecrets,
                             "write variable values and the password into manifest.json");
        m_pExtract->footer(std::string(kFileKinds) +
                           "\nNames from the package are made safe: nothing is written outside "
                           "DIR.");
    }

    std::shared_ptr<CLI::Formatter> m_pFormatter;
    CLI::App m_app;
    CLI::App* m_pBuild = nullptr;
    CLI::App* m_pInspect = nullptr;
    CLI::App* m_pExtract = nullptr;
    BuildOptions m_build;
    InspectOptions m_inspect;
    ExtractOptions m_extract;
};

// Only paths pass through here: their bytes must reach the file system unchanged.
std::wstring Wide(const std::string& text)
{
    return CSysStringHelper::GetSingleton().PathFromNative(text);
}

// A usage error: the problem, the command's usage line and where to read more.
int Usage(std::ostream& err, const CCommandLine& line, const CLI::App* command,
          const std::string& problem)
{
    const std::string name = command == nullptr ? "kivpack" : "kivpack " + command->get_name();
    err << "kivpack: " << problem << "\n"
        << line.UsageLine(command) << "run '" << name << " --help' for more\n";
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

// Copies the runtime application, the player and the extensions into options.bundle; resources
// is where the runtime keeps its resources (GNUstep: APP/Resources, macOS: APP/Contents/Resources).
bool AssembleApplication(const BuildOptions& options, std::string& resources, std::string& error)
{
    namespace fs = std::filesystem;
    const fs::path app = fs::u8path(options.bundle);
    fs::path resourceFolder = app / "Contents" / "Resources";
    std::error_code failure;
    if (!options.appRuntime.empty()) {
        const fs::path runtime = fs::u8path(options.appRuntime);
        if (!fs::is_directory(runtime, failure)) {
            error = options.appRuntime + ": not an application folder";
            return false;
        }
        if (!fs::is_directory(runtime / "Contents" / "Resources", failure)) {
            resourceFolder = app / "Resources";
        }
        fs::create_directories(app, failure);
        fs::copy(runtime, app, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 failure);
        if (failure) {
            error = options.bundle + ": cannot copy the runtime in (" + failure.message() + ")";
            return false;
        }
    }
    fs::create_directories(resourceFolder, failure);
    if (!options.plugin.empty()) {
        const fs::path target = resourceFolder / "flash player.plugin";
        fs::create_directories(target, failure);
        fs::copy(fs::u8path(options.plugin), target,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, failure);
        if (failure) {
            error = options.plugin + ": cannot copy the player in (" + failure.message() + ")";
            return false;
        }
    }
    if (!options.extensions.empty()) {
        const fs::path target = resourceFolder / "extensions";
        fs::create_directories(target, failure);
        fs::copy(fs::u8path(options.extensions), target,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, failure);
        if (failure) {
            error =
                options.extensions + ": cannot copy the extensions in (" + failure.message() + ")";
            return false;
        }
    }
    resources = resourceFolder.u8string();
    return true;
}

int Build(const BuildOptions& options, const CCommandLine& line, std::ostream& out,
          std::ostream& err, bool showProgress)
{
    const bool runtime = line.Build()->count("--runtime") != 0;
    const bool bundle = line.Build()->count("--bundle") != 0;
    const bool output = line.Build()->count("--output") != 0;
    if (runtime && bundle) {
        return Usage(err, line, line.Build(), "--runtime and --bundle exclude each other");
    }
    if (!output && !bundle) {
        return Usage(err, line, line.Build(), "no output: give -o OUT or --bundle APP");
    }
    const bool appParts =
        !options.appRuntime.empty() || !options.plugin.empty() || !options.extensions.empty();
    if (appParts && !bundle) {
        return Usage(err, line, line.Build(),
                     "--app-runtime, --plugin and --extensions need --bundle APP");
    }

    kiv::package::PackageSource source;
    std::string error;
    CManifestReader manifest;
    const bool read =
        manifest.Read(options.manifest, bundle ? Flavour::Mac : Flavour::Windows, source, error);
    for (const std::string& warning : manifest.Warnings()) {
        err << "kivpack: warning: " << warning << "\n";
    }
    if (!read) {
        const std::vector<std::string>& errors = manifest.Errors();
        const std::size_t shown = std::min(errors.size(), kMostErrorsShown);
        for (std::size_t i = 0; i < shown; ++i) {
            err << "kivpack: " << errors[i] << "\n";
        }
        if (errors.size() > shown) {
            err << "kivpack: and " << errors.size() - shown << " more\n";
        }
        if (errors.size() > 1) {
            err << "kivpack: " << errors.size() << " errors in " << options.manifest
                << "; nothing was written\n";
        }
        return kExitFailed;
    }

    // The player would show such a movie as a blank window or an error page, long after the
    // build; say so now.
    bool damaged = false;
    for (std::size_t i = 0; i < source.forms.size(); ++i) {
        const std::vector<unsigned char>& swf = source.forms[i].swf;
        const std::string damage = kiv::swf::SwfBodyDamage(swf.data(), swf.size());
        if (!damage.empty()) {
            err << "kivpack: " << (options.allowDamagedMovies ? "warning: " : "") << "form " << i
                << " (\"" << source.forms[i].name << "\"): damaged movie: " << damage << "\n";
            damaged = true;
        }
    }
    if (damaged && !options.allowDamagedMovies) {
        err << "kivpack: nothing was written; --allow-damaged-movies builds it anyway\n";
        return kExitFailed;
    }

    CTerminalProgress progress(err, showProgress);
    auto report = [&progress](std::uint64_t done, std::uint64_t total) {
        progress.Update(done, total);
    };
    using kiv::package::CPackageWriter;
    std::vector<std::string> written;
    bool ok = true;
    if (bundle && appParts) {
        std::string resources;
        ok = AssembleApplication(options, resources, error);
        if (ok) {
            const std::string target = (std::filesystem::u8path(resources) / "kiv.dat").u8string();
            ok = CPackageWriter::WritePackageFile(source, Wide(target), error, report);
            written.push_back(target);
        }
    } else if (bundle) {
        const std::string& app = options.bundle;
        ok = CPackageWriter::WriteToBundle(source, Wide(app), error, report);
        written.push_back(
            (std::filesystem::u8path(app) / "Contents" / "Resources" / "kiv.dat").u8string());
    }
    if (ok && output) {
        const std::string& target = options.output;
        ok = runtime ? CPackageWriter::AppendToProgram(source, Wide(options.runtime), Wide(target),
                                                       error, report)
                     : CPackageWriter::WritePackageFile(source, Wide(target), error, report);
        written.push_back(target);
    }
    progress.Finish();
    if (!ok) {
        err << "kivpack: " << error << "\n";
        return kExitFailed;
    }
    for (const std::string& path : written) {
        out << "kivpack: wrote " << path << " (" << Summary(source) << ")\n";
    }
    return kExitOk;
}

int Inspect(const InspectOptions& options, std::ostream& out, std::ostream& err)
{
    CPackage package;
    PackageOrigin origin;
    std::string error;
    if (!OpenPackage(options.file, package, origin, error)) {
        err << "kivpack: " << error << "\n";
        return kExitFailed;
    }
    const auto description = DescribePackage(package, origin, options.showSecrets);
    if (options.json) {
        // A path given on the command line may hold bytes that are not UTF-8; JSON cannot.
        out << description.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << "\n";
    } else {
        out << FormatDescription(description);
    }
    return kExitOk;
}

int Extract(const ExtractOptions& options, std::ostream& out, std::ostream& err)
{
    CPackage package;
    PackageOrigin origin;
    std::string error;
    if (!OpenPackage(options.file, package, origin, error)) {
        err << "kivpack: " << error << "\n";
        return kExitFailed;
    }
    CExtractor extractor;
    const bool showSecrets = options.showSecrets;
    const bool ok = extractor.Extract(package, options.directory, error) &&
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

bool IsCommand(const std::string& word)
{
    for (const char* command : kCommands) {
        if (word == command) {
            return true;
        }
    }
    return false;
}

} // namespace

int RunKivpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool showProgress)
{
    CCommandLine line;
    if (args.empty()) {
        return Usage(err, line, nullptr, "no command (build, inspect or extract)");
    }
    const std::string& first = args[0];
    if (first == "help") {
        if (args.size() > 2 || (args.size() == 2 && !IsCommand(args[1]))) {
            return Usage(err, line, nullptr, "help takes one command: build, inspect or extract");
        }
        out << line.Help(args.size() == 2 ? line.Named(args[1]) : nullptr);
        return kExitOk;
    }
    if (!first.empty() && first[0] != '-' && !IsCommand(first)) {
        return Usage(err, line, nullptr, "unknown command '" + first + "'");
    }
    // CLI11 takes the words last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        line.App().parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << line.Help(line.Chosen());
        return kExitOk;
    } catch (const CLI::CallForAllHelp&) {
        out << line.Help(line.Chosen());
        return kExitOk;
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << "\n";
        return kExitOk;
    } catch (const CLI::ParseError& problem) {
        CLI::App* command = line.Chosen();
        return Usage(err, line, command,
                     command == nullptr ? "no command (build, inspect or extract)"
                                        : std::string(problem.what()));
    }
    CLI::App* command = line.Chosen();
    if (command == line.Build()) {
        return Build(line.BuildArgs(), line, out, err, showProgress);
    }
    if (command == line.Inspect()) {
        return Inspect(line.InspectArgs(), out, err);
    }
    return Extract(line.ExtractArgs(), out, err);
}

} // namespace kiv::kivpack
