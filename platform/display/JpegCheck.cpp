// Long by design: it decodes every scan symbol by symbol, so the decoder never sees a malformed stream.
#include "platform/display/JpegCheck.h"

#include "core/QdrNum.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace platform {

namespace {

const char* const kBadTable = "bad Huffman table";
const char* const kScanEnds = "scan data ends inside a code or value";
const char* const kBadCode = "invalid code in a scan";

// A canonical Huffman code as the decoder builds it from the sixteen counts.
struct Huffman {
    bool defined = false;
    std::array<int, 17> counts{};
    std::array<int, 17> first{}; // the first code of each length
    std::array<int, 17> index{}; // where that code's value sits in `values`
    std::array<std::uint8_t, 256> values{};
};

struct Component {
    int id = 0;
    int h = 1;
    int v = 1;
    int dcTable = 0;
    int acTable = 0;
    int blocksX = 0; // blocks in a scan of this component alone
    int blocksY = 0;
    int coeffW = 0; // blocks across the padded picture
    int coeffH = 0;
    // Progressive frames: per block, which coefficients (in coded order) are not zero; refinement passes
    // read a correction bit for exactly those.
    std::vector<std::uint64_t> nonzero;
};

struct Frame {
    bool seen = false;
    bool progressive = false;
    int mcuX = 0;
    int mcuY = 0;
    std::vector<Component> components;
};

struct Scan {
    std::vector<int> order; // frame component of each scan component
    int ss = 0;
    int se = 63;
    int ah = 0;
    int al = 0;
};

// Reads a Huffman table segment: per table a class and slot byte, sixteen counts of at most 256 codes in
// all that fit their lengths, then the code values. The decoder trusts the counts and reads past its
// table otherwise.
std::string readHuffmanTables(const std::uint8_t* p, std::size_t length, std::array<Huffman, 4>& dc,
                              std::array<Huffman, 4>& ac) {
    std::size_t at = 0;
    while (at < length) {
        if (length - at < 17) {
            return kBadTable;
        }
        const std::uint8_t kind = p[at];
        if ((kind >> 4) > 1 || (kind & 15) > 3) {
            return kBadTable;
        }
        Huffman table;
        table.defined = true;
        int total = 0;
        int code = 0;
        for (int bits = 1; bits <= 16; ++bits) {
            const int count = p[at + static_cast<std::size_t>(bits)];
            table.counts[static_cast<std::size_t>(bits)] = count;
            table.first[static_cast<std::size_t>(bits)] = code;
            table.index[static_cast<std::size_t>(bits)] = total;
            total += count;
            code += count;
            if (code > (1 << bits)) {
                return kBadTable;
            }
            code <<= 1;
        }
        if (total > 256 || static_cast<std::size_t>(total) > length - at - 17) {
            return kBadTable;
        }
        std::copy(p + at + 17, p + at + 17 + total, table.values.begin());
        ((kind >> 4) == 0 ? dc : ac)[kind & 15] = table;
        at += 17 + static_cast<std::size_t>(total);
    }
    return {};
}

// The entropy-coded bytes of a scan, bit by bit, read as the decoder reads them: 0xFF 0x00 is a data
// byte 0xFF, fill bytes 0xFF before a marker are skipped, and any other marker ends the data.
class ScanBits {
public:
    ScanBits(std::span<const std::uint8_t> bytes, std::size_t pos) : _bytes(bytes), _pos(pos) {}

    // The next bit, or -1 once the data has ended.
    int bit() {
        if (_count == 0 && !fetch()) {
            return -1;
        }
        --_count;
        return (_byte >> _count) & 1;
    }

    bool bits(int n, int& value) {
        value = 0;
        for (int i = 0; i < n; ++i) {
            const int b = bit();
            if (b < 0) {
                return false;
            }
            value = (value << 1) | b;
        }
        return true;
    }

    // At the end of a restart interval: skips to the marker that ends the data. True when it is a restart
    // marker, and reading goes on behind it.
    bool restart() {
        while (fetch()) {
        }
        _count = 0;
        if (_marker >= 0xD0 && _marker <= 0xD7) {
            _ended = false;
            _marker = -1;
            return true;
        }
        return false;
    }

private:
    bool fetch() {
        if (_ended) {
            return false;
        }
        if (_pos >= _bytes.size()) {
            _ended = true;
            return false;
        }
        const std::uint8_t b = _bytes[_pos++];
        if (b == 0xFF) {
            std::uint8_t next = 0xFF;
            while (next == 0xFF) {
                if (_pos >= _bytes.size()) {
                    _ended = true;
                    return false;
                }
                next = _bytes[_pos++];
            }
            if (next != 0) {
                _ended = true;
                _marker = next;
                return false;
            }
        }
        _byte = b;
        _count = 8;
        return true;
    }

    std::span<const std::uint8_t> _bytes;
    std::size_t _pos;
    int _byte = 0;
    int _count = 0;
    bool _ended = false;
    int _marker = -1;
};

// Decodes every block of one scan the way the decoder will, so that a scan it would read past the end of
// its data is refused.
class ScanWalk {
public:
    ScanWalk(ScanBits& in, Frame& frame, const Scan& scan, const std::array<Huffman, 4>& dc,
             const std::array<Huffman, 4>& ac)
        : _in(in), _frame(frame), _scan(scan), _dc(dc), _ac(ac) {}

    std::string run(int restartInterval) {
        const int interval = restartInterval > 0 ? restartInterval : INT_MAX;
        int todo = interval;
        // An interval ends at a restart marker; any other marker there ends the scan early, which the
        // decoder takes as the end of its data.
        auto counted = [&]() {
            if (--todo > 0) {
                return true;
            }
            if (!_in.restart()) {
                return false;
            }
            todo = interval;
            _eobRun = 0;
            return true;
        };
        if (_scan.order.size() == 1) {
            Component& c = _frame.components[static_cast<std::size_t>(_scan.order[0])];
            for (int y = 0; y < c.blocksY; ++y) {
                for (int x = 0; x < c.blocksX; ++x) {
                    std::string problem = block(c, static_cast<std::size_t>(y) * c.coeffW + x);
                    if (!problem.empty()) {
                        return problem;
                    }
                    if (!counted()) {
                        return {};
                    }
                }
            }
            return {};
        }
        for (int j = 0; j < _frame.mcuY; ++j) {
            for (int i = 0; i < _frame.mcuX; ++i) {
                for (int n : _scan.order) {
                    Component& c = _frame.components[static_cast<std::size_t>(n)];
                    for (int y = 0; y < c.v; ++y) {
                        for (int x = 0; x < c.h; ++x) {
                            const std::size_t at = static_cast<std::size_t>(j * c.v + y) * c.coeffW +
                                                   static_cast<std::size_t>(i * c.h + x);
                            std::string problem = block(c, at);
                            if (!problem.empty()) {
                                return problem;
                            }
                        }
                    }
                }
                if (!counted()) {
                    return {};
                }
            }
        }
        return {};
    }

private:
    // A symbol of `table`: its value, -1 when the data ended, -2 for a code the table does not have.
    int decode(const Huffman& table) {
        int code = 0;
        for (std::size_t len = 1; len <= 16; ++len) {
            const int b = _in.bit();
            if (b < 0) {
                return -1;
            }
            code = (code << 1) | b;
            const int offset = code - table.first[len];
            if (offset >= 0 && offset < table.counts[len]) {
                return table.values[static_cast<std::size_t>(table.index[len] + offset)];
            }
        }
        return -2;
    }

    static std::string failed(int symbol) { return symbol == -1 ? kScanEnds : kBadCode; }

    std::string skip(int n) {
        int ignored = 0;
        return _in.bits(n, ignored) ? std::string() : std::string(kScanEnds);
    }

    std::string block(Component& c, std::size_t at) {
        if (!_frame.progressive) {
            return baselineBlock(c);
        }
        if (c.nonzero.empty()) {
            c.nonzero.assign(static_cast<std::size_t>(c.coeffW) * static_cast<std::size_t>(c.coeffH), 0);
        }
        std::uint64_t& nonzero = c.nonzero[at];
        if (_scan.ss == 0) {
            return dcBlock(c, nonzero);
        }
        return _scan.ah == 0 ? acFirstBlock(c, nonzero) : acRefineBlock(c, nonzero);
    }

    std::string dcDifference(const Component& c) {
        const int t = decode(_dc[static_cast<std::size_t>(c.dcTable)]);
        if (t < 0 || t > 15) {
            return failed(t < 0 ? t : -2);
        }
        return skip(t);
    }

    std::string baselineBlock(const Component& c) {
        std::string problem = dcDifference(c);
        if (!problem.empty()) {
            return problem;
        }
        const Huffman& table = _ac[static_cast<std::size_t>(c.acTable)];
        for (int k = 1; k < 64;) {
            const int rs = decode(table);
            if (rs < 0) {
                return failed(rs);
            }
            const int s = rs & 15;
            if (s == 0) {
                if (rs != 0xF0) {
                    break;
                }
                k += 16;
            } else {
                k += (rs >> 4) + 1;
                problem = skip(s);
                if (!problem.empty()) {
                    return problem;
                }
            }
        }
        return {};
    }

    std::string dcBlock(const Component& c, std::uint64_t& nonzero) {
        if (_scan.ah != 0) {
            return skip(1);
        }
        nonzero = 0; // the first DC pass clears the whole block
        return dcDifference(c);
    }

    // An end-of-band run: this block and 2^r - 1 more, plus r bits, end their bands here.
    bool readEobRun(int r) {
        int extra = 0;
        if (!_in.bits(r, extra)) {
            return false;
        }
        _eobRun = (1 << r) + extra - 1;
        return true;
    }

    static std::uint64_t slot(int k) { return std::uint64_t{1} << std::min(k, 63); }

    std::string acFirstBlock(const Component& c, std::uint64_t& nonzero) {
        if (_eobRun > 0) {
            --_eobRun;
            return {};
        }
        const Huffman& table = _ac[static_cast<std::size_t>(c.acTable)];
        int k = _scan.ss;
        do {
            const int rs = decode(table);
            if (rs < 0) {
                return failed(rs);
            }
            const int s = rs & 15;
            const int r = rs >> 4;
            if (s == 0) {
                if (r < 15) {
                    return readEobRun(r) ? std::string() : std::string(kScanEnds);
                }
                k += 16;
            } else {
                k += r;
                int value = 0;
                if (!_in.bits(s, value)) {
                    return kScanEnds;
                }
                if (value < (1 << (s - 1))) {
                    value -= (1 << s) - 1;
                }
                // Stored as a 16-bit coefficient, so a large value shifted up may wrap to zero.
                const auto stored = static_cast<std::int16_t>(value * (1 << _scan.al));
                nonzero = stored != 0 ? nonzero | slot(k) : nonzero & ~slot(k);
                ++k;
            }
        } while (k <= _scan.se);
        return {};
    }

    std::string acRefineBlock(const Component& c, std::uint64_t& nonzero) {
        if (_eobRun > 0) {
            --_eobRun;
            for (int k = _scan.ss; k <= _scan.se; ++k) {
                if ((nonzero & slot(k)) != 0 && _in.bit() < 0) {
                    return kScanEnds;
                }
            }
            return {};
        }
        const Huffman& table = _ac[static_cast<std::size_t>(c.acTable)];
        int k = _scan.ss;
        do {
            const int rs = decode(table);
            if (rs < 0) {
                return failed(rs);
            }
            const int s = rs & 15;
            int r = rs >> 4;
            bool setsOne = false;
            if (s == 0) {
                if (r < 15) {
                    if (!readEobRun(r)) {
                        return kScanEnds;
                    }
                    r = 64; // the rest of the band: correction bits only
                }
            } else {
                if (s != 1 || _in.bit() < 0) {
                    return s != 1 ? kBadCode : kScanEnds;
                }
                setsOne = true;
            }
            while (k <= _scan.se) {
                const std::uint64_t bit = slot(k++);
                if ((nonzero & bit) != 0) {
                    if (_in.bit() < 0) {
                        return kScanEnds;
                    }
                } else {
                    if (r == 0) {
                        if (setsOne) {
                            nonzero |= bit;
                        }
                        break;
                    }
                    --r;
                }
            }
        } while (k <= _scan.se);
        return {};
    }

    ScanBits& _in;
    Frame& _frame;
    const Scan& _scan;
    const std::array<Huffman, 4>& _dc;
    const std::array<Huffman, 4>& _ac;
    int _eobRun = 0;
};

// The frame header of a baseline, extended or progressive frame (the kinds the decoder reads), with the
// decoder's own limits: 8-bit samples, one, three or four components, sampling factors 1 to 4 that
// divide the largest.
std::string readFrame(const std::uint8_t* p, std::size_t length, bool progressive, Frame& frame,
                      std::uint32_t& width, std::uint32_t& height) {
    if (length < 8) {
        return "bad frame header";
    }
    height = (std::uint32_t{p[1]} << 8) | p[2];
    width = (std::uint32_t{p[3]} << 8) | p[4];
    const std::size_t count = p[5];
    if (p[0] != 8) {
        return "unsupported: only 8-bit samples";
    }
    if (width == 0 || height == 0) {
        return "unsupported: no width or height in the frame header";
    }
    if ((count != 1 && count != 3 && count != 4) || length != 6 + 3 * count) {
        return "bad frame header";
    }
    frame.seen = true;
    frame.progressive = progressive;
    int hMax = 1;
    int vMax = 1;
    for (std::size_t i = 0; i < count; ++i) {
        Component c;
        c.id = p[6 + 3 * i];
        c.h = p[7 + 3 * i] >> 4;
        c.v = p[7 + 3 * i] & 15;
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || p[8 + 3 * i] > 3) {
            return "bad frame header";
        }
        hMax = std::max(hMax, c.h);
        vMax = std::max(vMax, c.v);
        frame.components.push_back(std::move(c));
    }
    const auto w = static_cast<int>(width);
    const auto h = static_cast<int>(height);
    frame.mcuX = (w + 8 * hMax - 1) / (8 * hMax);
    frame.mcuY = (h + 8 * vMax - 1) / (8 * vMax);
    for (Component& c : frame.components) {
        if (hMax % c.h != 0 || vMax % c.v != 0) {
            return "bad frame header";
        }
        c.blocksX = ((w * c.h + hMax - 1) / hMax + 7) / 8;
        c.blocksY = ((h * c.v + vMax - 1) / vMax + 7) / 8;
        c.coeffW = frame.mcuX * c.h;
        c.coeffH = frame.mcuY * c.v;
    }
    return {};
}

// A scan header, checked as the decoder checks it.
std::string readScan(const std::uint8_t* p, std::size_t length, Frame& frame,
                     const std::array<Huffman, 4>& dc, const std::array<Huffman, 4>& ac, Scan& scan) {
    const char* const bad = "bad scan header";
    if (!frame.seen) {
        return "scan before the frame header";
    }
    const std::size_t count = length > 0 ? p[0] : 0;
    if (count < 1 || count > frame.components.size() || length != 4 + 2 * count) {
        return bad;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const int id = p[1 + 2 * i];
        auto it = std::find_if(frame.components.begin(), frame.components.end(),
                               [id](const Component& c) { return c.id == id; });
        if (it == frame.components.end() || (p[2 + 2 * i] >> 4) > 3 || (p[2 + 2 * i] & 15) > 3) {
            return bad;
        }
        it->dcTable = p[2 + 2 * i] >> 4;
        it->acTable = p[2 + 2 * i] & 15;
        scan.order.push_back(static_cast<int>(it - frame.components.begin()));
    }
    scan.ss = p[1 + 2 * count];
    scan.se = p[2 + 2 * count];
    scan.ah = p[3 + 2 * count] >> 4;
    scan.al = p[3 + 2 * count] & 15;
    if (frame.progressive) {
        if (scan.ss > 63 || scan.se > 63 || scan.ss > scan.se || scan.ah > 13 || scan.al > 13 ||
            (scan.ss == 0 && scan.se != 0) || (scan.ss != 0 && count != 1)) {
            return bad;
        }
    } else {
        if (scan.ss != 0 || scan.ah != 0 || scan.al != 0) {
            return bad;
        }
        scan.se = 63;
    }
    // Only the tables this scan decodes with must exist.
    const bool usesDc = !frame.progressive || (scan.ss == 0 && scan.ah == 0);
    const bool usesAc = !frame.progressive || scan.ss != 0;
    for (int n : scan.order) {
        const Component& c = frame.components[static_cast<std::size_t>(n)];
        if ((usesDc && !dc[static_cast<std::size_t>(c.dcTable)].defined) ||
            (usesAc && !ac[static_cast<std::size_t>(c.acTable)].defined)) {
            return "scan uses a missing Huffman table";
        }
    }
    return {};
}

} // namespace

std::string JpegCheck::check(std::span<const std::uint8_t> b, const ImageCodec::Limits& limits,
                             std::uint32_t& width, std::uint32_t& height) {
    std::array<Huffman, 4> dc{};
    std::array<Huffman, 4> ac{};
    Frame frame;
    int restartInterval = 0;
    std::size_t pos = 2;
    const std::size_t n = b.size();
    while (pos < n) {
        if (b[pos] != 0xFF) {
            return "marker expected";
        }
        while (pos < n && b[pos] == 0xFF) {
            ++pos;
        }
        if (pos >= n) {
            break;
        }
        const std::uint8_t marker = b[pos++];
        if (marker == 0xD9) {
            return {};
        }
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            continue; // no length
        }
        if (n - pos < 2) {
            break;
        }
        const std::size_t length = (std::size_t{b[pos]} << 8) | b[pos + 1];
        if (length < 2 || length > n - pos) {
            return length < 2 ? "bad segment length" : "truncated";
        }
        const std::uint8_t* body = &b[pos + 2];
        const std::size_t bodyLength = length - 2;
        std::string problem;
        if (marker == 0xC4) {
            problem = readHuffmanTables(body, bodyLength, dc, ac);
        } else if (marker == 0xDD) {
            if (bodyLength != 2) {
                return "bad restart interval";
            }
            restartInterval = (int{body[0]} << 8) | body[1];
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (marker > 0xC2) {
                return "unsupported: lossless, hierarchical or arithmetic-coded frame";
            }
            if (frame.seen) {
                return "second frame header";
            }
            problem = readFrame(body, bodyLength, marker == 0xC2, frame, width, height);
            if (problem.empty() &&
                (width > static_cast<std::uint32_t>(limits.maxSide) ||
                 height > static_cast<std::uint32_t>(limits.maxSide) ||
                 std::uint64_t{width} * height > static_cast<std::uint64_t>(limits.maxPixels))) {
                problem = "image size " + qdr::intToText(width) + " x " + qdr::intToText(height) +
                          " exceeds the limit";
            }
        } else if (marker == 0xDA) {
            Scan scan;
            problem = readScan(body, bodyLength, frame, dc, ac, scan);
            if (problem.empty()) {
                ScanBits bits(b, pos + length);
                problem = ScanWalk(bits, frame, scan, dc, ac).run(restartInterval);
            }
        }
        if (!problem.empty()) {
            return problem;
        }
        pos += length;
        if (marker == 0xDA) {
            // Entropy-coded data runs to the next marker that is neither a stuffed 0xFF nor a restart.
            while (pos + 1 < n &&
                   !(b[pos] == 0xFF && b[pos + 1] != 0x00 && !(b[pos + 1] >= 0xD0 && b[pos + 1] <= 0xD7))) {
                ++pos;
            }
            if (pos + 1 >= n) {
                break;
            }
        }
    }
    return "truncated (no end-of-image marker)";
}

} // namespace platform
