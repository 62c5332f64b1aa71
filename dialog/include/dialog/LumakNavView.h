#pragma once
// The navigator's drawing: the whole image, reduced, and a red frame around the region of
// interest (what the preview shows).

#include "dialog/LumakGLView.h"

class LumakNavView : public LumakGLView {
public:
    int Init(KV2GLViewMac* view, LumakScene& scene) override;
    int RefreshFromModel() override;
    void OnDraw() override;
    // The region of interest takes the scene's rectangle, at the navigator's magnifications.
    void SetROI(LumakScene& scene);
    const LumakScene& GetROI() const { return m_roi; }

protected:
    void DrawROI() const;

    LumakScene m_roi;
};
