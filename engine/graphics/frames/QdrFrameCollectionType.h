#pragma once

#include <cstdint>
#include <string>
#include <utility>

/// The kind of a frame collection. USER carries one text; two values are equal when their kinds are equal
/// and, for USER, their texts too.
class QdrFrameCollectionType {
public:
    enum class Kind : std::int32_t { IMAGE = 0, TILES = 1, ATLAS = 2, FONT = 3, USER = 4, FILTER = 5 };

    static const QdrFrameCollectionType IMAGE;
    static const QdrFrameCollectionType TILES;
    static const QdrFrameCollectionType ATLAS;
    static const QdrFrameCollectionType FONT;
    static const QdrFrameCollectionType FILTER;
    static QdrFrameCollectionType USER(std::string data) { return {Kind::USER, std::move(data)}; }

    Kind get_kind() const noexcept { return _kind; }
    std::int32_t get_index() const noexcept { return static_cast<std::int32_t>(_kind); }
    // The text of a USER value; empty for the others.
    const std::string& get_data() const noexcept { return _data; }

    friend bool operator==(const QdrFrameCollectionType& a, const QdrFrameCollectionType& b) {
        return a._kind == b._kind && (a._kind != Kind::USER || a._data == b._data);
    }
    friend bool operator<(const QdrFrameCollectionType& a, const QdrFrameCollectionType& b) {
        if (a._kind != b._kind) {
            return a._kind < b._kind;
        }
        return a._kind == Kind::USER && a._data < b._data;
    }

    std::string toString() const;

private:
    QdrFrameCollectionType(Kind kind, std::string data = {}) : _kind(kind), _data(std::move(data)) {}

    Kind _kind;
    std::string _data;
};

inline const QdrFrameCollectionType QdrFrameCollectionType::IMAGE{Kind::IMAGE};
inline const QdrFrameCollectionType QdrFrameCollectionType::TILES{Kind::TILES};
inline const QdrFrameCollectionType QdrFrameCollectionType::ATLAS{Kind::ATLAS};
inline const QdrFrameCollectionType QdrFrameCollectionType::FONT{Kind::FONT};
inline const QdrFrameCollectionType QdrFrameCollectionType::FILTER{Kind::FILTER};
