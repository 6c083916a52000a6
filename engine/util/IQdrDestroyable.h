#pragma once

/// Something that holds resources and releases them in `destroy`. `destroy` is the logical release only:
/// it is idempotent and leaves the object safe to call into; memory goes with the last Ref.
class IQdrDestroyable {
public:
    virtual ~IQdrDestroyable() = default;
    virtual void destroy() = 0;

protected:
    IQdrDestroyable() = default;
    IQdrDestroyable(const IQdrDestroyable&) = default;
    IQdrDestroyable& operator=(const IQdrDestroyable&) = default;
};
