// The purpose record: what the download in the work folder is for, written
// beside its task file when the download starts, so that a download cut off
// (the window closed, a crash, a logout, a restart) resumes on the next
// start while the configuration still asks for the same program.
//
// It lives at the setup file's path + ".for" (CWorkFolder::purposeRecordPath),
// named after the setup file like the task file (".xml") and the digest
// record (".db") and deleted with them. Text, one value a line:
//
//   <softwareVersion>
//   <md5>
//   <md5Extra>
//
// It is written atomically, like the task file, so a crash leaves the old
// record or the new one whole. The digest record, written after a complete
// download's check, is a separate file with rules of its own.
//
// Threads: plain functions; the install flow's thread calls them.
#pragma once

#include <string>

namespace zk::installer {

class CConfigure;
class CWorkFolder;

// Records the configured version and MD5 values for the download that is
// about to start. False when the record cannot be written (the download
// still goes ahead; it only cannot resume in a later run).
bool writeDownloadPurpose(const CWorkFolder& workFolder, const CConfigure& configuration);

// True when the record names the configured version and one of the
// configured MD5 values (an empty value names nothing). False when there is
// no record or it cannot be read.
bool downloadPurposeMatches(const CWorkFolder& workFolder, const CConfigure& configuration);

} // namespace zk::installer
