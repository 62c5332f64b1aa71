#pragma once
// Switches that turn the emulated host into a test host, beside its faithful defaults: a
// default-constructed TestHost is the host as the edit plug-in runs it.

#include <cstdint>
#include <string>

#include "pluginapi/PIActions.h"

// What strict mode answers for an event that no entry and no handler of the host answers.
inline constexpr int16_t kTestHostUnansweredEvent = -30900;

// What the host reports of itself by default: the record's signature and version 10.0.
inline constexpr uint32_t kEmulatorHostSignature = PIFourCC("lmWk");
inline constexpr intptr_t kEmulatorHostVersion = 0x000A0000;

struct TestHost {
    // One played event: its ID, the answer, and whether anyone answered it.
    struct PlayedEvent {
        DescriptorEventID eventID = 0;
        int16_t result = 0;
        bool answered = false;
    };

    // Documents may be loaded from memory (LoadPixels), at 8, 16 and 32 bits.
    bool inMemoryDocuments = false;
    // Every played event is kept in the emulator's event log.
    bool keepEventLog = false;
    // An event nobody answers answers kTestHostUnansweredEvent instead of 0.
    bool strict = false;
    // The host's preferred tile size in the filter record; 0 offers none.
    int16_t tileHeight = 0;
    int16_t tileWidth = 0;
    // A selection-mask plane (SetMaskPlane) delivered with every advance as maskData; the
    // filter cases become those with a selection.
    bool selectionMask = false;
    // The same plane offered as the target layer's mask in the document description.
    bool layerMask = false;
    // The document's last plane is the layer's transparency: the filter cases become those with
    // editable transparency and the record counts the plane as transparency, not as colour.
    bool transparencyPlane = false;
    // The filter record, the descriptor parameters and the plug-in's data word are put back after
    // a filter call made from inside another one.
    bool restoreRecordAroundNestedCall = false;
    // Selection modules run when their event is played, with selection parameters whose new
    // channel writes the emulator's selection plane (SelectionPlane).
    bool selectionModules = false;
    // The descriptor parameters carry the read and write descriptor procedures, the filter record
    // the property procedures, and the basic suite offers the action list, buffer, handle and
    // colour-space suites as well.
    bool moreSuites = false;
    // What the host reports of itself: the record's signature, and the version (major << 16 |
    // minor << 8 | fix) and name the property suite answers; an empty name is not answered.
    uint32_t hostSignature = kEmulatorHostSignature;
    intptr_t hostVersion = kEmulatorHostVersion;
    std::string hostName{};
};
