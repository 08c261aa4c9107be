// Unpacks every file of a cabinet archive into a folder, keeping the folders and the file times
// stored in the cabinet. Decoding goes through libmspack.
#pragma once

#include <string>

// 0 on success, -1 on any failure (missing file, not a cabinet, an entry that is damaged or
// cannot be written). The members take their places all or none: each is unpacked whole first,
// and a failure puts back every file replaced so far; a replaced file's permissions pass to its
// new version. An entry whose name is absolute or climbs out with ".." refuses the whole cabinet
// before anything is written. An empty TargetDir extracts relative to the current folder.
int ExtractCabinet(const std::string& CabFile, const std::string& TargetDir);

// Path helpers; both "/" and "\" separate folders, as cabinets and control files use "\".
std::string CabFullPathName(const std::string& Path);
std::string CabRemoveTrailingSlash(const std::string& Path);
std::string CabExtractDir(const std::string& Path);   // before the last separator, without it
std::string CabExtractName(const std::string& Path);  // after the last separator
bool CabIsDirectory(const std::string& Path);
// Creates a folder with its missing parents; a path of at most two characters, an existing
// folder or a path that is its own parent counts as done.
bool CabForceDirs(const std::string& Path);
