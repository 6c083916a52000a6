#pragma once

class QdrTypedGroupBase;

/// An object that stands for the group it holds in collision and group code (the sprite group kind).
class IQdrGroupHolder {
public:
    virtual ~IQdrGroupHolder() = default;
    virtual QdrTypedGroupBase* get_heldGroup() = 0;

protected:
    IQdrGroupHolder() = default;
    IQdrGroupHolder(const IQdrGroupHolder&) = default;
    IQdrGroupHolder& operator=(const IQdrGroupHolder&) = default;
};
