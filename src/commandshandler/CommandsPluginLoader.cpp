#include "commandshandler/CommandsPluginLoader.h"

#include "system/TerminationHooks.h"

#include <cassert>

CCommandsPluginLoader::~CCommandsPluginLoader()
{
    Close();
}

bool CCommandsPluginLoader::Open(const std::wstring& strPath)
{
    m_fnGetPluginInstance = nullptr;
    m_fnGetNumPlugins = nullptr;
    m_vPlugins.clear();
    ForgetTerminationHook();
    if (!m_library.Open(strPath)) {
        return false;
    }
    m_fnEndChildProcesses =
        reinterpret_cast<EndChildProcessesFunction>(m_library.GetFunction("EndChildProcesses"));
    if (m_fnEndChildProcesses != nullptr && !CTerminationHooks::Add(m_fnEndChildProcesses)) {
        m_fnEndChildProcesses = nullptr;
    }
    return true;
}

int CCommandsPluginLoader::ReadPlugins()
{
    if (m_fnGetNumPlugins == nullptr) {
        m_fnGetNumPlugins =
            reinterpret_cast<GetNumPluginsFunction>(m_library.GetFunction("GetNumPlugins"));
        if (m_fnGetNumPlugins == nullptr) {
            return -1;
        }
    }
    const int count = m_fnGetNumPlugins();
    for (int index = 0; index < count; ++index) {
        if (!ReadPlugin(index)) {
            return -1;
        }
    }
    return count;
}

bool CCommandsPluginLoader::ReadPlugin(int index)
{
    if (m_fnGetPluginInstance == nullptr) {
        m_fnGetPluginInstance =
            reinterpret_cast<GetPluginInstanceFunction>(m_library.GetFunction("GetPluginInstance"));
        if (m_fnGetPluginInstance == nullptr) {
            return false;
        }
    }
    m_vPlugins.push_back(m_fnGetPluginInstance(index));
    return true;
}

int CCommandsPluginLoader::GetNumPlugins()
{
    return static_cast<int>(m_vPlugins.size());
}

CCommandsPlugin* CCommandsPluginLoader::GetPlugin(int index) const
{
    assert(index >= 0 && static_cast<std::size_t>(index) < m_vPlugins.size());
    return m_vPlugins[static_cast<std::size_t>(index)];
}

CCommandsPlugin* CCommandsPluginLoader::GetPluginInstance(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_vPlugins.size()) {
        return nullptr;
    }
    return m_vPlugins[static_cast<std::size_t>(index)];
}

void CCommandsPluginLoader::Close()
{
    // The module objects die with the library.
    m_vPlugins.clear();
    m_fnGetPluginInstance = nullptr;
    m_fnGetNumPlugins = nullptr;
    // Before the code goes: a handler must not call into a library no longer there.
    ForgetTerminationHook();
    m_library.Close();
}

void CCommandsPluginLoader::ForgetTerminationHook()
{
    if (m_fnEndChildProcesses != nullptr) {
        CTerminationHooks::Remove(m_fnEndChildProcesses);
        m_fnEndChildProcesses = nullptr;
    }
}
