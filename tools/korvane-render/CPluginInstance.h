#pragma once

#include "tools/korvane-render/CPluginModule.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <string>
#include <vector>

namespace korvane::render
{

struct ParameterDescription
{
    Steinberg::Vst::ParamID id = 0;
    std::string title;
    std::string units;
    Steinberg::int32 stepCount = 0;
    Steinberg::int32 flags = 0;
};

// One instance of the module's instrument class, created by its class id and initialized with
// the host context, as a host does. The plug-in is a single component: its controller is the
// same object, reached through queryInterface. Terminated and released on destruction; the
// host objects handed in must outlive it.
class CPluginInstance
{
public:
    static constexpr const char* kClassName = "Korvane";

    CPluginInstance(CPluginModule& module, Steinberg::Vst::IHostApplication& host,
                    Steinberg::Vst::IComponentHandler& handler);
    ~CPluginInstance();
    CPluginInstance(const CPluginInstance&) = delete;
    CPluginInstance& operator=(const CPluginInstance&) = delete;

    Steinberg::Vst::IComponent& component() { return *m_component; }
    Steinberg::Vst::IAudioProcessor& processor() { return *m_processor; }
    Steinberg::Vst::IEditController& controller() { return *m_controller; }
    // Null when the plug-in maps no MIDI controllers.
    Steinberg::Vst::IMidiMapping* midiMapping() { return m_midiMapping.get(); }

    const std::vector<ParameterDescription>& parameters() const { return m_parameters; }

    // The parameter with this title (exact, else the one matching without regard to case);
    // an unknown title throws RenderError naming the closest titles.
    const ParameterDescription& findParameter(const std::string& title) const;
    // A value in the parameter's own units ("60", "-3") or one of its list entries ("SINE"),
    // as a normalized host value; throws RenderError for a value it cannot take.
    double normalizedFromText(const ParameterDescription& parameter, const std::string& text);
    // The parameter's current value as the plug-in shows it.
    std::string valueText(Steinberg::Vst::ParamID id);

    // Reads a state saved by saveState into the component and the controller. Returns the
    // number of bytes at the end of the file that the plug-in did not read.
    std::int64_t loadState(const std::string& path);
    void saveState(const std::string& path);

private:
    Steinberg::IPtr<Steinberg::Vst::IComponent> m_component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> m_processor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> m_controller;
    Steinberg::IPtr<Steinberg::Vst::IMidiMapping> m_midiMapping;
    bool m_initialized = false;
    std::vector<ParameterDescription> m_parameters;

    void close();
};

} // namespace korvane::render
