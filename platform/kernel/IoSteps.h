// The durable steps of every file write (a write, an fsync, a rename, the fsync of the folder
// after a rename, the lock a shared file is written under, the second name a replaced file is
// kept under, and the mode a copy takes) pass through here: the file layer, the registry store and whole-file copies.
// Tests make them fail from a chosen one on, as a full disc, a dying device or a file system
// without links or modes would, or end the process at one, as a kill would, or hold it there,
// and check that nothing
// written before is lost.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

namespace platform {

enum class IoStep { kWrite, kFsync, kRename, kFolderFsync, kLock, kLink, kChmod, kCount };

// Counts the step; true (errno EIO, or the error the test chose) when a test has made it fail.
bool IoStepFails(IoStep step);

// Writes all the bytes, retrying short and interrupted writes, each write a step; false (errno
// set) when one fails.
bool WriteFully(int fd, std::string_view bytes);

// fsync of the folder holding hostPath, so that a rename into it survives a crash; false
// (errno set) when that fails.
bool SyncParentFolder(const std::string& hostPath);

// The same after a file was renamed into place: the new file is there whatever happens, so a
// failure is only said on stderr, naming the file, and the write still counts as done.
void SyncFolderAfterRename(const std::string& hostPath);

namespace testing {
// From the nth step of the kind on (1 = the next), every one fails with error; 0 lets them pass
// again. Counting starts afresh for every kind.
void FailIoStepsFrom(IoStep step, int nth, int error = EIO);
// The same, keeping what was set for the other kinds: a file system that refuses steps of
// several kinds (FAT: links and modes). Counting starts afresh for this kind only.
void AlsoFailIoStepsFrom(IoStep step, int nth, int error = EIO);
// Only the nth step of the kind (1 = the next) fails, as a device that errs once; the ones after
// it pass. Counting starts afresh for every kind.
void FailOneIoStep(IoStep step, int nth, int error = EIO);
// The process ends with _exit(kStoppedAtIoStep) at the nth step of the kind (1 = the next),
// before the step is taken, as if killed there. Keeps the failures set before it and the counts.
constexpr int kStoppedAtIoStep = 86;
void StopAtIoStep(IoStep step, int nth);
// call runs at the nth step of the kind (1 = the next), before the step is taken, as a run that
// stalls there; nullptr calls nothing. Keeps the failures set before it and the counts.
void CallAtIoStep(IoStep step, int nth, void (*call)());
// The steps of the kind taken since the last FailIoStepsFrom, FailOneIoStep or ResetIoSteps.
int CountIoSteps(IoStep step);
void ResetIoSteps();
}  // namespace testing

}  // namespace platform
