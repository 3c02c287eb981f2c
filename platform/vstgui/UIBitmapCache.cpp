/*
 * Loads a bitmap on the first request for its path and keeps the outcome, even a failure, so later
 * requests reuse it.
 */
#include "platform/vstgui/UIBitmapCache.h"

#include <utility>

namespace VSTGUI
{

CBitmap* UIBitmapCache::get(const std::string& path)
{
    auto found = m_bitmaps.find(path);
    if (found == m_bitmaps.end())
    {
        Entry entry;
        entry.bitmap = std::make_unique<CBitmap>(path, &entry.error);
        found = m_bitmaps.emplace(path, std::move(entry)).first;
    }
    CBitmap* bitmap = found->second.bitmap.get();
    return bitmap->isLoaded() ? bitmap : nullptr;
}

const std::string& UIBitmapCache::loadError(const std::string& path) const
{
    // Static because a reference to it is returned when the path has no entry.
    static const std::string kNone;
    const auto found = m_bitmaps.find(path);
    return found == m_bitmaps.end() ? kNone : found->second.error;
}

} // namespace VSTGUI
