// Carrying the address trial's bytes over into the real download: the
// winning candidate downloaded into a trial file of its own (so that no two
// candidates ever wrote one file), and its file and task file become the
// setup file and its task file, as if the real download had fetched those
// bytes and been interrupted. The real download then resumes from them by
// the usual rules of the task file.
//
// Order, so that a crash at any moment leaves nothing that resumes wrongly:
// the trial file is renamed onto the setup file first (its data is already
// durable: the trial's downloader synced it before it wrote its task file),
// then the task file, naming the setup file as every segment's target, is
// written atomically. A crash in between leaves a setup file without a task
// file, which the next download plans afresh over.
//
// Threads: a plain function; the install flow's thread calls it.
#pragma once

#include <string>

namespace zk::installer {

// Moves the trial's download into place unless the setup file's task file
// exists (an earlier download is being resumed: it keeps its own bytes, and
// the trial's go). True when the bytes were carried over. The trial files
// are gone afterwards in every case.
bool adoptTrialDownload(const std::string& trialFile, const std::string& trialTaskFile, const std::string& setupFile,
                        const std::string& taskFile);

} // namespace zk::installer
