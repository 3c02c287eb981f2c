#pragma once

// One Korvane through its VST 2 entry in a host of our own, with a top-level window for its
// editor on a virtual X server the test suite starts. The test's thread is the host's UI thread.

#include "vst2/host/TestHost.h"
#include "x11/X11TestHost.h"
#include "x11/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace korvane::test
{

class Vst2EditorFixture : public testing::Test
{
protected:
    static constexpr int kEditorWidth = 1200;
    static constexpr int kEditorHeight = 804;
    // The first oscillator's level knob, in pixels.
    static constexpr int kKnobX = 48;
    static constexpr int kKnobY = 133;
    static constexpr int kKnobHalf = 20;
    static constexpr const char* kKnobTitle = "Os1level";
    // A host idles its editors some 20 to 50 times a second.
    static constexpr int kIdleIntervalMs = 20;
    static constexpr int kSettleMs = 250;
    // More than one of the editor's 50 ms ticks, between captures that must agree.
    static constexpr int kRecheckMs = 60;

    static void SetUpTestSuite()
    {
        s_server = std::make_unique<XvfbServer>();
        if (s_server->start(s_skipReason))
            setenv("DISPLAY", s_server->display().c_str(), 1);
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        if (!s_skipReason.empty())
            GTEST_SKIP() << s_skipReason;
        std::string error;
        ASSERT_TRUE(m_x11.connect(s_server->display(), error)) << error;
        m_instance = std::make_unique<vst2host::Instance>(m_host);
        ASSERT_TRUE(m_instance->valid());
        m_window = m_x11.createWindow(kEditorWidth, kEditorHeight);
    }

    void TearDown() override { m_instance.reset(); }

    static void* windowPointer(xcb_window_t window)
    {
        return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
    }

    intptr_t dispatch(int32_t opcode, intptr_t value = 0, void* ptr = nullptr)
    {
        return m_instance->dispatch(opcode, 0, value, ptr);
    }

    // The host's UI thread for ms: idle calls at the host's pace, nothing else.
    void idleFor(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do
        {
            dispatch(vst2host::op::editIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdleIntervalMs));
        } while (std::chrono::steady_clock::now() < end);
    }

    void openEditor()
    {
        ASSERT_EQ(dispatch(vst2host::op::editOpen, 0, windowPointer(m_window)), 1);
        idleFor(kSettleMs);
    }

    // The editor's picture after the host idled it a while, once it no longer changes.
    Picture settledPicture()
    {
        idleFor(kSettleMs);
        return m_x11.settledCapture(m_window, [this] { idleFor(kRecheckMs); });
    }

    static inline std::unique_ptr<XvfbServer> s_server;
    static inline std::string s_skipReason;

    X11TestHost m_x11;
    vst2host::TestHost m_host;
    std::unique_ptr<vst2host::Instance> m_instance;
    xcb_window_t m_window = 0;
};

} // namespace korvane::test
