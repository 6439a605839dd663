// The new files a save makes in a folder: the original's stand-in, a save under a free name,
// and a backup. Each is written whole and flushed by us alone, marked for deletion until it
// is complete, before it takes its name; a failure or a kill before then leaves nothing.
#pragma once

#include "FileStateWindows.h"
#include "ImageContent.h"

#include "SaveTarget.h"
#include "UniqueHandle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <windows.h>

namespace moneypatch {

// Replaces the original at `final` (\\?\ form, one link), held as `original` with read, write
// and delete access, by a new file holding `content`, through ReplaceFileW, which keeps the
// original's access list, streams, attributes and creation time; the handle is closed once
// the original is gone. CannotStandIn when the folder takes no new file or the replace could
// only leave the original where it was. Raises EWriteError, and EFCreateError naming `path`
// (and where each file is, when a replace could be neither finished nor undone).
TNewFileOutcome ReplaceThroughNewFile(TUniqueHandle& original, DWORD attributes,
                                      const std::wstring& final, const TImageContent& content,
                                      const std::string& path, std::optional<TFileId>& written);

// Puts a new file holding `content` under `final`, which held no file, in one move, never over
// a file that appeared meanwhile (NameTaken). Raises as above.
TNewFileOutcome CreateNewFile(const std::wstring& final, const TImageContent& content,
                              const std::string& path, std::optional<TFileId>& written);

// Takes or replaces `target` with a new file holding `content`, with the access list of the save
// open as `save` (READ_CONTROL) and its hidden, system and archive marks. Raises an Exception
// with the reason when it cannot be made.
void BackupThroughNewFile(HANDLE save, DWORD attributes, const std::wstring& target,
                          const TImageContent& content, const std::string& path);

} // namespace moneypatch
