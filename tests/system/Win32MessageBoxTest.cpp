// Drives the real system message box: a helper thread finds the box by its caption, reads its
// button texts and presses one, while the test thread waits in ShowMessageBox.
#include "system/MessageBox.h"
#include "system/System.h"
#include "system/WinApiNames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr auto kFindTimeout = std::chrono::seconds(20);
constexpr auto kRelabelGrace = std::chrono::seconds(3);

struct SBoxSeen
{
    bool bFound = false;
    std::wstring strFirstButton;
    std::wstring strSecondButton;
};

std::wstring ButtonText(HWND box, int id)
{
    wchar_t text[64] = {};
    GetDlgItemTextW(box, id, text, 64);
    return text;
}

// Waits for the visible box, gives the relabelling a moment if a label is expected, then clicks.
void AnswerBox(const std::wstring& caption, int firstId, int secondId, int clickId,
               const std::wstring& expectedFirst, SBoxSeen& seen)
{
    const auto start = std::chrono::steady_clock::now();
    HWND box = nullptr;
    while (std::chrono::steady_clock::now() - start < kFindTimeout) {
        box = FindWindowW(L"#32770", caption.c_str());
        if (box != nullptr && IsWindowVisible(box)) {
            break;
        }
        box = nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (box == nullptr) {
        return;
    }
    seen.bFound = true;
    const auto shown = std::chrono::steady_clock::now();
    do {
        seen.strFirstButton = ButtonText(box, firstId);
        seen.strSecondButton = secondId != 0 ? ButtonText(box, secondId) : std::wstring();
        if (seen.strFirstButton == expectedFirst) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() - shown < kRelabelGrace);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(clickId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, clickId)));
}

class RealMessageBoxTest : public ::testing::Test
{
protected:
    int ShowAndAnswer(unsigned flags, int firstId, int secondId, int clickId,
                      const std::wstring& expectedFirst)
    {
        static int counter = 0;
        const std::wstring caption = L"kiv box test " + std::to_wstring(++counter);
        std::thread answerer(AnswerBox, caption, firstId, secondId, clickId, expectedFirst,
                             std::ref(m_seen));
        const int result = CSystem::GetSingleton().ShowMessageBox(L"Message text", caption, flags);
        answerer.join();
        return result;
    }

    SBoxSeen m_seen;
};

TEST_F(RealMessageBoxTest, AbortIgnoreButtonsAreRelabelledAndAbortGivesOne)
{
    const int result = ShowAndAnswer(KIV_MSGBOX_TYPE_ABORTIGNORE | KIV_MSGBOX_ICON_WARNING, IDOK,
                                     IDCANCEL, IDOK, L"&Abort");
    ASSERT_TRUE(m_seen.bFound);
    EXPECT_EQ(m_seen.strFirstButton, L"&Abort");
    EXPECT_EQ(m_seen.strSecondButton, L"&Ignore");
    EXPECT_EQ(result, 1);
}

TEST_F(RealMessageBoxTest, AbortIgnoreAnsweredWithIgnoreGivesFour)
{
    const int result =
        ShowAndAnswer(KIV_MSGBOX_TYPE_ABORTIGNORE, IDOK, IDCANCEL, IDCANCEL, L"&Abort");
    ASSERT_TRUE(m_seen.bFound);
    EXPECT_EQ(m_seen.strSecondButton, L"&Ignore");
    EXPECT_EQ(result, 4);
}

TEST_F(RealMessageBoxTest, OkBoxGivesSixteenAndKeepsItsLabel)
{
    const int result =
        ShowAndAnswer(KIV_MSGBOX_TYPE_OK | KIV_MSGBOX_ICON_INFO, IDOK, 0, IDOK, L"OK");
    ASSERT_TRUE(m_seen.bFound);
    EXPECT_EQ(m_seen.strFirstButton, L"OK");
    EXPECT_EQ(result, 16);
}

TEST_F(RealMessageBoxTest, LaterOkCancelBoxIsNotRelabelled)
{
    // The relabelling hook must be gone once the ABORTIGNORE box has closed.
    ShowAndAnswer(KIV_MSGBOX_TYPE_ABORTIGNORE, IDOK, IDCANCEL, IDOK, L"&Abort");
    const int result = ShowAndAnswer(KIV_MSGBOX_TYPE_OKCANCEL, IDOK, IDCANCEL, IDCANCEL, L"OK");
    ASSERT_TRUE(m_seen.bFound);
    EXPECT_EQ(m_seen.strFirstButton, L"OK");
    EXPECT_EQ(m_seen.strSecondButton, L"Cancel");
    EXPECT_EQ(result, 2);
}

TEST_F(RealMessageBoxTest, YesNoAnsweredWithNoGivesEight)
{
    const int result =
        ShowAndAnswer(KIV_MSGBOX_TYPE_YESNO | KIV_MSGBOX_ICON_QUESTION, IDYES, IDNO, IDNO, L"&Yes");
    ASSERT_TRUE(m_seen.bFound);
    EXPECT_EQ(result, 8);
}

} // namespace
