// One loaded extension library as the dispatcher sees it at shutdown: the modules it made and a
// way to unload it. The extension loader implements it.
#pragma once

class CCommandsPlugin;

class CCommandsPluginLibrary
{
public:
    virtual ~CCommandsPluginLibrary() = default;
    virtual int GetNumPlugins() = 0;
    // Null for an index the library does not have.
    virtual CCommandsPlugin* GetPluginInstance(int index) = 0;
    // Unloads the library; its module objects are gone afterwards.
    virtual void Close() = 0;
};
