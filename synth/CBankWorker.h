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
// up the loaded record; it never waits, allocates or touches a file. The worker looks for work
// every few milliseconds rather than being woken, because waking a thread is a system call.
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

    // Audio side posts about once per button press; 64 leaves room for a host that automates
    // the save at every block of a 10 ms poll.
    static constexpr std::size_t kRequestCapacity = 64;
    static constexpr std::size_t kLoadedCapacity = 8;

    void run();
    void serve(const Request& request);

    CPresetBank& m_bank;
    std::mutex m_bankMutex;
    std::string m_saveName;
    std::atomic<bool> m_usable{true};
    std::atomic<uint32_t> m_failedSaves{0};

    CSpscRing<Request, kRequestCapacity> m_requests;
    CSpscRing<Loaded, kLoadedCapacity> m_loaded;
    std::atomic<uint64_t> m_posted{0};
    std::atomic<uint64_t> m_served{0};

    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::condition_variable m_servedChanged;
    bool m_stop = false;
    std::thread m_thread;
};
