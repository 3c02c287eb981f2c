/*
 * Keys bitmaps by the exact path text, so two spellings of one file are loaded as two entries.
 */
#include "platform/vstgui/UIBitmapCache.h"

namespace VSTGUI
{

CBitmap* UIBitmapCache::get(const std::string& path)
{
    auto found = m_bitmaps.find(path);
    if (found == m_bitmaps.end())
        found = m_bitmaps.emplace(path, std::make_unique<CBitmap>(path)).first;
    CBitmap* bitmap = found->second.get();
    return bitmap->isLoaded() ? bitmap : nullptr;
}

} // namespace VSTGUI
