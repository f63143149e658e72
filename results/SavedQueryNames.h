// The attribute names of a saved query file, as the file manager writes them.
#pragma once

constexpr const char* kTrackerQueryType = "application/x-vnd.Be-query";
constexpr const char* kTrackerQueryPredicate = "_trk/qrystr";
constexpr const char* kTrackerQueryVolume = "_trk/qryvol1";
constexpr const char* kTrackerQueryInitMime = "_trk/qryinitmime";
constexpr const char* kFolderState = "_trk/columns_le";
constexpr const char* kViewState = "_trk/viewstate_le";
constexpr const char* kAttrMIMEType = "BEOS:TYPE";
