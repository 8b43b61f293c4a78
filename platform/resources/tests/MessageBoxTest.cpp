#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        qv::resources::SetMessageBoxPresenter({});
        qv::resources::SetMessageBoxLogger({});
    }
};

TEST_F(MessageBoxTest, DefaultAnswerIsTheDefaultButtonOfTheSet)
{
    struct Row {
        UINT type;
        int answer;
    } rows[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OK | MB_DEFBUTTON2, IDOK}, // no second button: the first
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONQUESTION, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_SYSTEMMODAL, IDNO},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DefaultMessageBoxAnswer(row.type), row.answer) << std::hex << row.type;
}

TEST_F(MessageBoxTest, WithoutPresenterLogsAndAnswersAtOnce)
{
    std::vector<std::pair<std::string, std::string>> logged;
    qv::resources::SetMessageBoxLogger(
        [&](const std::string& caption, const std::string& text) { logged.emplace_back(caption, text); });
    EXPECT_EQ(MessageBoxA(nullptr, "Are you sure?", "Quorvex", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxTimeoutA(nullptr, "Retry?", "Quorvex COM Error", MB_RETRYCANCEL, 5000), IDRETRY);
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0], std::make_pair(std::string("Quorvex"), std::string("Are you sure?")));
    EXPECT_EQ(logged[1], std::make_pair(std::string("Quorvex COM Error"), std::string("Retry?")));
    EXPECT_EQ(logged[2], std::make_pair(std::string(), std::string()));
}

TEST_F(MessageBoxTest, DefaultLogIsOneLineOnStandardError)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Initialization failed.\r\nExiting.", "Quorvex", MB_OKCANCEL), IDOK);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Quorvex message box [Quorvex]: Initialization failed.  Exiting.\n");

    // A text that holds a server's reply: its other control characters are shown, not sent.
    testing::internal::CaptureStderr();
    MessageBoxA(nullptr, "The server said: \x1b]0;owned\x07\tdone\r\n", "Quorvex\x1b[2J", MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Quorvex message box [Quorvex\\x1b[2J]: The server said: \\x1b]0;owned\\x07\\tdone\n");
}

TEST_F(MessageBoxTest, PresenterShowsTheBoxAndGivesTheAnswer)
{
    int logged = 0;
    qv::resources::SetMessageBoxLogger([&](const std::string&, const std::string&) { ++logged; });
    std::string seen;
    DWORD seenTimeout = 0;
    qv::resources::SetMessageBoxPresenter(
        [&](HWND, const std::string& text, const std::string& caption, UINT type, DWORD timeoutMs) {
            seen = caption + "|" + text + "|" + std::to_string(type);
            seenTimeout = timeoutMs;
            return IDCANCEL;
        });
    EXPECT_EQ(MessageBoxA(nullptr, "Text", "Caption", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(seen, "Caption|Text|3");
    EXPECT_EQ(seenTimeout, INFINITE);
    EXPECT_EQ(MessageBoxTimeoutA(nullptr, "Text", "Caption", MB_OK, 1500), IDCANCEL);
    EXPECT_EQ(seenTimeout, 1500u);
    EXPECT_EQ(logged, 0);

    qv::resources::SetMessageBoxPresenter({}); // removed: back to the log
    EXPECT_EQ(MessageBoxA(nullptr, "Text", "Caption", MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(logged, 1);
}

} // namespace
