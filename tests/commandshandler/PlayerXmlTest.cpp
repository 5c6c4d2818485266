#include "commandshandler/PlayerXml.h"

#include <gtest/gtest.h>

namespace kiv::bridge {
namespace {

TEST(PlayerXml, EscapesAndUndoesEveryEntityOnce)
{
    const struct
    {
        std::wstring plain;
        std::wstring escaped;
    } kCases[] = {
        {L"", L""},
        {L"a<b>c", L"a&lt;b&gt;c"},
        {L"\"q\" 'a'", L"&quot;q&quot; &apos;a&apos;"},
        {L"&", L"&amp;"},
        // Text that looks escaped already must survive as text.
        {L"&amp;lt;", L"&amp;amp;lt;"},
        {L"&lt;", L"&amp;lt;"},
        {L"\u00e9\u4e2d \U0001F600", L"\u00e9\u4e2d \U0001F600"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(PlayerXmlEscaped(c.plain), c.escaped);
        EXPECT_EQ(UndoPlayerXmlEscapes(c.escaped), c.plain);
    }
}

TEST(PlayerXml, UndoLeavesWhatIsNoEntity)
{
    EXPECT_EQ(UndoPlayerXmlEscapes(L"&bogus; &amp &lt &"), L"&bogus; &amp &lt &");
    EXPECT_EQ(UndoPlayerXmlEscapes(L"&quot;a@q@b &lt;c&gt; &amp;amp; &apos; \\&quot;"),
              L"\"a@q@b <c> &amp; ' \\\"");
}

TEST(PlayerXml, InvokeCarriesEscapedNameAndArguments)
{
    EXPECT_EQ(BuildPlayerInvoke(L"kiv.hasEI", {}),
              L"<invoke name=\"kiv.hasEI\" returntype=\"xml\"><arguments></arguments></invoke>");
    EXPECT_EQ(BuildPlayerInvoke(L"f\"x", {L"000001", L"a<b & 'c'"}),
              L"<invoke name=\"f&quot;x\" returntype=\"xml\"><arguments><string>000001</string>"
              L"<string>a&lt;b &amp; &apos;c&apos;</string></arguments></invoke>");
}

} // namespace
} // namespace kiv::bridge
