#pragma once
/* Result codes of the host plug-in interface. The host's procedures answer 16-bit codes (OSErr);
 * the suites reached through the basic suite answer 32-bit codes, among them four-character
 * codes. A host that squeezes a four-character code into 16 bits keeps its low 16 bits. */

#include "pluginapi/PITypes.h"

PI_EXTERN_C_BEGIN

enum {
    noErr = 0,
    errBoundsException = -3,   /* a request reached outside the document with padding -3 */
    paramErr = -50,
    memFullErr = -108,
    nilHandleErr = -109,
    userCanceledErr = -128,
    filterBadParameters = -30100,
    errPlugInHostInsufficient = -30900, /* the host does not offer the operation */
    errCommandNotAvailable = -25920,   /* the host cannot apply the event to the current state */
    errTransferEventAnswered = -28673  /* an answer of the image-transfer event that the player
                                          counts as success */
};

/* Codes of the suites. */
enum {
    kSPSuiteNotFoundError = PI_FOURCC('P', '!', 'F', 'd'),
    kSPUnimplementedError = PI_FOURCC('!', 'I', 'M', 'P'),
    kSPBadParameterError = PI_FOURCC('P', 'A', 'R', 'M'),
    kSPOutOfMemoryError = PI_FOURCC('!', 'M', 'E', 'M'),
    kASOutOfMemoryError = PI_FOURCC('M', 'E', 'M', ' '),  /* the string suite's memory failure */
    kSPBadMessageError = PI_FOURCC('!', 'M', 'S', 'G'),   /* an unrecognised caller or selector */
    kSPNoBasicSuiteError = PI_FOURCC('P', 'a', 'r', 'm')  /* a suite asked for without a basic suite */
};

PI_EXTERN_C_END
