#pragma once
// All of the SDK's shared helpers (namespace Nubrisk::Utils).
#include "sdk/JsonHelper.h"
#include "sdk/UtilsAssetBundle.h"
#include "sdk/UtilsCollections.h"
#include "sdk/UtilsEncoding.h"
#include "sdk/UtilsFiles.h"
#include "sdk/UtilsGeometry.h"
#include "sdk/UtilsHierarchy.h"
#include "sdk/UtilsJson.h"
#include "sdk/UtilsRequest.h"
#include "sdk/UtilsRoutines.h"
#include "sdk/UtilsStreamingAssets.h"
#include "sdk/UtilsTime.h"
#if __has_include("sdk/UtilsSerialization.h")
#include "sdk/UtilsSerialization.h"
#endif
