#pragma once

#include "platform/display/BitmapData.h"
#include "platform/render/TexelMask.h"
#include "platform/render/TexturePixels.h"
#include "platform/render/TextureSource.h"

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace platform {

// What the texture of one bitmap holds and what its next upload does, decided without GL: which rectangle
// of the bitmap goes up (a picture as decoded keeps only the part around its showing texels, when that
// leaves out a quarter of it or more; anything else, or a picture once sampled with wrapping, goes whole),
// when the texture held is kept, written over, or retired for a new name, and when the bitmap's CPU pixels
// go. It also answers which texels show in an area, from the pixels uploaded. The GL backend keeps one
// beside each texture and carries out its answers, one way only: a draw list stages what a texture needs
// (the plan recorded, so that frames and areas answer as after it), and the backend carries the list's
// uploads out before it replays it (outside a frame, a list of that one upload, carried out at once). Its
// status is the one record of where the texture stands; the list keeps only the order of its updates.
class TextureResidency {
public:
    using TexelBox = TextureSource::TexelBox;
    using TexelFrame = TextureSource::TexelFrame;

    // One upload of a bitmap.
    struct Upload {
        // The rectangle of the bitmap that goes up.
        TexelFrame frame;
        // The bitmap's CPU pixels go once the texture holds them: it is still as decoded from bytes it
        // keeps, so any later read decodes them again.
        bool releasePixels = false;
        // A one-bit-a-texel mask of the uploaded pixels is kept, to answer areas once they are released.
        bool keepMask = false;
    };

    // The GPU side of an upload, which carries out what the residency answers.
    class Uploader {
    public:
        virtual ~Uploader() = default;
        // Puts `upload.frame` of `argb` (ARGB words scaled by their alpha, `stride` a row) into a new name,
        // the texture held, `held` (0 when none), retired: draws built before keep reading it until the frame
        // is drawn, and the driver never waits for them; returns the new name.
        virtual std::uint32_t upload(std::uint32_t held, const Upload& upload, const std::uint32_t* argb,
                                     int stride) = 0;
    };

    // Where the texture stands, the one record of it: stale (it answers nothing yet, or an upload staged
    // for it was dropped), staged (an upload planned and recorded, waiting as an entry of a draw list's
    // updates) or current (it holds what it planned). Set by stage, carryOut and abandon alone.
    enum class Status : std::uint8_t { Stale, Staged, Current };
    Status status() const { return _status; }
    // The entry of draw list `list` (compared, never followed) that the staged upload waits as, if it
    // waits in that list.
    std::optional<std::uint32_t> stagedAt(const void* list) const {
        return _status == Status::Staged && _stagedList == list ? std::optional(_stagedEntry) : std::nullopt;
    }

    // Plans the upload that makes the texture hold `bitmap` as it is now, its pixels made as `pixels`, and
    // records it as staged at entry `entry` of `list`: from here on the texture answers as current, its
    // frame and areas as after it. Nothing is uploaded; carryOut does that.
    Upload stage(const BitmapData& bitmap, const TexturePixels& pixels, const void* list,
                 std::uint32_t entry);
    // Carries out `upload`, staged for `bitmap` with `pixels` (made anew when they no longer match it) as
    // entry `entry` of `list`, through `gpu`, takes the name that holds it and returns it, and frees the
    // bitmap's pixels when the plan says so. The texture is current then, unless a later upload is staged
    // for it.
    std::uint32_t carryOut(BitmapData& bitmap, const Upload& upload, TexturePixels& pixels, Uploader& gpu,
                           const void* list, std::uint32_t entry);
    // Entry `entry` of `list` is dropped without being carried out: when the texture waits for it, it
    // answers as stale, so that the next walk stages it again, into the name held.
    void abandon(const void* list, std::uint32_t entry);
    // The name of the texture held, 0 before the first upload.
    std::uint32_t texture() const { return _texture; }

    // The texture held answers `bitmap` as it is now: it was uploaded at the bitmap's current version.
    bool current(const BitmapData& bitmap) const {
        return _status != Status::Stale && _version == bitmap.get_version();
    }
    // What uploading `bitmap` now does, its showing texels being `visible` (of the whole bitmap).
    Upload plan(const BitmapData& bitmap, const TexelBox& visible) const;
    // A draw samples the texture with wrapping: the whole bitmap goes up from then on. True when the texture
    // held is a part, so the bitmap must be uploaded again now.
    bool wrap(const BitmapData& bitmap);

    // Where the texture lies in `bitmap`: the frame uploaded while current, else the whole bitmap.
    TexelFrame frameOf(const BitmapData& bitmap) const;
    // The texels of `bitmap` that show among columns [x0, x1) and rows [y0, y1), as uploaded (the caller
    // checks `current` first). Reads the bitmap's pixels only when no mask was kept.
    TexelBox visibleTexels(const BitmapData& bitmap, int x0, int y0, int x1, int y1);
    bool whole() const { return _whole; }

    // The part of a `width` x `height` bitmap whose showing texels are `visible` that a texture keeps: those
    // texels and one around them (what filtering reads), when that leaves out a quarter of the bitmap or
    // more; else the whole bitmap. The texel around is transparent, or the bitmap's own edge, so a clamped
    // sampler reads there what it would read beyond the part in the whole bitmap.
    static TexelFrame partAround(const TexelBox& visible, int width, int height);

private:
    std::uint32_t _texture = 0;
    Status _status = Status::Stale;
    const void* _stagedList = nullptr;
    std::uint32_t _stagedEntry = 0;
    // The part of the bitmap held (empty before the first upload).
    TexelFrame _frame;
    std::uint64_t _version = ~std::uint64_t{0};
    // Sampled with wrapping once.
    bool _whole = false;
    // Of the whole bitmap, and of the areas asked for since the upload.
    TexelBox _visible;
    std::unordered_map<std::uint64_t, TexelBox> _areas;
    // Where the alpha is not zero, kept when the bitmap freed its pixels after the upload (the areas are
    // found there then) and the whole box alone does not answer every area.
    TexelMask _shown;
};

} // namespace platform
