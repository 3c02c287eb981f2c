#include "synth/CBankWorker.h"

#include <chrono>

namespace
{
// How often the worker looks for requests from the audio thread while the host processes: a
// save lands within it, and it costs 10 wake-ups a second.
constexpr auto kPollInterval = std::chrono::milliseconds(100);
} // namespace

CBankWorker::CBankWorker(CPresetBank& bank) : m_bank(bank)
{
    m_usable.store(bank.m_bankFileUsable, std::memory_order_relaxed);
}

CBankWorker::~CBankWorker()
{
    {
        const std::lock_guard<std::mutex> guard(m_wakeMutex);
        m_stop = true;
        wakeLocked();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void CBankWorker::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void CBankWorker::setProcessing(bool processing)
{
    const std::lock_guard<std::mutex> guard(m_wakeMutex);
    if (m_processing == processing)
        return;
    m_processing = processing;
    // Ending serves what the last blocks posted before the worker sleeps.
    wakeLocked();
}

void CBankWorker::wakeLocked()
{
    m_woken = true;
    m_wake.notify_all();
}

// Takes no lock and wakes nobody; the worker finds the request at its next poll. False when the
// queue refuses it, and then it is not counted either, or flush would wait for it forever.
bool CBankWorker::postSave(int record, const Record& bytes)
{
    Request request;
    request.kind = Kind::save;
    request.record = record;
    request.bytes = bytes;
    if (!m_requests.push(request))
        return false;
    m_posted.fetch_add(1, std::memory_order_release);
    return true;
}

bool CBankWorker::postLoad(int record, uint32_t restoreCount)
{
    Request request;
    request.kind = Kind::load;
    request.record = record;
    request.restoreCount = restoreCount;
    if (!m_requests.push(request))
        return false;
    m_posted.fetch_add(1, std::memory_order_release);
    return true;
}

bool CBankWorker::postLoaded(int record, const Record& bytes, uint32_t restoreCount)
{
    Loaded loaded;
    loaded.record = record;
    loaded.restoreCount = restoreCount;
    loaded.bytes = bytes;
    return m_loaded.push(loaded);
}

bool CBankWorker::takeLoaded(int& record, Record& bytes, uint32_t& restoreCount)
{
    if (m_loaded.empty())
        return false;
    Loaded loaded;
    if (!m_loaded.pop(loaded))
        return false;
    record = loaded.record;
    restoreCount = loaded.restoreCount;
    bytes = loaded.bytes;
    return true;
}

void CBankWorker::flush()
{
    const uint64_t target = m_posted.load(std::memory_order_acquire);
    if (!m_thread.joinable())
    {
        // Nothing runs the requests: serve them here.
        Request request;
        while (m_requests.pop(request))
            serve(request);
        return;
    }
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    wakeLocked();
    m_servedChanged.wait(lock, [&] { return m_served.load(std::memory_order_acquire) >= target; });
}

void CBankWorker::serve(const Request& request)
{
    {
        const auto bank = lockBank();
        if (request.kind == Kind::save)
        {
            // The audio thread cannot read the editor's field: the name comes from here.
            Record bytes = request.bytes;
            CPresetBank::writeName(bytes.data(), m_saveName.c_str());
            if (!m_bank.saveRecord(request.record, bytes.data()))
                m_failedSaves.fetch_add(1, std::memory_order_release);
        }
        else
        {
            // Reads the file again first, so the copy reflects what is on disk now.
            if (m_bank.m_bankFileUsable)
                m_bank.readFile();
            Loaded loaded;
            loaded.record = request.record;
            loaded.restoreCount = request.restoreCount;
            m_bank.copyRecordTo(request.record, loaded.bytes.data());
            // Full only when the audio thread stopped taking loads; the newest is dropped.
            m_loaded.push(loaded);
        }
        publishUsable();
    }
    // Counts failed saves too, so flush still returns after one.
    m_served.fetch_add(1, std::memory_order_release);
}

void CBankWorker::run()
{
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    for (;;)
    {
        lock.unlock();
        Request request;
        while (m_requests.pop(request))
            serve(request);
        lock.lock();
        m_servedChanged.notify_all();
        if (m_stop && m_requests.empty())
            return;
        const auto woken = [this] { return m_woken || m_stop; };
        if (m_processing)
        {
            m_wake.wait_for(lock, kPollInterval, woken);
        }
        else if (m_requests.empty())
        {
            // Nothing renders, so nothing can post: only the UI thread wakes it.
            m_asleep.store(true, std::memory_order_release);
            m_wake.wait(lock, woken);
            m_asleep.store(false, std::memory_order_release);
        }
        m_woken = false;
        m_wakeUps.fetch_add(1, std::memory_order_release);
    }
}
