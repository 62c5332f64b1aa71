#pragma once
// The browser's list stands on the dialog's outline view: the abstract tree source, the preset
// tree's source over the model's category array, the object that answers the list for a source
// (rows keyed by position, styled by the lists' row style) and the wrapper of the hierarchical list.

#include "dialog/KV2DataSourceProtocolHandlerMac.h"
#include "dialog/KVAutoSizeHierListViewWrapper.h"
#include "dialog/KVOutlineDataSource.h"

using LumakOutlineDataSource = KVOutlineDataSource;
using LKVPresetDataSource = PresetsDataSource;
using LKVDataSourceProtocolHandlerMac = KV2DataSourceProtocolHandlerMac;
using LumakAutoSizeHierListViewWrapper = KVAutoSizeHierListViewWrapper;
