#pragma once
// The new-category dialog: asks for a category name that the preset library takes and that no
// category has yet. The caller creates the category from CategoryName() after OK.

#include <memory>
#include <string>

#include "dialog/DialogBaseController.h"
#include "dialog/LumakNativeControls.h"

class KV2CreateCategoryDialogMac;
class KVMainDialogModel;

class KVCreateCategoryDialogController : public DialogBaseController {
public:
    explicit KVCreateCategoryDialogController(KVMainDialogModel* model = nullptr);
    ~KVCreateCategoryDialogController() override;

    void SetModel(KVMainDialogModel* model) { model_ = model; }
    // 126: non-zero when the typed name is refused (a name the library cannot use, said in an
    // alert, or an existing category); 86 opens the presets folder.
    long HandleMessage(int message, long value, double extra) override;

    // 0, or 1002 (logged) without a window.
    int Init();
    // 1 OK, 2 Cancel.
    int Run();
    // The name typed when the dialog ended.
    const std::string& CategoryName() const { return name_; }

private:
    long OnCheckCategoryName();

    KVMainDialogModel* model_;
    std::unique_ptr<KV2CreateCategoryDialogMac> window_;
    LumakNativeTextField nameField_;
    LumakNativeButton okButton_;
    std::string name_;
};
