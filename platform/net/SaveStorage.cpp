/*
 * Implements the storage hooks where nothing is refused or copied.
 */
#include "platform/net/SaveStorage.h"

namespace platform {

std::string SaveStorage::refusal() {
    return {};
}

void SaveStorage::persist() {}

} // namespace platform
