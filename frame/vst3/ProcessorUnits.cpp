/*
 * Answers the host's queries about units and programs from the unit list and the presets
 * parameter. The presets form the one program list there can be; without that parameter the list
 * count is 0 and the list's details and names are refused. Program attributes, pitch names, bus
 * lookups and program data are refused for every request.
 */
#include "frame/vst3/Processor.h"

#include "frame/vst3/ProcessorText.h"

namespace Deva2DEV3
{

int32 PLUGIN_API Processor::getUnitCount()
{
    return static_cast<int32>(m_units.size());
}

tresult PLUGIN_API Processor::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (unitIndex < 0 || unitIndex >= getUnitCount())
        return kResultFalse;
    // The check above must come first: a negative index would turn into a huge unsigned one here.
    info = m_units[static_cast<std::size_t>(unitIndex)]->getInfo();
    return kResultOk;
}

int32 PLUGIN_API Processor::getProgramListCount()
{
    return m_presetsParameter ? 1 : 0;
}

tresult PLUGIN_API Processor::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    if (listIndex != 0 || !m_presetsParameter)
        return kResultFalse;
    info.id = kPresetsId;
    toString128("Presets", info.name);
    // Normalized 1.0 maps to the last program's index, so a top value of 63 means 64 programs, 0
    // to 63.
    info.programCount = static_cast<int32>(m_presetsParameter->toPlain(1.0)) + 1;
    return kResultOk;
}

tresult PLUGIN_API Processor::getProgramName(ProgramListID listId, int32 programIndex,
                                             String128 name)
{
    if (listId != kPresetsId || !m_presetsParameter || !name || programIndex < 0 ||
        programIndex > static_cast<int32>(m_presetsParameter->toPlain(1.0)))
        return kResultFalse;
    // The parameter's own text is the name, so the index goes through its normalized form first.
    m_presetsParameter->toString(m_presetsParameter->toNormalized(programIndex), name);
    return kResultOk;
}

tresult PLUGIN_API Processor::getProgramInfo(ProgramListID, int32, Steinberg::Vst::CString,
                                             String128)
{
    return kResultFalse;
}
tresult PLUGIN_API Processor::hasProgramPitchNames(ProgramListID, int32)
{
    return kResultFalse;
}
tresult PLUGIN_API Processor::getProgramPitchName(ProgramListID, int32, int16, String128)
{
    return kResultFalse;
}
UnitID PLUGIN_API Processor::getSelectedUnit()
{
    return m_selectedUnit;
}
tresult PLUGIN_API Processor::selectUnit(UnitID unitId)
{
    // Kept as given, without a lookup in the unit list; getSelectedUnit hands back the same id.
    m_selectedUnit = unitId;
    return kResultOk;
}
tresult PLUGIN_API Processor::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&)
{
    return kResultFalse;
}
tresult PLUGIN_API Processor::setUnitProgramData(int32, int32, IBStream*)
{
    return kResultFalse;
}

} // namespace Deva2DEV3
