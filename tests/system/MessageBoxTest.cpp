#include "system/MessageBox.h"
#include "system/MessageBoxButtons.h"
#include "system/RecordingMessageBoxPresenter.h"
#include "system/System.h"
#include "system/TerminalMessageBoxPresenter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ButtonsCase
{
    unsigned type;
    std::vector<std::wstring> labels;
    std::vector<unsigned> results;
};

class ButtonsTest : public ::testing::TestWithParam<ButtonsCase>
{
};

TEST_P(ButtonsTest, EachTypeOffersItsButtonsDefaultFirst)
{
    const std::vector<SMessageBoxButton> vButtons =
        GetMessageBoxButtons(GetParam().type | KIV_MSGBOX_ICON_WARNING);
    ASSERT_EQ(vButtons.size(), GetParam().labels.size());
    for (std::size_t i = 0; i < vButtons.size(); ++i) {
        EXPECT_EQ(vButtons[i].strLabel, GetParam().labels[i]);
        EXPECT_EQ(vButtons[i].result, GetParam().results[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, ButtonsTest,
    ::testing::Values(ButtonsCase{KIV_MSGBOX_TYPE_OK, {L"OK"}, {16}},
                      ButtonsCase{KIV_MSGBOX_TYPE_OKCANCEL, {L"OK", L"Cancel"}, {16, 2}},
                      ButtonsCase{KIV_MSGBOX_TYPE_RETRYCANCEL, {L"Retry", L"Cancel"}, {32, 2}},
                      ButtonsCase{KIV_MSGBOX_TYPE_YESNO, {L"Yes", L"No"}, {64, 8}},
                      ButtonsCase{
                          KIV_MSGBOX_TYPE_YESNOCANCEL, {L"Yes", L"Cancel", L"No"}, {64, 2, 8}},
                      ButtonsCase{KIV_MSGBOX_TYPE_ABORTIGNORE, {L"Abort", L"Ignore"}, {1, 4}}));

class PresenterTest : public ::testing::Test
{
protected:
    PresenterTest() { CSystem::SetMessageBoxPresenter(&m_recorder); }
    ~PresenterTest() override { CSystem::SetMessageBoxPresenter(nullptr); }

    CRecordingMessageBoxPresenter m_recorder;
};

TEST_F(PresenterTest, RecordingPresenterGetsTheBoxAndAnswersTheDefaultButton)
{
    CSystem& system = CSystem::GetSingleton();
    EXPECT_EQ(system.ShowMessageBox(L"Stop now?", L"Title",
                                    KIV_MSGBOX_TYPE_ABORTIGNORE | KIV_MSGBOX_ICON_ERROR),
              1);
    EXPECT_EQ(system.ShowMessageBox(L"Done", L"Info", KIV_MSGBOX_TYPE_OK), 16);
    const std::vector<SRecordedMessageBox> vBoxes = m_recorder.GetRecorded();
    ASSERT_EQ(vBoxes.size(), 2u);
    EXPECT_EQ(vBoxes[0].strMessage, L"Stop now?");
    EXPECT_EQ(vBoxes[0].strCaption, L"Title");
    EXPECT_EQ(vBoxes[0].flags, KIV_MSGBOX_TYPE_ABORTIGNORE | KIV_MSGBOX_ICON_ERROR);
    EXPECT_EQ(vBoxes[1].strMessage, L"Done");
}

TEST_F(PresenterTest, ScriptedAnswersComeFirstInOrder)
{
    m_recorder.QueueResult(static_cast<int>(KIV_MSGBOX_RESULT_NO));
    m_recorder.QueueResult(static_cast<int>(KIV_MSGBOX_RESULT_CANCEL));
    CSystem& system = CSystem::GetSingleton();
    EXPECT_EQ(system.ShowMessageBox(L"1", L"", KIV_MSGBOX_TYPE_YESNO), 8);
    EXPECT_EQ(system.ShowMessageBox(L"2", L"", KIV_MSGBOX_TYPE_YESNOCANCEL), 2);
    EXPECT_EQ(system.ShowMessageBox(L"3", L"", KIV_MSGBOX_TYPE_YESNOCANCEL), 64);
}

TEST_F(PresenterTest, NullRestoresTheDefaultPresenter)
{
    EXPECT_EQ(&CSystem::GetMessageBoxPresenter(), &m_recorder);
    CSystem::SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(&CSystem::GetMessageBoxPresenter(), &GetDefaultMessageBoxPresenter());
}

// Runs the terminal presenter on temporary streams and returns its answer and what it printed.
class TerminalTest : public ::testing::Test
{
protected:
    int Present(const std::string& typed, unsigned flags, bool bInteractive)
    {
        FILE* in = std::tmpfile();
        FILE* out = std::tmpfile();
        EXPECT_NE(in, nullptr);
        EXPECT_NE(out, nullptr);
        if (in == nullptr || out == nullptr) {
            return -1;
        }
        std::fputs(typed.c_str(), in);
        std::rewind(in);
        CTerminalMessageBoxPresenter presenter(in, out, bInteractive);
        const int result = presenter.Present(L"Save changes?", L"Editor \u00e9", flags, nullptr);
        std::rewind(out);
        m_printed.clear();
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
            m_printed += buffer;
        }
        std::fclose(in);
        std::fclose(out);
        return result;
    }

    std::string m_printed;
};

TEST_F(TerminalTest, NonInteractiveShowsTheBoxAndTakesTheDefault)
{
    EXPECT_EQ(Present("2\n", KIV_MSGBOX_TYPE_ABORTIGNORE, false), 1);
    EXPECT_NE(m_printed.find("Editor \xC3\xA9"), std::string::npos);
    EXPECT_NE(m_printed.find("Save changes?"), std::string::npos);
    EXPECT_NE(m_printed.find("Abort"), std::string::npos);
    EXPECT_NE(m_printed.find("Ignore"), std::string::npos);
}

struct TypedCase
{
    std::string typed;
    unsigned flags;
    int expected;
};

class TerminalAnswerTest : public TerminalTest, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P(TerminalAnswerTest, InteractiveTakesTheNamedButton)
{
    EXPECT_EQ(Present(GetParam().typed, GetParam().flags, true), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, TerminalAnswerTest,
                         ::testing::Values(TypedCase{"2\n", KIV_MSGBOX_TYPE_ABORTIGNORE, 4},
                                           TypedCase{"ignore\n", KIV_MSGBOX_TYPE_ABORTIGNORE, 4},
                                           TypedCase{"\n", KIV_MSGBOX_TYPE_YESNO, 64},
                                           TypedCase{"", KIV_MSGBOX_TYPE_YESNO, 64},
                                           TypedCase{"9\nNo\n", KIV_MSGBOX_TYPE_YESNO, 8},
                                           TypedCase{"3\n", KIV_MSGBOX_TYPE_YESNOCANCEL, 8},
                                           TypedCase{"x\ny\nz\n2\n", KIV_MSGBOX_TYPE_OKCANCEL,
                                                     16}));

} // namespace
