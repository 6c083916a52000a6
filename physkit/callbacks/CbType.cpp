/*
 * Numbers the tags in order of creation, starting from 0.
 */
#include "physkit/callbacks/CbType.h"

namespace physkit {

CbType::CbType() {
    static std::int32_t next = 0;
    _id = next++;
}

} // namespace physkit
