#pragma once

// A host that behaves as a real one whose GUI froze with our editor open: it holds one lock, not
// recursive, around each of its own calls into the plug-in and around its handling of a
// restart, in which it reads every value back through the conversion and text calls. A call
// back into it while it holds the lock is written down (the real host deadlocks there), and so
// is a call from a thread other than its UI thread.

#include "platform/vst3/host/OwnInterface.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace korvane::test
{

class LockingHost final : public Steinberg::Vst::IComponentHandler
{
public:
    using ParamID = Steinberg::Vst::ParamID;
    using ParamValue = Steinberg::Vst::ParamValue;
    using tresult = Steinberg::tresult;

    explicit LockingHost(Steinberg::Vst::IEditController* controller)
        : m_controller(controller), m_uiThread(std::this_thread::get_id())
    {
        m_controller->setComponentHandler(this);
    }
    ~LockingHost() { m_controller->setComponentHandler(nullptr); }
    LockingHost(const LockingHost&) = delete;
    LockingHost& operator=(const LockingHost&) = delete;

    // One of the host's own calls, under its lock.
    template <typename Call>
    auto locked(Call call)
    {
        const bool outer = !m_locked;
        m_locked = true;
        const auto result = call();
        if (outer)
            m_locked = false;
        return result;
    }
    tresult set(ParamID id, ParamValue value)
    {
        return locked([&] { return m_controller->setParamNormalized(id, value); });
    }
    // What the host shows for a parameter, read under its lock.
    void show(ParamID id)
    {
        locked([&] { return readBack(id); });
    }

    tresult PLUGIN_API beginEdit(ParamID) override { return called("beginEdit"); }
    tresult PLUGIN_API performEdit(ParamID, ParamValue) override { return called("performEdit"); }
    tresult PLUGIN_API endEdit(ParamID) override { return called("endEdit"); }
    tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        if (called("restartComponent") != Steinberg::kResultOk)
            return Steinberg::kResultFalse;
        restarts.push_back(flags);
        if ((flags & Steinberg::Vst::kParamValuesChanged) == 0)
            return Steinberg::kResultOk;
        return locked(
            [&]
            {
                for (Steinberg::int32 i = 0; i < m_controller->getParameterCount(); ++i)
                {
                    Steinberg::Vst::ParameterInfo info{};
                    if (m_controller->getParameterInfo(i, info) != Steinberg::kResultOk)
                        continue;
                    cache[info.id] = readBack(info.id);
                }
                if (whileRestarting)
                    whileRestarting();
                return Steinberg::kResultOk;
            });
    }

    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        return korvane::vst3host::queryOwnInterface<Steinberg::Vst::IComponentHandler>(this, iid,
                                                                                       obj);
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // Calls that would have frozen the host or that came from another thread, by name.
    std::vector<std::string> reentries;
    std::vector<Steinberg::int32> restarts;
    // The host's copy of every value, as its last restart read them.
    std::map<ParamID, ParamValue> cache;
    // Runs inside the restart's handling, lock held, as a host that turns its event loop there.
    std::function<void()> whileRestarting;

private:
    // A parameter's value, its plain value and its text, as the host reads them back.
    ParamValue readBack(ParamID id)
    {
        Steinberg::Vst::String128 text{};
        const ParamValue v = m_controller->getParamNormalized(id);
        m_controller->normalizedParamToPlain(id, v);
        m_controller->getParamStringByValue(id, v, text);
        return v;
    }

    tresult called(const char* what)
    {
        if (std::this_thread::get_id() != m_uiThread)
        {
            reentries.push_back(std::string(what) + " from another thread");
            return Steinberg::kResultFalse;
        }
        if (!m_locked)
            return Steinberg::kResultOk;
        reentries.emplace_back(what);
        return Steinberg::kResultFalse;
    }

    Steinberg::Vst::IEditController* m_controller;
    std::thread::id m_uiThread;
    bool m_locked = false;
};

} // namespace korvane::test
