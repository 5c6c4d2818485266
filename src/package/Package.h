// The package: application settings, forms, modules, Library files and variables, read into
// memory once at start-up.
#pragma once

#include "package/PackageEnums.h"

#include <map>
#include <string>
#include <vector>

class CSysFile;
class CEncryptedString;
class CPackageBinary;
class CPackageForm;

class CPackage
{
public:
    CPackage() = default;
    ~CPackage();
    CPackage(const CPackage&) = delete;
    CPackage& operator=(const CPackage&) = delete;

    // Reads one package record from the file's current position (the first argument carries
    // nothing). Starts from an empty package; on failure the members read so far stay filled in.
    bool Read(unsigned, CSysFile& file);

    // Lookups by exact name; null when absent. The package keeps ownership.
    CPackageBinary* FindFile(const std::wstring& name) const;
    CEncryptedString* FindSecureVar(const std::wstring& name) const;
    CEncryptedString* FindGlobalVar(const std::wstring& name) const;

    // The wide-character size the enciphered variables were made with (2: the Windows flavour,
    // 4: the Mac one), from the first stored ciphertext that tells; 0 when none does.
    unsigned GetEvidentWideCharSize() const;

    // Appends a form record; the package takes ownership.
    void AddForm(CPackageForm* form);

    // New buffers (array-allocated, the caller frees) with the inflated image; false when there
    // is no image data or it does not inflate.
    bool UnpackSplashToRam(unsigned char** pp, int& length) const;
    bool UnpackTrayIconToRam(unsigned char** pp, int& length) const;

    // Frees every record and buffer, empties the lists and maps and resets the settings.
    void Close();

    kiv::package::EProjectType GetProjectType() const
    {
        return static_cast<kiv::package::EProjectType>(m_projectType);
    }

    int m_packageVersion = 0; // as stored, for inspection only
    int m_projectType = 0;    // EProjectType
    std::wstring m_strTitle;
    std::wstring m_strReserved1;
    bool m_bTrayIcon = false;
    bool m_bTaskbarButton = false;
    bool m_bSplash = false;
    std::wstring m_strReserved2;
    int m_splashWidth = 0;
    int m_splashHeight = 0;
    int m_splashTime = 0;
    std::vector<CPackageForm*> m_vPackageForms;
    std::vector<CPackageBinary*> m_vModules;
    std::map<std::wstring, CEncryptedString*> m_mSecureVars;
    std::map<std::wstring, CPackageBinary*> m_mFiles;
    std::vector<CEncryptedString*> m_vReservedStrings;
    // Not consulted by the runtime; kept for inspection.
    int m_reservedNumbers[4] = {0, 0, 0, 0};
    bool m_bReservedFlag = false;
    std::wstring m_strReserved3;
    int m_reservedAfterPassword = 0;
    bool m_bPassword = false;
    int m_splashLength = 0; // stored (compressed) byte count
    int m_splashSize = 0;   // inflated byte count
    int m_splashOffset = 0; // where the field starts in the file, for messages
    unsigned char* m_pSplash = nullptr;
    std::wstring m_strPassword;
    int m_trayIconLength = 0;
    int m_trayIconSize = 0;
    int m_trayIconOffset = 0;
    unsigned char* m_pTrayIcon = nullptr;
    std::map<std::wstring, CEncryptedString*> m_mGlobalVars;
    std::wstring m_strText[7];
    bool m_bReserved = false;
};
