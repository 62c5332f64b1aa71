#pragma once
// What a compositor needs of the OpenGL view it draws into: the scene of the whole image (its
// region the image's full extent, at the view's magnification) and making the view's context
// current before textures are touched. The preview's and the navigator's views implement it.

#include "shared/LumakScene.h"

class LumakRendererView {
public:
    virtual ~LumakRendererView() = default;

    virtual const LumakScene& GetScene() const = 0;
    // 0, or the failure (logged) to make the context current.
    virtual int MakeContextCurrent() = 0;
};
