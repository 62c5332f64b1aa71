#pragma once
// Small questions the filter asks its host.

#include <cstdint>
#include <string_view>

#include "pluginapi/PIFilter.h"

class LumakFilterPluginUtilities {
public:
    // The record's get-property procedure: its error widened to int; -1 when the record, its
    // property procedures or the procedure is missing.
    static int GetProperty(const FilterRecord* record, uint32_t signature, uint32_t key, int32_t index,
                           intptr_t* simpleProperty, Handle* complexProperty);

    // The image editor's version property ('8BIM' / 'vers': major in bits 16 and up, minor in 8
    // to 15, fix in 0 to 7) packed as (major << 8) | (minor << 4) | fix, the fields or-ed so that a
    // minor or fix above 15 overlaps the next. The property call's result as a 16-bit code, or -1
    // without the property procedures; `version` is 0 when nothing was read.
    static int GetHostVersion(const FilterRecord* record, unsigned& version);
    static unsigned PackHostVersion(intptr_t property);

    // The edit plug-in's host version: the host application's "CFBundleVersion" as
    // ParseHostVersion reads it: 0, or -1 (version 0) when the host has no such text. The record
    // is not used.
    static int GetBundleHostVersion(const FilterRecord* record, unsigned& version);

    // The first three "."-separated components weighted 100, 10 and 1 ("3.0.2" gives 302, "2.1"
    // gives 210); a component is read as the integer it starts with, 0 when it starts with none.
    static unsigned ParseHostVersion(std::string_view text);
};
