/*
 * Joins the model, the main window, the preview and the navigator, and routes the window's
 * messages to handlers. SetModel has to come before Init, which reads the model unchecked. Init
 * then refuses unsupported image modes, creates the window, tests for shader support, binds the
 * controls and starts the views. HandleMessage answers 0 while enabled is false.
 */
#include "dialog/KVMainDialogController.h"

#include <unordered_map>

#include "dialog/KVErrorDialog.h"
#include "engine/KVMainDialogModel.h"
#include "engine/LumakGLDrawUtils.h"
#include "launch/KVLaunchProgress.h"
#include "pluginapi/PIFilter.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"
#include "shared/LumakStringUtils.h"

namespace {

constexpr int kNoShaderSupport = 1018;
constexpr long kNotRGBAlert = 16101;
constexpr int kUserCanceled = -128;

// The render and the write-back cover 8- and 16-bit RGB only.
bool IsRenderableMode(int32_t imageMode)
{
    return imageMode == plugInModeRGBColor || imageMode == plugInModeRGB48;
}

} // namespace

// Either view may be passed as null; a plain one is then created, because later code uses both
// pointers without a check.
KVMainDialogController::KVMainDialogController(std::unique_ptr<KVPreviewView> previewView,
                                               std::unique_ptr<KVNavView> navView)
    : m_previewView(previewView ? std::move(previewView) : std::make_unique<KVPreviewView>()),
      m_navView(navView ? std::move(navView) : std::make_unique<KVNavView>())
{
    // The base's flag: senders read it through LumakMessageHandler::Send.
    enabled = true;
    KVLaunchProgress::m_controller = this;
}

KVMainDialogController::~KVMainDialogController()
{
    // Another controller may have registered itself since, and its pointer must stay.
    if (KVLaunchProgress::m_controller == this)
        KVLaunchProgress::m_controller = nullptr;
    ReleaseWindow();
    Reset();
}

void KVMainDialogController::Reset()
{
    m_model = nullptr;
    enabled = true;
    m_lastNavPoint = VPoint{};
    m_subDialogOpen = true;
    m_spaceHeld = false;
    m_keptTool = 7;
    m_shapeBlurTable.reset();
    m_lastDragMouse = LumakMouse{-30000, -30000};
    m_lensPresetNames.clear();
    m_addButtonImages = {};
    m_delButtonImages = {};
}

void KVMainDialogController::SetModel(KVMainDialogModel* model)
{
    m_model = model;
    m_previewView->SetModel(model);
    m_navView->SetModel(model);
}

long KVMainDialogController::HandleMessage(int message, long value, double extra)
{
    if (!enabled)
        return 0;
    const Handler handler = FindHandler(message);
    return handler ? (this->*handler)(message, value, extra) : 0;
}

KVMainDialogController::Handler KVMainDialogController::FindHandler(int message) const
{
    static const std::unordered_map<int, Handler> table = [] {
        std::unordered_map<int, Handler> rows;
        // emplace keeps the first row for an id, so if two parts held the same id, the pane rows
        // would win over the message rows and those over the apply rows. The table holds member
        // pointers and no object, so all controllers share it.
        for (std::span<const DispatchRow> part : {PaneRows(), MessageRows(), ApplyRows()})
            for (const DispatchRow& row : part)
                rows.emplace(row.id, row.handler);
        return rows;
    }();
    const auto found = table.find(message);
    return found == table.end() ? nullptr : found->second;
}

int KVMainDialogController::Init()
{
    // Filling the controls may send messages; they get 0 until the window is complete. Each early
    // return leaves the flag off.
    enabled = false;
    // The automation plug-in answers such a document the same way: an alert, no log entry.
    if (!IsRenderableMode(m_model->imageMode)) {
        KVErrorDialog::DoAlert(kNotRGBAlert);
        // The alert has been shown already, and DoAlertForLumakErr stays silent for this code, so
        // the caller can pass it there without a second alert.
        return kUserCanceled;
    }
    m_window = KV2MainDialogMac::init();
    if (!m_window) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kLumakErrOutOfMemory;
    }
    m_window->setEventHandler(this);
    // This needs the window, whose preview pane owns the drawing context. CanWeRun shows its own
    // alert, so only the log entry and the release are left to do.
    if (!CanWeRun()) {
        LUMAK_LOG_ERROR(kNoShaderSupport);
        ReleaseWindow();
        return kNoShaderSupport;
    }
    BindControls();
    if (const int rc = InitViews()) {
        ReleaseWindow();
        return rc;
    }
    _showPreviewCheckBox.Init(m_window->Outlet("_showPreviewCheckBox"));
    _showPreviewCheckBox.Selected(KVMainDialogModel::m_bShowPreview);
    _applyButton.Init(m_window->Outlet("_applyButton"));
    enabled = true;
    return 0;
}

bool KVMainDialogController::CanWeRun()
{
    // The extensions are those of the context the effect will draw in.
    KV2PreviewViewMac* pane = m_window ? m_window->previewView() : nullptr;
    // Order matters: the shader query answers for the current context, so the pane's context has
    // to be made current first.
    const bool support = pane && pane->MakeCurrent() && LumakGLDrawUtils::hasShaderSupport();
    if (!support) {
        const std::string text = LumakStringUtils::GetLocalizedStringUTF8(
            plat::Plist::string(KVStringUtils::kBundleIdentifier), plat::Plist::string(KVStringUtils::kTable),
            plat::Plist::string("(STR_NO_VIDEO_CARD_SUPPORT)"));
        KVLaunchProgress::Hide();
        KVErrorDialog::DoAlert(text.c_str());
    }
    return support;
}

int KVMainDialogController::InitViews()
{
    // Each view starts from its own copy of the model's scene.
    LumakScene previewScene = m_model->scene;
    if (const int rc = m_previewView->Init(m_window->previewView(), previewScene)) {
        LUMAK_LOG_ERROR(rc);
        return rc;
    }
    m_previewView->SetMessageTarget(this);
    m_cursor.SetPane(m_window->previewView()->Pane());
    LumakScene navigatorScene = m_model->scene;
    if (const int rc = m_navView->Init(m_window->navView(), navigatorScene)) {
        LUMAK_LOG_ERROR(rc);
        return rc;
    }
    return 0;
}

void KVMainDialogController::RefreshUndoRedoMenu()
{
    if (!m_window)
        return;
    const int position = m_model->GetUndoPosition();
    // At position 0 with at least two stored models there is a step to undo; any position above 0
    // offers redo. With three models, position 0 enables undo and position 1 enables redo, while a
    // single model at position 0 disables undo.
    if (position == 0 && m_model->GetUndoModelCount() >= 2)
        m_window->enableUndo(true);
    else if (position > 0)
        m_window->enableRedo(true);
    else
        m_window->enableUndo(false);
}

void KVMainDialogController::RefreshViews(int code, bool navigator)
{
    m_previewView->RefreshFromModel(code);
    if (navigator)
        m_navView->RefreshFromModel();
}
