#pragma once
// Where kv2-edit writes each input's result, and the checks on those places made once, before any
// file is touched.
#include <string>

#include "EditCommandLine.h"

// The output of `input`: the input itself with --in-place, -o's path, else
// "<name>-kestrovane.<ext>" beside the input or in --output-dir.
std::string OutputOf(const EditOptions& options, const std::string& input);

// False, with the reason, when --output-dir is not a folder, or (without --in-place) an output is
// the same file as an input: the same device and inode, or the same path once links are resolved.
bool CheckOutputs(const EditOptions& options, std::string& error);
