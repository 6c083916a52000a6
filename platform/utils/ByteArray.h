#pragma once

#include "core/QdrClass.h"
#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "platform/core/Error.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Byte order of the multi-byte reads and writes.
enum class Endian { BIG, LITTLE };

/// A read that would pass the end of the bytes.
class EOFError : public Error {
public:
    EOFError() : Error("End of file was encountered") {}
};

/// A growable array of bytes with a read/write position. A fresh array is empty, at position 0 and
/// big-endian. Reads past the end throw EOFError and leave the position as it was; writes grow the array.
class ByteArray : public QdrRefCounted {
public:
    // The size argument is accepted and ignored: the array starts empty.
    void construct(int size = 0);

    static qdr::Ref<ByteArray> fromBytes(std::vector<std::uint8_t> bytes);
    static qdr::Ref<ByteArray> fromBytes(std::span<const std::uint8_t> bytes);
    // The whole file at `path`, or null when it cannot be read.
    static qdr::Ref<ByteArray> readFile(const std::string& path);

    static const QdrClass& qdrClass();
    const QdrClass* get_qdrClass() const override { return &qdrClass(); }

    std::size_t get_length() const noexcept { return _bytes.size(); }
    // Lengthens with zero bytes or cuts; the position is kept (it may then lie past the end). A length
    // beyond what a vector can hold raises EOFError.
    void set_length(std::size_t length);
    std::size_t get_position() const noexcept { return _position; }
    void set_position(std::size_t position) noexcept { _position = position; }
    std::size_t get_bytesAvailable() const noexcept {
        return _position < _bytes.size() ? _bytes.size() - _position : 0;
    }
    Endian get_endian() const noexcept { return _endian; }
    void set_endian(Endian endian) noexcept { _endian = endian; }

    // Indexed bytes: reading past the end gives 0, writing past it lengthens the array with zero bytes.
    // Every position and length sum is checked: one that cannot be held raises EOFError.
    std::uint8_t get(std::size_t index) const noexcept { return index < _bytes.size() ? _bytes[index] : 0; }
    void set(std::size_t index, std::uint8_t value);

    bool readBoolean();
    std::int8_t readByte();
    std::uint8_t readUnsignedByte();
    std::int16_t readShort();
    std::uint16_t readUnsignedShort();
    std::int32_t readInt();
    std::uint32_t readUnsignedInt();
    float readFloat();
    double readDouble();
    // `length` bytes from the position, taken as UTF-8 as they stand (no check, a byte-order mark stays);
    // a length past the end reads up to the end.
    std::string readUTFBytes(std::size_t length);
    // An unsigned 16-bit byte count, then that many bytes of text.
    std::string readUTF();
    // Copies `length` bytes (0: all that are left) from the position into `dest` at `offset`.
    void readBytes(ByteArray& dest, std::size_t offset = 0, std::size_t length = 0);

    void writeBoolean(bool value);
    void writeByte(int value);
    void writeShort(int value);
    void writeInt(std::int32_t value);
    void writeUnsignedInt(std::uint32_t value);
    void writeFloat(float value);
    void writeDouble(double value);
    void writeUTFBytes(std::string_view text);
    // Throws RangeError for text longer than 65535 bytes (the count would not fit).
    void writeUTF(std::string_view text);
    // Writes `length` bytes (0: all from `offset` to the end) of `src`, starting at `offset`.
    void writeBytes(const ByteArray& src, std::size_t offset = 0, std::size_t length = 0);
    void writeBytes(std::span<const std::uint8_t> bytes);

    // Empties the array and sets the position to 0.
    void clear() noexcept;
    // Every byte as text, whatever the position.
    std::string toString() const { return std::string(_bytes.begin(), _bytes.end()); }

    std::span<const std::uint8_t> get_bytes() const noexcept { return _bytes; }
    std::vector<std::uint8_t>& bytes() noexcept { return _bytes; }

private:
    const std::uint8_t* take(std::size_t n);
    std::uint64_t readOrdered(std::size_t n);
    void writeOrdered(std::uint64_t value, std::size_t n);
    void put(const std::uint8_t* data, std::size_t n);
    // Resizes to base + extra, or raises EOFError when that sum cannot be held.
    void resizeTo(std::size_t base, std::size_t extra);

    std::vector<std::uint8_t> _bytes;
    std::size_t _position = 0;
    Endian _endian = Endian::BIG;
};

} // namespace platform
