#pragma once

#include "core/Ref.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

/// The class registry: one descriptor per class that is created or tested by class (dotted name, factory,
/// instance test). Classes register explicitly, at start-up, through `QdrClass::define<T>(name)`.
///
/// Classes that share one C++ type and differ only by name and static values (the generated asset classes)
/// register through `defineNamed`: a base class, a creator from an argument list and named static values.
/// An object belongs to such a class when its get_qdrClass() is the class or one derived from it.
class QdrClass {
public:
    using Factory = std::function<qdr::Ref<QdrRefCounted>()>;
    using InstanceTest = std::function<bool(const QdrRefCounted&)>;
    // An argument or static value; monostate is null.
    using Value = std::variant<std::monostate, bool, int, double, std::string, qdr::Ref<QdrRefCounted>>;
    using Args = std::vector<Value>;
    using Creator = std::function<qdr::Ref<QdrRefCounted>(const QdrClass& cls, const Args& args)>;
    /// One entry of a class's property table: what tweens and the debugger reach by name. `set` may be
    /// empty (read-only). Both receive an instance of the class (the lookup checks it).
    struct Property {
        std::string name;
        std::function<Value(QdrRefCounted&)> get;
        std::function<void(QdrRefCounted&, const Value&)> set;
    };

    QdrClass(std::string name, Factory factory, InstanceTest isInstance)
        : _name(std::move(name)), _factory(std::move(factory)), _isInstance(std::move(isInstance)) {}

    // Dotted name, e.g. "quadrillo.math.QdrPoint".
    const std::string& get_name() const noexcept { return _name; }
    // Last segment of the dotted name.
    std::string_view get_shortName() const noexcept;
    // A new instance made without arguments, or null for classes that cannot be made that way.
    qdr::Ref<QdrRefCounted> createInstance() const { return createInstance(Args{}); }
    // A new instance from an argument list (a position past the end or holding null is omitted), or null.
    qdr::Ref<QdrRefCounted> createInstance(const Args& args) const;
    // An instance in its base's empty state, made without running the class's own constructor, or null.
    qdr::Ref<QdrRefCounted> createEmptyInstance() const { return _factory ? _factory() : nullptr; }
    bool canCreate() const noexcept { return static_cast<bool>(_factory) || static_cast<bool>(_creator); }
    bool isInstance(const QdrRefCounted* obj) const;

    // The class this one extends (named classes), or nullptr.
    const QdrClass* get_superClass() const noexcept { return _super; }
    // Named static values (set at start-up; main thread).
    bool hasStatic(std::string_view name) const { return _statics.contains(std::string(name)); }
    std::optional<Value> getStatic(std::string_view name) const;
    // False (and nothing set) when the class has no static of that name.
    bool setStatic(std::string_view name, Value value) const;
    std::vector<std::string> get_staticNames() const;

    // The argument at `index`, or nullptr when omitted (past the end or null).
    static const Value* arg(const Args& args, std::size_t index);
    // The argument as T when it holds one (an int also reads as a double and the other way round, by
    // truncation through qdr::toInt32), else nullopt.
    template <class T> static std::optional<T> argAs(const Args& args, std::size_t index);

    // Adds a property to this class's table, or replaces the one of that name. Entries never move.
    const QdrClass& addProperty(Property property) const;
    // This class's own table, in the order the properties were added.
    const std::deque<Property>& get_properties() const noexcept { return _properties; }
    const Property* findOwnProperty(std::string_view name) const;
    // The property of that name for the object: its own class's table first, then the tables of every
    // other class it is an instance of, the latest registered first; nullptr when none has it.
    static const Property* findProperty(const QdrRefCounted& obj, std::string_view name);
    // The names of every property the object has by its classes' tables, without repeats.
    static std::vector<std::string> propertyNames(const QdrRefCounted& obj);

    // Registers a class that has no C++ type of its own. `base` is the class it extends (its instances
    // are objects of the base's C++ type); `creator` builds an instance from an argument list and sets its
    // class; `factory` (optional) makes the empty instance. Returns the existing descriptor when the name
    // is registered already.
    static const QdrClass& defineNamed(std::string name, const QdrClass* base, Creator creator,
                                       std::map<std::string, Value> statics = {}, Factory factory = {});

    // Registers T under `name` (idempotent: a second call returns the first descriptor). T's factory is
    // qdr::make<T>() when make can build T with no arguments.
    template <class T> static const QdrClass& define(std::string name) {
        const QdrClass*& slot = slotFor<T>();
        if (!slot) {
            Factory f;
            if constexpr (qdr::makeableEmpty<T>) {
                f = [] { return qdr::Ref<QdrRefCounted>(qdr::make<T>()); };
            }
            slot = &add(std::move(name), std::move(f),
                        [](const QdrRefCounted& o) { return dynamic_cast<const T*>(&o) != nullptr; });
        }
        return *slot;
    }

    // The descriptor T registered, or nullptr.
    template <class T> static const QdrClass* of() noexcept { return slotFor<T>(); }
    // The registered class of an object (its get_qdrClass), or nullptr.
    static const QdrClass* of(const QdrRefCounted* obj) { return obj ? obj->get_qdrClass() : nullptr; }
    static const QdrClass* find(std::string_view dottedName);
    static std::vector<const QdrClass*> all();

private:
    static int toInt32Arg(double d);
    template <class T> static const QdrClass*& slotFor() noexcept {
        static const QdrClass* slot = nullptr;
        return slot;
    }
    static const QdrClass& add(std::string name, Factory factory, InstanceTest isInstance);

    std::string _name;
    Factory _factory;
    InstanceTest _isInstance;
    const QdrClass* _super = nullptr;
    Creator _creator;
    mutable std::map<std::string, Value> _statics;
    mutable std::deque<Property> _properties;
};

template <class T> std::optional<T> QdrClass::argAs(const Args& args, std::size_t index) {
    const Value* v = arg(args, index);
    if (!v) {
        return std::nullopt;
    }
    if (const T* t = std::get_if<T>(v)) {
        return *t;
    }
    if constexpr (std::is_same_v<T, double>) {
        if (const int* i = std::get_if<int>(v)) {
            return static_cast<double>(*i);
        }
    } else if constexpr (std::is_same_v<T, int>) {
        if (const double* d = std::get_if<double>(v)) {
            return toInt32Arg(*d);
        }
    }
    return std::nullopt;
}
