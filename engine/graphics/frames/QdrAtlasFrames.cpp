/*
 * Turns atlas descriptions in five text formats into collections of named frames on a graphic.
 * Each public reader hands its parser to readAtlas, which fetches the graphic, returns a matching
 * collection already on it, and otherwise parses the text into plain records. The records are all
 * checked before the first frame is registered, so a bad description leaves no half-filled
 * collection. The parsers bring their formats to one convention: width and height are the area
 * taken up in the atlas picture, while source size and offset describe the unturned image.
 * findFrame and addBorder tell collections on the same graphic apart by border.
 */
#include "engine/graphics/frames/QdrAtlasFrames.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/util/QdrStringUtil.h"
#include "platform/assets/Assets.h"
#include "platform/display/BitmapData.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cmath>
#include <functional>

const QdrClass* QdrAtlasFrames::get_qdrClass() const {
    return QdrClass::of<QdrAtlasFrames>();
}

// The fixed ATLAS type is what findFrame later filters the graphic's collections by.
void QdrAtlasFrames::construct(QdrGraphic* parent_, qdr::Ref<QdrPoint> border_) {
    QdrFramesCollection::construct(parent_, QdrFrameCollectionType::ATLAS, std::move(border_));
}

namespace {

// One region as a description gives it, before anything is registered.
struct AtlasRecord {
    // Stays empty only for a TexturePacker XML element without an n attribute.
    std::optional<std::string> name;
    // Doubles, because Sparrow and JSON positions may have fractions.
    double x = 0;
    double y = 0;
    // Already swapped by the parser where a format lists the unturned size of a turned region.
    double width = 0;
    double height = 0;
    // Size of the image before trimming; equal to the area when the region is neither trimmed nor
    // turned.
    double sourceWidth = 0;
    double sourceHeight = 0;
    // Distance from the source image's top-left corner to the part that was kept.
    double offsetX = 0;
    double offsetY = 0;
    // Degrees: 0, -90 or, from LibGDX only, 90.
    std::int32_t angle = 0;
    bool flipX = false;
    bool flipY = false;
};

using Records = std::vector<AtlasRecord>;
// Fills the records from the description text; false (with the reason) for a malformed one.
using Parser = std::function<bool(const std::string& text, Records& out, std::string& error)>;

// Always false, so a parser can set the reason and leave in one statement.
bool fail(std::string& error, std::string text) {
    error = std::move(text);
    return false;
}

std::string regionName(const AtlasRecord& r) {
    return r.name ? "\"" + *r.name + "\"" : std::string("an unnamed region");
}

// Numbers a frame could not be drawn with: not finite, or a source picture no bitmap can hold.
bool checkRecord(const AtlasRecord& r, std::string& error) {
    for (double v : {r.x, r.y, r.width, r.height, r.offsetX, r.offsetY}) {
        if (!std::isfinite(v)) {
            return fail(error,
                        "the region " + regionName(r) + " has a coordinate that is not a finite number");
        }
    }
    const double limit = platform::BitmapData::kMaxSide;
    // Written as a negated range so that NaN is refused too: each comparison with NaN is false,
    // which makes the whole test true. The product is taken in doubles, so it cannot overflow, and
    // it catches sources whose sides fit but whose area does not.
    if (!(r.sourceWidth >= 0 && r.sourceWidth <= limit && r.sourceHeight >= 0 && r.sourceHeight <= limit) ||
        r.sourceWidth * r.sourceHeight > static_cast<double>(platform::BitmapData::kMaxPixels)) {
        return fail(error, "the region " + regionName(r) + " has a source size outside 0 to " +
                               qdr::intToText(platform::BitmapData::kMaxSide));
    }
    return true;
}

// The frame every reader shares: the graphic through the cache, an existing collection reused, the
// description read and checked, and only then the collection made and filled.
qdr::Ref<QdrAtlasFrames> readAtlas(const char* format, const QdrGraphicAsset& source,
                                   const std::optional<std::string>& description, std::string* error,
                                   const Parser& parse) {
    // Gives a null that converts to the empty result, so each failure is a single return. Without
    // an error string the reason is dropped.
    auto report = [&](const std::string& text) {
        if (error != nullptr) {
            *error = std::string(format) + " atlas: " + text;
        }
        return nullptr;
    };
    // Cleared first, so text from an earlier call cannot be taken for a failure of this one.
    if (error != nullptr) {
        error->clear();
    }
    qdr::Ref<QdrGraphic> graphic = QdrEngineState::bitmap() ? QdrEngineState::bitmap()->add(source) : nullptr;
    if (!graphic) {
        return report("the image is not available");
    }
    // Comes before the description is looked at: a second call for the same graphic gets the first
    // collection, even with a different description or none.
    if (qdr::Ref<QdrAtlasFrames> existing = QdrAtlasFrames::findFrame(*graphic)) {
        return existing;
    }
    if (!description) {
        return report("no description given");
    }
    // The description is either the text itself or the id of a text asset. An asset that cannot be
    // read becomes empty text, which the XML and JSON parsers refuse and the LibGDX parser takes
    // as an empty atlas.
    std::string text = *description;
    if (platform::Assets::exists(*description, platform::AssetType::TEXT)) {
        text = platform::Assets::getText(*description).value_or("");
    }
    Records records;
    std::string why;
    if (!parse(text, records, why)) {
        return report(why);
    }
    for (const AtlasRecord& r : records) {
        if (!checkRecord(r, why)) {
            return report(why);
        }
    }
    qdr::Ref<QdrAtlasFrames> frames = qdr::make<QdrAtlasFrames>(graphic.get());
    for (const AtlasRecord& r : records) {
        frames->addAtlasFrame(QdrRect::get(r.x, r.y, r.width, r.height),
                              QdrPoint::get(r.sourceWidth, r.sourceHeight),
                              QdrPoint::get(r.offsetX, r.offsetY), r.name, r.angle, r.flipX, r.flipY);
    }
    return frames;
}

// The root is only a handle into doc, so the caller must keep doc alive for as long as it walks
// the elements.
bool parseXml(const std::string& text, pugi::xml_document& doc, pugi::xml_node& root, std::string& error) {
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        return fail(error, std::string("not XML (") + parsed.description() + " at offset " +
                               qdr::intToText(parsed.offset) + ")");
    }
    root = doc.document_element();
    if (!root) {
        return fail(error, "the document has no root element");
    }
    return true;
}

// Fails on a missing attribute and also on text that does not give a finite number.
bool sparrowFloat(const pugi::xml_node& e, const char* attr, double& out, std::string& error) {
    pugi::xml_attribute a = e.attribute(attr);
    if (!a) {
        return fail(error, std::string(e.name()) + " is missing attribute " + attr);
    }
    out = QdrStringUtil::parseFloat(a.value());
    if (!std::isfinite(out)) {
        return fail(error, std::string(e.name()) + " has attribute " + attr + " that is not a number: \"" +
                               a.value() + "\"");
    }
    return true;
}

// Fails only on a missing attribute; unlike sparrowFloat it does not check the converted value.
// The result is a double to suit the record fields.
bool sparrowInt(const pugi::xml_node& e, const char* attr, double& out, std::string& error) {
    pugi::xml_attribute a = e.attribute(attr);
    if (!a) {
        return fail(error, std::string(e.name()) + " is missing attribute " + attr);
    }
    out = QdrStringUtil::parseInt(a.value());
    return true;
}

// A missing attribute is a no, and case matters: "True" does not match "true".
bool isExactly(const pugi::xml_node& e, const char* attr, const char* value) {
    pugi::xml_attribute a = e.attribute(attr);
    return a && std::string_view(a.value()) == value;
}

bool parseSparrow(const std::string& text, Records& out, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_node root;
    if (!parseXml(text, doc, root, error)) {
        return false;
    }
    // Children with other names are passed over, and the name of the root is not checked.
    for (pugi::xml_node e = root.child("SubTexture"); e; e = e.next_sibling("SubTexture")) {
        AtlasRecord r;
        if (!e.attribute("name")) {
            return fail(error, std::string(e.name()) + " is missing attribute name");
        }
        r.name = e.attribute("name").value();
        // frameX alone marks a trimmed region; once it is there, frameY, frameWidth and
        // frameHeight are required as well.
        bool trimmed = static_cast<bool>(e.attribute("frameX"));
        bool rotated = isExactly(e, "rotated", "true");
        r.flipX = isExactly(e, "flipX", "true");
        r.flipY = isExactly(e, "flipY", "true");
        if (!sparrowFloat(e, "x", r.x, error) || !sparrowFloat(e, "y", r.y, error) ||
            !sparrowFloat(e, "width", r.width, error) || !sparrowFloat(e, "height", r.height, error)) {
            return false;
        }
        double sx = 0;
        double sy = 0;
        // Without trimming, the source is as large as the area itself.
        double sw = r.width;
        double sh = r.height;
        if (trimmed &&
            (!sparrowInt(e, "frameX", sx, error) || !sparrowInt(e, "frameY", sy, error) ||
             !sparrowInt(e, "frameWidth", sw, error) || !sparrowInt(e, "frameHeight", sh, error))) {
            return false;
        }
        r.angle = rotated ? -90 : 0;
        // Sparrow gives the frame's corner relative to the kept part, so the sign turns:
        // frameX="-5" means 5 empty columns on the left and an offset of 5.
        r.offsetX = -sx;
        r.offsetY = -sy;
        // An untrimmed turned region has only its size in the picture, so 40 x 100 there becomes a
        // 100 x 40 source. With trimming, frameWidth and frameHeight are taken as they are.
        if (rotated && !trimmed) {
            r.sourceWidth = sh;
            r.sourceHeight = sw;
        } else {
            r.sourceWidth = sw;
            r.sourceHeight = sh;
        }
        out.push_back(std::move(r));
    }
    return true;
}

// A missing attribute reads as 0 instead of failing, so this format can leave out what it does not
// need.
double xmlInt(const pugi::xml_node& e, const char* attr) {
    pugi::xml_attribute a = e.attribute(attr);
    return a ? QdrStringUtil::parseInt(a.value()) : 0;
}

bool parseTexturePackerXml(const std::string& text, Records& out, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_node root;
    if (!parseXml(text, doc, root, error)) {
        return false;
    }
    for (pugi::xml_node e = root.first_child(); e; e = e.next_sibling()) {
        // Text between the elements is no region. An element of whatever name counts as one.
        if (e.type() != pugi::node_element) {
            continue;
        }
        AtlasRecord r;
        // Either offset is enough to mark trimming. The source size then comes from oW and oH
        // instead of the area.
        bool trimmed = e.attribute("oX") || e.attribute("oY");
        r.angle = isExactly(e, "r", "y") ? -90 : 0;
        if (e.attribute("n")) {
            r.name = e.attribute("n").value();
        }
        r.x = xmlInt(e, "x");
        r.y = xmlInt(e, "y");
        r.width = xmlInt(e, "w");
        r.height = xmlInt(e, "h");
        r.sourceWidth = r.width;
        r.sourceHeight = r.height;
        if (trimmed) {
            r.offsetX = xmlInt(e, "oX");
            r.offsetY = xmlInt(e, "oY");
            r.sourceWidth = xmlInt(e, "oW");
            r.sourceHeight = xmlInt(e, "oH");
        }
        out.push_back(std::move(r));
    }
    return true;
}

using Json = nlohmann::ordered_json;

// A number member of an object: missing reads as 0, anything but a number is malformed.
bool jsonNumber(const Json& object, const char* member, double& out, const std::string& where,
                std::string& error) {
    auto it = object.find(member);
    // An explicit null counts as missing.
    if (it == object.end() || it->is_null()) {
        out = 0;
        return true;
    }
    if (!it->is_number()) {
        return fail(error, where + ": \"" + member + "\" is not a number");
    }
    out = it->get<double>();
    return true;
}

// Unlike a number, a missing object is an error. The pointer leads into the parsed tree and is
// valid only while that tree lives.
bool jsonObject(const Json& object, const char* member, const Json*& out, const std::string& where,
                std::string& error) {
    auto it = object.find(member);
    if (it == object.end() || !it->is_object()) {
        return fail(error, where + " has no \"" + member + "\" object");
    }
    out = &*it;
    return true;
}

// One frame entry (the reader's texturePackerHelper).
bool texturePackerHelper(const std::string& frameName, const Json& frameObject, Records& out,
                         std::string& error) {
    std::string where = "frame \"" + frameName + "\"";
    if (!frameObject.is_object()) {
        return fail(error, where + " is not an object");
    }
    const Json* frame = nullptr;
    const Json* sourceSize = nullptr;
    const Json* spriteSourceSize = nullptr;
    if (!jsonObject(frameObject, "frame", frame, where, error) ||
        !jsonObject(frameObject, "sourceSize", sourceSize, where, error) ||
        !jsonObject(frameObject, "spriteSourceSize", spriteSourceSize, where, error)) {
        return false;
    }
    AtlasRecord r;
    r.name = frameName;
    auto rotated = frameObject.find("rotated");
    // The type is tested before get<bool>, which throws on other types; a "rotated" that is not a
    // boolean counts as not turned.
    bool isRotated = rotated != frameObject.end() && rotated->is_boolean() && rotated->get<bool>();
    double fw = 0;
    double fh = 0;
    // The chain stops at the first bad member, so the error names that one and no record is added.
    if (!jsonNumber(*sourceSize, "w", r.sourceWidth, where, error) ||
        !jsonNumber(*sourceSize, "h", r.sourceHeight, where, error) ||
        !jsonNumber(*spriteSourceSize, "x", r.offsetX, where, error) ||
        !jsonNumber(*spriteSourceSize, "y", r.offsetY, where, error) ||
        !jsonNumber(*frame, "x", r.x, where, error) || !jsonNumber(*frame, "y", r.y, where, error) ||
        !jsonNumber(*frame, "w", fw, where, error) || !jsonNumber(*frame, "h", fh, where, error)) {
        return false;
    }
    // The frame size is listed unturned: w 100 and h 40 with "rotated" true take up 40 x 100 in
    // the picture. Source size and offset need no swap.
    r.width = isRotated ? fh : fw;
    r.height = isRotated ? fw : fh;
    r.angle = isRotated ? -90 : 0;
    out.push_back(std::move(r));
    return true;
}

bool parseTexturePackerJson(const std::string& text, Records& out, std::string& error) {
    // The last argument turns exceptions off; malformed text gives a discarded value instead.
    Json data = Json::parse(text, nullptr, false);
    if (data.is_discarded()) {
        return fail(error, "not JSON");
    }
    if (!data.is_object() || !data.contains("frames")) {
        return fail(error, "no \"frames\" member");
    }
    const Json& frames = data["frames"];
    // Two layouts are read: an array whose entries carry their name in "filename", and an object
    // whose member names are the frame names.
    if (frames.is_array()) {
        for (const Json& f : frames) {
            // The order matters: indexing a const object by a missing key is undefined, so
            // contains has to come first.
            if (!f.is_object() || !f.contains("filename") || !f["filename"].is_string()) {
                return fail(error, "a frame of the \"frames\" array has no \"filename\" text");
            }
            if (!texturePackerHelper(f["filename"].get<std::string>(), f, out, error)) {
                return false;
            }
        }
        return true;
    }
    if (!frames.is_object()) {
        return fail(error, "\"frames\" is neither an array nor an object");
    }
    // The ordered JSON type keeps members as they stand in the text, so frames are added in that
    // order and not alphabetically.
    for (auto it = frames.begin(); it != frames.end(); ++it) {
        if (!texturePackerHelper(it.key(), it.value(), out, error)) {
            return false;
        }
    }
    return true;
}

constexpr std::string_view kBlanks = "\t\n\v\f\r ";

// The result is a view into the argument, so the text must outlive it. Blank text gives an empty
// view.
std::string_view trimmed(std::string_view s) {
    std::size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string_view::npos) {
        return {};
    }
    std::size_t e = s.find_last_not_of(kBlanks);
    return s.substr(b, e - b + 1);
}

// Gives one part more than there are separators, empty ones included: "a,,b" gives "a", "" and
// "b". Empty text gives one empty part, so the first element can be read without a check.
std::vector<std::string_view> split(std::string_view s, char at) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t p = s.find(at, start);
        if (p == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, p - start));
        start = p + 1;
    }
}

bool parseLibGdx(const std::string& text, Records& out, std::string& /*error*/) {
    std::vector<std::string_view> lines = split(trimmed(text), '\n');
    // Lines before the first region: 4 when "repeat:" is on the fourth line, otherwise 5. The text
    // is trimmed first so that blank lines at the top do not shift the count.
    std::size_t header = lines.size() > 3 && lines[3].find("repeat:") != std::string_view::npos ? 4 : 5;
    if (lines.size() <= header) {
        return true; // no region: an empty atlas
    }
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(header));
    // A region takes seven lines: name, rotation, position, size, source size, offset and one that
    // is not read. The division drops an incomplete block at the end, so 15 lines give 2 regions.
    std::size_t count = lines.size() / 7;
    // One buffer serves all the getDimensions calls, so each pair has to be copied out before the
    // next call overwrites it.
    std::vector<std::int32_t> size(2, 0);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t c = 7 * i;
        AtlasRecord r;
        r.name = std::string(lines[c]);
        bool rotated = lines[c + 1].find("true") != std::string_view::npos;
        QdrAtlasFrames::getDimensions(std::string(lines[c + 2]), size);
        double x = size[0];
        double y = size[1];
        QdrAtlasFrames::getDimensions(std::string(lines[c + 3]), size);
        double w = size[0];
        double h = size[1];
        r.x = x;
        r.y = y;
        // The size line is unturned: 30, 10 with rotation takes up 10 x 30 in the picture. w and h
        // keep the unturned values for the offset below.
        r.width = rotated ? h : w;
        r.height = rotated ? w : h;
        r.angle = rotated ? 90 : 0;
        QdrAtlasFrames::getDimensions(std::string(lines[c + 4]), size);
        r.sourceWidth = size[0];
        r.sourceHeight = size[1];
        QdrAtlasFrames::getDimensions(std::string(lines[c + 5]), size);
        r.offsetX = size[0];
        // LibGDX measures the offset from the bottom, the record from the top. With a source
        // height of 64, an offset of 4 and a height of 50, the top offset is 64 - 4 - 50 = 10. The
        // unturned h is right here for turned regions too.
        r.offsetY = r.sourceHeight - size[1] - h;
        out.push_back(std::move(r));
    }
    return true;
}

// Reads one region a line, as a name, an equals sign and four numbers separated by single spaces:
// "hero = 0 64 32 48" is a 32 x 48 area at 0, 64.
bool parseSpriteSheetPacker(const std::string& text, Records& out, std::string& /*error*/) {
    for (std::string_view line : split(trimmed(text), '\n')) {
        std::vector<std::string_view> parts = split(line, '=');
        AtlasRecord r;
        // Trimming both sides of the equals sign also removes the carriage return of a Windows
        // line ending.
        r.name = std::string(trimmed(parts[0]));
        std::vector<std::string_view> values =
            parts.size() > 1 ? split(trimmed(parts[1]), ' ') : std::vector<std::string_view>{};
        // A number that is not there reads as 0, so a short line still gives a region.
        auto value = [&values](std::size_t i) {
            return i < values.size() ? QdrStringUtil::parseInt(values[i]) : 0;
        };
        r.x = value(0);
        r.y = value(1);
        r.width = value(2);
        r.height = value(3);
        r.sourceWidth = r.width;
        r.sourceHeight = r.height;
        out.push_back(std::move(r));
    }
    return true;
}

} // namespace

qdr::Ref<QdrAtlasFrames> QdrAtlasFrames::fromSparrow(const QdrGraphicAsset& source,
                                                     const std::optional<std::string>& description,
                                                     std::string* error) {
    return readAtlas("Sparrow", source, description, error, parseSparrow);
}

qdr::Ref<QdrAtlasFrames> QdrAtlasFrames::fromTexturePackerJson(const QdrGraphicAsset& source,
                                                               const std::optional<std::string>& description,
                                                               std::string* error) {
    return readAtlas("TexturePacker JSON", source, description, error, parseTexturePackerJson);
}

qdr::Ref<QdrAtlasFrames> QdrAtlasFrames::fromTexturePackerXml(const QdrGraphicAsset& source,
                                                              const std::optional<std::string>& description,
                                                              std::string* error) {
    return readAtlas("TexturePacker XML", source, description, error, parseTexturePackerXml);
}

// This parser never fails, so text too short to hold a region gives an empty collection. Null
// means a missing image or description, or a record that checkRecord refuses.
qdr::Ref<QdrAtlasFrames> QdrAtlasFrames::fromLibGdx(const QdrGraphicAsset& source,
                                                    const std::optional<std::string>& description,
                                                    std::string* error) {
    return readAtlas("LibGDX", source, description, error, parseLibGdx);
}

// The format knows no trimming or turning, so the source size equals the area and the angle stays
// 0.
qdr::Ref<QdrAtlasFrames> QdrAtlasFrames::fromSpriteSheetPacker(const QdrGraphicAsset& source,
                                                               const std::optional<std::string>& description,
                                                               std::string* error) {
    return readAtlas("sprite-sheet packer", source, description, error, parseSpriteSheetPacker);
}

// Reads the number after the first colon and the one after the first comma. For "xy: 12, 34"
// parseInt gets " 12, 34" and " 34", so the first value relies on it stopping at the comma. A line
// without a colon or comma is read from its start. The result is the caller's own vector,
// lengthened to two if shorter.
std::vector<std::int32_t>& QdrAtlasFrames::getDimensions(const std::string& line,
                                                         std::vector<std::int32_t>& size) {
    if (size.size() < 2) {
        size.resize(2, 0);
    }
    std::size_t colon = line.find(':');
    std::size_t comma = line.find(',');
    std::string_view view(line);
    size[0] = QdrStringUtil::parseInt(colon == std::string::npos ? view : view.substr(colon + 1));
    size[1] = QdrStringUtil::parseInt(comma == std::string::npos ? view : view.substr(comma + 1));
    return size;
}

// A null border means 0, 0. Collections that have no border point are skipped, and the first match
// wins.
qdr::Ref<QdrAtlasFrames> QdrAtlasFrames::findFrame(QdrGraphic& graphic, QdrPoint* border_) {
    double bx = border_ ? border_->get_x() : 0;
    double by = border_ ? border_->get_y() : 0;
    for (const qdr::Ref<QdrFramesCollection>& c :
         graphic.getFramesCollections(QdrFrameCollectionType::ATLAS)) {
        auto atlas = qdr::refCast<QdrAtlasFrames>(c);
        if (atlas && atlas->border && samePoint(*atlas->border, bx, by)) {
            return atlas;
        }
    }
    return nullptr;
}

// Borders add up: a collection with border 1, 1 given 2, 2 becomes the one with 3, 3, reused if
// the graphic already has it. Null when the parent or the border is gone.
qdr::Ref<QdrFramesCollection> QdrAtlasFrames::addBorder(QdrPoint& border_) {
    if (!parent || !border) {
        return nullptr;
    }
    qdr::Ref<QdrPoint> combined = QdrPoint::get(0, 0);
    combined->add(border->get_x(), border->get_y()).add(border_.get_x(), border_.get_y());
    if (qdr::Ref<QdrAtlasFrames> found = findFrame(*parent, combined.get())) {
        // The sum served only for the search, so it goes back to the pool here. On the other path
        // the new collection receives it and it must not be put back.
        combined->put();
        return found;
    }
    qdr::Ref<QdrAtlasFrames> result = qdr::make<QdrAtlasFrames>(parent, combined);
    // Each frame is given only the added border, while the collection carries the sum. Empty slots
    // are left out, so positions in the new collection can differ from those here.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i]) {
            result->pushFrame(frames[i]->setBorderTo(border_));
        }
    }
    return result;
}
