/*
 * Checks a growable byte buffer with a read and write position, mostly by writing values, moving
 * the position back and reading them again. Expected byte lists pin the stored form, so a matching
 * mistake in reader and writer would still show. Much of the rest concerns the edges: a typed read
 * past the end throws and leaves the position alone, text reads stop at the end, and writes past
 * the end fill the gap with zeros. The last tests push positions and lengths up to the top of
 * size_t, run seeded random operations and load a file.
 */
#include "platform/utils/ByteArray.h"
#include "platform/core/RangeError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

namespace {

using platform::ByteArray;
using platform::Endian;

// Copies the bytes into a vector, which can be compared with a list and is unaffected by later
// writes to the array.
std::vector<std::uint8_t> bytesOf(const ByteArray& b) {
    return {b.get_bytes().begin(), b.get_bytes().end()};
}

TEST(ByteArrayTest, FreshArrayIsEmptyBigEndianAndIgnoresTheSize) {
    // The constructor argument adds no bytes: the length stays 0.
    auto b = qdr::make<ByteArray>(100);
    EXPECT_EQ(b->get_length(), 0u);
    EXPECT_EQ(b->get_position(), 0u);
    EXPECT_EQ(b->get_endian(), Endian::BIG);
    EXPECT_EQ(b->toString(), "");
    EXPECT_EQ(ByteArray::qdrClass().get_name(), "platform.utils.ByteArray");
    EXPECT_TRUE(ByteArray::qdrClass().isInstance(b.get()));
}

TEST(ByteArrayTest, IntegersInBothByteOrders) {
    struct Case {
        Endian endian;
        std::vector<std::uint8_t> expected;
    };
    // Only the values of more than one byte change with the order: 0x1234 is stored as 12 34 or 34
    // 12. The last four bytes are -2 in two's complement, FF FF FF FE in big-endian order.
    const Case cases[] = {
        {Endian::BIG, {0xFF, 0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF, 0xFF, 0xFF, 0xFF, 0xFE}},
        {Endian::LITTLE, {0xFF, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        auto b = qdr::make<ByteArray>();
        b->set_endian(c.endian);
        b->writeByte(-1);
        b->writeShort(0x1234);
        b->writeUnsignedInt(0x89ABCDEFu);
        b->writeInt(-2);
        EXPECT_EQ(bytesOf(*b), c.expected);
        // 1 + 2 + 4 + 4 bytes were written.
        EXPECT_EQ(b->get_position(), 11u);
        b->set_position(0);
        EXPECT_EQ(b->readByte(), -1);
        EXPECT_EQ(b->readShort(), 0x1234);
        EXPECT_EQ(b->readUnsignedInt(), 0x89ABCDEFu);
        EXPECT_EQ(b->readInt(), -2);
        // The second pass reads the same bytes with the opposite signedness: 0xFF was -1 before
        // and is 255 now, and 0x89ABCDEF becomes negative because its top bit is set.
        b->set_position(0);
        EXPECT_EQ(b->readUnsignedByte(), 0xFF);
        EXPECT_EQ(b->readUnsignedShort(), 0x1234);
        EXPECT_EQ(b->readInt(), static_cast<std::int32_t>(0x89ABCDEFu));
        EXPECT_EQ(b->get_bytesAvailable(), 4u);
    }
}

TEST(ByteArrayTest, FloatsRoundTripBitExact) {
    const double values[] = {0.0,
                             -0.0,
                             1.5,
                             -3.25e-300,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::denorm_min()};
    for (Endian e : {Endian::BIG, Endian::LITTLE}) {
        auto b = qdr::make<ByteArray>();
        b->set_endian(e);
        for (double v : values) {
            b->writeDouble(v);
            // Values too small for a float become zero in this cast. The reading loop applies the
            // same cast, so both sides agree.
            b->writeFloat(static_cast<float>(v));
        }
        // Written apart from the list because NaN is not equal to itself and needs isnan.
        b->writeDouble(std::nan(""));
        b->set_position(0);
        for (double v : values) {
            double d = b->readDouble();
            // -0.0 == 0.0 holds, so the equality check alone would miss a lost sign.
            EXPECT_EQ(std::signbit(d), std::signbit(v));
            EXPECT_EQ(d, v);
            EXPECT_EQ(b->readFloat(), static_cast<float>(v));
        }
        EXPECT_TRUE(std::isnan(b->readDouble()));
    }
    auto big = qdr::make<ByteArray>();
    big->writeFloat(1.0f);
    // Fixes the actual encoding of 1.0f, 0x3F800000 with the high byte first, which a round trip
    // could not prove.
    EXPECT_EQ(bytesOf(*big), (std::vector<std::uint8_t>{0x3F, 0x80, 0x00, 0x00}));
}

TEST(ByteArrayTest, ReadsPastTheEndThrowAndKeepThePosition) {
    auto b = ByteArray::fromBytes(std::vector<std::uint8_t>{1, 2, 3});
    b->set_position(1);
    // Two bytes are left and four are needed. Had the failed read moved the position, the short
    // read below could not return 0x0203 from those two bytes.
    EXPECT_THROW(b->readInt(), platform::EOFError);
    EXPECT_EQ(b->get_position(), 1u);
    EXPECT_THROW(b->readDouble(), platform::EOFError);
    EXPECT_EQ(b->readUnsignedShort(), 0x0203);
    EXPECT_THROW(b->readBoolean(), platform::EOFError);
    // A position past the end reads nothing.
    b->set_position(10);
    EXPECT_EQ(b->get_bytesAvailable(), 0u);
    EXPECT_THROW(b->readByte(), platform::EOFError);
    // Reading text takes what is there, so unlike the typed reads it gives an empty string here
    // and does not throw.
    EXPECT_EQ(b->readUTFBytes(5), "");
}

TEST(ByteArrayTest, UTFBytesAreTakenAsTheyStand) {
    // A byte-order mark, UTF-8, a line break, a NUL byte and one more letter.
    const char raw[] = "\xEF\xBB\xBF"
                       "caf\xC3\xA9\r\n\0x";
    // The explicit size keeps the NUL inside the text, where a plain C string would end. One is
    // taken off for the terminator: 3 + 5 + 2 + 1 + 1 = 12 bytes.
    const std::string withNul(raw, sizeof(raw) - 1);
    ASSERT_EQ(withNul.size(), 12u);
    auto b = ByteArray::fromBytes(std::vector<std::uint8_t>(withNul.begin(), withNul.end()));
    EXPECT_EQ(b->readUTFBytes(b->get_length()), withNul);
    EXPECT_EQ(b->get_position(), b->get_length());
    // Skips the three bytes of the byte-order mark.
    b->set_position(3);
    // A count past the end reads to the end.
    EXPECT_EQ(b->readUTFBytes(1000), withNul.substr(3));
    // The whole content is returned, whatever the position.
    EXPECT_EQ(b->toString(), withNul);
}

TEST(ByteArrayTest, UTFWithCount) {
    auto b = qdr::make<ByteArray>();
    b->writeUTF("h\xC3\xA9llo");
    // The count in front takes two bytes and counts bytes, not characters: the accented letter
    // needs two, so five characters give 6, and 2 + 6 = 8.
    EXPECT_EQ(b->get_length(), 8u);
    EXPECT_EQ(b->get(0), 0);
    EXPECT_EQ(b->get(1), 6);
    b->set_position(0);
    EXPECT_EQ(b->readUTF(), "h\xC3\xA9llo");
    // A count that promises more than is there.
    auto shortOne = ByteArray::fromBytes(std::vector<std::uint8_t>{0, 9, 'a'});
    EXPECT_THROW(shortOne->readUTF(), platform::EOFError);
    // The position goes back to before the count, so a failed readUTF has consumed nothing.
    EXPECT_EQ(shortOne->get_position(), 0u);
    // A two-byte count ends at 65535, so a longer string is a range error and not an end of file.
    EXPECT_THROW(b->writeUTF(std::string(70000, 'x')), platform::RangeError);
}

TEST(ByteArrayTest, IndexedBytesAndLength) {
    auto b = qdr::make<ByteArray>();
    // Reading an index past the end gives 0 and does not grow the array, whereas setting one does,
    // as the next lines show.
    EXPECT_EQ(b->get(5), 0);
    b->set(3, 0xAB);
    EXPECT_EQ(bytesOf(*b), (std::vector<std::uint8_t>{0, 0, 0, 0xAB}));
    b->set_length(2);
    EXPECT_EQ(b->get_length(), 2u);
    // Growing again must bring zeros: the 0xAB cut off by the shorter length may not reappear at
    // index 3.
    b->set_length(4);
    EXPECT_EQ(b->get(3), 0);
    // Writing at a position past the end fills the gap with zeros.
    b->set_position(6);
    b->writeByte(7);
    EXPECT_EQ(bytesOf(*b), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 7}));
    b->clear();
    EXPECT_EQ(b->get_length(), 0u);
    EXPECT_EQ(b->get_position(), 0u);
}

TEST(ByteArrayTest, CopiesBetweenArraysIncludingItself) {
    auto src = ByteArray::fromBytes(std::vector<std::uint8_t>{1, 2, 3, 4, 5});
    auto dst = qdr::make<ByteArray>();
    // The arguments are an offset into the source and a count. Leaving the count out copies to the
    // end of the source, and an offset past its end copies nothing.
    dst->writeBytes(*src, 1, 3);
    EXPECT_EQ(bytesOf(*dst), (std::vector<std::uint8_t>{2, 3, 4}));
    dst->writeBytes(*src, 3);
    EXPECT_EQ(bytesOf(*dst), (std::vector<std::uint8_t>{2, 3, 4, 4, 5}));
    dst->writeBytes(*src, 99);
    EXPECT_EQ(dst->get_length(), 5u);
    // Appending an array to itself.
    src->set_position(src->get_length());
    // Source and target share one buffer here. Growing it can move the bytes still to be copied,
    // so the copy must not rely on where they lay before.
    src->writeBytes(*src);
    EXPECT_EQ(bytesOf(*src), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));

    auto in = ByteArray::fromBytes(std::vector<std::uint8_t>{9, 8, 7});
    auto out = ByteArray::fromBytes(std::vector<std::uint8_t>{1});
    // For readBytes the offset is a place in the target. The target held one byte, so index 1 is
    // filled with zero before the three bytes follow from index 2.
    in->readBytes(*out, 2);
    EXPECT_EQ(bytesOf(*out), (std::vector<std::uint8_t>{1, 0, 9, 8, 7}));
    EXPECT_EQ(in->get_bytesAvailable(), 0u);
    in->set_position(1);
    // Two bytes remain and five are asked for, so an explicit count too large throws and is not
    // shortened.
    EXPECT_THROW(in->readBytes(*out, 0, 5), platform::EOFError);
}

TEST(ByteArrayTest, PositionsAndLengthsNearTheTopOfSizeTRaiseEndOfFile) {
    // Positions, offsets and lengths come from game code or files; sums near SIZE_MAX must not wrap the
    // bounds checks.
    constexpr std::size_t top = std::numeric_limits<std::size_t>::max();
    auto b = ByteArray::fromBytes(std::vector<std::uint8_t>{1, 2, 3, 4});
    // The values are picked so that position plus size wraps to a small number: top - 3 plus 4
    // gives 0 for an int, and top - 7 plus 8 gives 0 for a double. A check written as such a sum
    // would let these through.
    for (std::size_t position : {top, top - 1, top - 3, top - 7}) {
        SCOPED_TRACE(position);
        b->set_position(position);
        EXPECT_THROW(b->readInt(), platform::EOFError);
        EXPECT_THROW(b->readDouble(), platform::EOFError);
        EXPECT_EQ(b->readUTFBytes(top), "");
        // Writes normally grow the array, but no array can reach these positions, so they raise
        // end-of-file too.
        EXPECT_THROW(b->writeInt(7), platform::EOFError);
        EXPECT_THROW(b->writeDouble(7), platform::EOFError);
        EXPECT_THROW(b->writeUTFBytes("abcdefgh"), platform::EOFError);
        EXPECT_EQ(b->get_position(), position);
    }
    b->set_position(0);
    auto dest = qdr::make<ByteArray>();
    for (std::size_t offset : {top, top - 1, top - 3}) {
        SCOPED_TRACE(offset);
        // Here offset plus count would wrap to 3, 2 and 0. The position must stay at 0 although
        // the source itself has the four bytes.
        EXPECT_THROW(b->readBytes(*dest, offset, 4), platform::EOFError);
        EXPECT_EQ(b->get_position(), 0u);
    }
    EXPECT_THROW(b->readBytes(*dest, 0, top), platform::EOFError);
    // Storing at index top would need a length of top + 1, which wraps to 0.
    EXPECT_THROW(b->set(top, 1), platform::EOFError);
    EXPECT_THROW(b->set_length(top), platform::EOFError);
    // None of the refused calls may leave a partial change in either array.
    EXPECT_EQ(bytesOf(*b), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(dest->get_length(), 0u);
}

TEST(ByteArrayTest, TakingNothingFromAnEmptyArray) {
    auto empty = qdr::make<ByteArray>();
    auto dest = qdr::make<ByteArray>();
    EXPECT_EQ(empty->readUTFBytes(0), "");
    empty->readBytes(*dest);
    EXPECT_EQ(dest->get_length(), 0u);
    empty->set_position(5);
    EXPECT_EQ(empty->readUTFBytes(3), "");
    // With nothing to copy, the offset does not pad the target: its length stays 0, not 2.
    empty->readBytes(*dest, 2);
    EXPECT_EQ(dest->get_length(), 0u);
}

// Seeded random operations with positions and lengths anywhere, the top of size_t included: every
// call either works or raises end-of-file, and the array stays consistent.
TEST(ByteArrayTest, RandomOperationsKeepTheArrayConsistent) {
    constexpr std::size_t top = std::numeric_limits<std::size_t>::max();
    std::mt19937_64 rng(20261215);
    // Mixes the 16 highest values, small ones, zero and values below 4096, so that both wrapping
    // sums and ordinary calls come up.
    auto anyPosition = [&]() -> std::size_t {
        switch (rng() % 4) {
        case 0:
            return top - rng() % 16;
        case 1:
            return rng() % 64;
        case 2:
            return 0;
        default:
            return rng() % 4096;
        }
    };
    auto b = qdr::make<ByteArray>();
    auto other = qdr::make<ByteArray>();
    for (int op = 0; op < 20000; ++op) {
        // Copying an array into itself or the other can make it grow again and again, so both are
        // emptied once they pass 65536 bytes to bound memory and time.
        if (b->get_length() > 65536) {
            b->clear();
        }
        // Only end-of-file is caught. Another exception, such as a failed allocation for a huge
        // length, would escape and fail the test.
        try {
            switch (rng() % 12) {
            case 0:
                b->set_position(anyPosition());
                break;
            case 1:
                b->readInt();
                break;
            case 2:
                b->readDouble();
                break;
            case 3:
                b->readUTFBytes(anyPosition());
                break;
            case 4:
                b->readUTF();
                break;
            case 5:
                // Half of the calls read the array into itself, where source and target overlap.
                b->readBytes(rng() % 2 ? *other : *b, anyPosition(), anyPosition());
                break;
            case 6:
                b->writeInt(static_cast<std::int32_t>(rng()));
                break;
            case 7:
                b->writeUTFBytes("abc");
                break;
            case 8:
                b->writeBytes(*other, anyPosition(), anyPosition());
                break;
            case 9:
                b->set(anyPosition(), static_cast<std::uint8_t>(rng()));
                break;
            case 10:
                b->set_length(anyPosition());
                break;
            default:
                // Swapping gives both arrays a turn as the one worked on, so the copies meet
                // varied contents and positions.
                std::swap(b, other);
                break;
            }
        } catch (const platform::EOFError&) {
        }
        // Recomputed from length and position after each operation. The comparison comes first
        // because the unsigned difference would wrap when the position lies past the end.
        ASSERT_EQ(b->get_bytesAvailable(),
                  b->get_position() < b->get_length() ? b->get_length() - b->get_position() : 0);
        if (other->get_length() > 65536) {
            other->clear();
        }
    }
}

TEST(ByteArrayTest, ReadFileWholeOrNull) {
    EXPECT_FALSE(ByteArray::readFile("/nonexistent/dir/file.bin"));
    auto path = std::filesystem::temp_directory_path() / "qdr_bytearray_test.bin";
    {
        // The enclosing block destroys the stream, which flushes and closes the file before it is
        // read back.
        std::ofstream out(path, std::ios::binary);
        out.write("ab\0c", 4);
    }
    auto b = ByteArray::readFile(path.string());
    // Removed before the assertion, so a failed load does not leave the file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->get_length(), 4u);
    EXPECT_EQ(b->get_position(), 0u);
    // The length is given because the content has a NUL in the middle, which the file reader has
    // to keep.
    EXPECT_EQ(b->toString(), std::string("ab\0c", 4));
}

} // namespace
