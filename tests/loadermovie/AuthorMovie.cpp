// Writes the author's movie the playback test loads behind the loader: a Flash 8 movie that uses
// the `kiv` objects the way an author's script would and reports what it got to the test page.
// usage: loader_author_movie [--first-frame] OUT.swf
//   --first-frame  a movie that only reports "first frame", for timing start-up
#include "avm1/ActionAssembler.h"
#include "avm1/Avm1Movie.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using kiv::avm1::CActionAssembler;
using kiv::avm1::PushValue;

// Commands of the test's extension module, one per kind of answer.
const char* const kValueCommands[] = {
    "string",  "unicode", "integer", "number", "yes",   "no",     "nothing", "null",   "numbers",
    "strings", "table",   "date",    "xml",    "empty", "object", "broken",  "quoted", "comment"};

// Every character the bridge escapes or the trip could change.
const char* const kTrickyArguments[] = {"a,b",
                                        "say \"hi\"",
                                        "x&y",
                                        "@co@ @dq@ @amp@",
                                        "<tag a='1'>",
                                        "back\\slash",
                                        "two\nlines\r",
                                        "\xC3\xBC\xC3\xB1\xC3\xAF \xE2\x82\xAC \xF0\x9F\x8E\x88",
                                        ""};

// ExternalInterface.call(function, <the values already on the stack>), result dropped.
void CallPage(CActionAssembler& a, const std::string& function, int argumentCount)
{
    a.Push({function, argumentCount + 1});
    a.PushPath("flash.external.ExternalInterface");
    a.Push({"call"});
    a.CallMethod();
    a.Pop();
}

void Report(CActionAssembler& a, const std::string& text)
{
    a.Push({text});
    CallPage(a, "kivtest.report", 1);
}

// kiv.Extensions.Values
void PushValuesModule(CActionAssembler& a)
{
    a.PushPath("_global.kiv.Extensions.Values");
}

// _global.kiv, then each name of the dotted path below it.
void PushKivPath(CActionAssembler& a, const std::string& path)
{
    a.PushPath(path.empty() ? "_global.kiv" : "_global.kiv." + path);
}

// Properties, the forms and a class, the way an author's script uses them.
void UseTheTree(CActionAssembler& a)
{
    // kiv.Application.title = "Set by the movie"; report("title " + kiv.Application.title)
    PushKivPath(a, "Application");
    a.Push({"title", "Set by the movie"});
    a.SetMember();
    a.Push({"title "});
    PushKivPath(a, "Application.title");
    a.Add2();
    CallPage(a, "kivtest.report", 1);
    // report("forms " + thisForm.id + " " + main.type + " " + (thisForm == main))
    a.Push({"forms "});
    PushKivPath(a, "Forms.thisForm.id");
    a.Add2();
    a.Push({" "});
    a.Add2();
    PushKivPath(a, "Forms.main.type");
    a.Add2();
    a.Push({" "});
    a.Add2();
    PushKivPath(a, "Forms.thisForm");
    PushKivPath(a, "Forms.main");
    a.StrictEquals();
    a.Add2();
    CallPage(a, "kivtest.report", 1);
    // kiv.Forms.main.bringToFront(): an instance's method call leads with the instance's id.
    a.Push({0});
    PushKivPath(a, "Forms.main");
    a.Push({"bringToFront"});
    a.CallMethod();
    a.Pop();
    // browser = new kiv.Browser("about:blank"); the host has no such module, so it is not loaded.
    a.Push({"browser"});
    a.Push({"about:blank", 1});
    PushKivPath(a, "");
    a.Push({"Browser"});
    a.NewMethod();
    a.SetVariable();
    a.Push({"browser"});
    a.GetVariable();
    a.TypeOf();
    a.Push({"browser"});
    a.GetVariable();
    a.Push({"isLoaded"});
    a.GetMember();
    a.Push({"browser"});
    CallPage(a, "kivtest.value", 3);
}

// describe(v): what the page cannot see for itself, as text; plain values go as they are.
void DefineDescribe(CActionAssembler& a)
{
    a.DefineFunction("describe", {"v"}, [](CActionAssembler& f) {
        f.Push({"v"});
        f.GetVariable();
        f.Push({"Date"});
        f.GetVariable();
        f.InstanceOf();
        f.Not();
        f.If("notDate");
        f.Push({"date:", 0, "v"});
        f.GetVariable();
        f.Push({"getTime"});
        f.CallMethod();
        f.Add2();
        f.Return();
        f.Label("notDate");
        f.Push({"v"});
        f.GetVariable();
        f.Push({"XML"});
        f.GetVariable();
        f.InstanceOf();
        f.Not();
        f.If("notXml");
        f.Push({"xml:", 0, "v"});
        f.GetVariable();
        f.Push({"toString"});
        f.CallMethod();
        f.Add2();
        f.Return();
        f.Label("notXml");
        f.Push({"v"});
        f.GetVariable();
        f.Return();
    });
}

// kivtest.value(name, describe(kiv.Extensions.Values.<name>()), typeof ...)
void ReportAnswer(CActionAssembler& a, const std::string& command)
{
    a.Push({"answer"});
    a.Push({0});
    PushValuesModule(a);
    a.Push({command});
    a.CallMethod();
    a.DefineLocal();
    a.Push({"answer"});
    a.GetVariable();
    a.TypeOf();
    a.Push({"answer"});
    a.GetVariable();
    a.Push({1, "describe"});
    a.CallFunction();
    a.Push({command});
    CallPage(a, "kivtest.value", 3);
}

// The arguments as the command received them come back as an array of strings.
void ReportArguments(CActionAssembler& a)
{
    const int count = static_cast<int>(sizeof kTrickyArguments / sizeof *kTrickyArguments);
    for (int i = count - 1; i >= 0; --i) {
        a.Push({kTrickyArguments[i]});
    }
    a.Push({count});
    PushValuesModule(a);
    a.Push({"args"});
    a.CallMethod();
    a.Push({"args"});
    CallPage(a, "kivtest.value", 2);
}

// Listeners both ways an older movie registers them, for the events the test pushes.
void ListenForTimer(CActionAssembler& a)
{
    // function onAppTimer7(count) { kivtest.report("direct " + count) }
    a.DefineFunction("onAppTimer7", {"count"}, [](CActionAssembler& f) {
        f.Push({"direct "});
        f.Push({"count"});
        f.GetVariable();
        f.Add2();
        CallPage(f, "kivtest.report", 1);
    });
    // kiv.Application.Timer.addEventListener("Timer7", {Timer7: function (e) {...}})
    a.Push({"listener"});
    a.Push({0});
    a.InitObject();
    a.DefineLocal();
    a.Push({"listener"});
    a.GetVariable();
    a.Push({"Timer7"});
    a.DefineFunction("", {"e"}, [](CActionAssembler& f) {
        f.Push({"listener "});
        f.Push({"e"});
        f.GetVariable();
        f.Push({"type"});
        f.GetMember();
        f.Add2();
        f.Push({" "});
        f.Add2();
        f.Push({"e"});
        f.GetVariable();
        f.Push({"count"});
        f.GetMember();
        f.Add2();
        CallPage(f, "kivtest.report", 1);
    });
    a.SetMember();
    a.Push({"listener"});
    a.GetVariable();
    a.Push({"Timer7", 2, "_global"});
    a.GetVariable();
    a.Push({"kiv"});
    a.GetMember();
    a.Push({"Application"});
    a.GetMember();
    a.Push({"Timer"});
    a.GetMember();
    a.Push({"addEventListener"});
    a.CallMethod();
    a.Pop();
}

// The whole script of the playback test's movie.
void WriteTestScript(CActionAssembler& a)
{
    // The tree is there before the author's first frame: report("tree " + typeof module + " " +
    // typeof module.string)
    a.Push({"tree "});
    PushValuesModule(a);
    a.TypeOf();
    a.Add2();
    a.Push({" "});
    a.Add2();
    PushValuesModule(a);
    a.Push({"string"});
    a.GetMember();
    a.TypeOf();
    a.Add2();
    CallPage(a, "kivtest.report", 1);
    DefineDescribe(a);
    UseTheTree(a);
    ListenForTimer(a);
    for (const char* command : kValueCommands) {
        ReportAnswer(a, command);
    }
    ReportArguments(a);
    // The test answers "ready" by starting timer 7 through the host, whose events come back.
    a.Push({true, 50, 7, 3, "_global"});
    a.GetVariable();
    a.Push({"kiv"});
    a.GetMember();
    a.Push({"Application"});
    a.GetMember();
    a.Push({"Timer"});
    a.GetMember();
    a.Push({"start"});
    a.CallMethod();
    a.Pop();
    // The watched variable, the Windows host's carrier: set here, since Ruffle has no way to set
    // it from outside.
    PushKivPath(a, "");
    a.Push({"__callFunction", "onAppTimer7!}}v{}!watched"});
    a.SetMember();
    Report(a, "ready");
}

} // namespace

int main(int argc, char** argv)
{
    const bool firstFrameOnly = argc == 3 && std::string(argv[1]) == "--first-frame";
    if (argc != 2 && !firstFrameOnly) {
        std::fprintf(stderr, "usage: loader_author_movie [--first-frame] OUT.swf\n");
        return 2;
    }
    const char* outPath = argv[argc - 1];
    CActionAssembler a;
    if (firstFrameOnly) {
        Report(a, "first frame");
    } else {
        WriteTestScript(a);
    }
    kiv::avm1::MovieSettings settings;
    settings.background = 0x336699;
    kiv::avm1::CAvm1Movie movie(settings);
    movie.DoAction(a);
    movie.ShowFrame();
    std::string error;
    if (!movie.WriteFile(outPath, error)) {
        std::fprintf(stderr, "loader_author_movie: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
