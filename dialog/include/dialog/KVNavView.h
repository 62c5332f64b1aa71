#pragma once
// The filter's navigator: a compositor of its own draws the original image reduced to the
// navigator's size, only while the navigator pane is expanded.

#include "dialog/LumakNavView.h"
#include "engine/KVRenderer.h"

class KVMainDialogModel;

class KVNavView : public LumakNavView {
public:
    ~KVNavView() override;

    int Init(KV2GLViewMac* view, LumakScene& scene) override;
    int RefreshFromModel() override;
    void OnSize() override;
    int DrawScene(LumakScene& scene) override;
    void Dispose() override;

    KVRenderer& Renderer() { return m_renderer; }
    bool m_expanded = false;

private:
    // The magnification that shows the whole image in the pane as it is now, never enlarged.
    float FitMagnification() const;
    // After a change of the pane's size: the magnification that fits it, for the image and the
    // region of interest; the compositor's layers are made again at the next draw.
    void Refit();
    // The draw origin that puts the reduced image in the middle of the pane.
    void CenterInPane();

    KVRenderer m_renderer;
    bool m_rescalePending = false;
};
