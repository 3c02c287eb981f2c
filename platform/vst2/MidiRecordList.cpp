#include "platform/vst2/MidiRecordList.h"

namespace korvane::vst2
{

bool MidiRecordList::add(const MidiRecord& record)
{
    if (m_size >= m_records.size())
        return false;
    // Hosts send a block's events in order: the walk back stops at once.
    std::size_t i = m_size;
    while (i > 0 && m_records[i - 1].frame > record.frame)
    {
        m_records[i] = m_records[i - 1];
        --i;
    }
    m_records[i] = record;
    ++m_size;
    return true;
}

} // namespace korvane::vst2
