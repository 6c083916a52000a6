/*
 * Sequential reads and writes share one position and meet in two helpers: take checks the bounds,
 * advances and hands out a pointer, while put grows the vector where needed, copies and advances.
 * Multi-byte numbers pass through readOrdered and writeOrdered, which apply the byte order, and
 * floats travel as the bit pattern of an equally wide integer. Indexed access leaves the position
 * alone.
 */
#include "platform/utils/ByteArray.h"

#include "platform/core/RangeError.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform {

void ByteArray::construct(int /*size*/) {
    _bytes.clear();
    _position = 0;
    _endian = Endian::BIG;
}

qdr::Ref<ByteArray> ByteArray::fromBytes(std::vector<std::uint8_t> bytes) {
    qdr::Ref<ByteArray> b = qdr::make<ByteArray>();
    b->_bytes = std::move(bytes);
    return b;
}

qdr::Ref<ByteArray> ByteArray::fromBytes(std::span<const std::uint8_t> bytes) {
    return fromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

qdr::Ref<ByteArray> ByteArray::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return nullptr;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return nullptr;
    }
    return fromBytes(std::move(bytes));
}

const QdrClass& ByteArray::qdrClass() {
    static const QdrClass& c = QdrClass::define<ByteArray>("platform.utils.ByteArray");
    return c;
}

void ByteArray::set(std::size_t index, std::uint8_t value) {
    if (index >= _bytes.size()) {
        // With 3 bytes held, setting index 5 lengthens to 6 and leaves zeros at 3 and 4.
        resizeTo(index, 1);
    }
    _bytes[index] = value;
}

void ByteArray::set_length(std::size_t length) {
    resizeTo(length, 0);
}

void ByteArray::resizeTo(std::size_t base, std::size_t extra) {
    // Every size is a sum checked before it is formed: a wrapped sum would pass the bounds checks.
    if (base > _bytes.max_size() || extra > _bytes.max_size() - base) {
        throw EOFError();
    }
    _bytes.resize(base + extra);
}

// The check comes before the position moves, so a failed read changes nothing. The pointer holds
// only until the vector is next resized, and it is null for n of 0, even with the position past
// the end.
const std::uint8_t* ByteArray::take(std::size_t n) {
    if (get_bytesAvailable() < n) {
        throw EOFError();
    }
    if (n == 0) {
        // No offset from a null or past-the-end pointer.
        return nullptr;
    }
    const std::uint8_t* p = _bytes.data() + _position;
    _position += n;
    return p;
}

// Gathers n bytes, at most 8, most significant first. The bytes 01 02 are taken at k = 0, 1 in
// big-endian, giving 0x0102, and at k = 1, 0 in little-endian, giving 0x0201.
std::uint64_t ByteArray::readOrdered(std::size_t n) {
    const std::uint8_t* p = take(n);
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t k = _endian == Endian::BIG ? i : n - 1 - i;
        v = (v << 8) | p[k];
    }
    return v;
}

void ByteArray::put(const std::uint8_t* data, std::size_t n) {
    if (n == 0) {
        return;
    }
    // Testing n first keeps the subtraction from wrapping. A position past the end also lands
    // here: with 4 bytes, position 6 and n 2, the array grows to 8 and bytes 4 and 5 are zero.
    if (n > _bytes.size() || _position > _bytes.size() - n) {
        resizeTo(_position, n);
    }
    std::memcpy(_bytes.data() + _position, data, n);
    _position += n;
}

// The loop takes bytes from the most significant down and mirrors the index for little-endian, so
// 0x0102 is stored as 02 01. The buffer limits n to 8.
void ByteArray::writeOrdered(std::uint64_t value, std::size_t n) {
    std::uint8_t buf[8];
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t byte = static_cast<std::uint8_t>(value >> (8 * (n - 1 - i)));
        buf[_endian == Endian::BIG ? i : n - 1 - i] = byte;
    }
    put(buf, n);
}

bool ByteArray::readBoolean() {
    return *take(1) != 0;
}
std::int8_t ByteArray::readByte() {
    return static_cast<std::int8_t>(*take(1));
}
std::uint8_t ByteArray::readUnsignedByte() {
    return *take(1);
}
// The cast reads the 16 bits as two's complement: 0xFFFE becomes -2.
std::int16_t ByteArray::readShort() {
    return static_cast<std::int16_t>(readOrdered(2));
}
std::uint16_t ByteArray::readUnsignedShort() {
    return static_cast<std::uint16_t>(readOrdered(2));
}
std::int32_t ByteArray::readInt() {
    return static_cast<std::int32_t>(readOrdered(4));
}
std::uint32_t ByteArray::readUnsignedInt() {
    return static_cast<std::uint32_t>(readOrdered(4));
}
float ByteArray::readFloat() {
    return std::bit_cast<float>(static_cast<std::uint32_t>(readOrdered(4)));
}
double ByteArray::readDouble() {
    return std::bit_cast<double>(readOrdered(8));
}

std::string ByteArray::readUTFBytes(std::size_t length) {
    std::size_t n = std::min(length, get_bytesAvailable());
    // n is already cut to what is left, so this take cannot throw.
    const std::uint8_t* p = take(n);
    return n == 0 ? std::string() : std::string(reinterpret_cast<const char*>(p), n);
}

std::string ByteArray::readUTF() {
    std::size_t start = _position;
    std::size_t n = readUnsignedShort();
    if (get_bytesAvailable() < n) {
        // The count has been consumed by now, so the position goes back to it and a caught failure
        // leaves the whole string unread.
        _position = start;
        throw EOFError();
    }
    return readUTFBytes(n);
}

// Unlike readUTFBytes, a length past the end throws instead of being cut. The position of dest is
// not used or moved.
void ByteArray::readBytes(ByteArray& dest, std::size_t offset, std::size_t length) {
    std::size_t n = length == 0 ? get_bytesAvailable() : length;
    // Checked before take, so an impossible destination range throws with the position unmoved,
    // and offset + n below cannot wrap.
    if (n > dest._bytes.max_size() || offset > dest._bytes.max_size() - n) {
        throw EOFError();
    }
    const std::uint8_t* p = take(n);
    if (n == 0) {
        return;
    }
    // Copy first: dest may be this array.
    std::vector<std::uint8_t> chunk(p, p + n);
    if (offset + n > dest._bytes.size()) {
        dest.resizeTo(offset, n);
    }
    std::memcpy(dest._bytes.data() + offset, chunk.data(), n);
}

void ByteArray::writeBoolean(bool value) {
    writeByte(value ? 1 : 0);
}
// Only the low 8 bits are kept: 300 writes 44 and -1 writes 255.
void ByteArray::writeByte(int value) {
    writeOrdered(static_cast<std::uint8_t>(value), 1);
}
void ByteArray::writeShort(int value) {
    writeOrdered(static_cast<std::uint16_t>(value), 2);
}
void ByteArray::writeInt(std::int32_t value) {
    writeOrdered(static_cast<std::uint32_t>(value), 4);
}
void ByteArray::writeUnsignedInt(std::uint32_t value) {
    writeOrdered(value, 4);
}
void ByteArray::writeFloat(float value) {
    writeOrdered(std::bit_cast<std::uint32_t>(value), 4);
}
void ByteArray::writeDouble(double value) {
    writeOrdered(std::bit_cast<std::uint64_t>(value), 8);
}

void ByteArray::writeUTFBytes(std::string_view text) {
    put(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void ByteArray::writeUTF(std::string_view text) {
    // Tested before the count goes out, so a refused text writes nothing.
    if (text.size() > 0xFFFF) {
        throw RangeError("ByteArray.writeUTF: text longer than 65535 bytes");
    }
    writeShort(static_cast<int>(text.size()));
    writeUTFBytes(text);
}

void ByteArray::writeBytes(const ByteArray& src, std::size_t offset, std::size_t length) {
    if (offset >= src._bytes.size()) {
        return;
    }
    std::size_t left = src._bytes.size() - offset;
    // With 10 bytes in src and offset 6, a length of 0 or 20 writes 4 bytes and a length of 3
    // writes 3.
    std::size_t n = length == 0 ? left : std::min(length, left);
    // Copy first: src may be this array, and growing it would move the bytes.
    std::vector<std::uint8_t> chunk(src._bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                    src._bytes.begin() + static_cast<std::ptrdiff_t>(offset + n));
    put(chunk.data(), chunk.size());
}

void ByteArray::writeBytes(std::span<const std::uint8_t> bytes) {
    // The span may view this array's own bytes, which growing in put could move, so they are
    // copied first.
    std::vector<std::uint8_t> chunk(bytes.begin(), bytes.end());
    put(chunk.data(), chunk.size());
}

// The byte order is kept, while construct sets it back to big-endian.
void ByteArray::clear() noexcept {
    _bytes.clear();
    _position = 0;
}

} // namespace platform
