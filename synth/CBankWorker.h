#pragma once

#include "synth/CPresetBank.h"
#include "synth/CSpscRing.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// Does the bank file work that the audio thread asks for on a thread of its own. The audio
// thread posts a save (the record already filled from its controls) or a load and later picks
// up the loaded record; it never waits, allocates or touches a file. Waking a thread is a system
// call, so the audio thread never wakes the worker: while the host processes, the worker looks
// for work every 100 ms; otherwise it sleeps until the UI thread wakes it.
//
// The worker and the UI thread share the bank under lockBank(); the audio thread never takes
// that lock.
class CBankWorker final
{
public:
    using Record = std::array<unsigned char, CPresetBank::kRecordBytes>;

    explicit CBankWorker(CPresetBank& bank);
    ~CBankWorker(); // finishes what was posted, then stops
    CBankWorker(const CBankWorker&) = delete;
    CBankWorker& operator=(const CBankWorker&) = delete;

    // UI thread: starts the thread once.
    void start();
    // UI thread: processing starts (the worker looks for the audio thread's requests from now
    // on) or ends (it serves what is left, then sleeps).
    void setProcessing(bool processing);

    // UI thread and worker: exclusive use of the bank's records and file.
    std::unique_lock<std::mutex> lockBank() { return std::unique_lock<std::mutex>(m_bankMutex); }

    // UI thread, bank locked: the preset-name field's text that the next posted save stores.
    void setSaveName(const std::string& name) { m_saveName = name; }
    // UI thread, bank locked: mirrors the bank's usable flag for the audio thread.
    void publishUsable() { m_usable.store(m_bank.m_bankFileUsable, std::memory_order_release); }
    // UI thread, bank locked: hands a record the UI thread read to the audio thread as a load.
    // Loads carry the plug-in's restore count of when they were asked for.
    bool postLoaded(int record, const Record& bytes, uint32_t restoreCount);

    // Audio thread: never blocks. False when the queue is full and the request was dropped.
    bool postSave(int record, const Record& bytes);
    bool postLoad(int record, uint32_t restoreCount);
    // Audio thread: the oldest loaded record not yet taken, if any.
    bool hasLoaded() const { return !m_loaded.empty(); }
    bool takeLoaded(int& record, Record& bytes, uint32_t& restoreCount);
    // Any thread: the bank file can be used (the audio thread's view of it).
    bool usable() const { return m_usable.load(std::memory_order_acquire); }
    // Any thread: how many posted saves could not be written so far.
    uint32_t failedSaves() const { return m_failedSaves.load(std::memory_order_acquire); }

    // UI thread: waits until everything posted so far is done (tests and shutdown).
    void flush();

    // Any thread: how often the worker thread has woken so far, and whether it now sleeps
    // with no timeout; tests watch them.
    uint64_t wakeUps() const { return m_wakeUps.load(std::memory_order_acquire); }
    bool asleep() const { return m_asleep.load(std::memory_order_acquire); }

private:
    enum class Kind : uint8_t
    {
        save,
        load,
    };
    struct Request
    {
        Kind kind = Kind::save;
        int record = 0;
        uint32_t restoreCount = 0;
        Record bytes{};
    };
    struct Loaded
    {
        int record = 0;
        uint32_t restoreCount = 0;
        Record bytes{};
    };

    // Audio side posts about once per button press; 256 leaves room for a host that automates
    // the save at every block (32 frames at 48 kHz) of a 100 ms poll.
    static constexpr std::size_t kRequestCapacity = 256;
    static constexpr std::size_t kLoadedCapacity = 8;

    void run();
    void serve(const Request& request);
    // Wakes the worker at once; m_wakeMutex held.
    void wakeLocked();

    CPresetBank& m_bank;
    std::mutex m_bankMutex;
    std::string m_saveName;
    std::atomic<bool> m_usable{true};
    std::atomic<uint32_t> m_failedSaves{0};

    CSpscRing<Request, kRequestCapacity> m_requests;
    CSpscRing<Loaded, kLoadedCapacity> m_loaded;
    std::atomic<uint64_t> m_posted{0};
    std::atomic<uint64_t> m_served{0};

    std::atomic<bool> m_asleep{false};
    std::atomic<uint64_t> m_wakeUps{0};

    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::condition_variable m_servedChanged;
    bool m_stop = false;
    bool m_woken = false; // a wake not yet seen by the worker
    bool m_processing = false;
    std::thread m_thread;
};
