#pragma once

#include "core/QdrRefCounted.h"
#include "platform/events/Event.h"

#include <cstdint>
#include <set>
#include <string>

// Minimal graphics cache: the operations the game object calls, over a cache that holds no graphics yet.
// Keys handed out by getUniqueKey are remembered so that two never collide.
class BitmapFrontEnd : public QdrRefCounted {
public:
    BitmapFrontEnd() = default;
    void construct() {}

    void reset() { _keys.clear(); }
    void clearCache() {}
    void onContext() {}
    void onAssetsReload(platform::Event& /*event*/) {}
    std::string getUniqueKey(const std::string& base = "pixels");

private:
    std::set<std::string> _keys;
    std::int32_t _lastUniqueKeyIndex = 0;
};
