#pragma once

#include "core/QdrClass.h"
#include "core/QdrRefCounted.h"
#include "core/Ref.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// A record of named values that keeps its fields in the order they were first written: the target values
/// handed to a property tween, and a target that tweens can move by name.
class QdrRecord : public QdrRefCounted {
public:
    using Value = QdrClass::Value;
    using Field = std::pair<std::string, Value>;

    QdrRecord() = default;
    void construct() {}
    void construct(std::initializer_list<Field> fields_) {
        for (const Field& f : fields_) {
            set(f.first, f.second);
        }
    }

    static qdr::Ref<QdrRecord> of(std::initializer_list<Field> fields_) {
        return qdr::make<QdrRecord>(fields_);
    }

    // The field's value, or nullptr when the record has no such field.
    const Value* get(std::string_view name) const {
        for (const Field& f : _fields) {
            if (f.first == name) {
                return &f.second;
            }
        }
        return nullptr;
    }
    // Writes the field, adding it at the end when absent.
    void set(std::string_view name, Value value) {
        for (Field& f : _fields) {
            if (f.first == name) {
                f.second = std::move(value);
                return;
            }
        }
        _fields.emplace_back(std::string(name), std::move(value));
    }
    bool remove(std::string_view name) {
        for (auto it = _fields.begin(); it != _fields.end(); ++it) {
            if (it->first == name) {
                _fields.erase(it);
                return true;
            }
        }
        return false;
    }
    const std::vector<Field>& get_fields() const noexcept { return _fields; }

private:
    std::vector<Field> _fields;
};
