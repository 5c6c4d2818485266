/*
 * Reads the package record field by field in a fixed order, with each later group gated by version
 * so that older packages stop earlier. Template helpers read counted lists and name-keyed maps of
 * heap records that the package owns through raw pointers, and a helper reads the compressed
 * splash and tray-icon fields. Close frees everything and resets the settings. Read calls it
 * first, and so does the destructor. The lookups return pointers that stay owned by the maps, and
 * the unpack methods hand the stored compressed bytes to InflateScrambled.
 */
#include "package/Package.h"

#include "encryption/EncryptedString.h"
#include "package/BlobIo.h"
#include "package/PackageBinary.h"
#include "package/PackageForm.h"
#include "system/FormatConstants.h"
#include "system/SysFile.h"

#include <memory>
#include <new>

namespace {

// Constructs one record, reads it and hands it over only when the read succeeded.
template <typename Record> std::unique_ptr<Record> ReadRecord(CSysFile& file)
{
    // nothrow allocation, so running out of memory reads as a failed record instead of throwing.
    std::unique_ptr<Record> record(new (std::nothrow) Record);
    if (!record || !record->Read(0, file)) {
        return nullptr;
    }
    return record;
}

// A count of 0 or less reads nothing and succeeds. Records are appended to whatever the list
// holds, and on failure those already read stay in it until Close.
template <typename Record> bool ReadRecordList(CSysFile& file, std::vector<Record*>& records)
{
    int count = 0;
    if (!file.ReadInt(count)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<Record> record = ReadRecord<Record>(file);
        if (!record) {
            return false;
        }
        records.push_back(record.release());
    }
    return true;
}

// A later entry of the same name replaces the earlier one.
template <typename Record>
bool ReadNamedRecords(CSysFile& file, std::map<std::wstring, Record*>& records)
{
    int count = 0;
    if (!file.ReadInt(count)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        std::wstring name;
        if (!file.ReadString(name, true)) {
            return false;
        }
        std::unique_ptr<Record> record = ReadRecord<Record>(file);
        if (!record) {
            return false;
        }
        // operator[] inserts a null slot for a new name, and deleting null does nothing, so both
        // first and repeated names go through one path.
        Record*& slot = records[name];
        delete slot;
        slot = record.release();
    }
    return true;
}

// Stored byte count, inflated byte count, then the stored bytes; `offset` is where the field
// starts in the file, for messages about it.
bool ReadCompressedField(CSysFile& file, int& storedLength, int& inflatedSize, unsigned char*& data,
                         int& offset)
{
    // The offset is taken before the two counts, so it marks the start of the whole field.
    offset = file.Seek(0, CSysFile::KIV_SEEK_CURRENT);
    if (!file.ReadInt(storedLength) || !file.ReadInt(inflatedSize)) {
        return false;
    }
    // A stored length of 0 or less means no image. data is left alone and the read succeeds, and
    // inflatedSize keeps whatever was read.
    if (storedLength <= 0) {
        storedLength = 0;
        return true;
    }
    // On a failed read the length is zeroed, so no later step treats the field as holding bytes.
    if (!kiv::package::ReadBytes(file, storedLength, data)) {
        storedLength = 0;
        return false;
    }
    return true;
}

template <typename Record> void DeleteAll(std::vector<Record*>& records)
{
    for (Record* record : records) {
        delete record;
    }
    records.clear();
}

template <typename Record> void DeleteAll(std::map<std::wstring, Record*>& records)
{
    for (auto& entry : records) {
        delete entry.second;
    }
    records.clear();
}

// Returns null for an absent name; the found pointer stays owned by the map.
template <typename Record>
Record* FindByName(const std::map<std::wstring, Record*>& records, const std::wstring& name)
{
    const auto found = records.find(name);
    return found == records.end() ? nullptr : found->second;
}

} // namespace

CPackage::~CPackage()
{
    Close();
}

bool CPackage::Read(unsigned, CSysFile& file)
{
    // Records from an earlier read are freed before reading, so the lists and maps are not
    // appended to twice.
    Close();
    // Large records then stay in the file's mapping, each holding on to it.
    file.MapForViews();
    if (!file.ReadInt(m_packageVersion)) {
        return false;
    }
    // A newer package is read as version 11, so fields beyond those of version 11 are never read.
    // Each "v > n" step reads the fields added at version n + 1. For example, a version 6 package
    // reads through the splash field but not the password.
    const int v = m_packageVersion > kiv::package::kNewestPackageVersion
                      ? kiv::package::kNewestPackageVersion
                      : m_packageVersion;

    bool ok = file.ReadInt(m_projectType) && file.ReadString(m_strTitle, true) &&
              file.ReadString(m_strReserved1, true) && file.ReadBool(m_bTrayIcon) &&
              file.ReadBool(m_bTaskbarButton) && file.ReadBool(m_bSplash) &&
              file.ReadString(m_strReserved2, true) && file.ReadInt(m_splashWidth) &&
              file.ReadInt(m_splashHeight) && file.ReadInt(m_splashTime) &&
              ReadRecordList(file, m_vPackageForms);
    if (ok && v > 1) {
        ok = ReadRecordList(file, m_vModules);
    }
    if (ok && v > 2) {
        ok = ReadNamedRecords(file, m_mSecureVars);
    }
    if (ok && v > 3) {
        ok = ReadNamedRecords(file, m_mFiles);
    }
    if (ok && v > 4) {
        ok = ReadRecordList(file, m_vReservedStrings) && file.ReadInt(m_reservedNumbers[0]) &&
             file.ReadInt(m_reservedNumbers[1]) && file.ReadInt(m_reservedNumbers[2]) &&
             file.ReadInt(m_reservedNumbers[3]) && file.ReadBool(m_bReservedFlag) &&
             file.ReadString(m_strReserved3, true) && file.ReadBool(m_bPassword) &&
             file.ReadInt(m_reservedAfterPassword);
    }
    if (ok && v > 5) {
        ok = ReadCompressedField(file, m_splashLength, m_splashSize, m_pSplash, m_splashOffset);
    }
    if (ok && v > 6) {
        ok = file.ReadString(m_strPassword, true);
    }
    if (ok && v > 7) {
        ok = ReadCompressedField(file, m_trayIconLength, m_trayIconSize, m_pTrayIcon,
                                 m_trayIconOffset);
    }
    if (ok && v > 8) {
        ok = ReadNamedRecords(file, m_mGlobalVars);
    }
    if (ok && v > 9) {
        // Seven strings. After a failure, ok short-circuits and the remaining strings are not
        // read.
        for (std::wstring& text : m_strText) {
            ok = ok && file.ReadString(text, true);
        }
    }
    if (ok && v > 10) {
        ok = file.ReadBool(m_bReserved);
    }
    return ok;
}

CPackageBinary* CPackage::FindFile(const std::wstring& name) const
{
    return FindByName(m_mFiles, name);
}

CEncryptedString* CPackage::FindSecureVar(const std::wstring& name) const
{
    return FindByName(m_mSecureVars, name);
}

CEncryptedString* CPackage::FindGlobalVar(const std::wstring& name) const
{
    return FindByName(m_mGlobalVars, name);
}

unsigned CPackage::GetEvidentWideCharSize() const
{
    // Secure variables are searched before global ones, then the reserved strings; the first
    // non-zero size wins.
    for (const auto* variables : {&m_mSecureVars, &m_mGlobalVars}) {
        for (const auto& entry : *variables) {
            if (const unsigned size = entry.second->EvidentWideCharSize()) {
                return size;
            }
        }
    }
    for (const CEncryptedString* reserved : m_vReservedStrings) {
        if (const unsigned size = reserved->EvidentWideCharSize()) {
            return size;
        }
    }
    return 0;
}

// A null form is ignored instead of being stored.
void CPackage::AddForm(CPackageForm* form)
{
    if (form != nullptr) {
        m_vPackageForms.push_back(form);
    }
}

// With no splash, m_pSplash is null and the stored length is 0; what that returns is up to
// InflateScrambled.
bool CPackage::UnpackSplashToRam(unsigned char** pp, int& length) const
{
    return kiv::package::InflateScrambled(m_pSplash, m_splashLength, m_splashSize,
                                          KIV_SCRAMBLE_SPLASH, pp, length);
}

bool CPackage::UnpackTrayIconToRam(unsigned char** pp, int& length) const
{
    return kiv::package::InflateScrambled(m_pTrayIcon, m_trayIconLength, m_trayIconSize,
                                          KIV_SCRAMBLE_ICON, pp, length);
}

void CPackage::Close()
{
    // Lists and maps are freed before the buffers, and the buffer pointers are nulled further
    // down, after the settings are reset.
    DeleteAll(m_vPackageForms);
    DeleteAll(m_vModules);
    DeleteAll(m_mSecureVars);
    DeleteAll(m_mFiles);
    DeleteAll(m_vReservedStrings);
    DeleteAll(m_mGlobalVars);
    delete[] m_pSplash;
    delete[] m_pTrayIcon;

    m_packageVersion = 0;
    // The project type goes back to the stored value of Application, which is 0.
    m_projectType = kiv::package::StoredValue(kiv::package::EProjectType::Application);
    m_strTitle.clear();
    m_strReserved1.clear();
    m_bTrayIcon = m_bTaskbarButton = m_bSplash = false;
    m_strReserved2.clear();
    m_splashWidth = m_splashHeight = m_splashTime = 0;
    for (int& number : m_reservedNumbers) {
        number = 0;
    }
    m_bReservedFlag = false;
    m_strReserved3.clear();
    m_reservedAfterPassword = 0;
    m_bPassword = false;
    m_splashLength = m_splashSize = m_splashOffset = 0;
    m_pSplash = nullptr;
    m_strPassword.clear();
    m_trayIconLength = m_trayIconSize = m_trayIconOffset = 0;
    m_pTrayIcon = nullptr;
    for (std::wstring& text : m_strText) {
        text.clear();
    }
    m_bReserved = false;
}
