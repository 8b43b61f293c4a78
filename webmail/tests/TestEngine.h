#pragma once
// An engine for the framework's tests whose worker runs the flow a test gives it, and a fixture
// that runs a check and cancels it from another thread.

#include "popfetch/tests/PopTestHelpers.h"
#include "webmail/WebMailEngine.h"
#include "webmail/WorkerThread.h"
#include "webmail/tests/WebMailTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

// An engine whose worker runs the flow a test gives it.
class TestEngine final : public WebMailEngine {
public:
    std::function<unsigned(TestEngine&)> flow;
    std::atomic<bool> started{false};

    BOOL RunTest(ConnectionTest*) override { return FALSE; }
    BOOL CheckPassword(HttpPage&) override { return TRUE; }
    BOOL Login(HttpPage&, MailAccount*) override { return TRUE; }
    BOOL CheckMail() override
    {
        if (!WebMailEngine::CheckMail() || !AcquireInternet("Zantor Test Pull"))
            return FALSE;
        BOOL result = WaitForThread(StartThread(&TestEngine::Run, this));
        ReleaseInternet(FALSE);
        return result;
    }
    static unsigned Run(void* engine)
    {
        auto* self = static_cast<TestEngine*>(engine);
        self->started = true;
        return self->flow(*self);
    }
};

inline bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class EngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        qv::test::UseNewInstallFolder();
        m_engine.SetStatusSink(&m_host);
    }

    // Runs the check and cancels it from this thread once the worker has begun and waited a while.
    BOOL CheckAndCancel(std::chrono::milliseconds after)
    {
        std::thread canceller([this, after] {
            while (!m_engine.started)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(after);
            m_engine.Cancel();
        });
        BOOL result = m_engine.CheckMail();
        canceller.join();
        return result;
    }

    qv::test::RecordingHost m_host;
    TestEngine m_engine;
};

} // namespace qv::test
