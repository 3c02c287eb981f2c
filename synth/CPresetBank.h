#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct CQuorSynthControls;

// The synth's 65 preset records and the bank file they mirror. The file and text work runs on
// the UI thread or the bank worker, never the audio path; only the static record copies
// (writeRecord, readRecord) are fit for the audio thread. Instances and processes sharing the
// file serialise their changes with an advisory lock on "<bank>.lock".
class CPresetBank final
{
public:
    // Persisted bank layout: never change these.
    static constexpr int kRecordCount = 65;
    static constexpr std::size_t kRecordBytes = 720;
    static constexpr std::size_t kBankFileBytes = 46800;
    static constexpr std::size_t kNameBytes = 16;
    static_assert(kRecordBytes * kRecordCount == kBankFileBytes);

    // Records zeroed, file usable, path from defaultBankFilePath().
    CPresetBank();

    // Where the shared bank lives on this platform; empty when there is no place for it, which
    // makes the bank file unusable.
    static std::string defaultBankFilePath();

    // Reads up to the whole bank from the file. A missing file is created with initial records
    // first. Anything else that cannot be read as a bank (no access, not a regular file, a link
    // to a file of another user) is left alone: the bank file becomes unusable and memory holds
    // the initial records. Does nothing once the file is unusable. Holding the bank lock, it
    // also removes the temporary files that saves of processes no longer running left behind.
    void readFile();

    // Replaces the bank file with all records, through a temporary file in the same folder, so
    // the old bank survives any failure. The new file has mode 0644 less the umask's bits.
    // False when the file was not replaced.
    bool writeFile();

    // Saves one record without touching the others: under the bank lock, reads the current
    // file, puts the name and stored controls of `values` into the record (its reserved bytes
    // stay) and replaces the file, so a save by another instance in between is kept. The
    // records in memory then equal the file. False when the file was not replaced.
    bool saveRecord(int record, const unsigned char* values);

    // Every record back to its initial contents, then writeFile().
    void reinitialise();

    // The save's record part: the name (cut to 16 bytes, space-padded; null is empty) and every
    // stored control. Leaves the file alone.
    void storeControls(int record, const CQuorSynthControls& controls, const char* nameText);

    // The load's copy of every stored field into its control. Values outside a control's range
    // are limited to it; a NaN or infinite field leaves the control's default.
    void recallControls(int record, CQuorSynthControls& controls) const;

    // storeControls and recallControls on a record of its own; they allocate nothing and
    // touch no file, so the audio thread may use them.
    static void writeRecord(unsigned char* record, const CQuorSynthControls& controls,
                            const char* nameText);
    static void readRecord(const unsigned char* record, CQuorSynthControls& controls);
    // The name part of writeRecord.
    static void writeName(unsigned char* record, const char* nameText);

    // Copies one record out of the bank.
    void copyRecordTo(int record, unsigned char* out) const;

    // Called at the start of every file operation (open, lock, replace); tests count them.
    static void setFileOperationHook(void (*hook)());

    // The record's name: at most 16 bytes, ending early at a NUL.
    std::string name(int record) const;

    // Ids of the stored controls in the order the synth reports them to the host after a load.
    static std::span<const int> loadReportIds();

    // A stored control's value as a load would set it; 0 for a control the record does not hold.
    float storedValue(int record, int controlId) const;

    std::array<unsigned char, kBankFileBytes> m_presetRecords{};
    std::string m_bankFilePath;
    bool m_bankFileUsable = true;

private:
    // The parts of readFile and reinitialise that run with the bank lock already held.
    void readFileLocked();
    void reinitialiseLocked();
    // Every record to its initial contents, in memory only.
    void fillInitialRecords();

    // Record indexes come from a control, so anything outside 0..64 is limited to that range.
    static int limitRecord(int record);
    unsigned char* recordBytes(int record);
    const unsigned char* recordBytes(int record) const;
};
