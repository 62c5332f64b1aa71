#pragma once
// Where kv2-edit writes each input's result, and the checks on those places made once, before any
// file is touched.
#include <string>

#include "EditCommandLine.h"

// The output of `input`: with --in-place the input itself, or the file its symbolic link names;
// -o's path; else "<name>-kestrovane.<ext>" beside the input or in --output-dir.
std::string OutputOf(const EditOptions& options, const std::string& input);

// False, with the reason, when --output-dir is not a folder, -o's folder is not one or -o names a
// folder, (without --in-place) an output is the same file as an input (the same device and inode,
// or the same path once links are resolved), or (with --in-place) an input is named twice or has
// other hard links.
bool CheckOutputs(const EditOptions& options, std::string& error);
