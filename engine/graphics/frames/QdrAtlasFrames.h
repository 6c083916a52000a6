#pragma once

#include "engine/graphics/QdrGraphicAsset.h"
#include "engine/graphics/frames/QdrFramesCollection.h"

#include <optional>
#include <string>

/// The named regions of one packed image, read from an atlas description (Sparrow XML, TexturePacker JSON
/// and XML, LibGDX text, sprite-sheet-packer text). A graphic is read once: when it already has an atlas
/// collection without a border, every reader returns that one.
///
/// A description is outside input. The readers check all of it before registering anything: a malformed
/// one gives null, registers no collection and, when `error` is given, says what was wrong. The description
/// is the id of a text asset or the text itself.
class QdrAtlasFrames : public QdrFramesCollection {
public:
    QdrAtlasFrames() = default;
    void construct(QdrGraphic* parent_, qdr::Ref<QdrPoint> border_ = nullptr);

    const QdrClass* get_qdrClass() const override;

    qdr::Ref<QdrFramesCollection> addBorder(QdrPoint& border_) override;

    static qdr::Ref<QdrAtlasFrames> fromSparrow(const QdrGraphicAsset& source,
                                                const std::optional<std::string>& description,
                                                std::string* error = nullptr);
    static qdr::Ref<QdrAtlasFrames> fromTexturePackerJson(const QdrGraphicAsset& source,
                                                          const std::optional<std::string>& description,
                                                          std::string* error = nullptr);
    static qdr::Ref<QdrAtlasFrames> fromTexturePackerXml(const QdrGraphicAsset& source,
                                                         const std::optional<std::string>& description,
                                                         std::string* error = nullptr);
    static qdr::Ref<QdrAtlasFrames> fromLibGdx(const QdrGraphicAsset& source,
                                               const std::optional<std::string>& description,
                                               std::string* error = nullptr);
    static qdr::Ref<QdrAtlasFrames> fromSpriteSheetPacker(const QdrGraphicAsset& source,
                                                          const std::optional<std::string>& description,
                                                          std::string* error = nullptr);
    // The first two entries of size become the integers after the first ":" and after the first ",".
    static std::vector<std::int32_t>& getDimensions(const std::string& line, std::vector<std::int32_t>& size);
    // The graphic's atlas collection with that border ((0, 0) when none is given), or null.
    static qdr::Ref<QdrAtlasFrames> findFrame(QdrGraphic& graphic, QdrPoint* border_ = nullptr);
};
