#pragma once
// The host's answers to the queries that plug-ins make through the control suite's Get: the
// application, the document, its one (background) layer and its target channel.

#include <optional>

#include "host/ActionDescriptor.h"
#include "host/PSEventHost.h"

// The items answering the reference; nullopt when the reference names nothing the host answers,
// or names the document, layer or channel of an image without planes.
std::optional<ActionItemList> AnswerHostQuery(const PIActionReferenceRecord& reference,
                                              const PSEventHost& host);
