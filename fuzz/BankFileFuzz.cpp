// The shared bank file is outside input: any other program or user may have written it. Loading
// any record of any bank must keep every control inside its range. The bytes go straight into
// the records as a read of the file puts them (a short file fills the leading part); opening
// the file itself is the unit tests' business. Every record is read by the same code, so the
// first record and the last one the input reaches (perhaps only in part) are checked.
#include "synth/CPresetBank.h"
#include "synth/CQuorSynthControls.h"
#include "synth/QuorSynthControlTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CPresetBank bank;
    bank.m_presetRecords.fill(0);
    std::copy_n(data, std::min(size, CPresetBank::kBankFileBytes), bank.m_presetRecords.begin());
    const int last = static_cast<int>(
        std::min<std::size_t>(size / CPresetBank::kRecordBytes, CPresetBank::kRecordCount - 1));
    for (int record : {0, last})
    {
        if (bank.name(record).size() > CPresetBank::kNameBytes)
            std::abort();
        CQuorSynthControls controls;
        bank.recallControls(record, controls);
        for (const QuorControlRow& row : quorControlRows())
        {
            const double v = readQuorControl(controls, row);
            if (!std::isfinite(v) || v < row.minValue || v > row.maxValue)
                std::abort();
        }
        for (int id : CPresetBank::loadReportIds())
        {
            const float reported = bank.storedValue(record, id);
            const QuorControlRow& row = *findQuorControlById(id);
            if (!std::isfinite(reported) || reported < row.minValue || reported > row.maxValue)
                std::abort();
        }
    }
    return 0;
}
