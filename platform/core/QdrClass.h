#pragma once

#include "platform/core/Ref.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The class registry: one descriptor per class that is created or tested by class (dotted name, factory,
// instance test). Classes register explicitly, at start-up, through `QdrClass::define<T>(name)`.
class QdrClass {
public:
    using Factory = std::function<Ref<QdrRefCounted>()>;
    using InstanceTest = std::function<bool(const QdrRefCounted&)>;

    QdrClass(std::string name, Factory factory, InstanceTest isInstance)
        : _name(std::move(name)), _factory(std::move(factory)), _isInstance(std::move(isInstance)) {}

    // Dotted name, e.g. "quadrillo.math.QdrPoint".
    const std::string& get_name() const noexcept { return _name; }
    // Last segment of the dotted name.
    std::string_view get_shortName() const noexcept;
    // A new instance made without arguments, or null for classes that cannot be made that way.
    Ref<QdrRefCounted> createInstance() const { return _factory ? _factory() : nullptr; }
    bool canCreate() const noexcept { return static_cast<bool>(_factory); }
    bool isInstance(const QdrRefCounted* obj) const { return obj && _isInstance(*obj); }

    // Registers T under `name` (idempotent: a second call returns the first descriptor). T's factory is
    // qdr::make<T>() when T is default-constructible and not abstract.
    template <class T>
    static const QdrClass& define(std::string name) {
        const QdrClass*& slot = slotFor<T>();
        if (!slot) {
            Factory f;
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
                f = [] { return Ref<QdrRefCounted>(qdr::make<T>()); };
            }
            slot = &add(std::move(name), std::move(f),
                        [](const QdrRefCounted& o) { return dynamic_cast<const T*>(&o) != nullptr; });
        }
        return *slot;
    }

    // The descriptor T registered, or nullptr.
    template <class T>
    static const QdrClass* of() noexcept {
        return slotFor<T>();
    }
    // The registered class of an object (its get_qdrClass), or nullptr.
    static const QdrClass* of(const QdrRefCounted* obj) { return obj ? obj->get_qdrClass() : nullptr; }
    static const QdrClass* find(std::string_view dottedName);
    static std::vector<const QdrClass*> all();

private:
    template <class T>
    static const QdrClass*& slotFor() noexcept {
        static const QdrClass* slot = nullptr;
        return slot;
    }
    static const QdrClass& add(std::string name, Factory factory, InstanceTest isInstance);

    std::string _name;
    Factory _factory;
    InstanceTest _isInstance;
};
