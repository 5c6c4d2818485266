// The runner's own options, before "--" (or the first word that does not start with "-");
// everything after them belongs to the application.
#pragma once

#include "linuxrunner/FormPage.h"

#include <string>
#include <vector>

struct SLinuxOptions
{
    enum class EAction { Run, Help, Version };

    EAction action = EAction::Run;
    // The folder holding "kiv.dat" (--resources, or APP/Resources of --bundle APP). Empty: the
    // Resources folder beside the program.
    std::wstring strResources;
    // The player's files (ruffle.js and its wasm). Empty: "player" beside the program.
    std::string strPlayer;
    // Calls go over the web extension's socket (otherwise synchronous requests); the
    // extension's folder (empty: "webext" beside the program).
    bool bSocketChannel = true;
    std::string strWebExtensions;
    // Every dispatcher call and result on stdout.
    bool bTrace = false;
    bool bQuiet = false;
    // For measurements: every change of a page's document title on stdout ("page-title ID
    // TEXT"), and pages without the bridge (the player and the movie alone).
    bool bPageTitles = false;
    bool bBarePages = false;
    // Every trace line of every form's movie on stderr ("trace [FORM] TEXT").
    bool bTraceMovie = false;
    // Ruffle's log level in the page.
    std::string strLogLevel = "error";
    // The player's renderer; auto picks by what the system has.
    kiv::linuxhost::ERenderer renderer = kiv::linuxhost::ERenderer::Auto;
    // The program path first, then the application's parameters.
    std::vector<std::wstring> vApplicationArguments;
};

// vArguments holds the program path first. False with a one-line reason on a usage error.
bool ParseLinuxOptions(const std::vector<std::wstring>& vArguments, SLinuxOptions& options,
                       std::wstring& strError);
std::wstring LinuxUsage();
std::wstring LinuxHelp();
