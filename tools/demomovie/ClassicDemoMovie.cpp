// The demo's Flash 8 form: an ActionScript 2 movie that asks the host for a few values through
// the loader's script objects and shows the answers, so a user sees that the older bridge works.
#include "avm1/ActionAssembler.h"
#include "avm1/Avm1Movie.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using kiv::avm1::CActionAssembler;

// Leaves "label" + <the value the call leaves> + "\n" on the stack, added to what is below it.
void AddLine(CActionAssembler& a, const std::string& label, const CActionAssembler::Body& pushValue)
{
    a.Push({label});
    pushValue(a);
    a.Add2();
    a.Push({"\n"});
    a.Add2();
    a.Add2();
}

void WriteScript(CActionAssembler& a)
{
    // this.createTextField("info", 1, 10, 10, 300, 180)
    a.Push({180, 300, 10, 10, 1, "info", 6, "this"});
    a.GetVariable();
    a.Push({"createTextField"});
    a.CallMethod();
    a.Pop();
    for (const char* flag : {"multiline", "wordWrap"}) {
        a.PushPath("this.info");
        a.Push({flag, true});
        a.SetMember();
    }

    a.PushPath("this.info");
    a.Push({"text"});
    a.Push({"ActionScript 2, behind the loader, asked the host:\n"});
    AddLine(a, "greeting: ", [](CActionAssembler& f) {
        // kiv.Application.getGlobalVar("greeting")
        f.Push({"greeting", 1});
        f.PushPath("_global.kiv.Application");
        f.Push({"getGlobalVar"});
        f.CallMethod();
    });
    AddLine(a, "welcome.txt: ", [](CActionAssembler& f) {
        f.Push({"welcome.txt", 1});
        f.PushPath("_global.kiv.Application.Library");
        f.Push({"extractToVar"});
        f.CallMethod();
    });
    AddLine(a, "screen: ", [](CActionAssembler& f) {
        f.PushPath("_global.kiv.System.screenWidth");
        f.Push({" x "});
        f.Add2();
        f.PushPath("_global.kiv.System.screenHeight");
        f.Add2();
    });
    a.SetMember();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "--version")) {
        std::printf("kiv_classic_demo_movie OUT.swf: writes the demo's Flash 8 movie\n");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: kiv_classic_demo_movie OUT.swf\n");
        return 2;
    }
    CActionAssembler a;
    WriteScript(a);
    kiv::avm1::MovieSettings settings;
    settings.width = 320;
    settings.height = 200;
    settings.background = 0xEEEEEE;
    kiv::avm1::CAvm1Movie movie(settings);
    movie.DoAction(a);
    movie.ShowFrame();
    std::string error;
    if (!movie.WriteFile(argv[1], error)) {
        std::fprintf(stderr, "kiv_classic_demo_movie: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
