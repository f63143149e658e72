// The fixed row fields of a result view and the attribute names of its stat
// columns: every row has these fields at these indexes, and attribute columns
// follow from kFirstAttributeIndex on.
#pragma once

#include <SupportDefs.h>

constexpr int32 kIconIndex = 0;
constexpr int32 kNameIndex = 1;
constexpr int32 kSizeIndex = 2;
constexpr int32 kModifiedIndex = 3;
constexpr int32 kCreatedIndex = 4;
constexpr int32 kKindIndex = 5;
constexpr int32 kPathIndex = 6;
constexpr int32 kPermissionsIndex = 7;
constexpr int32 kFirstAttributeIndex = 8;

constexpr const char* kAttrStatName = "_stat/name";
constexpr const char* kAttrStatSize = "_stat/size";
constexpr const char* kAttrStatModified = "_stat/modified";
constexpr const char* kAttrStatCreated = "_stat/created";
constexpr const char* kAttrPath = "_trk/path";
constexpr const char* kAttrStatMode = "_stat/mode";

constexpr int32 kIconSize = 16;
constexpr float kRowHeight = 20.0f;
