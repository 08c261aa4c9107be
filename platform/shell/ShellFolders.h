// The shell namespace over the real file system: the places of the user's session, a folder
// interface per namespace folder (its children, their shown and parsing names, attributes,
// renaming and ordering), the find data of an item, and the system image list of file icons by
// kind. Identifier lists are absolute (from the desktop) unless a name says relative.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/ShellNamespace.h"
#include "platform/user/CommCtrl.h"

// What a folder's enumeration includes.
enum : uint32_t { SHCONTF_FOLDERS = 0x20, SHCONTF_NONFOLDERS = 0x40, SHCONTF_INCLUDEHIDDEN = 0x80 };
// Attributes of an item.
enum : uint32_t {
  SFGAO_CANCOPY = 0x1,
  SFGAO_CANMOVE = 0x2,
  SFGAO_CANLINK = 0x4,
  SFGAO_CANRENAME = 0x10,
  SFGAO_CANDELETE = 0x20,
  SFGAO_HASPROPSHEET = 0x40,
  SFGAO_DROPTARGET = 0x100,
  SFGAO_LINK = 0x10000,
  SFGAO_SHARE = 0x20000,
  SFGAO_READONLY = 0x40000,
  SFGAO_HIDDEN = 0x80000,
  SFGAO_FILESYSANCESTOR = 0x10000000,
  SFGAO_FOLDER = 0x20000000,
  SFGAO_FILESYSTEM = 0x40000000,
  SFGAO_HASSUBFOLDER = 0x80000000,
};
// How a name is asked for: the name inside its folder, or the whole path for parsing.
enum : uint32_t { SHGDN_NORMAL = 0, SHGDN_INFOLDER = 1, SHGDN_FORPARSING = 0x8000 };

// The session's places: $HOME, the data folder, and the user folders of
// $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs); environment variables naming
// user folders are not read. Read anew on each call.
TShellPlaces CurrentShellPlaces();

// What a file-system item's find data say.
struct TShellFindData {
  uint64_t Size = 0;     // bytes, the whole 64 bits; 0 for a folder
  int64_t Modified = 0;  // seconds since the epoch
  bool Directory = false;
  bool Hidden = false;    // a dot name
  bool ReadOnly = false;  // not writable by this user
  bool Link = false;
};
// Nullopt when nothing of that name can be reached (links followed).
std::optional<TShellFindData> ShellFindData(const std::string& path);

// One folder of the namespace: Desktop (the empty list), Computer, "/" and every file-system
// folder below, Home and the user folders.
class TShellFolderInterface {
 public:
  TShellFolderInterface(TItemIdList absolute, TShellPlaces places);

  const TItemIdList& AbsoluteIdList() const { return FAbsolute; }
  const TShellPlaces& Places() const { return FPlaces; }
  // The folder's file-system path, "" for Desktop and Computer.
  std::string Path() const;

  // The children's relative lists in the folder's order: folders and files as `flags` asks,
  // dot names only with SHCONTF_INCLUDEHIDDEN. Nullopt when the folder cannot be read.
  std::optional<std::vector<TItemIdList>> EnumObjects(uint32_t flags) const;
  // A child's name: shown inside the folder, or its whole path for parsing (Desktop, Home and
  // Computer keep their shown names there).
  std::string GetDisplayNameOf(const TItemIdList& relative, uint32_t flags) const;
  // SFGAO_* bits of a child; 0 when it cannot be reached.
  uint32_t GetAttributesOf(const TItemIdList& relative) const;
  // The order of two children as a user reads their names (letter case ignored): -1, 0 or 1.
  int CompareIDs(const TItemIdList& a, const TItemIdList& b) const;
  // Renames a child inside the folder and gives its new relative list; nullopt when the name is
  // not one plain name, the child cannot be renamed or the file system refuses.
  std::optional<TItemIdList> SetNameOf(const TItemIdList& relative, const std::string& newName) const;
  // The folder interface of a child; nullptr when the child names no folder.
  std::unique_ptr<TShellFolderInterface> BindToObject(const TItemIdList& relative) const;

 private:
  TItemIdList FAbsolute;
  TShellPlaces FPlaces;
};

// The file-system path of an absolute list ("" for a virtual folder with none).
std::string SHGetPathFromIDList(const TItemIdList& absolute, const TShellPlaces& places);

// The icons of the system image list, by kind of item.
enum TShellIconKind { sikFile, sikFolder, sikDesktop, sikComputer, sikDrive, sikHome, sikImage, sikDocument, sikCount };
// The image list of the shell's icons, 16 x 16 (small) or 32 x 32, drawn once on first use and
// kept for the process; the index of a kind is the kind itself.
HIMAGELIST ShellSystemImageList(bool small);
// The icon kind of an item (images and pages by their extensions).
TShellIconKind ShellIconKindOf(const TItemIdList& absolute, const TShellPlaces& places);
