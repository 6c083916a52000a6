#pragma once

#include "core/Ref.h"
#include "engine/util/IQdrDestroyable.h"
#include "engine/util/IQdrPooled.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace platform {
class BitmapData;
class DisplayObject;
class DisplayObjectContainer;
} // namespace platform

/// Null-safe one-line releases for owners. Each returns an empty value of the argument's type, so the owner
/// stores the result back and clears the field in the same statement: `_rect = QdrDestroyUtil::put(_rect);`
class QdrDestroyUtil {
public:
    QdrDestroyUtil() = delete;

    template <class T> static qdr::Ref<T> destroy(const qdr::Ref<T>& object) {
        if (object) {
            object->destroy();
        }
        return nullptr;
    }
    // The same for a field reset in place (an engine-wide slot's reset, QdrStaticSlot).
    template <class T> static void destroyAndClear(qdr::Ref<T>& object) { object = destroy(object); }
    template <class T> static T* destroy(T* object) {
        if (object) {
            object->destroy();
        }
        return nullptr;
    }

    // The object's own put (a subclass's override runs).
    template <class T> static qdr::Ref<T> put(const qdr::Ref<T>& object) {
        if (object) {
            object->put();
        }
        return nullptr;
    }

    // Destroys every element that is destroyable (nulls and others are skipped) and empties the array in
    // place, so other holders of it see it empty. The length is re-read before each element: a destroy may
    // change the array.
    template <class T> static std::vector<qdr::Ref<T>>* destroyArray(std::vector<qdr::Ref<T>>* array) {
        if (array) {
            for (std::size_t i = 0; i < array->size(); ++i) {
                qdr::Ref<T> element = (*array)[i]; // keeps it alive while its destroy runs
                if (auto* d = as<IQdrDestroyable>(element.get())) {
                    d->destroy();
                }
            }
            array->clear();
        }
        return nullptr;
    }
    template <class T> static std::vector<qdr::Ref<T>>* destroyArray(std::vector<qdr::Ref<T>>& array) {
        return destroyArray(&array);
    }

    // Like destroyArray, with put in place of destroy.
    template <class T> static std::vector<qdr::Ref<T>>* putArray(std::vector<qdr::Ref<T>>* array) {
        if (array) {
            for (std::size_t i = 0; i < array->size(); ++i) {
                qdr::Ref<T> element = (*array)[i];
                if (auto* p = as<IQdrPooled>(element.get())) {
                    p->put();
                }
            }
            array->clear();
        }
        return nullptr;
    }
    template <class T> static std::vector<qdr::Ref<T>>* putArray(std::vector<qdr::Ref<T>>& array) {
        return putArray(&array);
    }

    // Disposes a bitmap when there is one.
    static qdr::Ref<platform::BitmapData> dispose(const qdr::Ref<platform::BitmapData>& bitmapData);
    // Keeps the bitmap when its size is exactly maxWidth x maxHeight (a NaN never matches); otherwise
    // disposes it and returns null.
    static qdr::Ref<platform::BitmapData> disposeIfNotEqual(const qdr::Ref<platform::BitmapData>& bitmapData,
                                                            double maxWidth, double maxHeight);

    // Takes child off parent when parent is its direct parent; anything else (a grandchild, the parent
    // itself, an object elsewhere or on no list) is left alone, since the platform refuses to remove a
    // non-child.
    template <class P, class C>
    static qdr::Ref<C> removeChild(const qdr::Ref<P>& parent, const qdr::Ref<C>& child) {
        removeDirectChild(parent.get(), child.get());
        return nullptr;
    }
    template <class C>
    static qdr::Ref<C> removeChild(platform::DisplayObjectContainer* parent, const qdr::Ref<C>& child) {
        removeDirectChild(parent, child.get());
        return nullptr;
    }

private:
    static void removeDirectChild(platform::DisplayObjectContainer* parent, platform::DisplayObject* child);

    template <class I, class T> static I* as(T* p) {
        if constexpr (std::is_base_of_v<I, T>) {
            return p;
        } else if constexpr (std::is_polymorphic_v<T>) {
            return dynamic_cast<I*>(p);
        } else {
            return nullptr;
        }
    }
};
