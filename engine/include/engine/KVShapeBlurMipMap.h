#pragma once
// The lens-blur layer's mip map: level n is a lens-blur tile made from level n of the original
// image's mip map (and, for half-resolution work, its level n + 1). Levels are made on first
// request, under the lens-blur lock, and kept until the mip map is deleted.

#include "engine/LumakImageMipMap.h"

class KVMainDialogModel;
class KVShapeBlurImageTile;

class KVShapeBlurMipMap : public LumakImageMipMap {
public:
    // A null model or source is logged (1005); the mip map is still made, with no levels.
    KVShapeBlurMipMap(const KVMainDialogModel* model, LumakImageMipMap* source);

    // The level's lens-blur tile, made when missing; null (logged) outside 0..19 (1005), without
    // a source level, or when the tile cannot be made (1002 or the clone's code).
    LumakImageTile* GetImageAtLevel(int level) override;
    // The level's tile when it has been made, else null; makes nothing.
    KVShapeBlurImageTile* ExistingLevel(int level) const;

    // At `level` with both row and col non-negative, only that segment becomes not computed;
    // every other level (and the whole of `level` otherwise) has all its segments not computed.
    void Invalidate(int level, int row, int col);
    void InvalidateBlurTable();

    LumakImageMipMap* Source() const { return m_source; }

private:
    const KVMainDialogModel* m_model = nullptr;
    LumakImageMipMap* m_source = nullptr;
};
