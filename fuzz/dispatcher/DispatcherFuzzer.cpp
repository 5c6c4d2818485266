// Feeds arbitrary text to the dispatcher as a player request: a module with a few commands, two
// forms (one Flash 9, one older) and the real module description are registered, so the input
// reaches command lookup, parameter decoding, the reserved calls and the result encoding.
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/ModuleDescriptionBuilder.h"
#include "commandshandler/RecordingForm.h"
#include "commandshandler/SystemHostConstants.h"
#include "commandsplugin/Command.h"
#include "commandsplugin/CommandsPlugin.h"
#include "system/MessageBox.h"
#include "system/MessageBoxPresenter.h"
#include "system/SysStringHelper.h"
#include "system/System.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Answers every box without keeping it, so a long run does not grow.
class CSilentPresenter : public CMessageBoxPresenter
{
public:
    int Present(const std::wstring&, const std::wstring&, unsigned, void*) override
    {
        return KIV_MSGBOX_RESULT_OK;
    }
};

// Echoes its arguments back in the encodings commands use.
class CEchoCommand : public CCommand
{
public:
    CEchoCommand(std::wstring strName, int encoding)
        : m_strName(std::move(strName)), m_encoding(encoding)
    {}
    const wchar_t* OnExecute(CCommandsHandlerForm*,
                             const std::vector<std::wstring>& vParams) override
    {
        std::wstring joined;
        for (const std::wstring& param : vParams) {
            joined += joined.empty() ? param : L"|" + param;
        }
        switch (m_encoding) {
        case 0:
            m_strReturn = L"\"" + kivString(joined) + L"\"";
            break;
        case 1:
            m_strReturn = kivArrayStr(joined, L"|");
            break;
        default:
            m_strReturn = kivXML(joined);
            break;
        }
        return m_strReturn.c_str();
    }
    std::wstring GetMethodName() const override { return m_strName; }

private:
    std::wstring m_strName;
    int m_encoding;
};

class CEchoModule : public CCommandsPlugin
{
public:
    CEchoModule() : CCommandsPlugin(L"fuzz", L"1.0.0", L"kiv.Extensions.Echo", true) {}
    bool Initialise() override
    {
        return AddCommand(new CEchoCommand(L"text", 0)) &&
               AddCommand(new CEchoCommand(L"list", 1)) && AddCommand(new CEchoCommand(L"xml", 2));
    }
};

struct SFixture
{
    SFixture() : description(handler, host)
    {
        CSystem::SetMessageBoxPresenter(&presenter);
        module.Initialise();
        handler.AddPluginLookup(module.GetModuleName(), &module);
        flash9Form.SetFlash9(true);
        handler.Add_Form(0, &olderForm);
        handler.Add_Form(1, &flash9Form);
        handler.SetModuleDescriptionSource(&description);
    }
    CSilentPresenter presenter;
    CCommandsHandler handler;
    CEchoModule module;
    CRecordingForm olderForm{0, L"main"};
    CRecordingForm flash9Form{1, L"tool"};
    CSystemHostConstants host;
    CModuleDescriptionBuilder description;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SFixture fixture;
    const std::wstring request = CSysStringHelper::GetSingleton().FromUTF8(
        std::string(reinterpret_cast<const char*>(data), size));
    const std::wstring result = fixture.handler.OnExecuteCommandEI(request);

    // Escaping at most multiplies the input by a small factor; the description is the one large
    // answer that does not come from the input.
    const std::size_t bound = 16 * request.size() + 64 * 1024;
    if (result.size() > bound) {
        std::abort();
    }
    fixture.olderForm.ClearCalls();
    fixture.flash9Form.ClearCalls();
    return 0;
}
